#pragma once
// The game's settings and progress: a key-value store kept in memory and saved to a crash-safe file.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/services/store_file.hpp"
#include "engine/services/store_format.hpp"

namespace eng {

// One write or flush: Write carries key and value text ("true"/"false" for bools, decimal for
// ints); Flush (the store is saved) and FlushFailed (it is not, and the log says why) carry neither.
// The trace reports writes and saved flushes only.
struct StoreEvent {
  enum class Kind { Write, Flush, FlushFailed } kind;
  std::string_view key;
  std::string_view value;
};

// Keys and values live in memory; reads and writes never touch the disk, flush() saves them all
// to a crash-safe file (store_file.hpp) in the format of store_format.hpp. The loader's
// fallbacks (a damaged or missing file, a key it cannot read) cost at most that file or that
// key, never the rest; docs/engine.md ("Store") says what each case does. Not thread-safe; keep
// one Store per file.
class Store {
 public:
  // In memory only: flush() writes nothing and succeeds.
  Store();
  // File-backed: loads the file at once, with the fallbacks above. An empty path means in memory only.
  explicit Store(std::filesystem::path file);
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  Store(Store&&) = default;
  Store& operator=(Store&&) = default;
  // Writes nothing; call flush() to save.
  ~Store() = default;

  // The value of a bool key; an int key reads as value != 0; a missing key gives the fallback.
  bool getBool(std::string_view key, bool fallback = false) const;
  // The value of an int key; a bool key reads as 0 or 1; a missing key gives the fallback.
  int getInt(std::string_view key, int fallback = 0) const;
  // Whether the key holds a value the game can read.
  bool has(std::string_view key) const;
  // Stores a bool under the key (replacing a value of either kind), visible at once.
  void setBool(std::string_view key, bool value);
  // Stores an int under the key (replacing a value of either kind), visible at once.
  void setInt(std::string_view key, int value);
  // Saves the whole store so that a crash leaves the old or the new file; false and a log line on failure.
  bool flush();
  // Called after each write and after each flush (Flush when saved, FlushFailed when not); an
  // empty function stops the calls.
  void setObserver(std::function<void(const StoreEvent&)> observer);
  // The main file; empty for a store in memory only.
  const std::filesystem::path& file() const;
  // Every key the game can read, with its value.
  const StoreEntries& entries() const;

 private:
  void load();
  void put(std::string_view key, StoreValue value);
  bool save();
  void notify(const StoreEvent& event) const;

  DurableStoreFile files_;
  StoreEntries entries_;
  StoreForeign foreign_;  // values of other kinds, as compact JSON text
  std::function<void(const StoreEvent&)> observer_;
  bool compactNoted_ = false;  // the log said the file is written compact
};

}  // namespace eng

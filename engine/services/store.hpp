#pragma once
// The game's settings and progress: a key-value store kept in memory and saved to a crash-safe file.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/services/store_file.hpp"

namespace eng {

// One write or flush: Write carries key and value text ("true"/"false" for bools, decimal for
// ints); Flush (the store is saved) and FlushFailed (it is not, and the log says why) carry neither.
// The trace reports writes and saved flushes only.
struct StoreEvent {
  enum class Kind { Write, Flush, FlushFailed } kind;
  std::string_view key;
  std::string_view value;
};

// What a key holds: a bool or an int.
using StoreValue = std::variant<bool, int>;
// Every key and its value, ordered by key; looked up by string_view without a temporary string.
using StoreEntries = std::map<std::string, StoreValue, std::less<>>;

// Keys and values live in memory; reads and writes never touch the disk, flush() saves them all.
//
// The file is one JSON object with a trailing newline: {"Sound": true, "Level": 3}.
// Beside it flush() keeps "<name>.bak", the file as of the previous flush, and uses temporary
// names "<name>.tmp.<random>" and "<name>.bak.tmp.<random>" while it writes (16 hex digits from
// the system's random source, created exclusively), so that no one can take them in advance; a
// crash at any moment leaves a good copy under the main name or the backup. The first flush
// clears what earlier runs left under names of that pattern (and the older "<name>.tmp",
// "<name>.bak.tmp", "<name>.tmp.<n>"), with a log line each: the flush's own file is removed,
// another file or a folder kept aside, a FIFO or a symbolic link removed. When the main file
// loads, anything but a regular file under the backup's name (a folder takes no backup) is kept
// aside, so that the next flush writes the backup again.
//
// Loading, done by the file constructor:
//  - main file missing: load the backup if there is one, else start empty (first launch, no log line);
//  - main file damaged (not JSON, not an object, larger than 16 MiB) or unreadable (including
//    anything but a regular file: a folder, a FIFO, a device; none is ever read from or waited
//    on): keep it as "<name>.damaged-<UTC time>[-n]", never replacing an earlier one, log a
//    warning naming both, and load the backup; a damaged backup is kept aside the same way.
//    A device node is never moved: it stays, and flush() does not replace it;
//  - neither file loadable: start empty and log an error;
//  - one key's value the game cannot read is skipped with a log line and the other keys load:
//    a number that is not an int (2.5, 1e308, 2147483648) or a value of another kind (a string,
//    null, an array, an object) reads as missing, and flush() writes it back as the compact text
//    it was read as until the game sets that key; a value nested more than 256 levels deep is
//    dropped (left out of the file).
// flush() never writes a file the loader would refuse: the keys go one a line, but when that
// would pass 16 MiB the whole file is written compact (one warning a run), which holds every
// value a loaded file held unless ints written short (1e9) grew or the game added keys; past
// 16 MiB even so the values of other kinds are left out (one warning names their keys).
// Keys that are not valid UTF-8 work in memory but are left out of the file (with a log line).
// Not thread-safe; keep one Store per file.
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
  std::map<std::string, std::string, std::less<>> foreign_;  // values of other kinds, as compact JSON text
  std::function<void(const StoreEvent&)> observer_;
  bool compactNoted_ = false;  // the log said the file is written compact
};

}  // namespace eng

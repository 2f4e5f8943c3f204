/*
 * Keeps bool and int values in memory and carries them between a main file, its backup and the
 * getters, setters and observer. Construction with a path loads at once: the main file first, and
 * the backup only when the main one does not load. Setters change memory and tell the observer,
 * and nothing reaches the disk until a flush renders the entries together with the foreign values
 * and hands the text to files_. The states that loading sets in files_ decide how the next write
 * treats both names, so they must match what was found on disk.
 */
#include "engine/services/store.hpp"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/services/store_file.hpp"
#include "engine/services/store_format.hpp"

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTag = "store";

// The outcome of one read. A fresh one counts as Missing, so tryLoad can return it unchanged when
// there is no file.
struct LoadAttempt {
  enum class Status { Loaded, Missing, Damaged } status = Status::Missing;
  fs::path path;
  std::string problem;   // for Damaged: what is wrong and where the file went
  bool blocked = false;  // Damaged, and still under its name
  StoreEntries entries;
  StoreForeign foreign;
  std::vector<std::string> notes;  // for Loaded: keys skipped, to log once the file is used
};

// Reads and parses one of the store's files; one that is there but cannot be loaded is kept aside.
LoadAttempt tryLoad(const fs::path& path) {
  LoadAttempt out;
  out.path = path;
  std::string bytes;
  std::string error;
  const StoreFileRead read = readStoreFile(path, kMaxStoreFileBytes, bytes, error);
  if (read == StoreFileRead::Missing) return out;
  if (read == StoreFileRead::Ok) {
    ParsedStore parsed;
    if (parseStore(bytes, parsed)) {
      out.status = LoadAttempt::Status::Loaded;
      out.entries = std::move(parsed.entries);
      out.foreign = std::move(parsed.foreign);
      out.notes = std::move(parsed.notes);
      return out;
    }
    // An unparsable file joins the unreadable ones below, with the parser's reason in place of the
    // reader's.
    error = std::move(parsed.error);
  }
  out.status = LoadAttempt::Status::Damaged;
  out.problem = quotedPath(path) + " " + error;
  fs::path keptAs;
  std::string asideError;
  // Moving the file away frees its name for the next flush. Only Failed sets blocked, since after
  // Kept or Gone nothing is left there to protect.
  switch (keepStoreFileAside(path, keptAs, asideError)) {
    case KeptAside::Kept:
      out.problem += "; kept it as " + quotedPath(keptAs);
      break;
    case KeptAside::Gone:
      out.problem += "; it has since disappeared";
      break;
    case KeptAside::Failed:
      out.problem += "; " + asideError;
      out.blocked = true;
      break;
  }
  return out;
}

}  // namespace

Store::Store() = default;

Store::Store(std::filesystem::path file) : files_(std::move(file)) {
  if (!files_.main().empty()) load();
}

void Store::load() {
  const fs::path backup = files_.backup();
  const fs::path& file = files_.main();
  LoadAttempt main = tryLoad(file);
  LoadAttempt bak;
  // Bound before bak is filled, which works because bak is later assigned in place. Only entries
  // and foreign are moved out below, so path and notes are still there for the log.
  LoadAttempt& used = main.status == LoadAttempt::Status::Loaded ? main : bak;
  if (main.status == LoadAttempt::Status::Loaded) {
    // The order matters: clearBackupName may mark the backup Blocked, and setStates would reset
    // that to Absent. The backup's contents are not read on this path.
    files_.setStates(DurableStoreFile::State::Good, DurableStoreFile::State::Absent);
    files_.clearBackupName();
    entries_ = std::move(main.entries);
    foreign_ = std::move(main.foreign);
  } else {
    bak = tryLoad(backup);
    using State = DurableStoreFile::State;
    // The main file is never marked Good here, so the next write skips refreshing the backup and a
    // backup that loaded stays in place while the new main file is written.
    files_.setStates(main.blocked ? State::Blocked : State::Absent, bak.status == LoadAttempt::Status::Loaded
                                                                        ? State::Good
                                                                    : bak.blocked ? State::Blocked
                                                                                  : State::Absent);
    const bool mainMissing = main.status == LoadAttempt::Status::Missing;
    if (bak.status == LoadAttempt::Status::Loaded) {
      entries_ = std::move(bak.entries);
      foreign_ = std::move(bak.foreign);
      if (mainMissing) {
        logMessage(LogLevel::Info, kTag,
                   "store file " + quotedPath(file) + " is missing; loaded the backup " + quotedPath(backup));
      } else {
        logMessage(LogLevel::Warn, kTag, "store file " + main.problem + "; loaded the backup " + quotedPath(backup));
      }
    } else if (!mainMissing || bak.status != LoadAttempt::Status::Missing) {
      // Reached when at least one of the two files was there but neither loaded. With both
      // missing, as on a first start, nothing is logged.
      const std::string mainText =
          mainMissing ? "store file " + quotedPath(file) + " is missing" : "store file " + main.problem;
      const std::string bakText = bak.status == LoadAttempt::Status::Missing
                                      ? "there is no backup " + quotedPath(backup)
                                      : "backup " + bak.problem;
      logMessage(LogLevel::Error, kTag, mainText + "; " + bakText + "; starting with an empty store");
    }
  }
  // One line per key skipped, up to a point: a file of a million bad keys gets a summary.
  constexpr std::size_t kMaxNotes = 20;
  for (std::size_t i = 0; i < used.notes.size() && i < kMaxNotes; ++i)
    logMessage(LogLevel::Warn, kTag, "store file " + quotedPath(used.path) + ": " + used.notes[i]);
  // With 23 notes, 20 get their own line and this one says 3 more; with exactly 20 there is no
  // summary.
  if (used.notes.size() > kMaxNotes)
    logMessage(
        LogLevel::Warn, kTag,
        "store file: " + std::to_string(used.notes.size() - kMaxNotes) + " more keys skipped or dropped as above");
}

bool Store::getBool(std::string_view key, bool fallback) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  // The fallback serves absent keys only: a stored 0 reads as false even with a fallback of true,
  // and a stored 2 reads as true.
  if (const bool* b = std::get_if<bool>(&it->second)) return *b;
  const int* n = std::get_if<int>(&it->second);
  return n && *n != 0;
}

int Store::getInt(std::string_view key, int fallback) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
  if (const int* n = std::get_if<int>(&it->second)) return *n;
  const bool* b = std::get_if<bool>(&it->second);
  return b && *b ? 1 : 0;
}

// A key held only in foreign_ counts as absent here, as it does in the getters.
bool Store::has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void Store::put(std::string_view key, StoreValue value) {
  if (const auto it = entries_.find(key); it != entries_.end()) {
    it->second = value;
  } else {
    entries_.emplace(std::string(key), value);
  }
  // A key lives in one map at a time. Without this, a key loaded with a foreign value and then set
  // by the game would be in both when the store is saved.
  if (!foreign_.empty()) {
    if (const auto it = foreign_.find(key); it != foreign_.end()) foreign_.erase(it);
  }
}

void Store::setBool(std::string_view key, bool value) {
  put(key, value);
  notify({StoreEvent::Kind::Write, key, value ? "true" : "false"});
}

void Store::setInt(std::string_view key, int value) {
  put(key, value);
  // Room for any 32-bit int, whose longest text, -2147483648, has 11 characters. The event's view
  // points into this buffer, so an observer must copy the text to keep it.
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  notify({StoreEvent::Kind::Write, key, std::string_view(text, static_cast<std::size_t>(end - text))});
}

bool Store::flush() {
  // A store without a path skips save() and still reports Flush.
  const bool ok = files_.main().empty() || save();
  notify({ok ? StoreEvent::Kind::Flush : StoreEvent::Kind::FlushFailed, {}, {}});
  return ok;
}

bool Store::save() {
  const fs::path& file = files_.main();
  // Shifting by 20 turns bytes into whole MiB.
  const std::string limit = std::to_string(kMaxStoreFileBytes >> 20) + " MiB";
  const StoreFileText out = storeFileText(entries_, foreign_, kMaxStoreFileBytes);
  if (out.foreignLeftOut) {
    // The loader would refuse the file as damaged: the values the game does not read give way.
    constexpr std::size_t kMaxNamed = 20;
    std::string keys;
    std::size_t named = 0;
    for (const auto& item : foreign_) {
      // With 23 foreign keys the text names 20 and ends in "and 3 more"; with exactly 20 the loop
      // ends first and nothing is added.
      if (named++ == kMaxNamed) {
        keys += " and " + std::to_string(foreign_.size() - kMaxNamed) + " more";
        break;
      }
      keys += (named > 1 ? ", " : "") + printableKey(item.first);
    }
    logMessage(LogLevel::Warn, kTag,
               "store file " + quotedPath(file) + " would be larger than " + limit +
                   ", which the game cannot load; left out the values it does not read, of the keys " + keys);
    // Dropped from memory too, so later flushes no longer carry these values.
    foreign_.clear();
  }
  if (out.compact && out.fits && !compactNoted_) {
    // Once a run: a store this large is written compact at every flush.
    compactNoted_ = true;
    logMessage(LogLevel::Warn, kTag,
               "store file " + quotedPath(file) + " would be larger than " + limit +
                   " laid out one key a line, which the game cannot load; wrote it compact, every key on one line");
  }
  // Logged before the size check, so these keys are named even when the save is then given up.
  for (const std::string& key : out.rendered.badKeys) {
    logMessage(
        LogLevel::Warn, kTag,
        "key " + printableKey(key) + " is not valid UTF-8; left out of " + quotedPath(file) + " (kept in memory)");
  }
  // Returning before files_.write leaves the files on disk as they were.
  if (!out.fits) {
    logMessage(LogLevel::Error, kTag,
               "store file " + quotedPath(file) + " would be larger than " + limit +
                   " with the game's own keys alone, even compact; store not saved");
    return false;
  }
  return files_.write(out.rendered.text);
}

void Store::setObserver(std::function<void(const StoreEvent&)> observer) { observer_ = std::move(observer); }

void Store::notify(const StoreEvent& event) const {
  // Calling an empty std::function would throw. The observer runs inside the setter or flush,
  // after the change is made.
  if (observer_) observer_(event);
}

const std::filesystem::path& Store::file() const { return files_.main(); }

const StoreEntries& Store::entries() const { return entries_; }

}  // namespace eng

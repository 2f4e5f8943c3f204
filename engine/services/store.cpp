#include "engine/services/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

// How flush() keeps a good copy at every instant (M main, B backup, T temp):
//   1. write T and fsync it             crash: M untouched; T is never loaded
//   2. hard-link M to B.tmp, rename it   crash: M untouched; B old or a second name of M
//      over B (B is never missing)
//   3. rename T over M                   atomic: M is the old or the new file, B the old one
//   4. fsync the folder                  makes the renames durable
// Where hard links don't work, step 2 renames M to B instead; a crash before step 3 then
// leaves no M, and loading falls back to B.

namespace eng {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Foreign = std::map<std::string, std::string, std::less<>>;

constexpr std::string_view kTag = "store";

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

fs::path folderOf(const fs::path& file) {
  fs::path dir = file.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

std::string errorText(int err) { return std::generic_category().message(err); }

std::string quoted(const fs::path& path) {
  std::string out = "'";
  out += path.native();
  out += '\'';
  return out;
}

// Keys as a log line can show them: bytes outside printable ASCII become \xNN.
std::string printable(std::string_view key) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : key) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "\"";
}

// Errors with which link() says the file system has no hard links (or the source is a folder).
bool noHardLinks(int err) {
  return err == EPERM || err == EXDEV || err == EMLINK || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

bool unlinkIfThere(const fs::path& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

enum class ReadStatus { Ok, Missing, Failed };

ReadStatus readFile(const fs::path& path, std::string& bytes, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadStatus::Missing;
    error = "cannot be read (" + errorText(errno) + ")";
    return ReadStatus::Failed;
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      bytes.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = "cannot be read (" + errorText(errno) + ")";
      ::close(fd);
      return ReadStatus::Failed;
    }
  }
  ::close(fd);
  return ReadStatus::Ok;
}

// Creates the file anew (a leftover is removed first, even a link), writes it and syncs it to disk.
bool writeDurably(const fs::path& path, std::string_view data, std::string& error) {
  if (!unlinkIfThere(path)) {
    error = "cannot remove the old " + quoted(path) + ": " + errorText(errno);
    return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + quoted(path) + ": " + errorText(errno);
    return false;
  }
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot write " + quoted(path) + ": " + errorText(errno);
      ::close(fd);
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) {
    error = "cannot sync " + quoted(path) + ": " + errorText(errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = "cannot close " + quoted(path) + ": " + errorText(errno);
    return false;
  }
  return true;
}

bool syncFolder(const fs::path& dir, std::string& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open folder " + quoted(dir) + ": " + errorText(errno);
    return false;
  }
  // Some file systems cannot sync a folder (EINVAL); their renames are as durable as they get.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  if (!ok) error = "cannot sync folder " + quoted(dir) + ": " + errorText(errno);
  ::close(fd);
  return ok;
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
  return buf;
}

enum class AsideStatus { Kept, Gone, Failed };

// Moves a file that could not be loaded to "<name>.damaged-<time>[-n]", never replacing an
// earlier one: link() fails on an existing name, where rename() would replace it.
AsideStatus keepAside(const fs::path& file, fs::path& keptAs, std::string& error) {
  const std::string stem = withSuffix(file, ".damaged-" + timeStamp()).string();
  for (int n = 1; n <= 1000; ++n) {
    const fs::path candidate = n == 1 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
    if (::link(file.c_str(), candidate.c_str()) == 0) {
      if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove it after copying it to " + quoted(candidate) + ": " + errorText(errno);
        return AsideStatus::Failed;
      }
      keptAs = candidate;
      return AsideStatus::Kept;
    }
    const int err = errno;
    if (err == EEXIST) continue;
    if (err == ENOENT) return AsideStatus::Gone;
    if (!noHardLinks(err)) {
      error = "cannot keep it aside as " + quoted(candidate) + ": " + errorText(err);
      return AsideStatus::Failed;
    }
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0) continue;
    if (::rename(file.c_str(), candidate.c_str()) == 0) {
      keptAs = candidate;
      return AsideStatus::Kept;
    }
    if (errno == ENOENT) return AsideStatus::Gone;
    error = "cannot keep it aside as " + quoted(candidate) + ": " + errorText(errno);
    return AsideStatus::Failed;
  }
  error = "cannot keep it aside: too many damaged copies already";
  return AsideStatus::Failed;
}

// Reads the store's JSON object. A number that is not an int means the file is not what the
// store wrote; other kinds are left to a newer version of the game and kept as JSON text.
bool parseStore(const std::string& bytes, StoreEntries& entries, Foreign& foreign, std::string& error) {
  try {
    const json doc = json::parse(bytes);
    if (!doc.is_object()) {
      error = std::string("is damaged (a JSON ") + doc.type_name() + ", not an object)";
      return false;
    }
    for (const auto& [key, value] : doc.items()) {
      if (value.is_boolean()) {
        entries.emplace(key, value.get<bool>());
      } else if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(INT_MAX)) {
          error = "is damaged (value of " + printable(key) + " is out of the int range)";
          return false;
        }
        entries.emplace(key, static_cast<int>(n));
      } else if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        if (n < INT_MIN || n > INT_MAX) {
          error = "is damaged (value of " + printable(key) + " is out of the int range)";
          return false;
        }
        entries.emplace(key, static_cast<int>(n));
      } else if (value.is_number()) {
        error = "is damaged (value of " + printable(key) + " is not a whole number)";
        return false;
      } else {
        foreign.emplace(key, value.dump());
      }
    }
    return true;
  } catch (const json::exception& e) {
    error = std::string("is damaged (not valid JSON: ") + e.what() + ")";
    return false;
  }
}

struct LoadAttempt {
  enum class Status { Loaded, Missing, Damaged } status = Status::Missing;
  std::string problem;  // for Damaged: what is wrong and where the file went
  bool blocked = false;  // Damaged, and still under its name
  StoreEntries entries;
  Foreign foreign;
};

LoadAttempt tryLoad(const fs::path& path) {
  LoadAttempt out;
  std::string bytes;
  std::string error;
  const ReadStatus read = readFile(path, bytes, error);
  if (read == ReadStatus::Missing) return out;
  if (read == ReadStatus::Ok && parseStore(bytes, out.entries, out.foreign, error)) {
    out.status = LoadAttempt::Status::Loaded;
    return out;
  }
  out.status = LoadAttempt::Status::Damaged;
  out.entries.clear();
  out.foreign.clear();
  out.problem = quoted(path) + " " + error;
  fs::path keptAs;
  std::string asideError;
  switch (keepAside(path, keptAs, asideError)) {
    case AsideStatus::Kept: out.problem += "; kept it as " + quoted(keptAs); break;
    case AsideStatus::Gone: out.problem += "; it has since disappeared"; break;
    case AsideStatus::Failed:
      out.problem += "; " + asideError;
      out.blocked = true;
      break;
  }
  return out;
}

// The file text; keys that JSON cannot hold (not valid UTF-8) are left out with a log line.
std::string render(const StoreEntries& entries, const Foreign& foreign, const fs::path& file) {
  json doc = json::object();
  for (const auto& [key, value] : entries) {
    if (const bool* b = std::get_if<bool>(&value)) {
      doc[key] = *b;
    } else if (const int* n = std::get_if<int>(&value)) {
      doc[key] = *n;
    }
  }
  for (const auto& [key, text] : foreign) {
    if (doc.contains(key)) continue;
    // The text came out of nlohmann's own dump(), so it parses; the catch is for form's sake.
    try {
      doc[key] = json::parse(text);
    } catch (const json::exception&) {
    }
  }
  try {
    return doc.dump(2) + "\n";
  } catch (const json::exception&) {
  }
  std::vector<std::string> bad;
  for (const auto& item : doc.items()) {
    try {
      (void)json(item.key()).dump();
    } catch (const json::exception&) {
      bad.push_back(item.key());
    }
  }
  for (const std::string& key : bad) {
    logMessage(LogLevel::Warn, kTag,
               "key " + printable(key) + " is not valid UTF-8; left out of " + quoted(file) + " (kept in memory)");
    doc.erase(key);
  }
  try {
    return doc.dump(2) + "\n";
  } catch (const json::exception& e) {
    logMessage(LogLevel::Error, kTag, std::string("cannot render the store: ") + e.what());
    return {};
  }
}

}  // namespace

Store::Store() = default;

Store::Store(std::filesystem::path file) : file_(std::move(file)) {
  if (!file_.empty()) load();
}

void Store::load() {
  const fs::path backup = withSuffix(file_, ".bak");
  LoadAttempt main = tryLoad(file_);
  if (main.status == LoadAttempt::Status::Loaded) {
    main_ = FileState::Good;
    entries_ = std::move(main.entries);
    foreign_ = std::move(main.foreign);
  } else {
    main_ = main.blocked ? FileState::Blocked : FileState::Absent;
    LoadAttempt bak = tryLoad(backup);
    backup_ = bak.blocked ? FileState::Blocked : FileState::Absent;
    const bool mainMissing = main.status == LoadAttempt::Status::Missing;
    if (bak.status == LoadAttempt::Status::Loaded) {
      backup_ = FileState::Good;
      entries_ = std::move(bak.entries);
      foreign_ = std::move(bak.foreign);
      if (mainMissing) {
        logMessage(LogLevel::Info, kTag, "store file " + quoted(file_) + " is missing; loaded the backup " + quoted(backup));
      } else {
        logMessage(LogLevel::Warn, kTag, "store file " + main.problem + "; loaded the backup " + quoted(backup));
      }
    } else if (!mainMissing || bak.status != LoadAttempt::Status::Missing) {
      const std::string mainText = mainMissing ? "store file " + quoted(file_) + " is missing" : "store file " + main.problem;
      const std::string bakText = bak.status == LoadAttempt::Status::Missing
                                      ? "there is no backup " + quoted(backup)
                                      : "backup " + bak.problem;
      logMessage(LogLevel::Error, kTag, mainText + "; " + bakText + "; starting with an empty store");
    }
  }
  for (const auto& [key, text] : foreign_) {
    logMessage(LogLevel::Warn, kTag,
               "store file " + quoted(file_) + ": skipped key " + printable(key) + " holding " + text +
                   " (only bools and ints are read; the value stays in the file)");
  }
}

bool Store::getBool(std::string_view key, bool fallback) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return fallback;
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

bool Store::has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void Store::put(std::string_view key, StoreValue value) {
  if (const auto it = entries_.find(key); it != entries_.end()) {
    it->second = value;
  } else {
    entries_.emplace(std::string(key), value);
  }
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
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  notify({StoreEvent::Kind::Write, key, std::string_view(text, static_cast<std::size_t>(end - text))});
}

bool Store::flush() {
  const bool ok = file_.empty() || save();
  notify({StoreEvent::Kind::Flush, {}, {}});
  return ok;
}

bool Store::save() {
  const std::string text = render(entries_, foreign_, file_);
  if (text.empty()) return false;

  const fs::path dir = folderOf(file_);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    logMessage(LogLevel::Error, kTag, "cannot create folder " + quoted(dir) + ": " + ec.message() + "; store not saved");
    return false;
  }

  const fs::path temp = withSuffix(file_, ".tmp");
  std::string error;
  if (!writeDurably(temp, text, error)) {
    logMessage(LogLevel::Error, kTag, error + "; store not saved");
    ::unlink(temp.c_str());
    return false;
  }

  // A main file that could not be loaded at start is kept aside before it is replaced.
  if (main_ == FileState::Blocked) {
    fs::path keptAs;
    switch (keepAside(file_, keptAs, error)) {
      case AsideStatus::Kept:
        logMessage(LogLevel::Warn, kTag, "kept the unreadable store file " + quoted(file_) + " as " + quoted(keptAs));
        break;
      case AsideStatus::Gone: break;
      case AsideStatus::Failed:
        logMessage(LogLevel::Error, kTag,
                   "store file " + quoted(file_) + " could not be loaded and " + error + "; store not saved");
        ::unlink(temp.c_str());
        return false;
    }
    main_ = FileState::Absent;
  }
  if (main_ == FileState::Good) refreshBackup();

  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    logMessage(LogLevel::Error, kTag,
               "cannot rename " + quoted(temp) + " to " + quoted(file_) + ": " + errorText(errno) + "; store not saved");
    ::unlink(temp.c_str());
    return false;
  }
  main_ = FileState::Good;

  if (!syncFolder(dir, error)) {
    logMessage(LogLevel::Error, kTag, error + "; the store may not survive a power loss");
    return false;
  }
  return true;
}

// Makes the current main file the backup; on failure the flush goes on without one.
void Store::refreshBackup() {
  const fs::path backup = withSuffix(file_, ".bak");
  if (backup_ == FileState::Blocked) {
    fs::path keptAs;
    std::string error;
    if (keepAside(backup, keptAs, error) == AsideStatus::Failed) {
      logMessage(LogLevel::Warn, kTag, "backup " + quoted(backup) + " could not be loaded and " + error + "; left as it is");
      return;
    }
    backup_ = FileState::Absent;
  }
  const fs::path fresh = withSuffix(file_, ".bak.tmp");
  unlinkIfThere(fresh);
  if (::link(file_.c_str(), fresh.c_str()) == 0) {
    if (::rename(fresh.c_str(), backup.c_str()) == 0) {
      backup_ = FileState::Good;
      return;
    }
    logMessage(LogLevel::Warn, kTag, "cannot rename " + quoted(fresh) + " to " + quoted(backup) + ": " + errorText(errno));
    ::unlink(fresh.c_str());
    return;
  }
  const int err = errno;
  if (noHardLinks(err) && ::rename(file_.c_str(), backup.c_str()) == 0) {
    backup_ = FileState::Good;
    main_ = FileState::Absent;
    return;
  }
  logMessage(LogLevel::Warn, kTag, "cannot keep " + quoted(file_) + " as the backup " + quoted(backup) + ": " + errorText(err));
}

void Store::setObserver(std::function<void(const StoreEvent&)> observer) { observer_ = std::move(observer); }

void Store::notify(const StoreEvent& event) const {
  if (observer_) observer_(event);
}

const std::filesystem::path& Store::file() const { return file_; }

const StoreEntries& Store::entries() const { return entries_; }

}  // namespace eng

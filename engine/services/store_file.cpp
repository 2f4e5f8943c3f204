#include "engine/services/store_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/file_read.hpp"
#include "engine/core/file_write.hpp"
#include "engine/core/log.hpp"
#include "engine/services/store_format.hpp"  // the limit

// How a write keeps a good copy at every instant (M main, B backup, T temp):
//   1. write T and fsync it             crash: M untouched; T is never loaded
//   2. hard-link M to B.tmp, rename it   crash: M untouched; B old or a second name of M
//      over B (B is never missing)
//   3. rename T over M                   atomic: M is the old or the new file, B the old one
//   4. fsync the folder                  makes the renames durable
// Where hard links don't work, step 2 renames M to B instead; a crash before step 3 then
// leaves no M, and loading falls back to B. T and B.tmp are fresh random names, created
// exclusively.

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTag = "store";

fs::path folderOf(const fs::path& file) {
  fs::path dir = file.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// Errors with which link() says the file system has no hard links (or the source is a folder).
bool noHardLinks(int err) {
  return err == EPERM || err == EXDEV || err == EMLINK || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP;
}

std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
  return buf;
}

// Temporary names a write may use: "<stem>.<16 hex digits>" (freshName), so that nobody
// sharing the folder can take them in advance. A name that exists (of any kind) is drawn again.
fs::path tempName(const fs::path& stem) { return freshName(stem.native() + "."); }

// A temporary name as log lines show it: the random part is of no use once the file is gone,
// and would make the same failure read differently from run to run.
std::string shownTempName(const fs::path& stem) { return quotedPath(pathWithSuffix(stem, ".*")); }

// Whether the file name is one of the temporary names of a flush of the store "name":
// "<name>.tmp." or "<name>.bak.tmp." and letters and digits (the random names, and the numbered
// ones of earlier versions of the game), or the older "<name>.tmp" and "<name>.bak.tmp". A
// leftover kept aside ("<name>.tmp.<...>.damaged-<time>") is not one.
bool isTempName(std::string_view file, std::string_view name) {
  for (std::string_view suffix : {std::string_view(".tmp"), std::string_view(".bak.tmp")}) {
    if (file.size() < name.size() + suffix.size() || file.substr(0, name.size()) != name ||
        file.substr(name.size(), suffix.size()) != suffix)
      continue;
    std::string_view rest = file.substr(name.size() + suffix.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest.front() != '.') continue;
    rest.remove_prefix(1);
    const auto alnum = [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    if (std::all_of(rest.begin(), rest.end(), alnum)) return true;
  }
  return false;
}

// Creates a file under a fresh name "<stem>.<random>" (never one that exists, of any kind),
// writes it and syncs it to disk; its name goes to "path".
bool writeDurably(const fs::path& stem, std::string_view data, fs::path& path, std::string& error) {
  std::string created;
  const int fd = createFreshFile(stem.native() + ".", "", created);
  if (fd < 0) {
    const int err = errno;
    path.clear();
    error = err == EEXIST ? "cannot create a temporary file beside " + quotedPath(stem) + ": " +
                                std::to_string(kFreshNameTries) + " random names taken already"
                          : "cannot create " + shownTempName(stem) + ": " + errorText(err);
    return false;
  }
  path = created;
  if (!writeAll(fd, data.data(), data.size())) {
    error = "cannot write " + shownTempName(stem) + ": " + errorText(errno);
    ::close(fd);
    return false;
  }
  if (::fsync(fd) != 0) {
    error = "cannot sync " + shownTempName(stem) + ": " + errorText(errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = "cannot close " + shownTempName(stem) + ": " + errorText(errno);
    return false;
  }
  return true;
}

bool syncFolder(const fs::path& dir, std::string& error) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open folder " + quotedPath(dir) + ": " + errorText(errno);
    return false;
  }
  // Some file systems cannot sync a folder (EINVAL); their renames are as durable as they get.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  if (!ok) error = "cannot sync folder " + quotedPath(dir) + ": " + errorText(errno);
  ::close(fd);
  return ok;
}

}  // namespace

std::string quotedPath(const fs::path& path) {
  std::string out = "'";
  out += path.native();
  out += '\'';
  return out;
}

fs::path pathWithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

StoreFileRead readStoreFile(const fs::path& path, std::size_t maxBytes, std::string& bytes, std::string& error) {
  FileRead read = readRegularFile(path.native(), maxBytes);
  switch (read.status) {
    case FileRead::Status::Ok:
      bytes = std::move(read.bytes);
      return StoreFileRead::Ok;
    case FileRead::Status::Missing:
      return StoreFileRead::Missing;
    case FileRead::Status::NotRegular:
      error = std::string("cannot be read (") + fileKindOf(read.mode) + ", not a regular file)";
      break;
    case FileRead::Status::TooLarge:
      error = "is damaged (larger than " + std::to_string(maxBytes >> 20) + " MiB)";
      break;
    case FileRead::Status::Failed:
      error = "cannot be read (" + errorText(read.error) + ")";
      break;
  }
  return StoreFileRead::Failed;
}

// link() fails on an existing name, where rename() would replace it; a store path that names a
// device node (/dev/zero) names a device of the system, not a file of ours.
KeptAside keepStoreFileAside(const fs::path& file, fs::path& keptAs, std::string& error) {
  if (struct stat st{}; ::lstat(file.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
    error = std::string("it is ") + fileKindOf(st.st_mode) + ", which the store leaves where it is";
    return KeptAside::Failed;
  }
  const std::string stem = pathWithSuffix(file, ".damaged-" + timeStamp()).string();
  for (int n = 1; n <= 1000; ++n) {
    const fs::path candidate = n == 1 ? fs::path(stem) : fs::path(stem + "-" + std::to_string(n));
    if (::link(file.c_str(), candidate.c_str()) == 0) {
      if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove it after copying it to " + quotedPath(candidate) + ": " + errorText(errno);
        return KeptAside::Failed;
      }
      keptAs = candidate;
      return KeptAside::Kept;
    }
    const int err = errno;
    if (err == EEXIST) continue;
    if (err == ENOENT) return KeptAside::Gone;
    if (!noHardLinks(err)) {
      error = "cannot keep it aside as " + quotedPath(candidate) + ": " + errorText(err);
      return KeptAside::Failed;
    }
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0) continue;
    if (::rename(file.c_str(), candidate.c_str()) == 0) {
      keptAs = candidate;
      return KeptAside::Kept;
    }
    if (errno == ENOENT) return KeptAside::Gone;
    error = "cannot keep it aside as " + quotedPath(candidate) + ": " + errorText(errno);
    return KeptAside::Failed;
  }
  error = "cannot keep it aside: too many damaged copies already";
  return KeptAside::Failed;
}

namespace {

// Whether a regular file under a temporary name is one a flush of this user left, whole or cut
// short by a crash: the user's own, within the read limit, and empty or opening as the flush's
// text opens ("{}", "{" and a key on the next line, or compact '{"key":'). Only such a file is
// removed; any other (a file of another program that happens to carry the name) is kept aside,
// so that nothing is lost.
bool isFlushLeftover(const fs::path& path, const struct stat& st) {
  if (st.st_uid != ::geteuid()) return false;
  const FileRead read = readRegularFile(path.string(), kMaxStoreFileBytes);
  if (read.status != FileRead::Status::Ok) return false;
  const std::string_view text = read.bytes;
  for (std::string_view opening : {std::string_view("{}\n"), std::string_view("{\n  \"")}) {
    const std::size_t n = std::min(text.size(), opening.size());
    if (text.substr(0, n) == opening.substr(0, n)) return true;
  }
  // The compact text of a store too large for one key a line: '{', the first key and ':' with
  // no space after it, which no hand or other tool's {"key": value} has.
  if (text.substr(0, 2) != "{\"") return false;
  std::size_t i = 2;
  while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
  if (i + 1 >= text.size()) return true;  // cut short within the first key
  if (text[i + 1] != ':') return false;
  return i + 2 == text.size() || (text[i + 2] != ' ' && text[i + 2] != '\n');
}

// Keeps the file aside (keepStoreFileAside) with one log line, "what" naming it: where it went,
// or why it could not go (nothing when it was gone already).
KeptAside keepAsideAndSay(const fs::path& path, const std::string& what) {
  fs::path keptAs;
  std::string error;
  const KeptAside result = keepStoreFileAside(path, keptAs, error);
  if (result == KeptAside::Kept) logMessage(LogLevel::Warn, kTag, "kept " + what + " aside as " + quotedPath(keptAs));
  if (result == KeptAside::Failed) logMessage(LogLevel::Warn, kTag, "cannot move " + what + ": " + error);
  return result;
}

// Clears what earlier flushes left under the store's temporary names (a crash leaves its temporary
// file; a hand or a tool may leave a folder or a FIFO), one log line each: a flush's own file is
// removed; any other file and a folder are kept aside with what they hold; anything else is removed.
void removeStaleTemps(const fs::path& file) {
  const std::string name = file.filename().string();
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
    if (isTempName(it->path().filename().string(), name)) stale.push_back(it->path());
  }
  for (const fs::path& path : stale) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    const std::string what = quotedPath(path) + " (" + fileKindOf(st.st_mode) + ") under a temporary name of the store";
    if (S_ISREG(st.st_mode) && isFlushLeftover(path, st)) {
      if (::unlink(path.c_str()) == 0) {
        logMessage(LogLevel::Info, kTag, "removed " + quotedPath(path) + ", left by an interrupted flush");
      } else if (errno != ENOENT) {
        logMessage(LogLevel::Warn, kTag, "cannot remove " + what + ": " + errorText(errno));
      }
      continue;
    }
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
      keepAsideAndSay(path, what);
      continue;
    }
    if (::unlink(path.c_str()) == 0) {
      logMessage(LogLevel::Warn, kTag, "removed " + what);
    } else if (errno != ENOENT) {
      logMessage(LogLevel::Warn, kTag, "cannot remove " + what + ": " + errorText(errno));
    }
  }
}

}  // namespace

DurableStoreFile::DurableStoreFile(fs::path main) : main_(std::move(main)) {}

fs::path DurableStoreFile::backup() const { return pathWithSuffix(main_, ".bak"); }

void DurableStoreFile::setStates(State main, State backup) {
  mainState_ = main;
  backupState_ = backup;
}

void DurableStoreFile::clearBackupName() {
  const fs::path backup = this->backup();
  struct stat st {};
  if (::lstat(backup.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
  const std::string what = quotedPath(backup) + " (" + fileKindOf(st.st_mode) + ") under the backup's name";
  // When it cannot be moved, each flush tries again and goes on without a backup while it stays.
  backupState_ = keepAsideAndSay(backup, what) == KeptAside::Failed ? State::Blocked : State::Absent;
}

bool DurableStoreFile::write(std::string_view text) {
  const fs::path dir = folderOf(main_);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    logMessage(LogLevel::Error, kTag,
               "cannot create folder " + quotedPath(dir) + ": " + ec.message() + "; store not saved");
    return false;
  }

  // A main file that could not be loaded at start is kept aside before it is replaced, and
  // before anything is written beside it (it may be a device in a system folder).
  std::string error;
  if (mainState_ == State::Blocked) {
    fs::path keptAs;
    switch (keepStoreFileAside(main_, keptAs, error)) {
      case KeptAside::Kept:
        logMessage(LogLevel::Warn, kTag,
                   "kept the unreadable store file " + quotedPath(main_) + " as " + quotedPath(keptAs));
        break;
      case KeptAside::Gone:
        break;
      case KeptAside::Failed:
        logMessage(LogLevel::Error, kTag,
                   "store file " + quotedPath(main_) + " could not be loaded and " + error + "; store not saved");
        return false;
    }
    mainState_ = State::Absent;
  }

  if (!tempsCleared_) {
    removeStaleTemps(main_);
    tempsCleared_ = true;
  }
  fs::path temp;
  const fs::path tempStem = pathWithSuffix(main_, ".tmp");
  if (!writeDurably(tempStem, text, temp, error)) {
    logMessage(LogLevel::Error, kTag, error + "; store not saved");
    if (!temp.empty()) ::unlink(temp.c_str());
    return false;
  }
  if (mainState_ == State::Good) refreshBackup();

  if (::rename(temp.c_str(), main_.c_str()) != 0) {
    logMessage(LogLevel::Error, kTag,
               "cannot rename " + shownTempName(tempStem) + " to " + quotedPath(main_) + ": " + errorText(errno) +
                   "; store not saved");
    ::unlink(temp.c_str());
    return false;
  }
  mainState_ = State::Good;

  if (!syncFolder(dir, error)) {
    logMessage(LogLevel::Error, kTag, error + "; the store may not survive a power loss");
    return false;
  }
  return true;
}

// Makes the current main file the backup; on failure the flush goes on without one.
void DurableStoreFile::refreshBackup() {
  const fs::path backup = this->backup();
  if (backupState_ == State::Blocked) {
    fs::path keptAs;
    std::string error;
    if (keepStoreFileAside(backup, keptAs, error) == KeptAside::Failed) {
      logMessage(
          LogLevel::Warn, kTag,
          "backup " + quotedPath(backup) + " cannot be replaced: " + error + "; the flush goes on without a backup");
      return;
    }
    backupState_ = State::Absent;
  }
  // A second name of the main file, under a fresh temporary name: link() takes none that exists.
  const fs::path stem = pathWithSuffix(main_, ".bak.tmp");
  fs::path fresh;
  int linked = -1;
  for (int n = 0; linked != 0 && n < kFreshNameTries; ++n) {
    fresh = tempName(stem);
    linked = ::link(main_.c_str(), fresh.c_str());
    if (linked != 0 && errno != EEXIST) break;
  }
  if (linked == 0) {
    if (::rename(fresh.c_str(), backup.c_str()) == 0) {
      backupState_ = State::Good;
      return;
    }
    logMessage(LogLevel::Warn, kTag,
               "cannot rename " + shownTempName(stem) + " to " + quotedPath(backup) + ": " + errorText(errno));
    ::unlink(fresh.c_str());
    return;
  }
  const int err = errno;
  if (noHardLinks(err) && ::rename(main_.c_str(), backup.c_str()) == 0) {
    backupState_ = State::Good;
    mainState_ = State::Absent;
    return;
  }
  logMessage(LogLevel::Warn, kTag,
             "cannot keep " + quotedPath(main_) + " as the backup " + quotedPath(backup) + ": " + errorText(err));
}

}  // namespace eng

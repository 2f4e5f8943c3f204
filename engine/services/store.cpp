#include "engine/services/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cmath>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.hpp"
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


enum class ReadStatus { Ok, Missing, Failed };

// Far above any store the game writes (a few hundred bytes); a larger file is not one of ours.
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// Reads the store file; a file that is not a regular one, or is far too large, fails with the
// reason (see readRegularFile).
ReadStatus readFile(const fs::path& path, std::string& bytes, std::string& error) {
  FileRead read = readRegularFile(path.native(), kMaxFileBytes);
  switch (read.status) {
    case FileRead::Status::Ok:
      bytes = std::move(read.bytes);
      return ReadStatus::Ok;
    case FileRead::Status::Missing:
      return ReadStatus::Missing;
    case FileRead::Status::NotRegular:
      error = std::string("cannot be read (") + fileKindOf(read.mode) + ", not a regular file)";
      break;
    case FileRead::Status::TooLarge:
      error = "is damaged (larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB)";
      break;
    case FileRead::Status::Failed:
      error = "cannot be read (" + errorText(read.error) + ")";
      break;
  }
  return ReadStatus::Failed;
}

// Temporary names a flush may use: "<stem>.<n>", a fresh one each time, so that nothing left
// under one (a folder, a FIFO, a crash's leftover) can stop a flush.
constexpr int kTempNames = 100;

fs::path tempName(const fs::path& stem, int n) { return withSuffix(stem, "." + std::to_string(n)); }

// Whether the file name is one of the temporary names of a flush of the store "name" (those of
// earlier versions of the game, "<name>.tmp" and "<name>.bak.tmp", included).
bool isTempName(std::string_view file, std::string_view name) {
  for (std::string_view suffix : {std::string_view(".tmp"), std::string_view(".bak.tmp")}) {
    if (file.size() < name.size() + suffix.size() || file.substr(0, name.size()) != name ||
        file.substr(name.size(), suffix.size()) != suffix)
      continue;
    std::string_view rest = file.substr(name.size() + suffix.size());
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest.front() != '.') continue;
    rest.remove_prefix(1);
    if (std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  }
  return false;
}

// Creates a file under a fresh name "<stem>.<n>" (never one that exists, of any kind), writes it
// and syncs it to disk; its name goes to "path".
bool writeDurably(const fs::path& stem, std::string_view data, fs::path& path, std::string& error) {
  int fd = -1;
  for (int n = 1; fd < 0 && n <= kTempNames; ++n) {
    path = tempName(stem, n);
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) {
      error = "cannot create " + quoted(path) + ": " + errorText(errno);
      return false;
    }
  }
  if (fd < 0) {
    error = "cannot create a temporary file beside " + quoted(stem) + ": " + std::to_string(kTempNames) +
            " names taken already";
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
// earlier one: link() fails on an existing name, where rename() would replace it. A symbolic
// link is moved itself, not what it points to; a device node is left where it is, since a
// store path that names one (/dev/zero) names a device of the system, not a file of ours.
AsideStatus keepAside(const fs::path& file, fs::path& keptAs, std::string& error) {
  if (struct stat st {}; ::lstat(file.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
    error = std::string("it is ") + fileKindOf(st.st_mode) + ", which the store leaves where it is";
    return AsideStatus::Failed;
  }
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

// Levels of arrays and objects a value may hold below its key; a deeper value is dropped.
constexpr int kMaxNesting = 256;
// Characters of a skipped value that a log line shows.
constexpr std::size_t kMaxShownValue = 200;

std::string shortened(const std::string& text) {
  if (text.size() <= kMaxShownValue) return text;
  return text.substr(0, kMaxShownValue) + "... (" + std::to_string(text.size()) + " characters)";
}

// Reads the store's JSON object as the parser meets it, without building a document (whose
// printing as text would recurse once per level): bools and ints go to the entries,
// every other value is kept as compact JSON text for a newer version of the game. One key's
// bad value (a number that is not an int, a value nested deeper than kMaxNesting) is skipped
// with a note, and the other keys load. The parser itself keeps one bit per open level; past
// kMaxNesting only a count is kept, so no depth reaches the call stack.
class StoreReader final : public nlohmann::json_sax<json> {
 public:
  // A number too large for a double, which stops the parser: where it ends, its text, and the
  // store key it lies under (empty when it lies under none).
  struct Overflow {
    std::size_t position = 0;
    std::string token, key;
  };
  using Overflowed = std::map<std::string, std::string, std::less<>>;  // key -> the number's text

  // `overflowed` names the keys whose values held such a number in an earlier pass: their
  // values are dropped.
  StoreReader(const fs::path& file, StoreEntries& entries, Foreign& foreign, std::vector<std::string>& notes,
              std::string& error, const Overflowed& overflowed)
      : file_(file), entries_(entries), foreign_(foreign), notes_(notes), error_(error), overflowed_(overflowed) {}

  // The number that stopped the last parse, if one did.
  const std::optional<Overflow>& overflow() const { return overflow_; }

  bool null() override { return other("null", "null"); }
  bool boolean(bool value) override {
    if (dropsValue()) return true;
    if (depth_ != 1) return other(value ? "true" : "false", "boolean");
    entries_.insert_or_assign(key_, value);
    return true;
  }
  bool number_integer(number_integer_t n) override { return integer(n >= INT_MIN && n <= INT_MAX, n, std::to_string(n)); }
  bool number_unsigned(number_unsigned_t n) override {
    return integer(n <= static_cast<number_unsigned_t>(INT_MAX), static_cast<number_integer_t>(n), std::to_string(n));
  }
  bool number_float(number_float_t value, const string_t& text) override {
    if (dropsValue()) return true;
    if (depth_ != 1) return other(text, "number");
    // A whole number written as a float ("40.0", "4e1") is that int.
    if (std::isfinite(value) && std::trunc(value) == value && value >= INT_MIN && value <= INT_MAX) {
      entries_.insert_or_assign(key_, static_cast<int>(value));
    } else {
      keep(text, std::isfinite(value) && std::trunc(value) == value ? "out of the int range" : "not a whole number");
    }
    return true;
  }
  bool string(string_t& value) override { return other(json(value).dump(), "string"); }
  bool binary(binary_t&) override { return other("null", "binary"); }  // JSON text holds none
  bool start_object(std::size_t) override { return open('{'); }
  bool end_object() override { return close('}'); }
  bool start_array(std::size_t) override { return open('['); }
  bool end_array() override { return close(']'); }
  bool key(string_t& key) override {
    if (depth_ == 1) {
      // A repeated key: the last value counts.
      entries_.erase(key);
      foreign_.erase(key);
      key_ = key;
      const auto it = overflowed_.find(key);
      skipping_ = it != overflowed_.end();
      if (skipping_)
        notes_.push_back("store file " + quoted(file_) + ": dropped key " + printable(key_) + ": it holds " + shortened(it->second) +
                         ", a number beyond the range of a double (the game cannot read it; it is left out of the file)");
    } else if (!dropping_) {
      separate();
      text_ += json(key).dump();
      text_ += ':';
      afterKey_ = true;
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string& token, const json::exception& e) override {
    error_ = std::string("is damaged (not valid JSON: ") + e.what() + ")";
    // out_of_range.406: a number too large for a double. The parser cannot go on past it, so
    // the caller blanks it out and reads the file again.
    constexpr int kNumberOverflow = 406;
    if (e.id == kNumberOverflow && depth_ >= 1) overflow_ = Overflow{position, token, key_};
    return false;
  }

 private:
  // A value under a key that an earlier pass found holding a number beyond a double.
  bool dropsValue() const { return depth_ == 1 && skipping_; }
  bool integer(bool inRange, number_integer_t n, const std::string& text) {
    if (dropsValue()) return true;
    if (depth_ != 1) return other(text, "number");
    if (inRange) {
      entries_.insert_or_assign(key_, static_cast<int>(n));
    } else {
      keep(text, "out of the int range");
    }
    return true;
  }
  // A value of another kind, or any value inside an array or object.
  bool other(const std::string& text, const char* kind) {
    if (depth_ == 0) return notAnObject(kind);
    if (dropsValue()) return true;
    if (depth_ == 1) {
      keep(text, "only bools and ints are read");
    } else if (!dropping_) {
      separate();
      text_ += text;
    }
    return true;
  }
  bool open(char bracket) {
    if (depth_ == 0) {
      if (bracket != '{') return notAnObject("array");
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      text_.clear();
      first_.clear();
      afterKey_ = false;
      dropping_ = skipping_;
    }
    ++depth_;
    if (dropping_) return true;
    if (depth_ - 1 > kMaxNesting) {
      dropping_ = true;
      return true;
    }
    separate();
    text_ += bracket;
    first_.push_back(true);
    return true;
  }
  bool close(char bracket) {
    --depth_;
    if (depth_ == 0 || dropping_) {
      if (depth_ == 1) dropped();
      return true;
    }
    text_ += bracket;
    first_.pop_back();
    if (depth_ == 1) keep(text_, "only bools and ints are read");
    return true;
  }
  // The comma between two values of the same array or object.
  void separate() {
    if (afterKey_) {
      afterKey_ = false;
    } else if (!first_.empty()) {
      if (!first_.back()) text_ += ',';
      first_.back() = false;
    }
  }
  // A value the game cannot read: skipped, and written back by flush() until the game sets the key.
  void keep(const std::string& text, const char* why) {
    foreign_.insert_or_assign(key_, text);
    notes_.push_back("store file " + quoted(file_) + ": skipped key " + printable(key_) + " holding " + shortened(text) + " (" +
                     why + "; the key reads as missing, and the value stays in the file until the game sets the key)");
  }
  void dropped() {
    text_.clear();
    dropping_ = false;
    if (skipping_) return;  // noted with its key
    notes_.push_back("store file " + quoted(file_) + ": dropped key " + printable(key_) + ": its value is nested more than " +
                     std::to_string(kMaxNesting) + " levels deep (the game cannot read it; it is left out of the file)");
  }
  bool notAnObject(const char* kind) {
    error_ = std::string("is damaged (a JSON ") + kind + ", not an object)";
    return false;
  }

  const fs::path& file_;
  StoreEntries& entries_;
  Foreign& foreign_;
  std::vector<std::string>& notes_;
  std::string& error_;
  std::size_t depth_ = 0;    // arrays and objects open, the store's own object included
  std::string key_;          // the store key being read
  std::string text_;         // the value under key_ so far, as JSON text
  std::vector<bool> first_;  // per open level of text_: no value written in it yet
  bool afterKey_ = false;    // text_ ends with "key":
  bool dropping_ = false;    // the value under key_ is too deep; only depth_ is kept
  const Overflowed& overflowed_;
  bool skipping_ = false;  // key_ is one of overflowed_
  std::optional<Overflow> overflow_;
};

// Numbers beyond a double's range a file may hold before it counts as damaged.
constexpr int kMaxOverflows = 16;

// Reads the store's JSON object; the notes say which keys were skipped and why.
// A number too large for a double (1e400) stops nlohmann's parser, though it is valid JSON: it
// is blanked out in a copy of the text and the file read again, and the key it lies under is
// dropped, so that it costs that key only.
bool parseStore(const std::string& bytes, const fs::path& file, StoreEntries& entries, Foreign& foreign,
                std::vector<std::string>& notes, std::string& error) {
  StoreReader::Overflowed overflowed;
  std::string blanked;
  const std::string* text = &bytes;
  for (int pass = 0; pass <= kMaxOverflows; ++pass) {
    entries.clear();
    foreign.clear();
    notes.clear();
    error.clear();
    StoreReader reader(file, entries, foreign, notes, error, overflowed);
    try {
      if (json::sax_parse(*text, &reader)) return true;
    } catch (const json::exception& e) {
      error = std::string("is damaged (not valid JSON: ") + e.what() + ")";
      return false;
    }
    const auto& overflow = reader.overflow();
    // The number ends where the parser stopped; "null" and spaces take its place (a number
    // beyond a double has at least five characters).
    if (!overflow || overflow->key.empty() || overflow->token.size() < 4) return false;
    const std::size_t at = text->rfind(overflow->token, std::min(overflow->position, text->size()));
    if (at == std::string::npos) return false;
    if (text == &bytes) {
      blanked = bytes;
      text = &blanked;
    }
    blanked.replace(at, overflow->token.size(), "null" + std::string(overflow->token.size() - 4, ' '));
    overflowed.emplace(overflow->key, overflow->token);
  }
  error = "is damaged (more than " + std::to_string(kMaxOverflows) + " numbers beyond the range of a double)";
  return false;
}

struct LoadAttempt {
  enum class Status { Loaded, Missing, Damaged } status = Status::Missing;
  std::string problem;  // for Damaged: what is wrong and where the file went
  bool blocked = false;  // Damaged, and still under its name
  StoreEntries entries;
  Foreign foreign;
  std::vector<std::string> notes;  // for Loaded: keys skipped, to log once the file is used
};

LoadAttempt tryLoad(const fs::path& path) {
  LoadAttempt out;
  std::string bytes;
  std::string error;
  const ReadStatus read = readFile(path, bytes, error);
  if (read == ReadStatus::Missing) return out;
  if (read == ReadStatus::Ok && parseStore(bytes, path, out.entries, out.foreign, out.notes, error)) {
    out.status = LoadAttempt::Status::Loaded;
    return out;
  }
  out.status = LoadAttempt::Status::Damaged;
  out.entries.clear();
  out.foreign.clear();
  out.notes.clear();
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

// The file text and the keys left out of it.
struct Rendered {
  std::string text;
  std::vector<std::string> badKeys;  // not valid UTF-8, which JSON cannot hold
};

// One key per line in key order, as nlohmann's dump(2) lays out an object of bools and ints; a
// foreign value goes in as the compact text it was read as, so that no flush makes it larger.
// A key in both maps is written with the game's value.
Rendered render(const StoreEntries& entries, const Foreign* foreign) {
  Rendered out;
  out.text = "{";
  const auto add = [&out](const std::string& key, std::string_view value) {
    std::string keyText;
    try {
      keyText = json(key).dump();
    } catch (const json::exception&) {
      out.badKeys.push_back(key);
      return;
    }
    out.text += out.text.size() == 1 ? "\n  " : ",\n  ";
    out.text += keyText;
    out.text += ": ";
    out.text += value;
  };
  auto other = foreign ? foreign->begin() : Foreign::const_iterator{};
  const auto otherEnd = foreign ? foreign->end() : Foreign::const_iterator{};
  for (const auto& [key, value] : entries) {
    for (; other != otherEnd && other->first <= key; ++other) {
      if (other->first != key) add(other->first, other->second);
    }
    if (const bool* b = std::get_if<bool>(&value)) {
      add(key, *b ? "true" : "false");
    } else if (const int* n = std::get_if<int>(&value)) {
      add(key, std::to_string(*n));
    }
  }
  for (; other != otherEnd; ++other) add(other->first, other->second);
  out.text += out.text.size() == 1 ? "}\n" : "\n}\n";
  return out;
}

// Clears what earlier flushes left under the store's temporary names (a crash leaves its temporary
// file; a hand or a tool may leave a folder or a FIFO), one log line each: a file is removed, a
// folder kept aside with what it holds, anything else removed.
void removeStaleTemps(const fs::path& file) {
  const std::string name = file.filename().string();
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(folderOf(file), ec)) {
    if (isTempName(entry.path().filename().string(), name)) stale.push_back(entry.path());
  }
  for (const fs::path& path : stale) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    const std::string what = quoted(path) + " (" + fileKindOf(st.st_mode) + ") under a temporary name of the store";
    if (S_ISREG(st.st_mode)) {
      if (::unlink(path.c_str()) == 0) {
        logMessage(LogLevel::Info, kTag, "removed " + quoted(path) + ", left by an interrupted flush");
      } else if (errno != ENOENT) {
        logMessage(LogLevel::Warn, kTag, "cannot remove " + what + ": " + errorText(errno));
      }
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      fs::path keptAs;
      std::string error;
      switch (keepAside(path, keptAs, error)) {
        case AsideStatus::Kept: logMessage(LogLevel::Warn, kTag, "kept " + what + " aside as " + quoted(keptAs)); break;
        case AsideStatus::Gone: break;
        case AsideStatus::Failed: logMessage(LogLevel::Warn, kTag, "cannot move " + what + ": " + error); break;
      }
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

Store::Store() = default;

Store::Store(std::filesystem::path file) : file_(std::move(file)) {
  if (!file_.empty()) load();
}

void Store::load() {
  const fs::path backup = withSuffix(file_, ".bak");
  LoadAttempt main = tryLoad(file_);
  LoadAttempt bak;
  LoadAttempt& used = main.status == LoadAttempt::Status::Loaded ? main : bak;
  if (main.status == LoadAttempt::Status::Loaded) {
    main_ = FileState::Good;
    entries_ = std::move(main.entries);
    foreign_ = std::move(main.foreign);
  } else {
    main_ = main.blocked ? FileState::Blocked : FileState::Absent;
    bak = tryLoad(backup);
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
  // One line per key skipped, up to a point: a file of a million bad keys gets a summary.
  constexpr std::size_t kMaxNotes = 20;
  for (std::size_t i = 0; i < used.notes.size() && i < kMaxNotes; ++i) logMessage(LogLevel::Warn, kTag, used.notes[i]);
  if (used.notes.size() > kMaxNotes)
    logMessage(LogLevel::Warn, kTag,
               "store file: " + std::to_string(used.notes.size() - kMaxNotes) + " more keys skipped or dropped as above");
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
  notify({ok ? StoreEvent::Kind::Flush : StoreEvent::Kind::FlushFailed, {}, {}});
  return ok;
}

bool Store::save() {
  Rendered rendered = render(entries_, &foreign_);
  if (rendered.text.size() > kMaxFileBytes && !foreign_.empty()) {
    // The loader would refuse the file as damaged: the values the game does not read give way.
    std::string keys;
    constexpr std::size_t kMaxNamed = 20;
    std::size_t named = 0;
    for (const auto& item : foreign_) {
      if (named++ == kMaxNamed) {
        keys += " and " + std::to_string(foreign_.size() - kMaxNamed) + " more";
        break;
      }
      keys += (named > 1 ? ", " : "") + printable(item.first);
    }
    logMessage(LogLevel::Warn, kTag,
               "store file " + quoted(file_) + " would be larger than " + std::to_string(kMaxFileBytes >> 20) +
                   " MiB, which the game cannot load; left out the values it does not read, of the keys " + keys);
    foreign_.clear();
    rendered = render(entries_, nullptr);
  }
  for (const std::string& key : rendered.badKeys) {
    logMessage(LogLevel::Warn, kTag,
               "key " + printable(key) + " is not valid UTF-8; left out of " + quoted(file_) + " (kept in memory)");
  }
  if (rendered.text.size() > kMaxFileBytes) {
    logMessage(LogLevel::Error, kTag,
               "store file " + quoted(file_) + " would be larger than " + std::to_string(kMaxFileBytes >> 20) +
                   " MiB with the game's own keys alone; store not saved");
    return false;
  }
  const std::string& text = rendered.text;

  const fs::path dir = folderOf(file_);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    logMessage(LogLevel::Error, kTag, "cannot create folder " + quoted(dir) + ": " + ec.message() + "; store not saved");
    return false;
  }

  // A main file that could not be loaded at start is kept aside before it is replaced, and
  // before anything is written beside it (it may be a device in a system folder).
  std::string error;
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
        return false;
    }
    main_ = FileState::Absent;
  }

  if (!tempsCleared_) {
    removeStaleTemps(file_);
    tempsCleared_ = true;
  }
  fs::path temp;
  if (!writeDurably(withSuffix(file_, ".tmp"), text, temp, error)) {
    logMessage(LogLevel::Error, kTag, error + "; store not saved");
    ::unlink(temp.c_str());
    return false;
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
  // A second name of the main file, under a fresh temporary name: link() takes none that exists.
  fs::path fresh;
  int linked = -1;
  for (int n = 1; linked != 0 && n <= kTempNames; ++n) {
    fresh = tempName(withSuffix(file_, ".bak.tmp"), n);
    linked = ::link(file_.c_str(), fresh.c_str());
    if (linked != 0 && errno != EEXIST) break;
  }
  if (linked == 0) {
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

/*
 * Exercises eng::Store, the game's key-value save file, from values in memory to a process killed
 * in mid-flush. Most tests write files by hand into a fresh folder, open a Store on them, and
 * check three things together: the entries, the files left in the folder and the captured log
 * lines. flush() is expected to leave the new state in save.json and the one before it in
 * save.json.bak, and loading falls back on the latter. Damaged or foreign files are expected under
 * a ".damaged-" name, not deleted. The last test runs a child program and kills it at varying
 * moments.
 */
#include "engine/services/store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "tests/helpers/scratch_folder.hpp"

// POSIX leaves this declaration to the program; CrashChild hands it on so that the child gets the
// same environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using eng::LogLevel;
using eng::Store;
using eng::StoreEntries;
using eng::StoreEvent;

// Gives an empty string for a file that cannot be opened as well as for an empty one, so a test
// that must tell them apart checks for the file itself.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what was there; the stream closes on return, so the bytes are in the file before a
// Store opens it.
void writeText(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class CaptureLog final : public eng::LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  void line(LogLevel level, std::string_view, std::string_view text) override {
    // The views are good only for the length of the call, so the text is copied.
    lines.push_back({level, std::string(text)});
  }
  // Nothing logged gives an empty optional, which the tests use for "silent"; otherwise it relies
  // on LogLevel's values rising with severity.
  std::optional<LogLevel> worst() const {
    std::optional<LogLevel> out;
    for (const Line& l : lines) out = out ? std::max(*out, l.level) : l.level;
    return out;
  }
  bool mentions(std::string_view needle) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const Line& l) { return l.text.find(needle) != std::string::npos; });
  }
  std::string dump() const {
    std::string out;
    for (const Line& l : lines) out += l.text + "\n";
    return out;
  }
  std::vector<Line> lines;
};

// A fresh folder and a captured log for each test.
class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any Store exists, because loading in the constructor already logs.
    eng::setLogSink(&log_);
    freshFolder();
  }
  void TearDown() override {
    // log_ dies with the fixture, so the engine must let go of it first.
    eng::setLogSink(nullptr);
    scratch_.reset();
  }
  // Table tests call this again for each case, so that no file or log line of one case reaches the
  // next.
  void freshFolder() {
    scratch_.reset();
    log_.lines.clear();
    scratch_.emplace("store_test");
    ASSERT_TRUE(scratch_->ok()) << scratch_->error();
    dir_ = scratch_->path();
    main_ = dir_ / "save.json";
    backup_ = dir_ / "save.json.bak";
  }

  // Contents of the files kept aside as damaged, sorted.
  std::vector<std::string> keptAside() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(".damaged-") != std::string::npos)
        out.push_back(readText(entry.path()));
    }
    // A folder is listed in no fixed order. Sorting goes by byte, so expected lists must be
    // written that way too: "nope" comes before "{".
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<fs::path> keptAsidePaths() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(entry.path());
    }
    return out;
  }

  // Optional, so that freshFolder() can give up one folder and make another within a single test.
  std::optional<test::ScratchFolder> scratch_;
  fs::path dir_;
  fs::path main_;
  fs::path backup_;
  CaptureLog log_;
};

TEST(StoreValues, ReadsEachWriteAtOnceAcrossKinds) {
  struct Case {
    const char* name;
    // Empty stands for a key that was not set.
    std::optional<eng::StoreValue> stored;
    int intFallback;
    bool boolFallback;
    int wantInt;
    bool wantBool;
  };
  // Only a missing key brings in the fallback. A stored false or 0 is a value, and each row's
  // fallback differs from it so that a mix-up shows.
  const Case cases[] = {
      {"missing key gives the fallbacks", std::nullopt, 7, true, 7, true},
      {"true reads as 1", true, 7, false, 1, true},
      {"false is not replaced by the fallbacks", false, 7, true, 0, false},
      {"zero is not replaced by the fallbacks", 0, 7, true, 0, false},
      {"negative int reads as true", -5, 0, false, -5, true},
      {"int minimum", INT_MIN, 0, false, INT_MIN, true},
      {"int maximum", INT_MAX, 0, false, INT_MAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    if (c.stored) {
      // get_if picks the setter that matches the kind the row holds, so the other getter has to
      // convert.
      if (const bool* b = std::get_if<bool>(&*c.stored)) store.setBool("Key", *b);
      if (const int* n = std::get_if<int>(&*c.stored)) store.setInt("Key", *n);
    }
    EXPECT_EQ(store.has("Key"), c.stored.has_value());
    EXPECT_EQ(store.getInt("Key", c.intFallback), c.wantInt);
    EXPECT_EQ(store.getBool("Key", c.boolFallback), c.wantBool);
  }
}

TEST(StoreValues, LaterWriteReplacesValueAndKind) {
  Store store;
  store.setBool("Sound", true);
  store.setInt("Sound", 5);
  store.setInt("Level", 3);
  store.setBool("Level", false);
  EXPECT_EQ(store.entries(), (StoreEntries{{"Level", false}, {"Sound", 5}}));
  EXPECT_TRUE(store.flush());
  // A Store made without a path has nowhere to save, and its flush still counts as a success.
  EXPECT_TRUE(store.file().empty());
}

TEST_F(StoreFileTest, RoundTripsThroughTheFile) {
  // Neither folder exists yet, so the flush has to create both.
  const fs::path file = dir_ / "new" / "folder" / "save.json";
  // The keys test the escaping as well: an empty one, one with quotes, a backslash and a line
  // break, and one beyond ASCII.
  const StoreEntries values = {
      {"Sound", true},  {"Music", false}, {"Level", 3},          {"Min", INT_MIN},
      {"Max", INT_MAX}, {"", 1},          {"say \"hi\"\\\n", 2}, {"\xc3\xbc\xe2\x9c\x93", true},
  };
  {
    Store store(file);
    for (const auto& [key, value] : values) {
      if (const bool* b = std::get_if<bool>(&value)) store.setBool(key, *b);
      if (const int* n = std::get_if<int>(&value)) store.setInt(key, *n);
    }
    ASSERT_TRUE(store.flush());
  }
  const std::string text = readText(file);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Read with the JSON library first, so that an error made alike by the store's writing and
  // reading cannot hide.
  const nlohmann::json doc = nlohmann::json::parse(text);
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc.size(), values.size());
  EXPECT_EQ(doc["Level"], 3);
  EXPECT_EQ(doc["Sound"], true);

  Store again(file);
  EXPECT_EQ(again.entries(), values);
  // Covers both stores: neither the first launch nor the second load has anything to report.
  EXPECT_TRUE(log_.lines.empty()) << log_.dump();
}

TEST_F(StoreFileTest, ObserverSeesEachWriteAndFlushInOrder) {
  struct Seen {
    StoreEvent::Kind kind;
    std::string key, value, valueInStore;
    bool operator==(const Seen&) const = default;
  };
  Store store(main_);
  std::vector<Seen> seen;
  // Looks into the store from inside the callback: on a write the entry must already hold the new
  // value, so an observer may read it back.
  store.setObserver([&](const StoreEvent& e) {
    std::string now;
    if (e.kind == StoreEvent::Kind::Write) {
      const eng::StoreValue& v = store.entries().at(std::string(e.key));
      now = std::holds_alternative<bool>(v) ? (std::get<bool>(v) ? "true" : "false") : std::to_string(std::get<int>(v));
    } else {
      now = Store(main_).getBool("Sound") ? "saved" : "not saved";  // the file is written before the event
    }
    seen.push_back({e.kind, std::string(e.key), std::string(e.value), now});
  });
  store.setBool("Sound", true);
  store.setInt("Level", -12);
  store.setInt("Level", INT_MIN);
  store.flush();
  store.setBool("Sound", false);
  using K = StoreEvent::Kind;
  // The last write is followed by no flush event, since setting a value does not save it.
  const std::vector<Seen> want = {
      {K::Write, "Sound", "true", "true"},
      {K::Write, "Level", "-12", "-12"},
      {K::Write, "Level", "-2147483648", "-2147483648"},
      {K::Flush, "", "", "saved"},
      {K::Write, "Sound", "false", "false"},
  };
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(seen[i] == want[i]) << "event " << i << ": " << seen[i].key << "=" << seen[i].value << " ("
                                    << seen[i].valueInStore << ")";
  }
}

TEST_F(StoreFileTest, LoadFallsBackAndKeepsDamagedFiles) {
  const std::string good = "{\"Sound\": true, \"Level\": 12}\n";
  const StoreEntries goodValues = {{"Level", 12}, {"Sound", true}};
  struct Case {
    const char* name;
    std::optional<std::string> main, backup;
    StoreEntries want;
    // Must be in sorted order, since it is compared with keptAside().
    std::vector<std::string> damaged;  // files that must be kept aside
    std::optional<LogLevel> level;     // worst log line; none = silent
  };
  // The level tells how much was lost: Info when the backup replaces a main file that is merely
  // missing, Warn when it replaces a damaged one, Error when neither could be used. The garbage
  // row gives its length, 9, because it begins with a zero byte, at which a plain literal would
  // end.
  const Case cases[] = {
      {"first launch", std::nullopt, std::nullopt, {}, {}, std::nullopt},
      {"plain object", good, std::nullopt, goodValues, {}, std::nullopt},
      {"main missing", std::nullopt, good, goodValues, {}, LogLevel::Info},
      {"main not JSON",
       std::string("\x00\x13garbage", 9),
       good,
       goodValues,
       {std::string("\x00\x13garbage", 9)},
       LogLevel::Warn},
      {"main cut short", "{\"Sound\": true, \"Lev", good, goodValues, {"{\"Sound\": true, \"Lev"}, LogLevel::Warn},
      {"main empty", "", good, goodValues, {""}, LogLevel::Warn},
      {"main not an object", "[1, 2]", good, goodValues, {"[1, 2]"}, LogLevel::Warn},
      {"both damaged", "nope", "{", {}, {"nope", "{"}, LogLevel::Error},
      {"main damaged, no backup", "nope", std::nullopt, {}, {"nope"}, LogLevel::Error},
      {"main missing, backup damaged", std::nullopt, "[]", {}, {"[]"}, LogLevel::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshFolder();
    if (c.main) writeText(main_, *c.main);
    if (c.backup) writeText(backup_, *c.backup);

    // Held in an optional so that it can be destroyed before the file is opened again.
    std::optional<Store> store(std::in_place, main_);
    EXPECT_EQ(store->entries(), c.want);
    EXPECT_EQ(keptAside(), c.damaged);
    EXPECT_EQ(log_.worst(), c.level) << log_.dump();
    // An empty optional compares less than any level, so silent rows skip this block.
    if (c.level >= LogLevel::Warn) {
      EXPECT_TRUE(log_.mentions(main_.string())) << log_.dump();
      for (const fs::path& kept : keptAsidePaths()) EXPECT_TRUE(log_.mentions(kept.string())) << log_.dump();
    }

    // Once saved, the store loads cleanly and the kept files stay as they were.
    ASSERT_TRUE(store->flush()) << log_.dump();
    store.reset();
    log_.lines.clear();
    EXPECT_EQ(Store(main_).entries(), c.want);
    EXPECT_TRUE(log_.lines.empty()) << log_.dump();
    // Neither the flush nor the second load may touch or repeat what was kept aside.
    EXPECT_EQ(keptAside(), c.damaged);
  }
}

// One key's value the game cannot read costs that key only: the file is not damaged, the other
// keys load, and the value is written back as it was read (a too-deep one is left out).
TEST_F(StoreFileTest, ValueTheGameCannotReadIsSkippedAndTheOtherKeysLoad) {
  // nested(2, "[", "1.5", "]") gives [[1.5]]; the inner text may add levels of its own.
  const auto nested = [](int levels, const std::string& open, const std::string& inner, const std::string& close) {
    std::string out;
    for (int i = 0; i < levels; ++i) out += open;
    out += inner;
    for (int i = 0; i < levels; ++i) out += close;
    return out;
  };
  struct Case {
    const char* name;
    std::string value;    // the JSON text under "Bad"
    StoreEntries want;    // besides "Level": 40
    // Compared after parsing, so only the value counts, not its spelling.
    std::string written;  // what flush() writes back under "Bad"; empty = left out
    const char* logged;   // what the warning says
  };
  // The edges are at INT_MIN and INT_MAX and at 256 levels. The mixed row reaches exactly 256: 127
  // pairs of object and list make 254, and the inner object with its list adds 2. -4.0e1 is whole
  // and fits, so it loads as -40. 1e308 is a double and can be written back, while 1e400 overflows
  // one and leaves nothing to write.
  const Case cases[] = {
      {"int minimum", "-2147483648", {{"Bad", INT_MIN}}, "-2147483648", nullptr},
      {"int maximum", "2147483647", {{"Bad", INT_MAX}}, "2147483647", nullptr},
      {"below the int range", "-2147483649", {}, "-2147483649", "out of the int range"},
      {"above the int range", "2147483648", {}, "2147483648", "out of the int range"},
      {"beyond 64 bits", "99999999999999999999", {}, "99999999999999999999", "out of the int range"},
      {"fraction", "2.5", {}, "2.5", "not a whole number"},
      {"huge", "1e308", {}, "1e308", "out of the int range"},
      {"whole number as a float", "-4.0e1", {{"Bad", -40}}, "-40", nullptr},
      {"not a number", "1e400", {}, "", "a number beyond the range of a double"},
      {"not a number, nested", "[1,{\"x\":-1e999},[1e400]]", {}, "", "a number beyond the range of a double"},
      {"string", "\"7\"", {}, "\"7\"", "only bools and ints"},
      {"nested 256 levels", nested(256, "[", "1.5", "]"), {}, nested(256, "[", "1.5", "]"), "only bools and ints"},
      {"mixed, 256 levels",
       nested(127, "{\"k\":[", "{\"a\":1,\"b\":[null,\"x\"]}", "]}"),
       {},
       nested(127, "{\"k\":[", "{\"a\":1,\"b\":[null,\"x\"]}", "]}"),
       "only bools and ints"},
      {"nested 257 levels", nested(257, "[", "", "]"), {}, "", "nested more than 256 levels"},
      {"nested 100000 levels", nested(100000, "[", "", "]"), {}, "", "nested more than 256 levels"},
      {"objects 100000 deep", nested(100000, "{\"a\":", "1", "}"), {}, "", "nested more than 256 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshFolder();
    const std::string file = "{\"Bad\": " + c.value + ", \"Level\": 40}";
    writeText(main_, file);
    std::optional<Store> store(std::in_place, main_);
    StoreEntries want = c.want;
    want.emplace("Level", 40);
    EXPECT_EQ(store->entries(), want);
    // The unreadable key must not cost the whole file: it stays in place and is not treated as
    // damaged.
    EXPECT_TRUE(keptAside().empty());
    if (c.logged) {
      // Exactly one warning, and it has to name the file, the key and the reason.
      ASSERT_EQ(log_.lines.size(), 1u) << log_.dump();
      EXPECT_EQ(log_.lines[0].level, LogLevel::Warn);
      for (const std::string& part : {main_.string(), std::string("\"Bad\""), std::string(c.logged)})
        EXPECT_TRUE(log_.mentions(part)) << part << " in " << log_.dump();
    } else {
      EXPECT_TRUE(log_.lines.empty()) << log_.dump();
    }

    ASSERT_TRUE(store->flush());
    store.reset();
    const nlohmann::json doc = nlohmann::json::parse(readText(main_));
    EXPECT_EQ(doc["Level"], 40);
    if (c.written.empty()) {
      // Asked with contains() because doc["Bad"] would add the key to the document.
      EXPECT_FALSE(doc.contains("Bad"));
    } else {
      EXPECT_EQ(doc["Bad"], nlohmann::json::parse(c.written));
    }
  }
}

// A value a million levels deep is read on a stack far smaller than one frame per level would
// need, and dropped; the keys around it load.
TEST_F(StoreFileTest, DeepValueIsReadWithoutRecursion) {
  constexpr std::size_t kLevels = 1000000;
  struct Case {
    const char* name;
    std::string open, close;
  };
  const Case cases[] = {{"arrays", "[", "]"}, {"objects", "{\"a\":", "}"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshFolder();
    std::string value;
    for (std::size_t i = 0; i < kLevels; ++i) value += c.open;
    value += "1";
    for (std::size_t i = 0; i < kLevels; ++i) value += c.close;
    writeText(main_, "{\"Level\": 40, \"X\": " + value + ", \"Sound\": true}");
    value.clear();
    // A thread gets a single pointer, so the file name and the result travel in one struct. The
    // thread fills entries, and the test reads them only after the join.
    struct Job {
      fs::path file;
      StoreEntries entries;
    } job{main_, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 256 KiB for a million levels is about a quarter of a byte per level, so a reader that called
    // itself once a level would overflow. std::thread has no way to ask for a stack size, hence
    // the pthread calls.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                    auto* j = static_cast<Job*>(arg);
                    j->entries = Store(j->file).entries();
                    return nullptr;
                  },
                  &job),
              0);
    // Waits for the thread before job is read or goes out of scope.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // The keys stand on both sides of the deep value, so Sound shows that reading picked up again
    // after it.
    EXPECT_EQ(job.entries, (StoreEntries{{"Level", 40}, {"Sound", true}}));
    EXPECT_TRUE(log_.mentions("dropped key \"X\": its value is nested more than 256 levels deep")) << log_.dump();
  }
}

// A file of many keys the game cannot read logs a line for the first few and one summary.
TEST_F(StoreFileTest, ManySkippedKeysAreSummedUpInOneLine) {
  std::string file = "{\"Level\": 40";
  for (int i = 0; i < 1000; ++i) file += ", \"K" + std::to_string(i) + "\": null";
  writeText(main_, file + "}");
  const Store store(main_);
  EXPECT_EQ(store.getInt("Level"), 40);
  // 20 keys get a line each and the summary covers the other 1000 - 20 = 980, which makes 21.
  ASSERT_EQ(log_.lines.size(), 21u) << log_.dump();
  EXPECT_TRUE(log_.mentions("980 more keys skipped")) << log_.dump();
}

TEST_F(StoreFileTest, EachDamagedFileIsKeptUnderItsOwnName) {
  // The three loads may fall within the same second, so a time in the name is not enough to keep
  // them apart.
  for (const char* bytes : {"first bad", "second bad", "third bad"}) {
    writeText(main_, bytes);
    Store store(main_);
    EXPECT_TRUE(store.entries().empty());
  }
  EXPECT_EQ(keptAside(), (std::vector<std::string>{"first bad", "second bad", "third bad"}));
}

TEST_F(StoreFileTest, BackupHoldsThePreviousFlushAndStandsInForADamagedMain) {
  Store store(main_);
  // The first flush finds no main file to keep; the second moves Level 1 into the backup before
  // Level 2 takes its place.
  store.setInt("Level", 1);
  ASSERT_TRUE(store.flush());
  store.setInt("Level", 2);
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(Store(main_).getInt("Level"), 2);
  EXPECT_EQ(Store(backup_).getInt("Level"), 1);

  // The closing brace is gone, so the file no longer parses and the backup's Level 1 is loaded
  // instead.
  writeText(main_, "{\"Level\": 2");  // as if the disk lost the end of the file
  EXPECT_EQ(Store(main_).getInt("Level"), 1);
  EXPECT_EQ(keptAside(), std::vector<std::string>{"{\"Level\": 2"});
  EXPECT_TRUE(log_.mentions(backup_.string())) << log_.dump();
}

TEST_F(StoreFileTest, LeftoversOfAnInterruptedFlushAreIgnoredThenReplaced) {
  {
    Store store(main_);
    store.setInt("Level", 1);
    ASSERT_TRUE(store.flush());
  }
  // A flush's own file, whole or cut short by a crash, is removed; a file of another program
  // that carries a temporary name is kept aside: nothing that is not the store's own is deleted.
  // The names are the random ones of this version and the fixed ones of earlier versions.
  const fs::path whole = dir_ / "save.json.bak.tmp";
  const fs::path cut = dir_ / "save.json.tmp";
  const fs::path empty = dir_ / "save.json.tmp.1";
  const fs::path notes = dir_ / "save.json.tmp.2";
  const fs::path otherJson = dir_ / "save.json.bak.tmp.3";
  const fs::path randomWhole = dir_ / "save.json.tmp.9f86d081884c7d65";
  const fs::path randomCut = dir_ / "save.json.bak.tmp.0a1b2c3d4e5f6789";
  const fs::path randomNotes = dir_ / "save.json.tmp.e3b0c44298fc1c14";
  const fs::path randomCompact = dir_ / "save.json.tmp.2c26b46b68ffc68f";  // a store too large laid out
  // Laid out as the store writes: two spaces of indent, one key a line, a line break at the end.
  // That layout is what marks a leftover as the store's own.
  writeText(whole, "{\n  \"Level\": 98\n}\n");
  writeText(cut, "{\n  \"Level\": 99,\n  \"Sou");
  writeText(empty, "");
  writeText(notes, "my notes");
  // Valid JSON, but with a space after the colon and all on one line, it matches neither layout of
  // the store. So it counts as another program's file.
  writeText(otherJson, "{\"Level\": 97}");
  writeText(randomWhole, "{\n  \"Level\": 96\n}\n");
  writeText(randomCut, "{\n  \"Lev");
  writeText(randomNotes, "more notes");
  // Cut off within the word true, after a key with an escaped quote, so that telling the compact
  // form from a foreign file has to cope with both.
  writeText(randomCompact, "{\"K\\\"0\":1,\"K1\":tr");
  // What an earlier run kept aside, and names that only begin like a temporary one, stay as
  // they are: no run keeps them aside again.
  const std::vector<fs::path> untouched = {
      dir_ / "save.json.tmp.2.damaged-20240101-000000", dir_ / "save.json.tmp.e3b0c442.damaged-20240101-000000-2",
      dir_ / "save.json.tmp.", dir_ / "save.json.tmpfile", dir_ / "save.json.bak.tmp.x-y"};
  // Given one common text, by which the check at the end tells them from files newly kept aside.
  for (const fs::path& path : untouched) writeText(path, "kept before");

  Store store(main_);
  // The leftovers hold higher levels, so a value from 96 to 99 here would mean that one of them
  // had been loaded.
  EXPECT_EQ(store.entries(), (StoreEntries{{"Level", 1}}));
  store.setInt("Level", 2);
  ASSERT_TRUE(store.flush());
  for (const fs::path& leftover :
       {whole, cut, empty, notes, otherJson, randomWhole, randomCut, randomNotes, randomCompact})
    EXPECT_FALSE(fs::exists(leftover)) << leftover;
  for (const fs::path& path : untouched) EXPECT_EQ(readText(path), "kept before") << path;
  EXPECT_EQ(Store(main_).entries(), (StoreEntries{{"Level", 2}}));
  EXPECT_EQ(Store(backup_).entries(), (StoreEntries{{"Level", 1}}));
  // One line for each leftover, and no more.
  ASSERT_EQ(log_.lines.size(), 9u) << log_.dump();
  // Six removed here and three kept aside below account for the nine lines.
  for (const fs::path& removed : {whole, cut, empty, randomWhole, randomCut, randomCompact})
    EXPECT_TRUE(log_.mentions(removed.string() + "', left by an interrupted flush")) << log_.dump();
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    // Two of the untouched files have ".damaged" in their names too, so the text has to rule them
    // out.
    if (name.find(".damaged") != std::string::npos && readText(entry.path()) != "kept before")
      kept.push_back(readText(entry.path()));
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"more notes", "my notes", "{\"Level\": 97}"}));
  for (const fs::path& aside : {notes, otherJson, randomNotes})
    EXPECT_TRUE(
        log_.mentions("kept '" + aside.string() + "' (a regular file) under a temporary name of the store aside"))
        << log_.dump();
}

// Another user of a shared folder who creates files under every temporary name of earlier
// versions (".tmp.1" to ".tmp.100", ".bak.tmp.1" to ".bak.tmp.100") stops no flush, and loses
// none of them while the game runs.
TEST_F(StoreFileTest, FilesOfAnotherUserUnderTheOldTemporaryNamesStopNoFlush) {
  // Opened and flushed before the other files appear, so they turn up under a store that is
  // already running.
  Store store(main_);
  store.setInt("Level", 1);
  ASSERT_TRUE(store.flush());
  std::vector<fs::path> taken;
  for (const char* stem : {"save.json.tmp.", "save.json.bak.tmp."}) {
    for (int n = 1; n <= 100; ++n) {
      taken.push_back(dir_ / (stem + std::to_string(n)));
      writeText(taken.back(), "theirs");
      // As root, the files are made another user's, as in a sticky shared folder.
      if (geteuid() == 0) {
        // Only root may give a file away, so an ordinary user runs the test with files of its own.
        ASSERT_EQ(chown(taken.back().c_str(), 4242, 4242), 0);
      }
    }
  }
  // Two flushes, so that the main file and the backup are both replaced with the names taken:
  // Level 3 ends up in the main file and 2 in the backup.
  for (int level = 2; level <= 3; ++level) {
    store.setInt("Level", level);
    ASSERT_TRUE(store.flush()) << log_.dump();
  }
  EXPECT_TRUE(log_.lines.empty()) << log_.dump();
  EXPECT_EQ(Store(main_).getInt("Level"), 3);
  EXPECT_EQ(Store(backup_).getInt("Level"), 2);
  for (const fs::path& path : taken) EXPECT_EQ(readText(path), "theirs") << path;
  // The 200 taken names plus save.json and its backup.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(taken.size() + 2))
      << "no temporary file is left behind";
}

// Whatever stands under a temporary name of the store, of earlier versions or of this one,
// blocks no flush and costs no backup: the first flush clears it with one log line (a folder is
// kept aside with what it holds), and no later flush speaks of it.
TEST_F(StoreFileTest, LeftoverThatIsNotAFileBlocksNoFlush) {
  enum class Kind { Folder, Fifo, Symlink };
  struct Case {
    const char* name;  // beside "save.json"
    Kind kind;
  };
  const Case cases[] = {
      {".tmp", Kind::Folder},
      {".tmp", Kind::Fifo},
      {".bak.tmp", Kind::Folder},
      {".bak.tmp", Kind::Fifo},
      {".tmp.1", Kind::Folder},
      {".tmp.2", Kind::Fifo},
      {".bak.tmp.1", Kind::Folder},
      {".bak.tmp.1", Kind::Fifo},
      {".tmp.5d41402abc4b2a76", Kind::Folder},
      {".bak.tmp.7d793037a0760186", Kind::Fifo},
      {".tmp.b10a8db164e07541", Kind::Symlink},
      {".bak.tmp", Kind::Symlink},
  };
  // Indexed by the value of Kind, so the words must stay in the order of the enumerators.
  const char* const kWords[] = {"a folder", "a FIFO", "a symbolic link"};
  for (const Case& c : cases) {
    const bool folder = c.kind == Kind::Folder;
    SCOPED_TRACE(std::string(c.name) + " " + kWords[static_cast<int>(c.kind)]);
    freshFolder();
    {
      // Leaves a main file with Level 1 and closes the store, so that the leftover appears between
      // two runs.
      Store store(main_);
      store.setInt("Level", 1);
      ASSERT_TRUE(store.flush());
    }
    const fs::path leftover = dir_ / ("save.json" + std::string(c.name));
    switch (c.kind) {
      case Kind::Folder:
        // Holds a folder with a file in it, so it cannot simply be removed as an empty folder
        // could.
        fs::create_directories(leftover / "inside");
        writeText(leftover / "inside" / "note", "kept");
        break;
      case Kind::Fifo:
        ASSERT_EQ(mkfifo(leftover.c_str(), 0644), 0);
        break;
      case Kind::Symlink:
        fs::create_symlink("save.json", leftover);  // the link goes, never what it points to
        break;
    }
    // Only what the next store says counts from here on.
    log_.lines.clear();

    Store store(main_);
    store.setInt("Level", 2);
    ASSERT_TRUE(store.flush()) << log_.dump();
    ASSERT_EQ(log_.lines.size(), 1u) << log_.dump();
    EXPECT_EQ(log_.lines[0].level, LogLevel::Warn);
    EXPECT_TRUE(log_.mentions(leftover.string() + "' (" + kWords[static_cast<int>(c.kind)] + ")")) << log_.dump();
    // symlink_status looks at the name itself; a plain exists() would follow a link and could miss
    // one that points nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
    store.setInt("Level", 3);
    ASSERT_TRUE(store.flush()) << log_.dump();
    EXPECT_EQ(log_.lines.size(), 1u) << log_.dump();

    EXPECT_EQ(Store(main_).getInt("Level"), 3);
    EXPECT_EQ(Store(backup_).getInt("Level"), 2) << "the backup holds the flush before the last";
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The folder kept aside sorts last, since its name begins with "save.json.tmp" or
    // "save.json.bak.tmp" and both come after "save.json.bak". Taking it off the list leaves the
    // two names expected for the other kinds.
    if (folder) {
      ASSERT_EQ(names.size(), 3u);
      EXPECT_EQ(readText(dir_ / names[2] / "inside" / "note"), "kept") << names[2];
      EXPECT_TRUE(log_.mentions(names[2])) << "the log says where the folder went";
      names.pop_back();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"save.json", "save.json.bak"}));
  }
}

// Anything but a regular file under the backup's name, with a main file that loads, is kept
// aside at the start, so that the next flush keeps a backup again: with a folder there, none was
// ever kept, and a main file damaged later left the game an empty store.
TEST_F(StoreFileTest, BackupNameHeldByAnotherKindIsClearedWhenTheMainLoads) {
  enum class Kind { Folder, Fifo, Symlink };
  struct Case {
    Kind kind;
    const char* words;
  };
  const Case cases[] = {{Kind::Folder, "a folder"}, {Kind::Fifo, "a FIFO"}, {Kind::Symlink, "a symbolic link"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    freshFolder();
    // The main file loads, so nothing forces the store to look at the backup; it has to check that
    // name all the same.
    writeText(main_, "{\"Level\": 1}");
    switch (c.kind) {
      case Kind::Folder:
        fs::create_directory(backup_);
        writeText(backup_ / "note", "kept");
        break;
      case Kind::Fifo:
        ASSERT_EQ(mkfifo(backup_.c_str(), 0644), 0);
        break;
      case Kind::Symlink:
        // Points to nothing, so a check that follows links would take the name for free.
        fs::create_symlink("elsewhere.json", backup_);
        break;
    }
    {
      Store store(main_);
      EXPECT_EQ(store.getInt("Level"), 1);
      // Reported when the store is opened, before any flush.
      ASSERT_EQ(log_.lines.size(), 1u) << log_.dump();
      EXPECT_EQ(log_.lines[0].level, LogLevel::Warn);
      const std::vector<fs::path> kept = keptAsidePaths();
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_TRUE(log_.mentions("kept '" + backup_.string() + "' (" + c.words + ") under the backup's name aside as '" +
                                kept[0].string() + "'"))
          << log_.dump();
      if (c.kind == Kind::Folder) {
        EXPECT_EQ(readText(kept[0] / "note"), "kept");
      }
      // The first flush saves Level 1 as the backup, the second replaces it with Level 2.
      store.setInt("Level", 2);
      ASSERT_TRUE(store.flush());
      store.setInt("Level", 3);
      ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(log_.lines.size(), 1u) << log_.dump();
    EXPECT_EQ(Store(backup_).getInt("Level"), 2);
    // Without its closing brace the main file is damaged, which puts the new backup to use.
    writeText(main_, "{\"Level\": 3");  // the disk lost the end of the file
    EXPECT_EQ(Store(main_).getInt("Level"), 2) << "the backup stands in";
  }
}

// A compact store of 1.29 million int keys, 16 MiB to the byte and no trailing newline, loads;
// laid out one key a line it would pass the read limit, so it is written back compact, byte for
// byte as it was read, and loads again.
class LargeStoreTest : public StoreFileTest {
 protected:
  // Runs once for the suite, as the text is costly to build; the tests only read it.
  static void SetUpTestSuite() {
    constexpr std::size_t kLimit = std::size_t{16} << 20;
    text_ = new std::string("{");
    text_->reserve(kLimit);
    char key[32];
    for (int i = 0;; ++i) {
      // The number is padded to seven digits, so the names sort as text in number order and each
      // entry takes 12 bytes, 13 with its comma. 16 MiB holds about 1.29 million of them.
      std::snprintf(key, sizeof key, "\"K%07d\":%d", i, i % 10);
      // The 2 stands for a comma and the closing brace. When the next entry no longer fits, the
      // last key is filled up with x before its closing quote until one byte is left, and the
      // brace takes that.
      if (text_->size() + std::strlen(key) + 2 > kLimit) {
        // The last key takes up what is left, so that the file ends at the limit.
        text_->insert(text_->rfind('"'), kLimit - text_->size() - 1, 'x');
        break;
      }
      if (i > 0) *text_ += ',';
      *text_ += key;
      ++keys_;
    }
    *text_ += '}';
  }
  static void TearDownTestSuite() { delete text_; }
  static std::string* text_;
  static std::size_t keys_;
};
std::string* LargeStoreTest::text_ = nullptr;
std::size_t LargeStoreTest::keys_ = 0;

TEST_F(LargeStoreTest, StoreThatLoadedSavesCompactWhenLaidOutItWouldPassTheLimit) {
  ASSERT_EQ(text_->size(), std::size_t{16} << 20);
  ASSERT_GT(keys_, 1290000u);
  writeText(main_, *text_);
  {
    Store store(main_);
    ASSERT_EQ(store.entries().size(), keys_);
    EXPECT_TRUE(log_.lines.empty()) << log_.dump();
    ASSERT_TRUE(store.flush()) << log_.dump();
    // EXPECT_TRUE, because EXPECT_EQ would print both texts of 16 MiB on a failure.
    EXPECT_TRUE(readText(main_) == *text_) << "written back as it was read";
    ASSERT_EQ(log_.lines.size(), 1u) << log_.dump();
    EXPECT_EQ(log_.lines[0].level, LogLevel::Warn);
    EXPECT_TRUE(log_.mentions("laid out one key a line, which the game cannot load; wrote it compact")) << log_.dump();

    // A later flush says nothing more; the game's own writes go on being saved.
    store.setInt("K0000001", 7);
    // The value went from 1 to 7, one digit for another, so the compact text still ends exactly at
    // the limit.
    ASSERT_TRUE(store.flush()) << log_.dump();
    EXPECT_EQ(log_.lines.size(), 1u) << log_.dump();
  }
  log_.lines.clear();
  const Store again(main_);
  EXPECT_EQ(again.entries().size(), keys_);
  EXPECT_EQ(again.getInt("K0000001"), 7);
  // An untouched key keeps its value, the last digit of its number.
  EXPECT_EQ(again.getInt("K0000009"), 9);
  EXPECT_TRUE(log_.lines.empty()) << log_.dump();
  EXPECT_TRUE(keptAside().empty());
}

TEST_F(StoreFileTest, OtherValueKindsAreSkippedButWrittenBack) {
  writeText(main_, R"({"Level": 4, "Name": "Ann", "List": [1, 2], "Nothing": null, "More": {"a": 1}})");
  Store store(main_);
  EXPECT_EQ(store.entries(), (StoreEntries{{"Level", 4}}));
  EXPECT_FALSE(store.has("Name"));
  // Each skipped key has to be named in the log, in quotes.
  for (const char* key : {"\"Name\"", "\"List\"", "\"Nothing\"", "\"More\""}) EXPECT_TRUE(log_.mentions(key)) << key;
  EXPECT_TRUE(keptAside().empty());

  store.setInt("Name", 7);  // the game's own value wins over the one it could not read
  ASSERT_TRUE(store.flush());
  const nlohmann::json doc = nlohmann::json::parse(readText(main_));
  // The values the game cannot use survive the flush unchanged; only Name, which the game set
  // itself, is replaced.
  EXPECT_EQ(doc,
            nlohmann::json::parse(R"({"Level": 4, "Name": 7, "List": [1, 2], "Nothing": null, "More": {"a": 1}})"));
}

TEST_F(StoreFileTest, UnusableFolderLogsAndTouchesNothing) {
  const fs::path blocker = dir_ / "blocker";
  writeText(blocker, "not a folder");
  // The parent is a regular file, so the folder can neither be opened nor created, even by root.
  const fs::path file = blocker / "save.json";

  Store store(file);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(log_.worst(), LogLevel::Error);
  EXPECT_TRUE(log_.mentions(file.string())) << log_.dump();

  std::vector<StoreEvent::Kind> seen;
  store.setObserver([&](const StoreEvent& e) { seen.push_back(e.kind); });
  store.setInt("Level", 5);
  // A store that cannot save goes on working in memory.
  EXPECT_EQ(store.getInt("Level"), 5);
  // Drops the lines from loading, so that the next checks see only what flush() logs.
  log_.lines.clear();
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(log_.worst(), LogLevel::Error);
  EXPECT_TRUE(log_.mentions("store not saved")) << log_.dump();
  EXPECT_EQ(readText(blocker), "not a folder");
  // The observer hears of the failure, never of a saved flush.
  EXPECT_EQ(seen, (std::vector<StoreEvent::Kind>{StoreEvent::Kind::Write, StoreEvent::Kind::FlushFailed}));
}

TEST_F(StoreFileTest, KeyThatIsNotUtf8StaysInMemoryOnly) {
  Store store(main_);
  store.setInt("Level", 3);
  // These two bytes cannot occur in UTF-8, so JSON has no way to hold the key.
  store.setInt("\xff\xfe", 1);
  // Leaving out such a key is no failure: the rest is saved and flush() returns true.
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(store.getInt("\xff\xfe"), 1);
  // The log shows the bytes as escapes, in plain ASCII.
  EXPECT_TRUE(log_.mentions("\\xff\\xfe")) << log_.dump();
  EXPECT_EQ(Store(main_).entries(), (StoreEntries{{"Level", 3}}));
}

// Child process running tests/helpers/store_crash_child on one store file.
class CrashChild {
 public:
  // Starts the child with its standard output on a pipe. On a failure pid_ stays or becomes -1,
  // and waitReady() then returns false.
  explicit CrashChild(const fs::path& file) {
    int fds[2];
    // Close-on-exec keeps both ends out of the child; the copy that dup2 makes for its standard
    // output does not carry the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    ready_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // A cross build's child runs through the same emulator as this test.
    std::vector<std::string> words;
    // The setting is split at spaces into a program and its arguments. With no words in it, the
    // child's own path comes first and is run directly.
    std::istringstream emulator(CORVALEN_TEST_EMULATOR);
    for (std::string w; emulator >> w;) words.push_back(w);
    words.push_back(std::string(CORVALEN_TEST_BINARY_DIR) + "/store_crash_child");
    words.push_back(file.string());
    std::vector<char*> argv;
    // These pointers lead into the strings of words, so nothing may be added to words after this.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, the child holds the only write end, so its exit ends the pipe
    // and wakes waitReady() at once instead of after 20 s.
    close(fds[1]);
  }
  // Also reached when a failed ASSERT leaves the round early; waiting for the child after the kill
  // leaves no zombie behind.
  ~CrashChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (ready_ >= 0) close(ready_);
  }
  // Waits for the child's first flush; false if it exits first (or hangs for 20 s).
  bool waitReady() {
    if (pid_ <= 0) return false;
    pollfd p{ready_, POLLIN, 0};
    char byte = 0;
    // If the child exits first, poll() still reports the pipe, but read() returns 0, so the result
    // is false.
    return poll(&p, 1, 20000) == 1 && read(ready_, &byte, 1) == 1;
  }
  // Kills the child; true if it was still running then.
  bool killNow() {
    // Call this only after waitReady() returned true: kill() takes a pid of -1 to mean every
    // process it may signal.
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    // The pid is free for reuse once waited for, so the destructor must not signal it again.
    pid_ = -1;
    // A child that had already ended reports its own exit here, not SIGKILL.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int ready_ = -1;
};

// The state the child writes in one round: every key follows from "Seq".
::testing::AssertionResult consistent(const StoreEntries& entries) {
  const auto seq = entries.find("Seq");
  if (seq == entries.end() || !std::holds_alternative<int>(seq->second))
    return ::testing::AssertionFailure() << "no Seq";
  const int s = std::get<int>(seq->second);
  StoreEntries want = {{"Seq", s}, {"Odd", s % 2 != 0}};
  // For Seq 3 this gives Cell0 = 300 up to Cell31 = 331, with Odd true. Comparing whole maps
  // catches keys mixed from two rounds as well as missing or extra ones.
  for (int k = 0; k < 32; ++k) want.emplace("Cell" + std::to_string(k), s * 100 + k);
  if (entries != want) return ::testing::AssertionFailure() << "keys disagree with Seq " << s;
  return ::testing::AssertionSuccess();
}

TEST_F(StoreFileTest, KilledDuringFlushesLeavesAConsistentStore) {
  // The fixed seed repeats the delays, though where in a flush the kill lands still depends on the
  // machine.
  const std::uint32_t seed = 20240617;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const auto start = std::chrono::steady_clock::now();

  int lastSeq = 0;
  // Stops after 40 rounds or about 8 seconds, whichever comes first, so a slow machine does fewer
  // rounds.
  for (int round = 0; round < 40 && std::chrono::steady_clock::now() - start < std::chrono::seconds(8); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      CrashChild child(main_);
      ASSERT_TRUE(child.waitReady()) << CORVALEN_TEST_BINARY_DIR "/store_crash_child did not start or failed to flush";
      // Waits up to 4 ms after the first flush, while the child goes on flushing, so that the
      // kills are spread over the steps of a flush.
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
      ASSERT_TRUE(child.killNow()) << "store_crash_child stopped on its own";
    }
    log_.lines.clear();
    const Store store(main_);
    ASSERT_TRUE(consistent(store.entries()));
    // Loading must succeed from the main file alone: falling back on the backup would log a line.
    EXPECT_TRUE(log_.lines.empty()) << log_.dump();
    EXPECT_TRUE(keptAside().empty());
    // Every flush the child finished survives; each round finishes at least one.
    const int seq = store.getInt("Seq");
    // Strictly greater, since each child carries on from the stored Seq and has flushed at least
    // once before it is killed.
    EXPECT_GT(seq, lastSeq);
    lastSeq = seq;
    // A kill may come before a second flush has made the first backup.
    if (fs::exists(backup_)) {
      const Store backup(backup_);
      EXPECT_TRUE(consistent(backup.entries()));
      // The backup may hold the same state as the main file or an older one, but not a newer one.
      EXPECT_LE(backup.getInt("Seq"), seq);
    }
  }
}

}  // namespace

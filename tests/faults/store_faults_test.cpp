// What a phone or a hand edit does to the game's store file, and the game going on through it:
// a file cut short, emptied, overwritten with garbage, nested too deep, holding a bad value or
// a wrong first-launch marker, or not a regular file at all at start; a folder that takes no
// writes; the process killed in the middle of play. Each time the game is played on by the
// monkey with its invariants checked, and what was flushed before is still there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "app/globals.hpp"
#include "engine/core/log.hpp"
#include "engine/services/store.hpp"
#include "tests/helpers/scratch_folder.hpp"
#include "tests/monkey/monkey.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh folder holding a store of a player who has reached level 12 and spent a hint; the
// backup holds the flush before the last one, as every flush leaves it.
class StoreFault : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok()) << dir.error();
    eng::Store store(file);
    store.setBool(key::FirstTimeLaunch, true);
    for (const char* counter : {key::TotalHint, key::TotalUndo, key::TotalShuffle}) store.setInt(counter, 3);
    store.setInt(key::SelectedTheme, 1);
    store.setBool("Theme_UnLock_1", true);
    store.setInt(key::LevelOpen, 12);
    ASSERT_TRUE(store.flush());
    store.setInt(key::TotalHint, 2);
    ASSERT_TRUE(store.flush());
  }
  // A test may have taken the folder's write permission away; it is removed after this.
  void TearDown() override { chmod(dir.path().c_str(), 0755); }
  // Plays the game on the store file with its invariants checked.
  monkey::Report Play(std::uint64_t events, std::uint64_t seed = 7) {
    monkey::Options options;
    options.seed = seed;
    options.events = events;
    options.storeFile = file;
    return monkey::Run(options);
  }
  // Whether some warning or error of the run names the text.
  static bool Logged(const monkey::Report& r, const std::string& text) {
    return std::any_of(r.warnings.begin(), r.warnings.end(),
                       [&](const auto& w) { return w.first.find(text) != std::string::npos; });
  }
  bool NothingKeptAside() const {
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) return false;
    return true;
  }

  test::ScratchFolder dir{"faults"};
  fs::path file = dir / "store.json";
};

// What stands at the store file's path, or its backup's, when the game starts.
struct Placed {
  enum class Kind { Nothing, Text, Folder, Fifo, DevZero, Oversized } kind = Kind::Nothing;
  std::string bytes;  // for Text
};

Placed Text(std::string bytes) { return {Placed::Kind::Text, std::move(bytes)}; }
const Placed kNothing{Placed::Kind::Nothing, {}};
const Placed kFolder{Placed::Kind::Folder, {}};
const Placed kFifo{Placed::Kind::Fifo, {}};
const Placed kDevZero{Placed::Kind::DevZero, {}};      // a symbolic link to /dev/zero
const Placed kOversized{Placed::Kind::Oversized, {}};  // 16 MiB and a byte (sparse)

void Place(const Placed& what, const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  switch (what.kind) {
    case Placed::Kind::Nothing:
      break;
    case Placed::Kind::Text:
      WriteText(path, what.bytes);
      break;
    case Placed::Kind::Folder:
      fs::create_directory(path);
      break;
    case Placed::Kind::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Placed::Kind::DevZero:
      fs::create_symlink("/dev/zero", path);
      break;
    case Placed::Kind::Oversized:
      WriteText(path, "");
      fs::resize_file(path, (std::uintmax_t{16} << 20) + 1);
      break;
  }
}

// The progress of the player whose store is at stake (7 hints), and the older one of the backup.
constexpr int kMainLevel = 40;
constexpr int kBackupLevel = 39;
const std::string kBackup =
    R"({"FirstTimeLaunchQX": true, "LevelOpen": )" + std::to_string(kBackupLevel) + R"(, "TotalHint": 7})";

// Arrays in arrays, so many levels deep.
std::string Nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }
// The player's store with "extra" between its keys; the marker is true unless "marker" says otherwise.
std::string Progress(const std::string& extra, const std::string& marker = R"("FirstTimeLaunchQX": true, )") {
  return "{" + marker + R"("LevelOpen": )" + std::to_string(kMainLevel) + ", " + extra + R"("TotalHint": 7})";
}

struct StartCase {
  const char* name;
  Placed main;
  Placed backup;
  int levelOpen;  // what the game loads
  int totalHint;
  const char* logged;  // what the warning says; null = no warning at all
  bool keptAside;      // the file that could not be loaded is kept as ".damaged-..."
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StoreAtStart : public StoreFault, public ::testing::WithParamInterface<StartCase> {
 protected:
  fs::path backup() const { return dir / "store.json.bak"; }
  std::vector<fs::path> KeptPaths() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
    return out;
  }
  // What a copy of the store holds, read without a log (the game's start already said it).
  static eng::Store Loaded(const fs::path& copy) {
    struct Quiet final : eng::LogSink {
      void line(eng::LogLevel, std::string_view, std::string_view) override {}
    } quiet;
    eng::setLogSink(&quiet);
    eng::Store store(copy);
    eng::setLogSink(nullptr);
    return store;
  }
  // No copy of the store on disk holds less progress than the player had.
  void ExpectNoProgressLost(int level) {
    for (const fs::path& copy : {file, backup()}) {
      if (fs::is_regular_file(copy)) {
        EXPECT_GE(Loaded(copy).getInt(key::LevelOpen), level) << copy;
      }
    }
  }
};

// Each bad store file the game can meet at start: what it loads, what the log says, what is
// kept aside; and that it plays on from there without losing the progress it had.
TEST_P(StoreAtStart, GameLoadsWhatItCanAndLosesNoProgress) {
  const StartCase& c = GetParam();
  Place(c.main, file);
  Place(c.backup, backup());
  const int least = c.levelOpen > 1 ? kBackupLevel : 1;  // the least progress any copy held

  const monkey::Report start = Play(0);  // the start alone: first-launch defaults, shared state
  ASSERT_TRUE(start.passed) << start.failure;
  if (c.logged) {
    EXPECT_TRUE(Logged(start, c.logged)) << "the log says \"" << c.logged << "\"";
  } else {
    EXPECT_TRUE(start.warnings.empty()) << start.warnings.begin()->first;
  }
  const std::vector<fs::path> kept = KeptPaths();
  ASSERT_EQ(kept.size(), c.keptAside ? 1u : 0u);
  if (c.keptAside) {
    EXPECT_TRUE(Logged(start, kept[0].string())) << "the log names the kept copy";
    const Placed& damaged = c.main.kind == Placed::Kind::Nothing ? c.backup : c.main;
    if (damaged.kind == Placed::Kind::Text) {
      EXPECT_EQ(ReadText(kept[0]), damaged.bytes);
    }
  }
  {
    const eng::Store loaded = Loaded(file);
    EXPECT_EQ(loaded.getInt(key::LevelOpen), c.levelOpen);
    EXPECT_EQ(loaded.getInt(key::TotalHint), c.totalHint);
    EXPECT_TRUE(loaded.getBool(key::FirstTimeLaunch));
  }
  ExpectNoProgressLost(least);

  const monkey::Report r = Play(300);
  EXPECT_TRUE(r.passed) << monkey::Summary(7, r) << "\n" << r.failure;
  EXPECT_EQ(KeptPaths().size(), kept.size()) << "nothing else was found damaged";
  EXPECT_GE(Loaded(file).getInt(key::LevelOpen), c.levelOpen);
  ExpectNoProgressLost(least);
}

const std::string kDeep = Nested(100000);

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreAtStart,
    ::testing::Values(
        // A value nested too deep for the game is dropped; the keys around it load.
        StartCase{"DeepValue", Text(Progress(R"("X": )" + kDeep + ", ")), Text(kBackup), kMainLevel, 7,
                  "dropped key \"X\": its value is nested more than 256 levels deep", false},
        StartCase{"DeepValueUnclosed", Text(Progress(R"("X": )" + kDeep.substr(0, 100000))), Text(kBackup),
                  kBackupLevel, 7, "not valid JSON", true},
        StartCase{"DeepRoot", Text(kDeep), Text(kBackup), kBackupLevel, 7, "a JSON array, not an object", true},
        // The first-launch marker missing or of another kind: only the defaults the store lacks are written.
        StartCase{"MarkerMissing", Text(Progress("", "")), kNothing, kMainLevel, 7, nullptr, false},
        StartCase{"MarkerNull", Text(Progress("", R"("FirstTimeLaunchQX": null, )")), kNothing, kMainLevel, 7,
                  "\"FirstTimeLaunchQX\" holding null", false},
        StartCase{"MarkerString", Text(Progress("", R"("FirstTimeLaunchQX": "abc", )")), kNothing, kMainLevel, 7,
                  "\"FirstTimeLaunchQX\" holding \"abc\"", false},
        StartCase{"MarkerZero", Text(Progress("", R"("FirstTimeLaunchQX": 0, )")), kNothing, kMainLevel, 7, nullptr,
                  false},
        StartCase{"MarkerArray", Text(Progress("", R"("FirstTimeLaunchQX": [], )")), kNothing, kMainLevel, 7,
                  "\"FirstTimeLaunchQX\" holding []", false},
        StartCase{"MarkerObject", Text(Progress("", R"("FirstTimeLaunchQX": {}, )")), kNothing, kMainLevel, 7,
                  "\"FirstTimeLaunchQX\" holding {}", false},
        StartCase{"MarkerMissingBackupOlder", Text(Progress("", "")), Text(kBackup), kMainLevel, 7, nullptr, false},
        // One bad number costs its key only (it reads as missing); a number beyond a double's
        // range is dropped with its key. A whole number written as a float is that int.
        StartCase{"HintFraction", Text(R"({"FirstTimeLaunchQX": true, "LevelOpen": 40, "TotalHint": 2.5})"),
                  Text(kBackup), kMainLevel, 0, "\"TotalHint\" holding 2.5 (not a whole number", false},
        StartCase{"HintHuge", Text(R"({"FirstTimeLaunchQX": true, "LevelOpen": 40, "TotalHint": 1e308})"),
                  Text(kBackup), kMainLevel, 0, "\"TotalHint\" holding 1e308 (out of the int range", false},
        StartCase{"HintWholeFloat",
                  Text(R"({"FirstTimeLaunchQX": true, "LevelOpen": 4e1, "TotalHint": 7.0, "SelectedTheme": 1.0})"),
                  Text(kBackup), kMainLevel, 7, nullptr, false},
        StartCase{"HintAboveInt", Text(R"({"FirstTimeLaunchQX": true, "LevelOpen": 40, "TotalHint": 2147483648})"),
                  Text(kBackup), kMainLevel, 0, "\"TotalHint\" holding 2147483648 (out of the int range", false},
        StartCase{"HintBelowInt", Text(R"({"FirstTimeLaunchQX": true, "LevelOpen": 40, "TotalHint": -2147483649})"),
                  Text(kBackup), kMainLevel, 0, "\"TotalHint\" holding -2147483649 (out of the int range", false},
        StartCase{"HintString", Text(R"({"FirstTimeLaunchQX": true, "LevelOpen": 40, "TotalHint": "7"})"),
                  Text(kBackup), kMainLevel, 0, "\"TotalHint\" holding \"7\"", false},
        StartCase{"MarkerFraction", Text(Progress("", R"("FirstTimeLaunchQX": 0.5, )")), kNothing, kMainLevel, 7,
                  "\"FirstTimeLaunchQX\" holding 0.5", false},
        StartCase{"NumberBeyondDouble", Text(R"({"FirstTimeLaunchQX": true, "LevelOpen": 40, "TotalHint": 1e400})"),
                  Text(kBackup), kMainLevel, 0,
                  "dropped key \"TotalHint\": it holds 1e400, a number beyond the range of a double", false},
        StartCase{"NumbersBeyondDoubleInAValue",
                  Text(Progress(R"("X": [1e400, {"y": -1e999}], "Y": 123456789e999999, )")), Text(kBackup), kMainLevel,
                  7, "dropped key \"Y\": it holds 123456789e999999", false},
        // Files that do not parse.
        StartCase{"CutShort", Text("{\n  \"FirstTimeLaunchQX\": true,\n  \"LevelO"), Text(kBackup), kBackupLevel, 7,
                  "not valid JSON", true},
        StartCase{"Emptied", Text(""), Text(kBackup), kBackupLevel, 7, "not valid JSON", true},
        StartCase{"Garbage", Text(std::string("\x7f\x45\x4c\x46\x00\x01garbage", 13)), Text(kBackup), kBackupLevel, 7,
                  "not valid JSON", true},
        // Something other than a regular file, or one far too large: never read (nor waited on).
        StartCase{"Fifo", kFifo, Text(kBackup), kBackupLevel, 7, "cannot be read (a FIFO, not a regular file)", true},
        StartCase{"DevZero", kDevZero, Text(kBackup), kBackupLevel, 7,
                  "cannot be read (a character device, not a regular file)", true},
        StartCase{"Folder", kFolder, Text(kBackup), kBackupLevel, 7, "cannot be read (a folder, not a regular file)",
                  true},
        StartCase{"Oversized", kOversized, Text(kBackup), kBackupLevel, 7, "is damaged (larger than 16 MiB)", true},
        StartCase{"FifoBackup", kNothing, kFifo, 1, 3, ".bak' cannot be read (a FIFO, not a regular file)", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Plays a scenario script through the program on the store file (emulated in a cross build);
// its exit status, and its output and log in "output".
int PlayScript(const fs::path& store, const std::string& script, int level, const fs::path& output) {
  std::vector<std::string> words;
  std::istringstream emulator(CORVALEN_TEST_EMULATOR);
  for (std::string w; emulator >> w;) words.push_back(w);
  for (std::string w : {std::string(CORVALEN_PROGRAM), std::string("--headless"), std::string("--trace"),
                        std::string("--seed"), std::string("1"), std::string("--level"), std::to_string(level),
                        std::string("--store"), store.string(), std::string("--script"), script})
    words.push_back(std::move(w));
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A store that holds, beside the player's progress, a large value of a kind the game does not
// read (one a later version of the game, or another tool, wrote), compact: "X" holds arrays
// "levels" deep around "ones" ones, or as many as fill the file to "size" bytes.
struct LargeForeignCase {
  const char* name;
  std::size_t levels, ones;
  std::size_t size;  // of the whole file, with as many ones as fit and spaces after; 0 = as it comes
  bool kept;         // the flushes write "X" back; else they leave it out, with a warning
};

void PrintTo(const LargeForeignCase& c, std::ostream* os) { *os << c.name; }

class StoreWithLargeForeignValue : public StoreFault, public ::testing::WithParamInterface<LargeForeignCase> {};

constexpr std::size_t kReadLimit = std::size_t{16} << 20;

// Arrays "levels" deep around "ones" ones.
std::string Ones(std::size_t levels, std::size_t ones) {
  std::string out(levels, '[');
  for (std::size_t i = 0; i < ones; ++i) out += i ? ",1" : "1";
  return out + std::string(levels, ']');
}

// The game played through a scenario on such a store writes a file its own loader takes; the
// next start keeps the level reached and every counter.
TEST_P(StoreWithLargeForeignValue, FlushesWriteAFileTheNextStartLoads) {
  const LargeForeignCase& c = GetParam();
  std::string text =
      R"({"FirstTimeLaunchQX":true,"LevelOpen":6,"SelectedTheme":2,"Theme_UnLock_1":true,)"
      R"("Theme_UnLock_2":true,"Theme_UnLock_3":false,"TotalHint":5,"TotalShuffle":4,"TotalUndo":2,"X":)";
  const std::size_t ones = c.size > 0 ? (c.size - text.size() - 2 * c.levels) / 2 : c.ones;
  const std::string value = Ones(c.levels, ones);
  text += value;
  if (c.size > 0) text += std::string(c.size - text.size() - 1, ' ');
  text += "}";
  ASSERT_TRUE(c.size == 0 || text.size() == c.size);
  WriteText(file, text);
  fs::remove(dir / "store.json.bak");

  const fs::path output = dir / "play.txt";
  ASSERT_EQ(PlayScript(file, CORVALEN_SOURCE_DIR "/tests/scenarios/gift_from_play.script", 6, output), 0)
      << ReadText(output);
  const std::string played = ReadText(output);
  EXPECT_NE(played.find("store TotalUndo=3"), std::string::npos) << "the gift was played";
  EXPECT_EQ(played.find("store not saved"), std::string::npos);
  const std::string left = "left out the values it does not read, of the keys \"X\"";
  EXPECT_EQ(played.find(left) != std::string::npos, !c.kept) << played.substr(0, 2000);

  for (const fs::path& copy : {file, dir / "store.json.bak"}) {
    SCOPED_TRACE(copy.string());
    ASSERT_TRUE(fs::is_regular_file(copy));
    EXPECT_LE(fs::file_size(copy), kReadLimit);
  }
  const std::string written = ReadText(file);
  const std::size_t at = written.find("\"X\": ");
  if (c.kept) {
    // Written back as it was read: the flushes never make it larger.
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(written.compare(at + 5, value.size(), value), 0);
    EXPECT_LE(written.size(), text.size() + 100) << "only the game's own keys change their layout";
  } else {
    EXPECT_EQ(at, std::string::npos);
  }

  const monkey::Report restart = Play(0);
  ASSERT_TRUE(restart.passed) << restart.failure;
  for (const auto& [line, count] : restart.warnings)
    EXPECT_NE(line.find("skipped key \"X\""), std::string::npos) << "only X is skipped, nothing is damaged: " << line;
  EXPECT_TRUE(NothingKeptAside());
  const eng::Store after(file);
  EXPECT_EQ(after.getInt(key::LevelOpen), 6);
  EXPECT_EQ(after.getInt(key::TotalHint), 5);
  EXPECT_EQ(after.getInt(key::TotalShuffle), 4);
  EXPECT_EQ(after.getInt(key::TotalUndo), 3);
  EXPECT_EQ(after.getInt(key::SelectedTheme), 2);
  EXPECT_TRUE(after.getBool("Theme_UnLock_2"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreWithLargeForeignValue,
                         ::testing::Values(
                             // Re-indented, these grew 250-fold and 3.5-fold.
                             LargeForeignCase{"NestedArrays", 250, 100000, 0, true},
                             LargeForeignCase{"FlatArray", 1, 2000000, 0, true},
                             // At the read limit already: the game's own keys, one a line, make it larger.
                             LargeForeignCase{"AtTheReadLimit", 1, 0, kReadLimit, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFault, FolderThatTakesNoWritesLeavesTheFlushedFileAsItWas) {
  const std::string before = ReadText(file);
  chmod(dir.path().c_str(), 0555);
  const fs::path probe = dir / "probe";
  rlimit oldLimit{};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  if (int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644); fd >= 0) {
    // Permissions do not stop this user (root): let no file grow instead, which fails every
    // flush's write the way a full disk does.
    ::close(fd);
    fs::remove(probe);
    rlimit none = oldLimit;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
  }

  monkey::Options options;
  options.seed = 7;
  options.events = 400;
  options.storeFile = file;
  int savedFlushes = 0;
  options.afterFlush = [&savedFlushes](int) { ++savedFlushes; };
  const monkey::Report r = monkey::Run(options);
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(r.passed) << monkey::Summary(7, r) << "\n" << r.failure;
  EXPECT_TRUE(Logged(r, "store not saved")) << "each failed flush says so";
  EXPECT_EQ(savedFlushes, 0) << "no failed flush is taken for a saved one";
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(ReadText(file), before) << "what was flushed before stays as it was";
}

// The game played in a child process on the store file, killed at a random moment; it reports
// "LevelOpen" after each of its flushes through a pipe.
TEST_F(StoreFault, KilledInPlayTheNextStartFindsAConsistentStoreWithEveryFlushedLevel) {
  const std::uint32_t seed = 20250101;
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  fs::remove(file);
  fs::remove(dir / "store.json.bak");
  int reported = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Dies with this test, also when a time-out kills it before it kills the child.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
      close(fds[0]);
      monkey::Options options;
      options.seed = 100 + static_cast<std::uint64_t>(round);
      options.events = UINT64_MAX;
      options.storeFile = file;
      options.out = nullptr;
      options.afterFlush = [fd = fds[1]](int levelOpen) {
        if (write(fd, &levelOpen, sizeof levelOpen) != sizeof levelOpen) _exit(1);
      };
      monkey::Run(options);
      _exit(0);
    }
    close(fds[1]);
    int value = 0;
    int got = 0;
    if (round == 0) {
      // The first start writes the first-launch defaults: wait for its first flush, however
      // slowly a loaded machine starts the child.
      pollfd p{fds[0], POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 20000), 1) << "the game did not flush its first-launch defaults";
    }
    // Let it play a while, then kill it, flush or no flush under way.
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 600)(random));
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    while (std::chrono::steady_clock::now() < until) {
      if (read(fds[0], &value, sizeof value) == sizeof value) {
        reported = std::max(reported, value);
        ++got;
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (read(fds[0], &value, sizeof value) == sizeof value) reported = std::max(reported, value);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped on its own";
    // The first round writes the first-launch defaults; later ones flush as play writes.
    if (round == 0) {
      ASSERT_GT(got, 0) << "the game flushed nothing before it was killed";
    }

    // The next start: a clean load, every default there, and no flushed level lost.
    const monkey::Report r = Play(50, 900 + static_cast<std::uint64_t>(round));
    EXPECT_TRUE(r.passed) << r.failure;
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.begin()->first;
    EXPECT_TRUE(NothingKeptAside());
    const eng::Store after(file);
    EXPECT_GE(after.getInt(key::LevelOpen), reported);
    for (const char* k : {key::FirstTimeLaunch, key::LevelOpen, key::TotalHint, key::TotalUndo, key::TotalShuffle,
                          key::SelectedTheme, "Theme_UnLock_1"})
      EXPECT_TRUE(after.has(k)) << k;
  }
}

}  // namespace

// What a phone does to the game's store file, and the game going on through it: a file cut
// short, emptied, overwritten with garbage or unreadable at start, a folder that takes no
// writes, and the process killed in the middle of play. Each time the game is played on by
// the monkey with its invariants checked, and what was flushed before is still there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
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
#include <string>
#include <thread>

#include "app/globals.hpp"
#include "engine/services/store.hpp"
#include "tests/monkey/monkey.hpp"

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
    std::string pattern = (fs::temp_directory_path() / "corvalen_faults_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "store.json";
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
  void TearDown() override {
    chmod(dir.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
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
    return std::any_of(r.warnings.begin(), r.warnings.end(), [&](const auto& w) { return w.first.find(text) != std::string::npos; });
  }
  std::vector<std::string> KeptAside() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(ReadText(e.path()));
    return out;
  }

  fs::path dir, file;
};

struct DamageCase {
  const char* name;
  std::string bytes;  // what the main file holds at start; empty name below = a folder instead
  bool unreadable;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedAtStart : public StoreFault, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedAtStart, GameStartsFromTheBackupKeepsTheDamagedFileAndPlaysOn) {
  const DamageCase& c = GetParam();
  std::string kept;
  if (c.unreadable) {
    // Unreadable for every user, root included: a folder where the file should be.
    fs::remove(file);
    fs::create_directory(file);
  } else {
    WriteText(file, c.bytes);
    kept = c.bytes;
  }

  const monkey::Report r = Play(400);
  EXPECT_TRUE(r.passed) << monkey::Summary(7, r) << "\n" << r.failure;
  EXPECT_TRUE(Logged(r, file.string())) << "the log names the damaged file";
  if (!c.unreadable) {
    EXPECT_EQ(KeptAside(), std::vector<std::string>{kept});
  }

  // The progress of the backup survived: the game did not start over at level 1.
  const eng::Store after(file);
  EXPECT_GE(after.getInt(key::LevelOpen), 12);
  EXPECT_TRUE(after.getBool(key::FirstTimeLaunch));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedAtStart,
                         ::testing::Values(DamageCase{"CutShort", "{\n  \"FirstTimeLaunchQX\": true,\n  \"LevelO", false},
                                           DamageCase{"Emptied", "", false},
                                           DamageCase{"Garbage", std::string("\x7f\x45\x4c\x46\x00\x01garbage", 13), false},
                                           DamageCase{"Unreadable", "", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFault, FolderThatTakesNoWritesLeavesTheFlushedFileAsItWas) {
  const std::string before = ReadText(file);
  chmod(dir.c_str(), 0555);
  const fs::path probe = dir / "probe";
  if (int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644); fd >= 0) {
    // Permissions do not stop this user (root): block the store's temporary file instead,
    // which fails every flush the same way a read-only folder does.
    ::close(fd);
    fs::remove(probe);
    fs::create_directories(dir / "store.json.tmp" / "in-the-way");
  }

  const monkey::Report r = Play(400);
  EXPECT_TRUE(r.passed) << monkey::Summary(7, r) << "\n" << r.failure;
  EXPECT_TRUE(Logged(r, "store not saved")) << "each failed flush says so";
  chmod(dir.c_str(), 0755);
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 600)(random));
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
    EXPECT_TRUE(KeptAside().empty());
    const eng::Store after(file);
    EXPECT_GE(after.getInt(key::LevelOpen), reported);
    for (const char* k : {key::FirstTimeLaunch, key::LevelOpen, key::TotalHint, key::TotalUndo, key::TotalShuffle,
                          key::SelectedTheme, "Theme_UnLock_1"})
      EXPECT_TRUE(after.has(k)) << k;
  }
}

}  // namespace

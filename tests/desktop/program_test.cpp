// The program as a user starts it, headless and in a window: its exit status and output.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/helpers/scratch_folder.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Finished {
  bool timedOut = false;
  int status = -1;     // the exit status; -1 when it did not exit on its own
  std::string output;  // standard output and error together
};

// Runs the words (the first one found on PATH) with extra environment settings, its output
// kept in a file; kills it when it runs longer than the limit.
Finished runWords(std::vector<std::string> words, const std::vector<std::string>& env, const fs::path& outputFile,
                  std::chrono::seconds limit) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  for (const std::string& setting : env) {
    const std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(environment, [&](const std::string& have) { return have.rfind(name, 0) == 0; });
    environment.push_back(setting);
  }
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // its own group, so all of it can be stopped
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  Finished f;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    f.output = "cannot start " + words[0];
    return f;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      f.timedOut = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!f.timedOut && WIFEXITED(status)) f.status = WEXITSTATUS(status);
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  f.output = text.str();
  return f;
}

// xvfb-run and its words before the program: a server of its own, on the first free display
// from a number of this process's. xvfb-run's own search starts at 99 for everyone, and two
// started at once may take the same number, the second program then drawing on the first's
// server until that one ends.
std::vector<std::string> underXvfb() {
  return {"xvfb-run", "-a", "-n", std::to_string(100 + getpid() % 30000), "-s", "-screen 0 1280x1024x24"};
}

// In a sanitizer build: the system's D-Bus and graphics libraries that the x11 and offscreen
// drivers load keep allocations to the end, which the leak check would count as the program's.
// Runs on the dummy driver and headless keep the check.
std::string withoutLeakCheck() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") + "detect_leaks=0";
}

// A scratch folder with a script and a store, removed at the end.
class Program : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()) << dir_.error(); }
  // Undoes what would keep the folder from being removed.
  void TearDown() override {
    std::error_code ec;
    ::umount2((dir_ / "full").c_str(), MNT_DETACH);  // where a test mounted a file system
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
  }
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  // The program with the options, headless or in a window on the video driver ("x11": under
  // Xvfb, started by xvfb-run).
  Finished run(const std::string& mode, const std::vector<std::string>& options,
               std::chrono::seconds limit = std::chrono::seconds(120)) {
    std::vector<std::string> words;
    if (mode == "x11") words = underXvfb();
    std::istringstream emulator(CORVALEN_TEST_EMULATOR);
    for (std::string w; emulator >> w;) words.push_back(w);
    words.push_back(CORVALEN_PROGRAM);
    if (mode == "headless") words.push_back("--headless");
    words.insert(words.end(), options.begin(), options.end());
    const std::string driver = mode == "headless" ? "dummy" : mode;
    std::vector<std::string> env = {"SDL_VIDEODRIVER=" + driver, "SDL_AUDIODRIVER=dummy"};
    if (driver != "dummy") env.push_back(withoutLeakCheck());
    return runWords(words, env, dir_ / "output.txt", limit);
  }

  test::ScratchFolder dir_{"program"};
};

// What is at a path, to see that a failed shot left it as it was: its kind and, for a regular
// file, its size and a hash of its bytes; "" when nothing is there.
std::string stateOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  if (!S_ISREG(st.st_mode)) return "mode " + std::to_string(st.st_mode & S_IFMT);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return "file of " + std::to_string(st.st_size) + " bytes, hash " +
         std::to_string(std::hash<std::string>{}(bytes.str()));
}

// The names in a folder ("" when it cannot be listed), to see that no temporary was left.
std::string namesIn(const fs::path& folder) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& n : names) all += n + "\n";
  return all;
}

std::size_t linesWith(const std::string& text, const std::string& part) {
  std::istringstream in(text);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
  return n;
}

// A file system of 64 KiB, filled but for a few KiB, mounted on the folder (as root only).
bool mountFullFileSystem(const fs::path& folder) {
  fs::create_directories(folder);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
  std::ofstream(folder / "filler", std::ios::binary) << std::string(56 * 1024, 'x');
  return true;
}

// A shot that cannot be written is said in one log line with the reason, the run goes on to its
// end, and the program exits 1 (as for an unreadable script); the shots that could be written
// are there, and the failed one left nothing behind: no file, no cut-off file, no temporary, and
// whatever was at its path (an older shot, a FIFO, a device) is as it was. A FIFO in a shot's
// place is never opened, so nothing waits for a reader.
TEST_F(Program, AShotThatCannotBeWrittenMakesTheRunFail) {
  if (!CORVALEN_PROGRAM_HAS_SDL) GTEST_SKIP() << "a build without SDL writes no shots";
  const fs::path targets = dir_ / "targets", full = dir_ / "full";
  fs::create_directories(targets / "folder.png");
  ASSERT_EQ(::mkfifo((targets / "fifo.png").c_str(), 0644), 0);
  fs::create_directories(dir_ / "locked");
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  write("file.txt", "text");
  const bool fullMounted = mountFullFileSystem(full);
  if (fullMounted) std::ofstream(full / "old.png", std::ios::binary) << "an older shot";
  struct Case {
    const char* name;
    std::string path;  // empty: only shots that can be written
  };
  const std::vector<Case> cases = {
      {"every shot written", ""},
      {"folder that does not exist", (dir_ / "absent" / "shot.png").string()},
      {"path that is a folder", (targets / "folder.png").string()},
      {"path under a file", (dir_ / "file.txt" / "shot.png").string()},
      {"folder no one may write in", "/proc/self/shot.png"},
      {"folder without write permission", (dir_ / "locked" / "shot.png").string()},
      {"path that is a FIFO", (targets / "fifo.png").string()},
      {"path that is a device that is always full", "/dev/full"},
      {"full file system", (full / "shot.png").string()},
      {"full file system, an older shot there", (full / "old.png").string()},
  };
  const bool lockedWritable = access((dir_ / "locked").c_str(), W_OK) == 0;  // the superuser may write anyway
  for (const bool headless : {true, false}) {
    for (const Case& c : cases) {
      if (c.path.find("locked") != std::string::npos && lockedWritable) continue;
      const std::string mode = std::string(headless ? "headless, " : "window, ") + c.name;
      if (c.path.rfind(full.string(), 0) == 0 && !fullMounted) {
        std::cout << "skipped (cannot mount a file system here): " << mode << "\n";
        continue;
      }
      const fs::path before = dir_ / "before.png", after = dir_ / "after.png";
      fs::remove(before), fs::remove(after);
      const fs::path target(c.path), folder = target.parent_path();
      const std::string targetWas = stateOf(target), folderHad = namesIn(folder);
      std::string script = "at 0.5 shot " + before.string() + "\n";
      if (!c.path.empty()) script += "at 0.6 shot " + c.path + "\n";
      script += "at 1 shot " + after.string() + "\nat 1.1 quit\n";
      const Finished f = run(headless ? "headless" : "dummy",
                             {"--seed", "1", "--store", (dir_ / "store.json").string(), "--script",
                              write("shots.script", script).string()},
                             std::chrono::seconds(30));
      if (f.timedOut) {
        ADD_FAILURE() << mode << ": the run waited\n" << f.output;
        continue;
      }
      EXPECT_EQ(f.status, c.path.empty() ? 0 : 1) << mode << "\n" << f.output;
      EXPECT_TRUE(fs::is_regular_file(before) && fs::is_regular_file(after)) << mode << ": the run went on";
      if (c.path.empty()) continue;
      EXPECT_EQ(linesWith(f.output, c.path), 1u) << mode << ": one line names the shot\n" << f.output;
      EXPECT_NE(f.output.find("could not write screenshot " + c.path + ": "), std::string::npos)
          << mode << ": the line gives the reason\n"
          << f.output;
      EXPECT_EQ(stateOf(target), targetWas) << mode << ": what was at the path is untouched";
      EXPECT_EQ(namesIn(folder), folderHad) << mode << ": nothing left beside it";
    }
  }
}

bool haveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The trace alone: standard output without the log lines SDL and the window write on standard
// error before the trace starts (they begin with "[").
std::string traceOf(const std::string& output) {
  std::istringstream in(output);
  std::string trace;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '[') trace += line + "\n";
  return trace;
}

// A scripted window run never waits for a person: the back key on the main menu asks the exit
// question, the script's answer is taken at once (No unless it says yes), and the run goes on to
// its script's end with the same trace as headless, on every video driver.
class ScriptedExitQuestion : public Program, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScriptedExitQuestion, TakesTheScriptsAnswerAndGoesOn) {
  const std::string driver = GetParam();
  if (!CORVALEN_PROGRAM_HAS_SDL) GTEST_SKIP() << "a build without SDL has no window";
  if (driver == "x11" && !haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  // The main menu's part of tests/scenarios/menus.script: the back key at 3.5 s asks the host,
  // Play at 4 s goes on into the level selection.
  std::string menus;
  {
    std::istringstream in(readText(fs::path(CORVALEN_SCENARIOS) / "menus.script"));
    for (std::string line; std::getline(in, line) && line.rfind("at 5.5", 0) != 0;) menus += line + "\n";
  }
  struct Case {
    const char* name;
    std::string script;
    const char* lastLine;  // the trace's last line
  };
  auto answered = [&menus](const std::string& answer) {
    std::string script = menus;
    return script.insert(script.find("at 3.5 back"), "at 3.5 exitpopup " + answer + "\n") + "at 6 quit\n";
  };
  const std::vector<Case> cases = {
      {"no answer given: No", menus + "at 6 quit\n", nullptr},
      {"answered no", answered("no"), nullptr},
      {"answered yes: the run ends there", answered("yes"), "3.500 host exitpopup"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> options = {"--trace",
                                              "--seed",
                                              "1",
                                              "--store",
                                              (dir_ / "store.json").string(),
                                              "--script",
                                              write("exit.script", c.script).string()};
    fs::remove(dir_ / "store.json"), fs::remove(dir_ / "store.json.bak");
    const Finished headless = run("headless", options);
    ASSERT_EQ(headless.status, 0) << c.name << "\n" << headless.output;
    fs::remove(dir_ / "store.json"), fs::remove(dir_ / "store.json.bak");
    const Finished window = run(driver, options, std::chrono::seconds(90));
    ASSERT_FALSE(window.timedOut) << c.name << ": the window run waited\n" << window.output;
    EXPECT_EQ(window.status, 0) << c.name << "\n" << window.output;
    EXPECT_EQ(traceOf(window.output), traceOf(headless.output)) << c.name;
    const std::string trace = traceOf(headless.output);
    EXPECT_NE(trace.find("3.500 host exitpopup\n"), std::string::npos) << c.name << "\n" << trace;
    if (c.lastLine) {
      EXPECT_EQ(trace.substr(trace.rfind('\n', trace.size() - 2) + 1), std::string(c.lastLine) + "\n") << c.name;
    } else {
      EXPECT_NE(trace.find("scene LevelScreen"), std::string::npos) << c.name << ": the game went on\n" << trace;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScriptedExitQuestion, ::testing::Values("dummy", "offscreen", "x11"));

// The exit question in a window on the offscreen and x11 drivers (x11 under Xvfb): the desktop
// backend's tests of it, which run on the dummy driver on their own.
class ExitQuestionOnEachDriver : public Program, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExitQuestionOnEachDriver, AnswersItInTheWindow) {
  const std::string driver = GetParam();
  if (!CORVALEN_PROGRAM_HAS_SDL) GTEST_SKIP() << "a build without SDL has no window";
  if (driver == "x11" && !haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  std::vector<std::string> words;
  if (driver == "x11") words = underXvfb();
  words.insert(words.end(), {CORVALEN_SDL_TESTS, "--gtest_filter=Drivers/ExitQuestionInTheWindow.*/" + driver});
  const Finished f = runWords(words,
                              {"SDL_VIDEODRIVER=" + driver, "CORVALEN_TEST_VIDEO_DRIVER=" + driver,
                               "SDL_AUDIODRIVER=dummy", withoutLeakCheck()},
                              dir_ / "output.txt", std::chrono::seconds(120));
  EXPECT_EQ(f.status, 0) << f.output;
  EXPECT_NE(f.output.find("[  PASSED  ] 3 tests."), std::string::npos) << f.output;
  EXPECT_EQ(f.output.find("SKIPPED"), std::string::npos) << f.output;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ExitQuestionOnEachDriver, ::testing::Values("offscreen", "x11"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

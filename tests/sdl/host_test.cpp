// The desktop host's stand-ins: registered methods, the simulated reward and the exit question.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/backend/headless/harness.hpp"
#include "engine/backend/headless/headless.hpp"
#include "engine/backend/sdl/host.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/backend/sdl/window.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "tests/sdl/sdl_support.hpp"

namespace {

constexpr const char* kHost = "org/corvalen/game/AppActivity";

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { sdltest::useDummyDrivers(); }
};

TEST_F(HostTest, RunsOnlyMethodsRegisteredUnderTheirClassNameAndSignature) {
  struct Case {
    const char* classPath;
    const char* method;
    const char* signature;
    bool found;
  };
  const Case cases[] = {
      {kHost, "showReward", "()V", true},
      {"org/other/Activity", "showReward", "()V", false},
      {kHost, "showReward", "(I)V", false},
      {kHost, "exitpopup", "()V", false},
  };
  for (const Case& c : cases) {
    eng::sdl::DesktopHost host;
    int runs = 0;
    host.define(kHost, "showReward", "()V", [&] { ++runs; });
    sdltest::LogCapture logs;
    EXPECT_EQ(host.callStaticVoid(c.classPath, c.method, c.signature), c.found) << c.method << c.signature;
    EXPECT_EQ(runs, c.found ? 1 : 0) << c.classPath;
    EXPECT_EQ(logs.count(std::string("no static method ") + c.method), c.found ? 0 : 1) << logs.all();
  }
}

TEST_F(HostTest, RewardCountdownShowsAPanelThenRewardsFromAnotherThread) {
  sdltest::ScratchFolder folder;
  eng::headless::FolderAssets assets(folder.str());
  std::promise<std::thread::id> rewardedOn;
  eng::sdl::SimulatedRewardVideo quick([&] { rewardedOn.set_value(std::this_thread::get_id()); }, 0.0);
  quick.start();
  auto rewarded = rewardedOn.get_future();
  ASSERT_EQ(rewarded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(rewarded.get(), std::this_thread::get_id()) << "the reward comes from a worker thread";

  int rewards = 0;
  {
    eng::sdl::SimulatedRewardVideo slow([&] { ++rewards; }, 600.0);
    eng::backend::DrawList list;
    slow.addItems(list);
    EXPECT_TRUE(list.items.empty()) << "nothing drawn before start";
    slow.start();
    slow.start();  // ignored while it runs
    ASSERT_TRUE(slow.showing());
    slow.addItems(list);
    ASSERT_EQ(list.items.size(), 3u) << "dim, panel, countdown line";
    EXPECT_EQ(list.items[2].source.substr(0, 14), "Rewarded video");
    eng::sdl::OffscreenPainter painter(assets);
    const eng::sdl::Image image = painter.paint(list);
    const eng::Color4B panel = sdltest::pixelAt(image, {150, 512});
    EXPECT_TRUE(panel.b > 15 && panel.b < 50 && panel.r < 40) << sdltest::str(panel);
    EXPECT_TRUE(sdltest::near(sdltest::pixelAt(image, {384, 900}), sdltest::kBlack)) << "dimmed black stays black";
  }
  EXPECT_EQ(rewards, 0) << "a countdown cut short gives no reward";
}

TEST_F(HostTest, ExitQuestionUnderTheDummyDriverIsANoAndTheGameRunsOn) {
  eng::headless::Harness h;
  eng::sdl::SdlWindow window(h.assets, {.title = "Corvalen", .width = 300, .height = 400, .vsync = false});
  ASSERT_TRUE(window.ok());
  int answers = 0;
  eng::sdl::ExitConfirmation exit({"sh", "-c", "echo yes"}, [&](const eng::sdl::ExitAnswer&) { ++answers; });
  sdltest::LogCapture logs;
  EXPECT_FALSE(exit.ask());
  EXPECT_FALSE(exit.open());
  EXPECT_EQ(logs.count("exit question cannot be shown (video driver dummy), taken as No"), 1) << logs.all();
  EXPECT_TRUE(window.pump(h.runtime(), nullptr));
  exit.close();
  EXPECT_EQ(answers, 0) << "no asker was started";
}

// The question is asked by a process of its own: ask() returns at once, the game's frames go on
// while the box is open, and the answer comes from the watcher thread. The askers here stand in
// for a person answering the box after a while, or for a box that cannot be shown.
TEST_F(HostTest, ExitQuestionIsAnsweredFromAThreadWhileFramesGoOn) {
  struct Case {
    const char* name;
    std::vector<std::string> asker;
    bool yes;
    std::string problem;  // part of the problem reported; empty = none
  };
  const std::vector<Case> cases = {
      {"yes after a while", {"sh", "-c", "sleep 0.3; echo yes"}, true, ""},
      {"no after a while", {"sh", "-c", "sleep 0.3; echo no"}, false, ""},
      {"no box on this display",
       {"sh", "-c", "sleep 0.3; echo \"Couldn't open X11 display\"; exit 1"},
       false,
       "Couldn't open X11 display"},
      {"an asker that ends saying nothing", {"sh", "-c", "sleep 0.3"}, false, "without an answer"},
      {"an asker that says something else", {"sh", "-c", "sleep 0.3; echo maybe"}, false, "maybe"},
  };
  for (const Case& c : cases) {
    eng::headless::Harness h;
    std::promise<std::pair<eng::sdl::ExitAnswer, std::thread::id>> reported;
    eng::sdl::ExitConfirmation exit(c.asker, [&](const eng::sdl::ExitAnswer& a) {
      reported.set_value({a, std::this_thread::get_id()});
    });
    ASSERT_TRUE(exit.ask()) << c.name;
    EXPECT_TRUE(exit.open()) << c.name;
    sdltest::LogCapture logs;
    EXPECT_FALSE(exit.ask()) << c.name << ": a second question while one is open";
    EXPECT_EQ(logs.count("exit question already open"), 1) << logs.all();
    auto answer = reported.get_future();
    const eng::Ticks before = h.stage().now();
    int framesWhileOpen = 0;
    while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      h.step();
      ++framesWhileOpen;
      ASSERT_LT(framesWhileOpen, 6000) << c.name << ": no answer in a minute";
    }
    EXPECT_GE(framesWhileOpen, 2) << c.name << ": the game did not go on while the box was open";
    EXPECT_EQ(h.stage().now() - before, framesWhileOpen * h.stage().frameInterval()) << c.name;
    const auto [got, thread] = answer.get();
    EXPECT_EQ(got.yes, c.yes) << c.name;
    EXPECT_NE(thread, std::this_thread::get_id()) << c.name << ": reported from the watcher thread";
    if (c.problem.empty()) {
      EXPECT_EQ(got.problem, "") << c.name;
    } else {
      EXPECT_NE(got.problem.find(c.problem), std::string::npos) << c.name << ": " << got.problem;
    }
    exit.close();
    EXPECT_FALSE(exit.open()) << c.name;
  }
}

// Whether a process is gone (or only waits to be reaped).
bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const auto end = text.rfind(')');
  return !stat || end == std::string::npos || text.substr(end + 2, 1) == "Z";
}

TEST_F(HostTest, ExitQuestionClosedUnansweredStopsItsAskerAndAllItStarted) {
  sdltest::ScratchFolder folder;
  const std::string pidFile = folder.file("box.pid");
  int answers = 0;
  pid_t box = 0;
  {
    // The asker's own child stands for the box SDL shows from a child process under X11.
    eng::sdl::ExitConfirmation exit({"sh", "-c", "sleep 600 & echo $! > " + pidFile + "; wait"},
                                    [&](const eng::sdl::ExitAnswer&) { ++answers; });
    ASSERT_TRUE(exit.ask());
    for (int i = 0; i < 6000 && !(std::ifstream(pidFile) >> box); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(box, 0) << "the asker did not start its box";
    EXPECT_FALSE(gone(box));
    EXPECT_TRUE(exit.open());
    exit.close();  // returns although the box would stay for ten minutes
    EXPECT_FALSE(exit.open());
    EXPECT_TRUE(gone(box)) << "the box outlived its question";
    ASSERT_TRUE(exit.ask()) << "asked again after closing";
  }  // destroyed while open: closed the same way
  EXPECT_EQ(answers, 0) << "a question closed unanswered reports nothing";
}

TEST_F(HostTest, ExitQuestionWithAnAskerThatCannotStartIsANo) {
  int answers = 0;
  eng::sdl::ExitConfirmation exit({"/nonexistent/corvalen-asker"}, [&](const eng::sdl::ExitAnswer&) { ++answers; });
  sdltest::LogCapture logs;
  EXPECT_FALSE(exit.ask());
  EXPECT_FALSE(exit.open());
  EXPECT_EQ(logs.count("exit question cannot be shown, taken as No: cannot start /nonexistent/corvalen-asker"), 1)
      << logs.all();
  exit.close();
  EXPECT_EQ(answers, 0);
}

// On a real display (run under Xvfb by Program.ExitBoxOnADisplayLeavesTheWindowRunning): the
// program's own box is open, waiting for a person, while the window presents frame after frame.
TEST(ExitBoxOnADisplay, FramesGoOnWhileTheBoxIsOpen) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || std::string(driver) != "x11" || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X11 display";
  eng::headless::Harness h;
  eng::sdl::SdlWindow window(h.assets, {.title = "Corvalen", .width = 300, .height = 400, .vsync = false});
  ASSERT_TRUE(window.ok());
  std::atomic<int> answers = 0;
  std::string problem;
  eng::sdl::ExitConfirmation exit({CORVALEN_PROGRAM, "--exit-question", "Corvalen"},
                                  [&](const eng::sdl::ExitAnswer& a) {
                                    problem = a.problem;
                                    ++answers;
                                  });
  ASSERT_TRUE(exit.ask());
  sdltest::ScratchFolder folder;
  eng::backend::DrawList frame;
  eng::backend::DrawItem fill;
  fill.kind = eng::backend::DrawItem::Kind::Fill;
  fill.quad[0] = {0, 0}, fill.quad[1] = {768, 0}, fill.quad[2] = {768, 1024}, fill.quad[3] = {0, 1024};
  frame.items.push_back(fill);
  // A frame of another colour every 20 ms for a second; the last one reaches the window.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(window.pump(h.runtime(), nullptr));
    frame.items[0].tint = {static_cast<std::uint8_t>(5 * i), 100, 200};
    window.renderer().present(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(window.renderer().screenshot(folder.file("last.png")));
  EXPECT_TRUE(sdltest::near(eng::sdl::readPng(folder.file("last.png"))->at(150, 200), {245, 100, 200, 255}));
  const bool stillOpen = exit.open();
  exit.close();
  EXPECT_TRUE(stillOpen) << "the box should still wait for a person: " << problem;
  EXPECT_EQ(answers.load(), 0);
}

}  // namespace

// The desktop host's stand-ins: registered methods, the simulated reward and the exit question.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/headless/headless.hpp"
#include "platform/sdl/host.hpp"
#include "platform/sdl/painter.hpp"
#include "tests/sdl/sdl_support.hpp"

namespace {

constexpr const char* kHost = "org/corvalen/game/AppActivity";

class HostTest : public ::testing::Test {
 protected:
  // GoogleTest calls this before each test body, so the driver choice is in place before a body
  // creates its painter.
  void SetUp() override { sdltest::useDummyDrivers(); }
};

TEST_F(HostTest, RunsOnlyMethodsRegisteredUnderTheirClassNameAndSignature) {
  struct Case {
    const char* classPath;
    const char* method;
    const char* signature;
    bool found;
  };
  // Each failing row breaks one part of the lookup key: the class path, then the signature, then
  // the method name, which is never defined.
  const Case cases[] = {
      {kHost, "showReward", "()V", true},
      {"org/other/Activity", "showReward", "()V", false},
      {kHost, "showReward", "(I)V", false},
      {kHost, "exitpopup", "()V", false},
  };
  for (const Case& c : cases) {
    // A fresh host and counter per row keep a registration or a run in one row from affecting the
    // next.
    eng::sdl::DesktopHost host;
    int runs = 0;
    host.define(kHost, "showReward", "()V", [&] { ++runs; });
    sdltest::LogCapture logs;
    EXPECT_EQ(host.callStaticVoid(c.classPath, c.method, c.signature), c.found) << c.method << c.signature;
    EXPECT_EQ(runs, c.found ? 1 : 0) << c.classPath;
    // The message names only the method, so a wrong class or signature is still reported under
    // "showReward".
    EXPECT_EQ(logs.count(std::string("no static method ") + c.method), c.found ? 0 : 1) << logs.all();
  }
}

TEST_F(HostTest, RewardCountdownShowsAPanelThenRewardsFromAnotherThread) {
  sdltest::ScratchFolder folder;
  eng::headless::FolderAssets assets(folder.str());
  // Declared before the video whose callback captures it by reference, so it is destroyed after
  // that video. A promise takes one value: a second reward would make set_value throw.
  std::promise<std::thread::id> rewardedOn;
  eng::sdl::SimulatedRewardVideo quick([&] { rewardedOn.set_value(std::this_thread::get_id()); }, 0.0);
  quick.start();
  auto rewarded = rewardedOn.get_future();
  // Sixty seconds is a ceiling, not a delay. The assertion has to stop the test on a timeout,
  // because get() below would block until a value came.
  ASSERT_EQ(rewarded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(rewarded.get(), std::this_thread::get_id()) << "the reward comes from a worker thread";

  int rewards = 0;
  {
    // With 600 seconds to run, the countdown is still going when the block ends and destroys it.
    // The counter is read only after that.
    eng::sdl::SimulatedRewardVideo slow([&] { ++rewards; }, 600.0);
    eng::backend::DrawList list;
    slow.addItems(list);
    EXPECT_TRUE(list.items.empty()) << "nothing drawn before start";
    slow.start();
    slow.start();  // ignored while it runs
    ASSERT_TRUE(slow.showing());
    slow.addItems(list);
    ASSERT_EQ(list.items.size(), 3u) << "dim, panel, countdown line";
    // Only the 14 characters of "Rewarded video" are compared, so the rest of the countdown line
    // may vary.
    EXPECT_EQ(list.items[2].source.substr(0, 14), "Rewarded video");
    eng::sdl::OffscreenPainter painter(assets);
    const eng::sdl::Image image = painter.paint(list);
    const eng::Color4B panel = sdltest::pixelAt(image, {150, 512});
    EXPECT_TRUE(panel.b > 15 && panel.b < 50 && panel.r < 40) << sdltest::str(panel);
    EXPECT_TRUE(sdltest::near(sdltest::pixelAt(image, {384, 900}), sdltest::kBlack)) << "dimmed black stays black";
  }
  EXPECT_EQ(rewards, 0) << "a countdown cut short gives no reward";
}

// The question's drawing; how it answers inside the window is tests/sdl/window_test.cpp's.
TEST_F(HostTest, ExitQuestionIsDrawnOnlyWhileOpenAndASecondAskIsIgnored) {
  sdltest::ScratchFolder folder;
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::ExitQuestion question([] {});
  eng::backend::DrawList list;
  question.addItems(list);
  EXPECT_TRUE(list.items.empty()) << "nothing drawn before it is asked";

  question.ask();
  // Capturing starts after the first ask, so the count covers the second one alone.
  sdltest::LogCapture logs;
  question.ask();
  EXPECT_TRUE(question.open());
  EXPECT_EQ(logs.count("exit question already open, request ignored"), 1) << logs.all();
  question.addItems(list);
  std::vector<std::string> lines;
  for (const eng::backend::DrawItem& item : list.items)
    if (item.kind == eng::backend::DrawItem::Kind::Text) lines.emplace_back(item.source);
  // The vector comparison also fixes the drawing order: question, No, then Yes.
  EXPECT_EQ(lines, (std::vector<std::string>{"Leave the game?", "No", "Yes"}));

  eng::sdl::OffscreenPainter painter(assets);
  const eng::sdl::Image image = painter.paint(list);
  const eng::Rect no = question.noButton(), yes = question.yesButton();
  const eng::Color4B noFace = sdltest::pixelAt(image, {no.minX() + 8, no.minY() + 40});
  const eng::Color4B yesFace = sdltest::pixelAt(image, {yes.minX() + 8, yes.minY() + 40});
  const eng::Color4B panel = sdltest::pixelAt(image, {384, 512});
  // This is the point (106, 660), up and to the left of the centre. Black here, against the panel
  // colour at the centre, shows that the fill leaves the corner out.
  const eng::Color4B corner = sdltest::pixelAt(image, {384 - 278, 512 + 148});
  // Comparing channels with each other checks the hue without fixing an exact shade: green must
  // lead red by more than 60 and blue by more than 30.
  EXPECT_TRUE(yesFace.g > yesFace.r + 60 && yesFace.g > yesFace.b + 30) << "Yes is green " << sdltest::str(yesFace);
  EXPECT_TRUE(noFace.b > noFace.r && noFace.r > 40 && noFace.b < 120) << "No is grey " << sdltest::str(noFace);
  EXPECT_TRUE(sdltest::near(panel, {24, 26, 34, 255})) << "panel " << sdltest::str(panel);
  EXPECT_TRUE(sdltest::near(corner, sdltest::kBlack)) << "the panel's corner is round " << sdltest::str(corner);
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(image, {384, 900}), sdltest::kBlack)) << "dimmed black stays black";
}

}  // namespace

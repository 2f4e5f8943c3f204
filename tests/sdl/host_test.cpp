// The desktop host's stand-ins: registered methods, the simulated reward and the exit question.
#include <future>
#include <string>
#include <thread>

#include "engine/backend/headless/headless.hpp"
#include "engine/backend/sdl/host.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/backend/sdl/window.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/backend/headless/harness.hpp"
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
  // The first row matches; each of the others differs from the registration in just one part:
  // class, signature or method name.
  const Case cases[] = {
      {kHost, "showReward", "()V", true},
      {"org/other/Activity", "showReward", "()V", false},
      {kHost, "showReward", "(I)V", false},
      {kHost, "exitpopup", "()V", false},
  };
  for (const Case& c : cases) {
    // A new host for each case, so the run count and the log lines belong to that case alone.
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
  // Declared before the video so that it outlives it. A second reward would throw, since a promise
  // takes its value only once.
  std::promise<std::thread::id> rewardedOn;
  eng::sdl::SimulatedRewardVideo quick([&] { rewardedOn.set_value(std::this_thread::get_id()); }, 0.0);
  quick.start();
  // May be taken after start, because the promise keeps a value that was set earlier.
  auto rewarded = rewardedOn.get_future();
  // The limit turns a reward that never comes into a failure, and ASSERT keeps get() below from
  // blocking for ever.
  ASSERT_EQ(rewarded.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(rewarded.get(), std::this_thread::get_id()) << "the reward comes from a worker thread";

  // Lives outside the block so that it can be read after the video has been destroyed.
  int rewards = 0;
  {
    // Ten minutes cannot run out during the test, so the end of the block cuts the countdown
    // short.
    eng::sdl::SimulatedRewardVideo slow([&] { ++rewards; }, 600.0);
    eng::backend::DrawList list;
    slow.addItems(list);
    EXPECT_TRUE(list.items.empty()) << "nothing drawn before start";
    slow.start();
    slow.start();  // ignored while it runs
    ASSERT_TRUE(slow.showing());
    // The list was still empty, so the three items all come from this call.
    slow.addItems(list);
    ASSERT_EQ(list.items.size(), 3u) << "dim, panel, countdown line";
    // Only the 14 fixed characters are compared; the rest of the line is left open.
    EXPECT_EQ(list.items[2].source.substr(0, 14), "Rewarded video");
    eng::sdl::OffscreenPainter painter(assets);
    const eng::sdl::Image image = painter.paint(list);
    // The panel's colour is checked as a range, dark with some blue, not as an exact value.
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
  eng::sdl::ExitConfirmation exit(&window);
  sdltest::LogCapture logs;
  // The dummy driver has no message box to show, and a question that cannot be asked counts as a
  // no.
  EXPECT_FALSE(exit.ask());
  EXPECT_EQ(logs.count("exit question cannot be shown"), 1) << logs.all();
  // True means go on: the refused question has left no request to quit behind. After requestQuit
  // the same call returns false.
  EXPECT_TRUE(window.pump(h.runtime(), nullptr));
  window.requestQuit();
  EXPECT_FALSE(window.pump(h.runtime(), nullptr));
}

}  // namespace

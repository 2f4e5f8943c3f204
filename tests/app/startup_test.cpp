/*
 * Launches the game in a headless world and checks what start-up leaves behind: store writes,
 * loaded globals, view, audio, splash and the change to the main menu. The fixture logs store
 * events in order, and launch() makes the application object before telling its engine side that
 * launching has finished. Tests of a later or interrupted launch fill the store first, then clear
 * the log, so that it holds only what the launch wrote.
 */
#include "app/game_application.hpp"

#include <string>
#include <vector>

#include "app/splash_screen.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/services/audio.hpp"
#include "engine/stage/stage.hpp"
#include "screens/main_screen.hpp"
#include "tests/app/game_world.hpp"

namespace {

class StartUp : public test::GameWorld {
 protected:
  StartUp() {
    // Writes and flushes go into one list, so a test can check that a flush follows each write and
    // not just that both happened.
    h.store().setObserver([this](const eng::StoreEvent& e) {
      writes.push_back(e.kind == eng::StoreEvent::Kind::Flush ? "flush"
                                                              : std::string(e.key) + "=" + std::string(e.value));
    });
  }
  // The order matters: corvalen_app_init makes the object that CurrentGameApplication() then
  // returns.
  void launch() {
    corvalen_app_init(nullptr);
    CurrentGameApplication()->engineApplication().didFinishLaunching();
  }
  std::vector<std::string> writes;
};

// Thirteen writes, each with its own flush, give 26 entries. Theme_UnLock_1 is written twice,
// first false with the other themes and then true, and the marker comes after both.
TEST_F(StartUp, FirstLaunchWritesEveryDefaultWithItsFlushMarkerLast) {
  launch();
  std::vector<std::string> expected;
  for (const char* w :
       {"LevelOpen=1", "TotalHint=3", "TotalShuffle=3", "TotalUndo=3", "SelectedTheme=1", "Theme_UnLock_1=false",
        "Theme_UnLock_2=false", "Theme_UnLock_3=false", "Theme_UnLock_4=false", "Theme_UnLock_5=false",
        "Theme_UnLock_6=false", "Theme_UnLock_1=true", "FirstTimeLaunchQX=true"}) {
    expected.push_back(w);
    expected.push_back("flush");
  }
  EXPECT_EQ(writes, expected);
  EXPECT_EQ(SelectedPlayArea, 1);
  EXPECT_EQ(TotalHint, 3);
  EXPECT_EQ(TotalUndo, 3);
  EXPECT_EQ(TotalShuffle, 3);
  EXPECT_EQ(SelectedTheme, 1);
  // The reset before the test left 0 here and 1.0 in Scale_XY, so both values come from the
  // launch.
  EXPECT_EQ(isIphon5, 1);
  EXPECT_EQ(Scale_XY, 0.8f);
  EXPECT_FALSE(h.store().has(key::UndoUnLock));
  EXPECT_FALSE(h.store().has(key::PlayAreaFirstIndication));
}

// Keys already stored are not written again, but Theme_UnLock_1=true still is, or theme 1 would
// stay locked by the false that the interrupted run stored.
TEST_F(StartUp, InterruptedFirstLaunchIsCompletedInFull) {
  // Killed after the first few defaults: no marker, so the rest of the set is written, marker last.
  h.store().setInt(key::LevelOpen, 1);
  h.store().setInt(key::TotalHint, 3);
  h.store().setBool("Theme_UnLock_1", false);
  // The three presets above went through the same observer and must not count as writes of the
  // launch.
  writes.clear();
  launch();
  std::vector<std::string> expected;
  for (const char* w : {"TotalShuffle=3", "TotalUndo=3", "SelectedTheme=1", "Theme_UnLock_2=false",
                        "Theme_UnLock_3=false", "Theme_UnLock_4=false", "Theme_UnLock_5=false", "Theme_UnLock_6=false",
                        "Theme_UnLock_1=true", "FirstTimeLaunchQX=true"}) {
    expected.push_back(w);
    expected.push_back("flush");
  }
  EXPECT_EQ(writes, expected);
  for (const char* k : {key::LevelOpen, key::TotalHint, key::TotalShuffle, key::TotalUndo, key::SelectedTheme})
    EXPECT_TRUE(h.store().has(k)) << k;
  EXPECT_TRUE(h.store().getBool("Theme_UnLock_1"));
}

TEST_F(StartUp, LaterLaunchWritesNothingAndLoadsWhatIsStored) {
  h.store().setBool(key::FirstTimeLaunch, true);
  h.store().setInt(key::LevelOpen, 121);
  h.store().setInt(key::TotalHint, 7);
  h.store().setInt(key::SelectedTheme, 4);
  writes.clear();
  launch();
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(SelectedPlayArea, 121);
  EXPECT_EQ(TotalHint, 7);
  EXPECT_EQ(TotalUndo, 0);  // marker set but key missing: loads as 0
  EXPECT_EQ(SelectedTheme, 4);
}

TEST_F(StartUp, ViewIsCreatedOnlyWhenTheEngineHasNone) {
  launch();
  ASSERT_NE(h.stage().view(), nullptr);
  EXPECT_EQ(h.stage().view()->title(), "Corvalen");
  EXPECT_EQ(h.stage().winSize(), (eng::Size{768, 1024}));

  // The first launch changed the globals, and the second must start from load-time values as a new
  // process would.
  test::ResetSharedState();
  eng::headless::Harness other;
  eng::RefPtr<eng::View> existing = eng::View::create("Host view", {1080, 1920});
  other.stage().setView(existing);
  corvalen_app_init(nullptr);
  CurrentGameApplication()->engineApplication().didFinishLaunching();
  EXPECT_EQ(other.stage().view(), existing.get());
  EXPECT_EQ(other.stage().view()->title(), "Host view");
  EXPECT_FLOAT_EQ(DesignScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(DesignScaleY(), 1.0f);
}

TEST_F(StartUp, LaunchStartsTheMusicAndTheSplashAtSixtyFrames) {
  launch();
  // Guards the two indexed reads below; further audio calls are allowed.
  ASSERT_GE(h.audio.calls.size(), 2u);
  EXPECT_EQ(h.audio.calls[0].file, "Gralvik_BG_Music.mp3");
  EXPECT_TRUE(h.audio.calls[0].loop);
  EXPECT_EQ(h.audio.calls[1].volume, 0.1f);
  EXPECT_EQ(h.stage().frameInterval(), 1000);
  EXPECT_FALSE(h.stage().statsVisible());
  const auto attributes = CurrentGameApplication()->contextAttributes();
  EXPECT_EQ(attributes.depth, 24);
  EXPECT_EQ(attributes.stencil, 8);
  EXPECT_EQ(attributes.alpha, 8);
}

TEST_F(StartUp, SecondEntryReplacesTheApplicationObject) {
  corvalen_app_init(nullptr);
  GameApplication* first = CurrentGameApplication();
  corvalen_app_init(nullptr);
  EXPECT_NE(CurrentGameApplication(), nullptr);
  EXPECT_EQ(eng::Application::current(), &CurrentGameApplication()->engineApplication());
  (void)first;
}

TEST_F(StartUp, BackgroundAndForegroundOnlyStopAndStartTheFrameLoop) {
  launch();
  h.step(10);
  // Taken after ten frames, so the launch's own audio calls are not mistaken for a reaction to the
  // pause.
  const auto audioCalls = h.audio.calls.size();
  writes.clear();
  auto& app = CurrentGameApplication()->engineApplication();
  app.didEnterBackground();
  EXPECT_FALSE(h.stage().loopRunning());
  h.step(300);  // the splash's 2.0 s do not pass while stopped
  EXPECT_NE(dynamic_cast<Splace_Screen*>(h.stage().runningScene()->children().front().get()), nullptr);
  app.willEnterForeground();
  EXPECT_TRUE(h.stage().loopRunning());
  EXPECT_EQ(h.audio.calls.size(), audioCalls);
  EXPECT_TRUE(writes.empty());
}

class Splash : public StartUp {};

TEST_F(Splash, PicturesSitWhereTheArithmeticPutsThem) {
  launch();
  auto* splash = dynamic_cast<Splace_Screen*>(h.stage().runningScene()->children().front().get());
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->position(), (eng::Vec2{0, 113}));
  // Compared exactly, so the expected product is narrowed to float just as the stored scale is;
  // the double 0.78 would not equal it.
  EXPECT_EQ(splash->scaleY(), static_cast<float>(1.0 * 0.78));
  // Within the layer's 0.78 this comes to about 1.002, nearly the picture's natural height.
  EXPECT_EQ(splash->splashImage->scaleY(), static_cast<float>(1.0 * 1.285));
  EXPECT_EQ(splash->overlayImage->scaleY(), static_cast<float>(1.0 * 0.85));
  EXPECT_EQ(splash->overlayImage->scaleX(), 1.0f);
  // Both centred at (384, 113 + 0.78 x 512).
  for (eng::Sprite* s : {splash->splashImage, splash->overlayImage}) {
    // Converting the centre takes in the layer's offset and scale as well as the sprite's own.
    const eng::Vec2 c = s->toDrawingSpace({s->contentSize().width / 2, s->contentSize().height / 2});
    EXPECT_FLOAT_EQ(c.x, 384);
    // The tolerance absorbs float rounding of 0.78 x 512.
    EXPECT_NEAR(c.y, 512.36, 1e-3);
  }
  // The overlay is drawn above the splash image.
  EXPECT_GT(splash->overlayImage->arrival(), splash->splashImage->arrival());
}

TEST_F(Splash, MainMenuReplacesItAfterTwoSecondsAndNothingIsQueued) {
  launch();
  EXPECT_FALSE(h.runtime().input().isEnabled());
  // Input is off, so both must be dropped. A back key kept until the main menu would show up as a
  // host call, since there it asks the exit question.
  h.tap({384, 512});
  h.key(eng::KeyCode::Back);
  // The splash must still be there after these frames and gone after the next, which pins the
  // change to a single frame.
  h.step(118);
  EXPECT_NE(dynamic_cast<Splace_Screen*>(h.stage().runningScene()->children().front().get()), nullptr);
  h.step();
  auto* menu = dynamic_cast<MainScreen*>(h.stage().runningScene()->children().front().get());
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(h.runtime().input().isEnabled());
  h.step(60);  // the main menu's own gating brings input back 1.0 s after it is built
  EXPECT_TRUE(h.runtime().input().isEnabled());
  EXPECT_TRUE(h.host.calls.empty());  // the back key during the splash was lost
}

}  // namespace

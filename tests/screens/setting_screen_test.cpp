// The pause popup over a running level: its pop-in, its four ways out and double presses.
#include "screens/setting_screen.hpp"

#include <ostream>

#include "engine/time/actions.hpp"
#include "screens/main_screen.hpp"
#include "screens/theme_selection.hpp"
#include "tests/play/play_world.hpp"

namespace {

constexpr int A = 1, B = 2;

class PausePopup : public test::PlayWorld {
 protected:
  PausePopup() {
    UnlockBoosters();
    SkipTutorial();
  }
  // Plays level 2 with two free tiles and presses the settings button; returns the popup in
  // the frame it is built (0.2 s after the press).
  Setting_Screen* OpenPause() {
    Play(2);
    Arrange({A, B});
    Press(area->settingsButton);
    h.runFor(0.2 - 1.0 / 60);
    pause = ChildOf<Setting_Screen>();
    return pause;
  }
  // Opens the popup and waits until its buttons take touches (the play area's input lock of
  // 0.5 s from the press ends 0.3 s after the popup is built).
  Setting_Screen* OpenPauseReady() {
    OpenPause();
    h.runFor(0.3);
    return pause;
  }
  // Taps a node where the player sees it; its press ends in the frame after this one.
  void TapOn(const eng::Node* node) {
    h.tap(node->parent()->toDrawingSpace(node->position()));
    h.step();
  }
  PlayArea* RunningPlayArea() {
    for (const auto& child : h.stage().runningScene()->children())
      if (auto* a = dynamic_cast<PlayArea*>(child.get())) return a;
    return nullptr;
  }
  Setting_Screen* pause = nullptr;
};

TEST_F(PausePopup, PopsInOverTwoTenthsWithItsSoundWhileTheDimmerIsAtFullSize) {
  ASSERT_NE(OpenPause(), nullptr);
  EXPECT_EQ(SoundFrames("PopupOpenSound.mp3"), std::vector<std::uint64_t>{Frame()});
  eng::Layer* root = pause->popupRoot;
  EXPECT_EQ(root->scaleX(), 0);
  ASSERT_NE(pause->dimmerMenu, nullptr);
  EXPECT_EQ(pause->dimmerMenu->parent(), pause) << "under the root, not scaled with it";
  EXPECT_EQ(pause->dimmerItem->scaleX(), 2);
  EXPECT_EQ(pause->dimmerItem->opacity(), 230);

  h.step(3);
  EXPECT_GT(root->scaleX(), 0);
  EXPECT_LT(root->scaleX(), 1.5f);
  h.step(3);
  EXPECT_FLOAT_EQ(root->scaleX(), 1.5f);
  EXPECT_FLOAT_EQ(root->scaleY(), 1.2f);
  h.step(6);
  EXPECT_FLOAT_EQ(root->scaleX(), 1.3f);
  EXPECT_FLOAT_EQ(root->scaleY(), 1.04f);
  h.runFor(1.0);
  EXPECT_FLOAT_EQ(root->scaleX(), 1.3f);
  EXPECT_EQ(root->position(), (eng::Vec2{0, 0}));

  const std::vector<eng::Node*> order{pause->continueButton, pause->homeButton, pause->restartButton,
                                      pause->themeButton};
  std::vector<eng::Node*> items;
  for (const auto& c : pause->buttonMenu->children()) items.push_back(c.get());
  EXPECT_EQ(items, order);
}

TEST_F(PausePopup, DimmerKeepsTheBoardAndBackKeyAwayThenContinueLetsPlayGoOn) {
  OpenPauseReady();
  TapTile(1);  // beneath the dimmer
  h.step();
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_TRUE(Tray().empty());
  EXPECT_EQ(ChildOf<Setting_Screen>(), pause);
  EXPECT_EQ(SoundFrames("tap button.mp3").size(), 1u) << "only the settings button's";

  TapOn(pause->continueButton);
  EXPECT_EQ(SoundFrames("tap button.mp3").size(), 2u);
  h.runFor(0.2 - 2.0 / 60);
  EXPECT_NE(ChildOf<Setting_Screen>(), nullptr) << "the action waits for the press animation";
  h.step();
  EXPECT_EQ(ChildOf<Setting_Screen>(), nullptr) << "removed at once, no closing animation";
  EXPECT_EQ(SelectedPlayArea, 2);

  // The popup's own Touch_Enable never comes; the play area's left input on.
  h.runFor(1.0);
  EXPECT_TRUE(h.runtime().input().isEnabled());
  TapTile(1);
  h.step();
  EXPECT_EQ(Tray(), (std::vector<int>{A}));
}

TEST_F(PausePopup, RestartPopsOutWhileTheSameLevelFadesInAfresh) {
  OpenPauseReady();
  Setting_Screen* old = pause;
  PlayArea* oldArea = area;
  const auto tapFrame = Frame() + 2;
  TapOn(pause->restartButton);
  EXPECT_EQ(SoundFrames("tap button.mp3").back(), tapFrame);
  EXPECT_EQ(SoundFrames("PopupCloseSound.mp3"), std::vector<std::uint64_t>{tapFrame});
  const auto& calls = h.audio.calls;
  EXPECT_EQ(calls[calls.size() - 2].file, "tap button.mp3") << "the tap sound first";

  h.runFor(0.2 - 2.0 / 60);
  EXPECT_FALSE(h.stage().inTransition());
  h.step();
  ASSERT_TRUE(h.stage().inTransition()) << "the fade starts with the pop-out";
  PlayArea* fresh = RunningPlayArea();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, oldArea);
  EXPECT_EQ(SelectedPlayArea, 2);
  h.step(6);
  EXPECT_FLOAT_EQ(old->popupRoot->scaleX(), 1.5f);
  EXPECT_FLOAT_EQ(old->popupRoot->scaleY(), 1.2f);
  h.step(6);
  EXPECT_EQ(old->popupRoot->scaleX(), 0);
  h.runFor(0.3);
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_EQ(h.stage().depth(), 1u);
  EXPECT_EQ(RunningPlayArea(), fresh);
  EXPECT_FALSE(oldArea->isRunning());
}

TEST_F(PausePopup, HomeShowsTheMainMenuWithoutAFade) {
  OpenPauseReady();
  TapOn(pause->homeButton);
  h.runFor(0.2 - 2.0 / 60);
  EXPECT_EQ(RunningPlayArea(), area);
  h.step();
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_NE(dynamic_cast<MainScreen*>(h.stage().runningScene()->children().front().get()), nullptr);
  EXPECT_FALSE(area->isRunning());
}

// A second press during the first one's press animation -------------------------------------

struct DoubleCase {
  const char* name;
  eng::MenuItemImage* Setting_Screen::*first;
  eng::MenuItemImage* Setting_Screen::*second;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.name; }

class PauseDoublePress : public PausePopup, public ::testing::WithParamInterface<DoubleCase> {};

TEST_P(PauseDoublePress, OnlyTheFirstPressActs) {
  const DoubleCase& c = GetParam();
  OpenPauseReady();
  eng::RefPtr<eng::Scene> playScene(h.stage().runningScene());
  TapOn(pause->*c.first);
  h.step();
  TapOn(pause->*c.second);
  EXPECT_EQ(SoundFrames("tap button.mp3").size(), 2u) << "the settings button's and the first press's";
  EXPECT_EQ(SoundFrames("PopupCloseSound.mp3").size(), c.first == &Setting_Screen::restartButton ? 1u : 0u);

  h.runFor(1.0);  // past the end of a restart's fade, after which a waiting scene change would come
  if (c.first == &Setting_Screen::themeButton) {
    // The picker closes; a second one would follow once the play scene runs again.
    ASSERT_EQ(h.stage().depth(), 2u);
    h.stage().popScene();
    h.runFor(0.5);
    EXPECT_EQ(h.stage().depth(), 1u);
    EXPECT_EQ(h.stage().runningScene(), playScene.get());
    EXPECT_EQ(ChildOf<Setting_Screen>(), pause);
  } else if (c.first == &Setting_Screen::continueButton) {
    EXPECT_EQ(h.stage().runningScene(), playScene.get()) << "play goes on";
    EXPECT_EQ(ChildOf<Setting_Screen>(), nullptr);
  } else {
    EXPECT_NE(RunningPlayArea(), nullptr) << "the restarted level, not the main menu";
    EXPECT_NE(RunningPlayArea(), area);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PauseDoublePress,
    ::testing::Values(DoubleCase{"ThemeThenTheme", &Setting_Screen::themeButton, &Setting_Screen::themeButton},
                      DoubleCase{"ContinueThenHome", &Setting_Screen::continueButton, &Setting_Screen::homeButton},
                      DoubleCase{"RestartThenHome", &Setting_Screen::restartButton, &Setting_Screen::homeButton}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

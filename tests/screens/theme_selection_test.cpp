// The theme picker: lock state, selection, unlock after a rewarded video, and its scene over
// the paused level; and the stored theme read safely wherever it is used.
#include "screens/theme_selection.hpp"

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "app/obj_class.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/particles.hpp"
#include "screens/level_screen.hpp"
#include "screens/setting_screen.hpp"
#include "tests/play/play_world.hpp"

namespace {

// Plays the theme picker on simulated frames and checks what it writes to the store, shows on its
// buttons and asks of the host. The fixtures build on each other: ThemePicker starts with theme 1
// unlocked and selected, and the derived ones add lock tables, the reward, a paused level beneath
// or a damaged stored value. Tests prepare the store and the global SelectedTheme first and build
// the picker afterwards. Log lines reach the checks through a sink that registers itself for as
// long as the fixture lives.
struct LogLines final : eng::LogSink {
  LogLines() { eng::setLogSink(this); }
  ~LogLines() override { eng::setLogSink(nullptr); }
  void line(eng::LogLevel, std::string_view, std::string_view text) override { lines.emplace_back(text); }
  int count(const std::string& text) const { return static_cast<int>(std::count(lines.begin(), lines.end(), text)); }
  std::vector<std::string> lines;
};

std::string ItemImage(int n) { return "Theme_Item_" + std::to_string(n) + ".png"; }
std::string SelectedImage(int n) { return "Theme_Item_Selected_" + std::to_string(n) + ".png"; }
std::string UnlockKey(int n) { return "Theme_UnLock_" + std::to_string(n); }

class ThemePicker : public test::PlayWorld {
 protected:
  // SelectedTheme is a global, so it is set for each test here instead of keeping what an earlier
  // test left.
  ThemePicker() {
    // The string UnlockKey returns lives only until the end of the full expression; its c_str()
    // may be used in the call but not kept.
    h.store().setBool(UnlockKey(1).c_str(), true);
    SelectedTheme = 1;
  }
  // Runs a picker as the first scene and waits until it takes input.
  Theme_Selection* OpenAlone() {
    h.stage().runWithScene(Theme_Selection::createScene());
    h.runFor(1.0);
    // The scene owns the picker, so this is a plain pointer; the cast gives null if the first
    // child is something else.
    picker = dynamic_cast<Theme_Selection*>(h.stage().runningScene()->children().front().get());
    return picker;
  }
  // Taps a node where the player sees it; its press ends in the frame after this one.
  void TapOn(const eng::Node* node) {
    // A node's position is in its parent's space, so the parent converts it; the node's own
    // conversion would apply its transform twice.
    h.tap(node->parent()->toDrawingSpace(node->position()));
    h.step();
  }
  // The selected image on theme `selected` only, the plain one on the others.
  void ExpectSelected(int selected) {
    // Themes count from 1, so the arrays are read up to and including index kThemeCount.
    for (int n = 1; n <= kThemeCount; ++n)
      EXPECT_EQ(picker->themeItem[n]->image(), n == selected ? SelectedImage(n) : ItemImage(n)) << "theme " << n;
  }
  void ExpectLocked(int n, bool locked) {
    // A locked item is only one step of opacity below a free one, too little to see, so the exact
    // value is compared.
    EXPECT_EQ(picker->themeItem[n]->opacity(), locked ? 254 : 255) << "theme " << n;
    EXPECT_EQ(picker->lockCentre[n]->isVisible(), locked) << "theme " << n;
    EXPECT_EQ(picker->lockLower[n]->isVisible(), locked) << "theme " << n;
  }
  Theme_Selection* picker = nullptr;
  // Being a member of the derived fixture, the sink is installed after the base world is built and
  // removed before that world is torn down.
  LogLines log;
};

// Lock state and selection ---------------------------------------------------------------

struct LockCase {
  const char* name;
  // Holds theme 1 in each case, because the fixture has already unlocked it in the store.
  std::set<int> unlocked;
  int selected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class ThemeLocks : public ThemePicker, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ThemeLocks, ComeFromTheStoreAndTheSelectedThemeShowsItsSelectedImage) {
  const LockCase& c = GetParam();
  for (int n : c.unlocked) h.store().setBool(UnlockKey(n).c_str(), true);
  SelectedTheme = c.selected;
  OpenAlone();
  for (int n = 1; n <= kThemeCount; ++n) {
    // With {1, 3, 4} unlocked, themes 2 and 5, for example, must show both locks.
    ExpectLocked(n, !c.unlocked.count(n));
    EXPECT_EQ(picker->themeItem[n]->tag(), n);
    EXPECT_EQ(picker->lockCentre[n]->tag(), n);
    EXPECT_EQ(picker->lockLower[n]->tag(), n);
  }
  ExpectSelected(c.selected);
  EXPECT_EQ(picker->closeButton->tag(), 51);
  EXPECT_FALSE(picker->loadingMenu->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Stores, ThemeLocks,
                         ::testing::Values(LockCase{"FirstLaunch", {1}, 1}, LockCase{"ThreeUnlocked", {1, 3, 4}, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThemePicker, TapOnAnUnlockedThemeSelectsAndStoresItAtOnce) {
  h.store().setBool(UnlockKey(5).c_str(), true);
  OpenAlone();
  // Drops what opening the picker may have logged, so the exact comparison below covers the tap
  // alone.
  storeLog.clear();
  TapOn(picker->themeItem[5]);
  EXPECT_EQ(SelectedTheme, 5);
  EXPECT_EQ(storeLog, (std::vector<std::string>{"SelectedTheme=5", "flush"}));
  ExpectSelected(5);
  EXPECT_EQ(log.count("Button clicked ENDED"), 1);
  EXPECT_TRUE(h.host.calls.empty());

  // Pressed on a button and released elsewhere: nothing, not even the log line.
  const eng::Node* item = picker->themeItem[1];
  // Theme 1 is unlocked, so a press wrongly accepted here would change SelectedTheme from 5 to 1
  // and be noticed.
  h.touchDown(item->parent()->toDrawingSpace(item->position()));
  h.step();
  h.touchUp({384, 100});
  h.step();
  EXPECT_EQ(SelectedTheme, 5);
  EXPECT_EQ(log.count("Button clicked ENDED"), 1);
}

// Unlock after a rewarded video ----------------------------------------------------------

struct UnlockCase {
  const char* name;
  // The picker does not exist yet when the cases are built, so a case holds a function that finds
  // the lock array later; a lambda without captures converts to this pointer.
  eng::ImageButton** (*target)(Theme_Selection&);
};

void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.name; }

class ThemeUnlock : public ThemePicker, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(ThemeUnlock, TapOnALockRequestsOneVideoAndTheRewardUnlocksAndSelects) {
  OpenAlone();
  storeLog.clear();
  TapOn(GetParam().target(*picker)[3]);
  ASSERT_EQ(h.host.calls.size(), 1u);
  EXPECT_EQ(h.host.calls[0].method, "showReward");
  EXPECT_EQ(picker->pendingTheme, 3);
  EXPECT_TRUE(picker->loadingMenu->isVisible());
  // A second without a report shows that the request alone unlocks and stores nothing.
  h.runFor(1.0);
  ExpectLocked(3, true);
  EXPECT_TRUE(storeLog.empty());

  // Plays the host's report of a watched video; the picker acts on it in the next frame, hence the
  // step.
  AfterWatchAdsReward2();
  h.step();
  // The unlock is written and flushed before the selection, so the store never names a selected
  // theme that is still locked.
  EXPECT_EQ(storeLog, (std::vector<std::string>{"Theme_UnLock_3=true", "flush", "SelectedTheme=3", "flush"}));
  EXPECT_FALSE(picker->loadingMenu->isVisible());
  ExpectLocked(3, false);
  ExpectSelected(3);
  EXPECT_EQ(SelectedTheme, 3);

  // The button vanishes at once and grows back from 0.5 s; the sparkles come at 0.5 s.
  eng::ImageButton* granted = picker->themeItem[3];
  EXPECT_EQ(granted->scaleX(), 0);
  // Searches anew at each call, since the emitter is added only later; null means there is none
  // yet.
  auto sparkles = [&]() -> eng::Node* {
    for (const auto& c : picker->popupRoot->children())
      if (dynamic_cast<eng::ParticleEmitter*>(c.get())) return c.get();
    return nullptr;
  };
  // Runs 29 frames, one short of half a second, so the single step after the check pins the
  // sparkles to their exact frame.
  h.runFor(0.5 - 1.0 / 60);
  EXPECT_EQ(granted->scaleX(), 0);
  EXPECT_EQ(sparkles(), nullptr);
  h.step();
  ASSERT_NE(sparkles(), nullptr);
  EXPECT_EQ(sparkles()->position(), granted->position());
  EXPECT_EQ(sparkles()->localZOrder(), 2);
  h.runFor(0.5);
  EXPECT_FLOAT_EQ(granted->scaleX(), 1);
}

INSTANTIATE_TEST_SUITE_P(Locks, ThemeUnlock,
                         ::testing::Values(UnlockCase{"CentreLock", [](Theme_Selection& p) { return p.lockCentre; }},
                                           UnlockCase{"LowerLock", [](Theme_Selection& p) { return p.lockLower; }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThemePicker, DragFromThePanelMovesTheCloseButtonWhichStillCloses) {
  // Gives the picker a level beneath, so that closing it has a scene to return to.
  Play(2);
  h.stage().pushScene(Theme_Selection::createScene());
  h.runFor(1.1);  // the push takes effect at the end of the first frame
  picker = dynamic_cast<Theme_Selection*>(h.stage().runningScene()->children().front().get());
  ASSERT_NE(picker, nullptr);
  h.touchDown({384, 820});  // the panel's title, no button
  h.step();
  h.touchMove({200, 300});
  h.step();
  h.touchUp({200, 300});
  h.step();
  const eng::Vec2 drawn = picker->closeButton->parent()->toDrawingSpace(picker->closeButton->position());
  // The button ends centred where the finger was lifted; the tolerance absorbs rounding in the
  // conversion between spaces.
  EXPECT_NEAR(drawn.x, 200, 1e-3);
  EXPECT_NEAR(drawn.y, 300, 1e-3);

  TapOn(picker->closeButton);
  // One line, from the tap: the drag that ended on the button's new place did not count as a
  // click.
  EXPECT_EQ(log.count("Button clicked ENDED"), 1);
  // 0.2 s is 12 frames; ten of them run here with the picker still open, and the next step closes
  // it.
  h.runFor(0.2 - 2.0 / 60);
  EXPECT_EQ(h.stage().depth(), 2u) << "the close waits for its press animation";
  h.step();
  EXPECT_EQ(h.stage().depth(), 1u);
  EXPECT_EQ(h.stage().runningScene(), scene.get());
}

// Over the paused level ------------------------------------------------------------------

class PickerOverLevel : public ThemePicker {
 protected:
  // Plays level 2, opens the pause popup, presses Theme and waits until the picker takes input.
  void OpenFromPause() {
    UnlockBoosters();
    Play(2);
    Press(area->settingsButton);
    h.runFor(0.6);  // the popup takes presses once the play area's 0.5 s lock ends
    pause = ChildOf<Setting_Screen>();
    // ASSERT macros return from the enclosing function, so this helper has to return void.
    ASSERT_NE(pause, nullptr);
    TapOn(pause->themeButton);
    h.runFor(0.2);
    ASSERT_EQ(h.stage().depth(), 2u);
    pickerScene = h.stage().runningScene();
    h.runFor(1.1);
    picker = dynamic_cast<Theme_Selection*>(pickerScene->children().front().get());
    ASSERT_NE(picker, nullptr);
  }
  Setting_Screen* pause = nullptr;
  eng::RefPtr<eng::Scene> pickerScene;  // keeps the picker readable after its scene has ended
};

TEST_F(PickerOverLevel, PausesThePlaySceneWhichResumesWithTheChosenBackgroundOnItsFirstFrame) {
  h.store().setBool(UnlockKey(4).c_str(), true);
  OpenFromPause();
  EXPECT_FALSE(area->isRunning());
  TapOn(picker->themeItem[4]);
  // Changes the stored count behind the paused level's back, so a label that still refreshed would
  // give itself away below.
  h.store().setInt(key::TotalHint, 9);
  h.runFor(2.0);
  EXPECT_EQ(area->background->image(), "QX_BG_1.png") << "the per-frame poll waits beneath";
  EXPECT_EQ(area->hintCountLabel->text(), "3") << "the 1.0 s refresh waits beneath";

  TapOn(picker->closeButton);
  while (h.stage().runningScene() != scene.get()) h.step();
  // One frame is enough for the background, which is polled per frame; the hint label needs the
  // further second.
  h.step();
  EXPECT_EQ(area->background->image(), "QX_BG_4.png");
  h.runFor(1.0);
  EXPECT_EQ(area->hintCountLabel->text(), "9");

  // The pause popup is back as it was and takes presses at once.
  ASSERT_EQ(ChildOf<Setting_Screen>(), pause);
  TapOn(pause->continueButton);
  h.runFor(0.2);
  EXPECT_EQ(ChildOf<Setting_Screen>(), nullptr);
}

TEST_F(PickerOverLevel, BackKeyEndsBothScenesAndShowsTheLevelSelection) {
  OpenFromPause();
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_EQ(h.stage().depth(), 1u);
  EXPECT_NE(dynamic_cast<LevelScreen*>(h.stage().runningScene()->children().front().get()), nullptr);
  EXPECT_FALSE(area->isRunning());
  EXPECT_FALSE(picker->isRunning());
  // Gives anything still pending from the two ended scenes time to run, and the level selection
  // must still be on top.
  h.runFor(3.0);
  EXPECT_NE(dynamic_cast<LevelScreen*>(h.stage().runningScene()->children().front().get()), nullptr);
}

// The stored theme outside 1 to 6 --------------------------------------------------------

class DamagedTheme : public ThemePicker, public ::testing::WithParamInterface<int> {};

TEST_P(DamagedTheme, ReadsAsThemeOneAtStartUpInPlayAndInThePicker) {
  const int stored = GetParam();
  h.store().setInt(key::SelectedTheme, stored);
  LoadSharedState();
  EXPECT_EQ(SelectedTheme, 1);
  // Reading back() of an empty vector is undefined, so the test stops here if nothing was logged.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines.back().find("SelectedTheme " + std::to_string(stored)), std::string::npos) << log.lines.back();

  Play(2);
  EXPECT_EQ(area->background->image(), "QX_BG_1.png");
  EXPECT_EQ(SelectedTheme, 1);
  // Not even a failed request for the picture of the damaged number may reach the assets.
  EXPECT_FALSE(h.assets.requested().count("QX_BG_" + std::to_string(stored) + ".png"));

  SelectedTheme = stored;  // as a play area that read it unchecked would leave it
  h.stage().pushScene(Theme_Selection::createScene());
  h.step();
  picker = dynamic_cast<Theme_Selection*>(h.stage().runningScene()->children().front().get());
  ASSERT_NE(picker, nullptr);
  ExpectSelected(1);
  EXPECT_EQ(picker->closeButton->image(), "SS_Close.png");
  EXPECT_EQ(picker->popupPanel->image(), "Theme_Popup.png");
}

// 0 and 7 lie just outside the valid range. Test names cannot hold a minus sign, so -1 becomes
// StoredMinus1.
INSTANTIATE_TEST_SUITE_P(Stores, DamagedTheme, ::testing::Values(0, 7, -1), [](const auto& info) {
  return info.param < 0 ? "StoredMinus" + std::to_string(-info.param) : "Stored" + std::to_string(info.param);
});

}  // namespace

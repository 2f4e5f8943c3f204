/*
 * Opens the win popup over a bare running scene and checks what a win stores, shows and leads to.
 * Opening the popup already moves SelectedPlayArea on and may raise the stored LevelOpen; the
 * progress bar, the buttons and the input switches then follow as frames are stepped. Tests
 * therefore call win first, run the clock to the moment of interest, then tap or press the back
 * key. Results are read from the popup, the store log, the audio calls and the layer of the
 * running scene.
 */
#include "screens/level_complete.hpp"

#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_hub.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "screens/level_screen.hpp"
#include "screens/reward_screen.hpp"
#include "tests/app/game_world.hpp"

namespace {

using eng::headless::AudioCall;

class WinPopup : public test::GameWorld {
 protected:
  WinPopup() {
    // Set before the popup is built, because its dimmer scale depends on it: the expected height
    // factor 1.92 is 2.4 times 0.8.
    Scale_XY = 0.8f;
    scene = eng::Scene::create();
    host = eng::Layer::create();
    scene->addChild(host);
    h.stage().runWithScene(scene);
  }
  // The observer captures this and appends to storeLog, so it must be gone before the members are
  // destroyed.
  ~WinPopup() override { h.store().setObserver({}); }

  // Wins the level over a running screen; levelOpen is the stored "LevelOpen" (none: absent).
  LevelComplete* win(int level, std::optional<int> levelOpen) {
    // Stored before the observer is set, so storeLog holds only what the popup itself writes.
    if (levelOpen) h.store().setInt(key::LevelOpen, *levelOpen);
    h.store().setObserver([this](const eng::StoreEvent& e) {
      storeLog.push_back(e.kind == eng::StoreEvent::Kind::Flush ? "flush"
                                                                : std::string(e.key) + "=" + std::string(e.value));
    });
    SelectedPlayArea = level;
    popup = OpenPopupOver<LevelComplete>(*host, kPopupZ);
    return popup;
  }
  // Where the player sees Next and Claim (they share one place).
  eng::Vec2 buttonPlace() const { return popup->nextButton->parent()->toDrawingSpace(popup->nextButton->position()); }
  // Taps the button place and runs the frame of the release.
  void pressButton() {
    h.tap(buttonPlace());
    h.step();
  }
  // Counts over the whole audio log, so the result is a running total and not the taps since the
  // last call.
  int tapSounds() const {
    int n = 0;
    for (const AudioCall& c : h.audio.calls) n += c.kind == AudioCall::Kind::Effect && c.file == "tap button.mp3";
    return n;
  }
  // Looks only at the first child of the running scene, which must exist; null means that child is
  // of another type.
  template <class T>
  T* runningLayer() {
    return dynamic_cast<T*>(h.stage().runningScene()->children().front().get());
  }

  // Held for the whole test, so comparing its address with the running scene stays valid after the
  // scene has been replaced.
  eng::RefPtr<eng::Scene> scene;
  eng::RefPtr<eng::Layer> host;
  // Owns nothing and is null until win sets it; buttonPlace and pressButton need it set.
  LevelComplete* popup = nullptr;
  std::vector<std::string> storeLog;
};

struct PercentCase {
  int level;
  int percent;
};

void PrintTo(const PercentCase& c, std::ostream* os) { *os << "level " << c.level; }

class WinPercent : public WinPopup, public ::testing::WithParamInterface<PercentCase> {};

// The percentage is the level's place within its group of ten: 119 is ninth and gives 90, 120 is
// tenth and gives 100. The bar starts ten points lower, so level 11 fills from 0 to 10.
TEST_P(WinPercent, BarFillsTheLastTenthAndTenthLevelsOfferClaim) {
  const PercentCase& c = GetParam();
  win(c.level, c.level);
  EXPECT_EQ(popup->percent, c.percent);
  EXPECT_EQ(popup->levelLabel->text(), "Level " + std::to_string(c.level));
  EXPECT_EQ(popup->percentLabel->text(), std::to_string(c.percent) + "%");
  const float from = static_cast<float>(c.percent - 10), to = static_cast<float>(c.percent);
  EXPECT_EQ(popup->progressBar->percent(), from);
  h.runFor(0.1);
  EXPECT_EQ(popup->progressBar->percent(), from) << "the fill waits 0.1 s";
  // At 0.6 s the fill must be strictly between its ends, which proves that it moves gradually; by
  // 1.1 s it has arrived.
  h.runFor(0.5);
  EXPECT_GT(popup->progressBar->percent(), from);
  EXPECT_LT(popup->progressBar->percent(), to);
  h.runFor(0.5);
  EXPECT_EQ(popup->progressBar->percent(), to);

  const bool tenth = c.percent == 100;
  // Next is hidden by a scale of 0. Its scale is checked only here, since on other levels the
  // pulse keeps changing it.
  if (tenth) {
    EXPECT_EQ(popup->nextButton->scaleX(), 0);
    EXPECT_EQ(popup->nextButton->scaleY(), 0);
  }
  EXPECT_EQ(popup->nextButton->runningActionCount(), tenth ? 0 : 1) << "Next pulses unless hidden";
  EXPECT_EQ(popup->claimButton->scaleX(), tenth ? 1 : 0);
  EXPECT_EQ(popup->claimButton->scaleY(), tenth ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, WinPercent,
                         ::testing::Values(PercentCase{1, 10}, PercentCase{9, 90}, PercentCase{10, 100},
                                           PercentCase{11, 10}, PercentCase{119, 90}, PercentCase{120, 100}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

struct LevelOpenCase {
  const char* name;
  std::optional<int> stored;
  int won;
  int levelOpen;  // afterwards
  bool written;
};

void PrintTo(const LevelOpenCase& c, std::ostream* os) { *os << c.name; }

class LevelOpenRule : public WinPopup, public ::testing::WithParamInterface<LevelOpenCase> {};

// With 4 stored, winning 6 stores 7; with 7 stored, winning 3 writes nothing. SelectedPlayArea
// moves to the level after the won one in both cases.
TEST_P(LevelOpenRule, RaisedOnlyWhenTheWonLevelIsAtLeastTheStoredOne) {
  const LevelOpenCase& c = GetParam();
  win(c.won, c.stored);
  EXPECT_EQ(SelectedPlayArea, c.won + 1);
  EXPECT_EQ(h.store().getInt(key::LevelOpen), c.levelOpen);
  // The log is compared as a whole, so the value must be written once and then flushed once, and a
  // replay of an earlier level must not even flush.
  const std::vector<std::string> expected =
      c.written ? std::vector<std::string>{"LevelOpen=" + std::to_string(c.levelOpen), "flush"}
                : std::vector<std::string>{};
  EXPECT_EQ(storeLog, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelOpenRule,
                         ::testing::Values(LevelOpenCase{"WonTheHighest", 5, 5, 6, true},
                                           LevelOpenCase{"ReplayedAnEarlierLevel", 7, 3, 7, false},
                                           LevelOpenCase{"WonAboveTheStoredValue", 4, 6, 7, true},
                                           LevelOpenCase{"KeyAbsent", std::nullopt, 1, 2, true},
                                           LevelOpenCase{"WonTheLastLevel", 120, 120, 121, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinPopup, NextPlaysOneTapThenBuildsTheNextLevelWithoutFade) {
  win(1, 1);
  // The factors include every parent's scale. BlackBG.png is at least 384 by 586 pixels, so it
  // covers at least 921 by 1125 units.
  EXPECT_FLOAT_EQ(static_cast<float>(popup->dimmerItem->nodeToWorld().a), 2.4f);
  EXPECT_FLOAT_EQ(static_cast<float>(popup->dimmerItem->nodeToWorld().d), 1.92f);
  h.runFor(1.0);
  pressButton();
  EXPECT_EQ(tapSounds(), 1);
  EXPECT_TRUE(h.runtime().input().isEnabled()) << "input stays on";
  // The press animation runs from the frame of the release: 12 frames, that one included.
  h.step(10);
  EXPECT_EQ(h.stage().runningScene(), scene.get());
  h.step();
  ASSERT_NE(runningLayer<PlayArea>(), nullptr);
  // The scene is swapped within a single frame, so no transition may be running.
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_EQ(runningLayer<PlayArea>()->levelLabel->text(), "LEVEL : 2");
  EXPECT_EQ(tapSounds(), 1);
}

TEST_F(WinPopup, LastLevelOffersClaimAndNoNext) {
  win(120, 120);
  h.runFor(1.0);
  pressButton();
  EXPECT_EQ(tapSounds(), 0) << "Claim plays no sound";
  EXPECT_TRUE(RewardGet);
  EXPECT_FALSE(h.runtime().input().isEnabled());
  h.runFor(0.2);
  // The gift popup is looked for among the win popup's own children, not the host's.
  RewardScreen* gift = nullptr;
  for (const auto& child : popup->children())
    if (auto* g = dynamic_cast<RewardScreen*>(child.get())) gift = g;
  ASSERT_NE(gift, nullptr);
  EXPECT_EQ(gift->localZOrder(), kTopPopupZ);
  EXPECT_EQ(gift->mode, RewardScreen::Mode::Claim) << "the gift is open without a video";
  EXPECT_TRUE(h.runtime().input().isEnabled()) << "the win popup's 0.2 s timer switches input back on";
  EXPECT_EQ(h.stage().runningScene(), scene.get()) << "Next never acted";
  EXPECT_EQ(SelectedPlayArea, 121);
}

TEST_F(WinPopup, AboveTheLastLevelNextLeadsToTheLevelSelection) {
  win(120, 120);
  // Called directly, because after level 120 Next is hidden and can't be tapped. SelectedPlayArea
  // is already 121 here, which has no play area to open.
  popup->GoNextLevel();
  h.step();
  EXPECT_NE(runningLayer<LevelScreen>(), nullptr);
}

struct BackCase {
  const char* name;
  double at;
  bool leaves;
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class WinBack : public WinPopup, public ::testing::WithParamInterface<BackCase> {};

// One frame after the key must be enough to change the scene. SelectedPlayArea is 5 because
// opening the popup for level 4 had already raised it.
TEST_P(WinBack, LeadsToTheLevelSelectionAtOnceOnceInputIsOn) {
  const BackCase& c = GetParam();
  win(4, 4);
  h.runFor(c.at);
  h.key(eng::KeyCode::Back);
  h.step();
  if (!c.leaves) {
    EXPECT_EQ(h.stage().runningScene(), scene.get());
    return;
  }
  EXPECT_NE(runningLayer<LevelScreen>(), nullptr);
  EXPECT_FALSE(h.stage().inTransition());
  EXPECT_EQ(SelectedPlayArea, 5);
}

// 1.2 s lies after input comes on but before KeyBackOn, so the back key must not depend on
// KeyBackOn.
INSTANTIATE_TEST_SUITE_P(Times, WinBack,
                         ::testing::Values(BackCase{"InTheFirstSecond", 0.5, false},
                                           BackCase{"AfterOneSecond", 1.2, true},
                                           BackCase{"AfterKeyBackOn", 2.5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinPopup, BackKeyOverTheGiftPopupClearsTheClaimFlag) {
  win(10, 10);
  h.runFor(1.0);
  pressButton();
  // Lets the 0.2 s input lock that Claim starts run out, so that the back key is handled.
  h.runFor(0.5);
  ASSERT_TRUE(RewardGet);
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_NE(runningLayer<LevelScreen>(), nullptr);
  EXPECT_FALSE(RewardGet) << "a later gift popup from play would otherwise give its booster unasked";
}

}  // namespace

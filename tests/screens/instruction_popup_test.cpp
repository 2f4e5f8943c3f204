/*
 * Drives the how-to-play popup by stepped frames and checks its page, its timing and its removal.
 * One fixture reaches the popup through a real entry to level 6 and counts its removals through
 * the runtime's event sink; the page cases build it directly. Presses go through real taps at the
 * drawn place of Get, so the input path is tested too.
 */
#include "screens/instruction_popup.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/stage/stage.hpp"
#include "tests/play/play_world.hpp"

namespace {

// Counts only events whose word and text both match, so removals of other nodes don't disturb the
// count.
struct Removals final : eng::EventSink {
  void event(std::string_view word, std::string_view text) override {
    if (word == "remove" && text == "Instruction_Popup") ++count;
  }
  int count = 0;
};

// The popup as the play area opens it on the first entry to level 6.
class HowToPlay : public test::PlayWorld {
 protected:
  HowToPlay() { h.runtime().setEventSink(&removals); }
  // The sink is a member of this class and is destroyed before the base fixture, so it must be
  // detached here, before the base tears down the game.
  ~HowToPlay() override { h.runtime().setEventSink(nullptr); }

  Instruction_Popup* open() {
    UnlockBoosters();
    SkipTutorial();
    // Set after the other preparations, so that undo still counts as locked on entry and the popup
    // opens.
    h.store().setBool(key::UndoUnLock, false);
    Play(6, false);
    popup = ChildOf<Instruction_Popup>();
    return popup;
  }
  // Taps where the player sees Get and runs the frame of the release.
  void pressGet() {
    h.tap(popup->getButton->parent()->toDrawingSpace(popup->getButton->position()));
    h.step();
  }

  Removals removals;
  Instruction_Popup* popup = nullptr;
};

struct PageCase {
  int level;
  const char* page;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << "level " << c.level; }

// Needs no play area: the popup takes its page from SelectedPlayArea when created, so the level
// must be set first.
class HowToPlayPage : public test::GameWorld, public ::testing::WithParamInterface<PageCase> {};

TEST_P(HowToPlayPage, FollowsTheCurrentLevel) {
  SelectedPlayArea = GetParam().level;
  eng::RefPtr<Instruction_Popup> popup = Instruction_Popup::create();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->pageSprite->image(), GetParam().page);
}

// Level 9 lies outside 6 to 8 and falls back to the first page.
INSTANTIATE_TEST_SUITE_P(Levels, HowToPlayPage,
                         ::testing::Values(PageCase{6, "QX_PA_instruction_1.png"},
                                           PageCase{7, "QX_PA_instruction_2.png"},
                                           PageCase{8, "QX_PA_instruction_3.png"},
                                           PageCase{9, "QX_PA_instruction_1.png"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(HowToPlay, GetGrowsInAfterThreeTenthsAndRestsAtFullSize) {
  ASSERT_NE(open(), nullptr);
  h.runFor(0.3);
  EXPECT_EQ(popup->getButton->scaleX(), 0);
  float largest = 0;
  for (int f = 0; f < 12; ++f) {
    h.step();
    largest = std::max(largest, popup->getButton->scaleX());
  }
  EXPECT_GT(largest, 1) << "back-out easing overshoots";
  EXPECT_EQ(popup->getButton->scaleX(), 1);
  EXPECT_EQ(popup->getButton->scaleY(), 1);
  EXPECT_EQ(popup->popupRoot->position(), (eng::Vec2{0, 0}));
}

TEST_F(HowToPlay, TwoQuickPressesOfGetGiveTwoSoundsAndOneRemoval) {
  ASSERT_NE(open(), nullptr);
  // This reference keeps the popup alive after its removal, so that its parent and actions can
  // still be read.
  eng::RefPtr<Instruction_Popup> keep(popup);
  h.runFor(1.1);
  pressGet();
  const std::uint64_t first = Frame();
  pressGet();
  EXPECT_EQ(SoundFrames("tap button.mp3").size(), 2u);
  // The press animation runs from the frame of the release: 12 frames, that one included.
  h.step(static_cast<int>(first + 10 - Frame()));
  EXPECT_EQ(popup->parent(), area) << "still open just before 0.2 s";
  h.step();
  EXPECT_EQ(popup->parent(), nullptr);
  EXPECT_EQ(popup->getButton->runningActionCount(), 0) << "the clean-up stops the second press";
  h.runFor(0.5);
  EXPECT_EQ(removals.count, 1);
  EXPECT_EQ(SoundFrames("tap button.mp3").size(), 2u);
  EXPECT_TRUE(area->isRunning());
}

TEST_F(HowToPlay, RemovedBeforeTwoSecondsNeverRunsItsKeyBackOn) {
  ASSERT_NE(open(), nullptr);
  eng::RefPtr<Instruction_Popup> keep(popup);
  h.runFor(1.1);
  pressGet();
  h.runFor(0.3);
  ASSERT_EQ(popup->parent(), nullptr);
  EXPECT_FALSE(popup->isScheduled<&ScreenLayer::KeyBackOn>());
  // Runs to about 2.4 s after opening, past the 2 s at which KeyBackOn would have acted.
  h.runFor(1.0);
  EXPECT_FALSE(popup->isBackKeyEnabled());
}

TEST_F(HowToPlay, BackKeyNeverClosesItAndKeyBackOnSwitchesItsHandlingOnAgain) {
  ASSERT_NE(open(), nullptr);
  h.runFor(1.2);
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_EQ(popup->parent(), area);
  EXPECT_FALSE(popup->isBackKeyEnabled());
  EXPECT_FALSE(area->isBackKeyEnabled());
  // 1.2 s, one frame and 0.8 s end just past 2 s.
  h.runFor(0.8);
  EXPECT_TRUE(popup->isBackKeyEnabled());
  EXPECT_EQ(removals.count, 0);
}

}  // namespace

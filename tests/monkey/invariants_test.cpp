// The monkey's checks catch the faults they are there for: each case breaks one rule in a
// running game and expects the check to name it.
#include "tests/monkey/invariants.hpp"

#include <functional>
#include <ostream>
#include <string>

#include "engine/input/input_hub.hpp"
#include "screens/setting_screen.hpp"
#include "tests/play/play_world.hpp"

namespace {

// A play area whose tiles all lie apart, in triples of one kind: 1, 1, 1, 2, 2, 2, ...
class SpreadBoard : public test::PlayWorld {
 protected:
  // Needs a play area, so Play() comes first. The index starts at 0 and tile numbers at 1: tile 4
  // has i = 3 and gets kind 3 / 3 + 1 = 2.
  void ArrangeAll() {
    std::vector<int> kinds;
    for (int i = 0; i < area->tileCount; ++i) kinds.push_back(i / 3 + 1);
    Arrange(kinds);
  }
};

struct TrayCase {
  const char* name;
  std::function<void(PlayArea&)> breakIt;
  const char* expected;  // part of the message
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const TrayCase& c, std::ostream* os) { *os << c.name; }

class TrayRules : public SpreadBoard, public ::testing::WithParamInterface<TrayCase> {};

// The cases rely on the state built here: after the two taps slot 1 holds tile 1 of kind 1, and
// slot 2 holds tile 4 of kind 2.
TEST_P(TrayRules, BrokenRuleIsNamed) {
  Play(2);
  ArrangeAll();
  TapTile(1);
  TapTile(4);
  h.runFor(0.5);
  // The rules must hold before the damage, or the message could not be put down to breakIt.
  ASSERT_EQ(monkey::CheckTilesAndTray(*area), "");
  GetParam().breakIt(*area);
  EXPECT_NE(monkey::CheckTilesAndTray(*area).find(GetParam().expected), std::string::npos)
      << monkey::CheckTilesAndTray(*area);
}

// The check stops at the first broken rule, so a case must not trip an earlier one than the rule
// it names.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrayRules,
    ::testing::Values(TrayCase{"TileBackOnTheBoardButStillInTheTray", [](PlayArea& a) { a.tileBox[1]->setName(""); },
                               "on the board (named \"\") and in the tray"},
                      TrayCase{"KindOfSlotDiffersFromItsTile", [](PlayArea& a) { a.trayKind[1] = 3; }, "says kind 3"},
                      TrayCase{"HalfEmptySlot", [](PlayArea& a) { a.trayTile[2] = 0; }, "has kind 2 but tile 0"},
                      TrayCase{"GapWithNoPackingPending",
                               [](PlayArea& a) {
                                 // Moves slot 2 into the empty slot 3 with both halves, so kinds
                                 // still match their tiles. The last occupied slot is then 3 with
                                 // only 2 in use.
                                 std::swap(a.trayKind[2], a.trayKind[3]);
                                 std::swap(a.trayTile[2], a.trayTile[3]);
                               },
                               "gap"},
                      TrayCase{"KindsApart",
                               [](PlayArea& a) {
                                 // Tile 2 really has kind 1, so the slots agree with their tiles
                                 // and read 1, 2, 1. Its box is marked as taken so that it is not
                                 // on the board as well.
                                 a.trayKind[3] = 1;
                                 a.trayTile[3] = 2;
                                 a.tileBox[2]->setName(kTileTaken);
                               },
                               "not side by side"},
                      TrayCase{"SlotEightUsed",
                               [](PlayArea& a) {
                                 // Tile 7 does have kind 3, so the slot number is the only thing
                                 // wrong.
                                 a.trayKind[8] = 3;
                                 a.trayTile[8] = 7;
                               },
                               "outside 1 to 7"},
                      TrayCase{"TakenTileLostOnTheBoard", [](PlayArea& a) { a.tileBox[7]->setName(kTileTaken); },
                               "neither in the tray nor removed"},
                      TrayCase{"ShuffleDealtATrayTileAway", [](PlayArea& a) { a.tileIcon[8]->setTag(1); },
                               "tiles of kind"}),
    [](const auto& info) { return std::string(info.param.name); });

class WholeGame : public SpreadBoard {
 protected:
  // The harness lives in the base class and so exists before the checker reads its runtime.
  // Marking the first launch as done switches on the "LevelOpen" rules. No store observer is
  // installed, so the flush rule stays silent in these tests.
  WholeGame() : invariants(h.runtime()) {
    UnlockBoosters();
    SkipTutorial();
    h.store().setBool(key::FirstTimeLaunch, true);
  }
  // Runs frames, checking after each; the first broken rule, or empty.
  std::string RunChecked(int frames) {
    for (int i = 0; i < frames; ++i) {
      h.step();
      if (std::string e = invariants.afterFrame(); !e.empty()) return e;
    }
    return {};
  }
  // As a member of the derived class it is destroyed before the harness, and gives up its scenes
  // and layers first.
  monkey::Invariants invariants;
};

TEST_F(WholeGame, PlayingByTheRulesBreaksNothing) {
  Play(2, false);
  EXPECT_EQ(RunChecked(70), "");
  ArrangeAll();
  // In number order every third tap completes a triple, so the tray does not fill up.
  for (int i = 1; i <= area->tileCount; ++i) {
    TapTile(i);
    EXPECT_EQ(RunChecked(20), "") << "after tile " << i;
  }
  EXPECT_EQ(RunChecked(120), "");
  EXPECT_EQ(invariants.tally().levelsWon, 1);
}

TEST_F(WholeGame, TimerArmedOnAPopupThatHasLeftIsFound) {
  Play(2, false);
  EXPECT_EQ(RunChecked(70), "");
  Press(area->settingsButton);
  EXPECT_EQ(RunChecked(40), "");
  Setting_Screen* pause = ChildOf<Setting_Screen>();
  ASSERT_NE(pause, nullptr);
  eng::RefPtr<Setting_Screen> stale(pause);  // as a stale owner would hold it
  pause->ClosePopup();
  pause->scheduleOnce<&ScreenLayer::KeyBackOn>(1.0);
  // One frame is enough, since a layer is checked in the first call that finds it without a
  // parent.
  EXPECT_NE(RunChecked(1).find("still held"), std::string::npos);
}

TEST_F(WholeGame, LevelOpenGoingDownIsFound) {
  h.store().setInt(key::LevelOpen, 7);
  Play(2, false);
  // These frames let the checker record 7; without them 6 would be the first reading and would
  // pass.
  EXPECT_EQ(RunChecked(2), "");
  h.store().setInt(key::LevelOpen, 6);
  EXPECT_NE(RunChecked(1).find("LevelOpen went down from 7 to 6"), std::string::npos);
}

TEST_F(WholeGame, CounterThatTheRefreshDoesNotFollowIsFound) {
  Play(2, false);
  EXPECT_EQ(RunChecked(70), "");
  // With the refresh stopped the global and its label stay at 3 while the store says 5. The 70
  // frames below outlast the 61 that are tolerated.
  area->unschedule<&PlayArea::BoosterUpdate>();
  h.store().setInt(key::TotalHint, 5);
  EXPECT_NE(RunChecked(70).find("TotalHint is 3"), std::string::npos);
}

TEST_F(WholeGame, InputLeftOffIsFound) {
  Play(2, false);
  EXPECT_EQ(RunChecked(70), "");
  area->Touch_Disable();
  // 660 frames are run because the limit is 600.
  EXPECT_NE(RunChecked(11 * 60).find("input has been off"), std::string::npos);
}

}  // namespace

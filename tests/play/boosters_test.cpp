// Undo, hint and shuffle: what they take and return, and what they cost.
#include <algorithm>
#include <map>

#include "engine/core/log.hpp"
#include "screens/reward_screen.hpp"
#include "screens/setting_screen.hpp"
#include "tests/play/play_world.hpp"

namespace {

using test::Frames;

// Tile kinds handed to Arrange. The tests read them back from Tray() and from the tag of a tile's
// icon, whereas tiles themselves are named by their index, counted from 1.
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6;

class Boosters : public test::PlayWorld {
 protected:
  // Unlocks before the test body calls Play, so the level starts with working buttons. Locked
  // derives from PlayWorld directly to get the opposite.
  Boosters() { UnlockBoosters(); }
};

// Undo -----------------------------------------------------------------------------------

struct UndoCase {
  const char* name;
  std::vector<int> kinds;  // the board; the tiles are taken in index order but the last
  int taken;               // how many of them go into the tray first
  int returned;            // the tile undo sends home, 0 for none
  std::vector<int> trayAfter;
  int undoLeft;
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class Undo : public Boosters, public ::testing::WithParamInterface<UndoCase> {};

// In XXYReturnsY tiles 1, 2 and 3 fill the tray with A A B; undo sends tile 3 home, A A stays and
// the count goes from 3 to 2. With an empty tray there is nothing to return and the count stays at
// 3.
TEST_P(Undo, SendsTheRightmostTrayTileHome) {
  const UndoCase& c = GetParam();
  Play(2);
  Arrange(c.kinds);
  for (int i = 1; i <= c.taken; ++i) TapTile(i);
  h.runFor(0.5);

  Press(area->undoButton);
  h.runFor(0.1);
  EXPECT_EQ(Tray(), c.trayAfter);
  EXPECT_EQ(TotalUndo, c.undoLeft);
  EXPECT_EQ(h.store().getInt(key::TotalUndo), c.undoLeft);
  EXPECT_EQ(area->undoCountLabel->text(), std::to_string(c.undoLeft));
  // Tiles are numbered from 1, so 0 names no box to look at.
  if (!c.returned) return;
  const eng::Sprite* box = area->tileBox[c.returned];
  EXPECT_EQ(box->position(), TilePOS[c.returned]);
  EXPECT_FLOAT_EQ(box->scaleX(), 0.8f) << "the level's tile scale";
  EXPECT_EQ(box->localZOrder(), c.returned);
  // The name carries the tile's state: it must change from taken to returned here, and back to
  // taken after the next tap.
  EXPECT_EQ(box->name(), kTileReturned);
  h.runFor(1.0);  // the undo locks input for 1.0 s
  TapTile(c.returned);
  EXPECT_EQ(box->name(), kTileTaken) << "a returned tile can be taken again";
}

INSTANTIATE_TEST_SUITE_P(Trays, Undo,
                         ::testing::Values(UndoCase{"XXYReturnsY", {A, A, B, C}, 3, 3, {A, A}, 2},
                                           UndoCase{"EmptyTrayCostsNothing", {A, B}, 0, 0, {}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hint -----------------------------------------------------------------------------------

struct HintCase {
  const char* name;
  std::vector<int> kinds;   // the board
  int stackOn[2];           // {upper, lower}: the upper tile is placed on the lower one (0 = none)
  std::vector<int> taps;    // tiles taken before the hint
  // Compared as a sorted set, so the order matters only for the last entry: the test picks that
  // tile to check that it is still in flight.
  std::vector<int> hinted;  // tiles the hint takes
  std::vector<int> trayAtEnd;
  int hintLeft;
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class Hint : public Boosters, public ::testing::WithParamInterface<HintCase> {};

// In PairCompletedWhereTheSingleCannotBe six taps leave B A A C C D and one free slot. Tile 7, an
// A, fills it, the three A vanish and B C C D stays. The count drops from 3 to 2 only when tiles
// are taken.
TEST_P(Hint, FliesInTheTilesThatCompleteATriple) {
  const HintCase& c = GetParam();
  Play(2);
  Arrange(c.kinds);
  if (c.stackOn[0]) {
    Place(c.stackOn[0], area->tileBox[c.stackOn[1]]->position());
    // Refreshes the shades after the move. The assertion below proves that the lower tile is
    // really covered, without which the case would not show that the hint takes covered tiles too.
    area->HideBlackImages();
    ASSERT_TRUE(area->tileShade[c.stackOn[1]]->isVisible());
  }
  for (int t : c.taps) TapTile(t);
  h.runFor(0.5);
  // Copies slots 1 to kTraySlots; slot 0 is not used. The slots hold tile indexes, with 0 for an
  // empty one, so two tiles of the same kind can still be told apart.
  const std::vector<int> trayBefore(area->trayTile + 1, area->trayTile + kTraySlots + 1);

  h.tap(area->hintButton->position());
  // Read before the step that follows the tap, so that the frames up to the triple's removal can
  // be counted exactly.
  const std::uint64_t base = Frame();
  h.step();
  std::vector<int> taken;
  // The hinted tiles are those that were not in the tray before. Looking them up by index rather
  // than by slot keeps the result right if older tiles have moved along.
  for (int s = 1; s <= kTraySlots; ++s)
    if (area->trayTile[s] && std::find(trayBefore.begin(), trayBefore.end(), area->trayTile[s]) == trayBefore.end())
      taken.push_back(area->trayTile[s]);
  std::vector<int> hintedSorted = c.hinted, takenSorted = taken;
  std::sort(hintedSorted.begin(), hintedSorted.end());
  std::sort(takenSorted.begin(), takenSorted.end());
  EXPECT_EQ(takenSorted, hintedSorted);
  EXPECT_EQ(TotalHint, c.hintLeft);
  EXPECT_EQ(h.store().getInt(key::TotalHint), c.hintLeft);

  if (!c.hinted.empty()) {
    // Hinted tiles fly for 0.3 s; packing and the triple follow 0.3 s after the last take.
    const int last = c.hinted.back();
    // Stops one frame short of 0.3 s: the step above, 16 frames here and the step below make 18
    // frames at 60 a second. A triple that vanishes early fails the size check, a late one the
    // check after the step.
    h.runFor(0.3 - 2.0 / 60);
    EXPECT_GT(area->tileBox[last]->runningActionCount(), 0) << "still flying";
    EXPECT_TRUE(area->isScheduled<&PlayArea::PanelArrange>());
    EXPECT_EQ(Tray().size(), c.trayAtEnd.size() + 3) << "the triple waits for the packing";
    h.step();
    EXPECT_EQ(static_cast<long>(Frame() - base), Frames(0.3));
    EXPECT_EQ(Tray(), c.trayAtEnd) << "the triple goes 0.3 s after the hint";
  }
  // Nothing more may enter or leave the tray afterwards. For a hint that takes nothing, this is
  // the only look at the tray.
  h.runFor(1.0);
  EXPECT_EQ(Tray(), c.trayAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Trays, Hint,
                         ::testing::Values(
                             // Single A in slot 1, two more A on the board: both fly in and the triple vanishes.
                             HintCase{"SingleTakesTwo", {A, A, A, D}, {0, 0}, {1}, {3, 2}, {}, 2},
                             // Single B needs two free slots and gets none; the pair A A needs one and gets it.
                             HintCase{"PairCompletedWhereTheSingleCannotBe",
                                      {B, A, A, C, C, D, A, B, B},
                                      {0, 0},
                                      {1, 2, 3, 4, 5, 6},
                                      {7},
                                      {B, C, C, D},
                                      2},
                             HintCase{"SixSinglesAndOneFreeSlotGiveNothing",
                                      {A, B, C, D, E, F, A, A},
                                      {0, 0},
                                      {1, 2, 3, 4, 5, 6},
                                      {},
                                      {A, B, C, D, E, F},
                                      3},
                             // An empty tray: the highest tile and the two highest of its kind, covered or not.
                             HintCase{"EmptyTrayTakesAWholeTriple", {B, A, B, A, B, A}, {6, 4}, {}, {4, 2, 6}, {}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shuffle --------------------------------------------------------------------------------

std::map<int, int> KindsOnBoard(const PlayArea& a) {
  // Only kinds with at least one tile left get an entry, so two maps are equal exactly when the
  // board holds the same number of each kind.
  std::map<int, int> kinds;
  for (int i = 1; i <= a.tileCount; ++i)
    if (a.tileBox[i]->isVisible() && a.tileBox[i]->name() != kTileTaken) ++kinds[a.tileIcon[i]->tag()];
  return kinds;
}

class Shuffle : public Boosters, public ::testing::WithParamInterface<int> {};

TEST_P(Shuffle, KeepsTheKindsOnTheBoardAndInTheTray) {
  // Each parameter, 1 to 8, gives the shuffle its own repeatable random sequence.
  h.entropy.reseed(static_cast<std::uint64_t>(GetParam()));
  SkipTutorial();
  Play(10);
  // Two tiles go into the tray first, so that the test can tell whether the shuffle leaves them
  // alone.
  TapTile(area->tileCount);  // the top tiles of the pyramid are free
  TapTile(area->tileCount - 1);
  h.runFor(0.5);
  const std::map<int, int> before = KindsOnBoard(*area);
  const std::vector<int> tray = TraySlots();
  std::vector<eng::Vec2> positions;
  std::vector<bool> shades;
  for (int i = 1; i <= area->tileCount; ++i) {
    positions.push_back(area->tileBox[i]->position());
    shades.push_back(area->tileShade[i]->isVisible());
  }

  Press(area->shuffleButton);
  EXPECT_EQ(KindsOnBoard(*area), before);
  EXPECT_EQ(TraySlots(), tray);
  for (int i = 1; i <= area->tileCount; ++i) {
    // The vectors start at 0 and the tiles at 1, hence i - 1. Kinds may change places, but boxes
    // and shades must stay as they were.
    EXPECT_EQ(area->tileBox[i]->position(), positions[static_cast<std::size_t>(i - 1)]);
    EXPECT_EQ(area->tileShade[i]->isVisible(), shades[static_cast<std::size_t>(i - 1)]);
    // The picture must follow the tag: a tile of kind 3 shows QX_PA_Icon_3.png. A shuffle that
    // changed only one of the two would fail here.
    EXPECT_EQ(area->tileIcon[i]->image(), "QX_PA_Icon_" + std::to_string(area->tileIcon[i]->tag()) + ".png");
  }
  EXPECT_EQ(TotalShuffle, 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Shuffle, ::testing::Range(1, 9));

TEST_F(Boosters, ShuffleOfASingleBoardTileStillCostsOne) {
  Play(2);
  Arrange({A});
  // A lone tile has nothing to swap with, yet the press is paid for: 3 becomes 2.
  Press(area->shuffleButton);
  EXPECT_EQ(area->tileIcon[1]->tag(), A);
  EXPECT_EQ(TotalShuffle, 2);
}

// Costs and locks --------------------------------------------------------------------------

struct SpendCase {
  const char* name;
  // Members are given as pointers to members because the cases are built before any PlayArea
  // exists; the test applies them to the area that Play creates.
  eng::Sprite* PlayArea::*button;
  eng::Label* PlayArea::*label;
  const char* storedKey;
  int* counter;
};

void PrintTo(const SpendCase& c, std::ostream* os) { *os << c.name; }

class Spending : public Boosters, public ::testing::WithParamInterface<SpendCase> {};

TEST_P(Spending, CountsDownFromTheStoredValueAndFlushes) {
  const SpendCase& c = GetParam();
  Play(2);
  Arrange({A, A, A, B, B, B});
  TapTile(1);  // something for undo to send back and for the hint to complete
  h.runFor(0.5);
  // Store and counter are made to differ on purpose. Counting down from the stored 7 gives 6 in
  // both, whereas counting down from the stale 1 would give 0.
  h.store().setInt(c.storedKey, 7);  // a gift stored since the last refresh
  *c.counter = 1;
  // Drops what the setup wrote, so the log compared below holds the press alone: one write of the
  // new count, then one flush, in that order.
  storeLog.clear();

  Press(area->*c.button);
  EXPECT_EQ(*c.counter, 6);
  EXPECT_EQ(h.store().getInt(c.storedKey), 6);
  EXPECT_EQ((area->*c.label)->text(), "6");
  const std::vector<std::string> expected{std::string(c.storedKey) + "=6", "flush"};
  EXPECT_EQ(storeLog, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boosters, Spending,
    ::testing::Values(SpendCase{"Hint", &PlayArea::hintButton, &PlayArea::hintCountLabel, key::TotalHint, &TotalHint},
                      SpendCase{"Undo", &PlayArea::undoButton, &PlayArea::undoCountLabel, key::TotalUndo, &TotalUndo},
                      SpendCase{"Shuffle", &PlayArea::shuffleButton, &PlayArea::shuffleCountLabel, key::TotalShuffle,
                                &TotalShuffle}),
    [](const auto& info) { return std::string(info.param.name); });

class Locked : public test::PlayWorld, public ::testing::WithParamInterface<SpendCase> {};

TEST_P(Locked, ButtonIsSilentAndCostsNothing) {
  const SpendCase& c = GetParam();
  Play(2);
  Arrange({A, A, B, B});
  TapTile(1);
  h.runFor(0.5);
  // Taken after the tile's own tap has played out, so any further sound comes from the locked
  // button.
  const std::size_t sounds = h.audio.calls.size();
  EXPECT_EQ((area->*c.button)->image(), "QX_PA_Lock_Item.png");
  EXPECT_EQ((area->*c.button)->opacity(), 254);
  EXPECT_FALSE((area->*c.label)->isVisible());

  Press(area->*c.button);
  h.runFor(0.5);
  EXPECT_EQ(h.audio.calls.size(), sounds);
  EXPECT_EQ(h.store().getInt(c.storedKey), 3);
  // An undo that got through would have emptied the tray.
  EXPECT_EQ(Tray(), (std::vector<int>{A}));
  EXPECT_EQ(area->tileIcon[2]->tag(), A);
}

INSTANTIATE_TEST_SUITE_P(
    Boosters, Locked,
    ::testing::Values(SpendCase{"Hint", &PlayArea::hintButton, &PlayArea::hintCountLabel, key::TotalHint, &TotalHint},
                      SpendCase{"Undo", &PlayArea::undoButton, &PlayArea::undoCountLabel, key::TotalUndo, &TotalUndo},
                      SpendCase{"Shuffle", &PlayArea::shuffleButton, &PlayArea::shuffleCountLabel, key::TotalShuffle,
                                &TotalShuffle}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Boosters, EmptyCounterGivesOnlyTheFeedback) {
  // Stored before Play, so the level starts with nothing to spend. Unlike a locked button, an
  // empty one still plays the tap sound, once.
  h.store().setInt(key::TotalUndo, 0);
  Play(2);
  Arrange({A, B});
  TapTile(1);
  h.runFor(0.5);
  Press(area->undoButton);
  h.runFor(0.5);
  EXPECT_EQ(SoundFrames("tap button.mp3").size(), 1u);
  EXPECT_EQ(Tray(), (std::vector<int>{A}));
  EXPECT_EQ(h.store().getInt(key::TotalUndo), 0);
}

// Popups from the buttons --------------------------------------------------------------------

TEST_F(Boosters, SettingsAndGiftOpenTheirPopupsWhenThePressAnimationEnds) {
  Play(2);
  Press(area->settingsButton);
  // Looks one frame before the popup is due, so finding it after the next step pins its arrival to
  // that frame.
  h.runFor(0.2 - 2.0 / 60);
  EXPECT_EQ(ChildOf<Setting_Screen>(), nullptr);
  h.step();
  ASSERT_NE(ChildOf<Setting_Screen>(), nullptr);
  EXPECT_EQ(ChildOf<Setting_Screen>()->localZOrder(), 1000);
  // The settings popup is taken away by hand before the gift button is pressed.
  ChildOf<Setting_Screen>()->removeFromParent();
  h.runFor(1.0);

  Press(area->giftButton);
  h.runFor(0.2);
  ASSERT_NE(ChildOf<RewardScreen>(), nullptr);
  EXPECT_EQ(ChildOf<RewardScreen>()->localZOrder(), 1000);
  // Counts the sounds of the whole test: one for the settings button and one for the gift button.
  EXPECT_EQ(SoundFrames("tap button.mp3").size(), 2u);
}

}  // namespace

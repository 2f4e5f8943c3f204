// Covering and the tile a touch takes.
#include "tests/play/play_world.hpp"

namespace {

// What happens to the upper of two tiles before the lower one is looked at.
enum class Upper { AtRest, Taken, TakenThenUndone };

struct CoverCase {
  const char* name;
  eng::Vec2 upperOffset;  // tile 2's position relative to tile 1's
  Upper upper;
  bool coveredAtOnce;  // tile 1 right after the step (in the same frame)
  bool coveredLater;   // tile 1 once every flight has ended
};

void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class Covering : public test::PlayWorld, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(Covering, HigherRestingTileDarkensTheLowerOneWhoseCentreItReaches) {
  const CoverCase& c = GetParam();
  UnlockBoosters();
  Play(2);
  Arrange({1, 2, 3});  // tile 3 stays on the board, far away
  const eng::Vec2 lower{300, 400};
  Place(1, lower);
  Place(2, lower + c.upperOffset);
  area->HideBlackImages();

  if (c.upper == Upper::Taken || c.upper == Upper::TakenThenUndone) {
    TapTile(2);
    ASSERT_EQ(area->tileBox[2]->name(), kTileTaken);
  }
  if (c.upper == Upper::TakenThenUndone) {
    h.runFor(0.5);
    ASSERT_FALSE(area->tileShade[1]->isVisible());
    Press(area->undoButton);
    ASSERT_EQ(area->tileBox[2]->name(), kTileReturned);
    ASSERT_GT(area->tileBox[2]->runningActionCount(), 0) << "the undo flight runs";
  }
  EXPECT_EQ(area->tileShade[1]->isVisible(), c.coveredAtOnce);
  h.runFor(0.1);
  EXPECT_EQ(area->tileShade[1]->isVisible(), c.coveredLater);
  EXPECT_FALSE(area->tileShade[2]->isVisible()) << "a lower tile never covers a higher one";
}

// Boxes are 100 units at scale 0.8, so a box reaches 40 units from its tile's centre.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Covering,
    ::testing::Values(CoverCase{"StackedPair", {0, 0}, Upper::AtRest, true, true},
                      CoverCase{"OverlapMissingTheCentre", {60, 0}, Upper::AtRest, false, false},
                      CoverCase{"BoxWithinOneUnitOfTheCentre", {41, 0}, Upper::AtRest, true, true},
                      CoverCase{"BoxJustBeyondOneUnit", {41.5f, 0}, Upper::AtRest, false, false},
                      CoverCase{"FlyingTileCoversNothing", {0, 0}, Upper::Taken, false, false},
                      CoverCase{"ReturnedTileCoversAgainAfterItsFlight", {0, 0}, Upper::TakenThenUndone, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the touch lands, and which tile (0 = none) it takes.
struct TapCase {
  const char* name;
  eng::Vec2 upperOffset;  // tile 2 relative to tile 1 at (300, 400)
  eng::Vec2 touch;        // board point touched
  bool hideLower;
  int taken;
};

void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class TapChoice : public test::PlayWorld, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapChoice, TakesTheLowestNumberedFreeTileUnderTheTouch) {
  const TapCase& c = GetParam();
  Play(2);
  Arrange({1, 2, 3});
  Place(1, {300, 400});
  Place(2, eng::Vec2{300, 400} + c.upperOffset);
  if (c.hideLower) area->tileBox[1]->setVisible(false);
  area->HideBlackImages();

  h.tap(area->boardLayer->toDrawingSpace(c.touch));
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(area->tileBox[i]->name() == kTileTaken, c.taken == i) << "tile " << i;
  EXPECT_EQ(SoundFrames("Tap (2).mp3").size(), c.taken ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Touches, TapChoice,
    ::testing::Values(TapCase{"CoveredTileGivesWayToTheOneOnIt", {0, 0}, {300, 400}, false, 2},
                      TapCase{"OverlapOfTwoFreeTilesTakesTheLowerNumber", {60, 0}, {335, 400}, false, 1},
                      TapCase{"HiddenTileIsNotTaken", {60, 0}, {300, 400}, true, 0},
                      TapCase{"TouchBesideEveryTileDoesNothing", {60, 0}, {300, 500}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

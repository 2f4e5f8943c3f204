// Covering and the tile a touch takes.
#include <cmath>
#include <limits>
#include <random>

#include "engine/time/actions.hpp"
#include "levels/tile_counts.hpp"
#include "play/covering.hpp"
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

// The rule as written: every higher tile at rest tested against every lower tile.
std::vector<bool> CoveredByEveryPair(const PlayArea& a) {
  std::vector<bool> covered(static_cast<std::size_t>(a.tileCount) + 1, false);
  for (int i = a.tileCount; i >= 1; --i) {
    const eng::Sprite* upper = a.tileBox[i];
    if (upper->name() == kTileTaken || upper->runningActionCount() > 0) continue;
    for (int j = i - 1; j >= 1; --j)
      if (CoversCentre(upper->boundingBox(), a.tileBox[j]->position())) covered[static_cast<std::size_t>(j)] = true;
  }
  return covered;
}

std::vector<bool> Shaded(const PlayArea& a) {
  std::vector<bool> shaded(static_cast<std::size_t>(a.tileCount) + 1, false);
  for (int i = 1; i <= a.tileCount; ++i) shaded[static_cast<std::size_t>(i)] = a.tileShade[i]->isVisible();
  return shaded;
}

class CoveringOfEveryLevel : public test::PlayWorld {};

// Every level's board as built, then with tiles taken, in flight, moved onto a neighbour's
// centre or to one unit off its box, and the board turned: the shades are the pairwise rule's.
TEST_F(CoveringOfEveryLevel, ShadesAreThoseOfTheRuleTestedOnEveryPair) {
  SkipTutorial();
  std::mt19937 gen(99);
  for (int level = 1; level <= 120; ++level) {
    Play(level, false);
    ASSERT_EQ(area->tileCount, TileCountOfLevel(level));
    const int n = area->tileCount;
    area->HideBlackImages();
    ASSERT_EQ(Shaded(*area), CoveredByEveryPair(*area)) << "level " << level << " as built";

    std::uniform_int_distribution<int> tile(1, n);
    for (int k = 0; k < n / 6; ++k) area->tileBox[tile(gen)]->setName(kTileTaken);
    area->tileBox[tile(gen)]->runAction(eng::moveTo(1.0, {10, 10}));
    for (int k = 0; k < n / 8; ++k) {
      eng::Sprite* moved = area->tileBox[tile(gen)];
      const eng::Sprite* onto = area->tileBox[tile(gen)];
      const eng::Rect b = onto->boundingBox();
      switch (k % 3) {
        case 0:
          moved->setPosition(onto->position());
          break;
        case 1:
          moved->setPosition(b.maxX() + kCoverRadius, b.minY() + 3);
          break;
        default:
          moved->setPosition(b.minX() - std::nextafter(kCoverRadius, 2.0f), b.maxY());
          break;
      }
    }
    area->HideBlackImages();
    ASSERT_EQ(Shaded(*area), CoveredByEveryPair(*area)) << "level " << level << " played";
    area->tileBox[tile(gen)]->setRotation(30);
    area->tileBox[tile(gen)]->setPosition(-5000, 1e7f);  // far outside any board
    area->HideBlackImages();
    ASSERT_EQ(Shaded(*area), CoveredByEveryPair(*area)) << "level " << level << " turned and far";
  }
}

// Boards no level has: random boxes of many sizes, centres on one spot, and values the grid
// does not take (not finite, very far), against every pair.
TEST(CoverTiles, AnswersAsEveryPairOnRandomBoards) {
  std::mt19937 gen(7);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + round % 60 + (round % 50 == 0 ? 400 : 0);
    const float spread = round % 4 == 0 ? 30.0f : 700.0f;
    std::uniform_real_distribution<float> at(-spread, spread), size(0.0f, round % 5 == 0 ? 400.0f : 90.0f);
    std::vector<eng::Vec2> centre(static_cast<std::size_t>(n) + 1);
    std::vector<eng::Rect> box(centre.size());
    std::unique_ptr<bool[]> covers(new bool[centre.size()]), covered(new bool[centre.size()]);
    for (int i = 1; i <= n; ++i) {
      centre[static_cast<std::size_t>(i)] = round % 7 == 0 ? eng::Vec2{5, 5} : eng::Vec2{at(gen), at(gen)};
      const float w = size(gen), hgt = size(gen);
      box[static_cast<std::size_t>(i)] = {
          {centre[static_cast<std::size_t>(i)].x - w / 2, centre[static_cast<std::size_t>(i)].y - hgt / 2}, {w, hgt}};
      covers[static_cast<std::size_t>(i)] = (i + round) % 5 != 0;
    }
    if (round % 9 == 1) centre[static_cast<std::size_t>(1 + round % n)].x = std::numeric_limits<float>::quiet_NaN();
    if (round % 9 == 2) box[static_cast<std::size_t>(1 + round % n)].origin.y = 3e9f;
    CoverTiles(n, centre.data(), box.data(), covers.get(), covered.get());
    for (int j = 1; j <= n; ++j) {
      bool expected = false;
      for (int i = j + 1; i <= n; ++i)
        expected = expected || (covers[static_cast<std::size_t>(i)] &&
                                CoversCentre(box[static_cast<std::size_t>(i)], centre[static_cast<std::size_t>(j)]));
      ASSERT_EQ(covered[static_cast<std::size_t>(j)], expected) << "round " << round << " tile " << j;
    }
  }
}

}  // namespace

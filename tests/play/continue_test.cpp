// Continue after a rewarded video.
#include <map>

#include "screens/level_failed.hpp"
#include "tests/play/play_world.hpp"

namespace {

// Taps a number of tiles of different kinds into the tray, calls the continue directly in place of
// a watched video, and checks what goes home. Up to three tiles return, taken from the right end
// of the tray, and the kinds on the board are then dealt anew. Because the deal may give any tile
// another kind, the boards are compared by the number of tiles of each kind.
struct ContinueCase {
  const char* name;
  int inTray;                 // tiles 1.. taken first, each of its own kind
  std::vector<int> returned;  // the tiles that fly home
  std::vector<int> stay;      // tray after the continue
};

void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

class Continue : public test::PlayWorld, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(Continue, UpToThreeTilesGoHomeAndTheBoardIsDealtAnew) {
  const ContinueCase& c = GetParam();
  Play(2);
  // Seven kinds in the tray can only lose; three more tiles of kind 9 stay on the board.
  std::vector<int> kinds;
  for (int i = 1; i <= c.inTray; ++i) kinds.push_back(i);
  kinds.insert(kinds.end(), {9, 9, 9});
  Arrange(kinds);
  for (int i = 1; i <= c.inTray; ++i) TapTile(i);
  h.runFor(0.5);
  // Only the full tray of seven loses the level; the shorter cases call the continue without a
  // loss.
  if (c.inTray == kTraySlots) {
    ASSERT_NE(ChildOf<LevelFailed>(), nullptr);
  }

  std::map<int, int> onBoard;
  for (int i = 1; i <= area->tileCount; ++i)
    if (area->tileBox[i]->name() != kTileTaken) ++onBoard[area->tileIcon[i]->tag()];
  // Adds the tiles about to return, read now because the new deal may change their tags. For the
  // full tray this expects three of kind 9 and one each of 7, 6 and 5.
  for (int t : c.returned) ++onBoard[area->tileIcon[t]->tag()];
  storeLog.clear();

  area->AfterWatchVideo();
  // Gives the flights home time to end before positions are compared.
  h.runFor(0.1);
  EXPECT_EQ(Tray(), c.stay);
  for (int t : c.returned) {
    EXPECT_EQ(area->tileBox[t]->name(), kTileReturned);
    EXPECT_EQ(area->tileBox[t]->position(), TilePOS[t]);
    EXPECT_FLOAT_EQ(area->tileBox[t]->scaleY(), 0.8f);
    EXPECT_EQ(area->tileBox[t]->localZOrder(), t);
  }
  std::map<int, int> after;
  for (int i = 1; i <= area->tileCount; ++i)
    if (area->tileBox[i]->name() != kTileTaken) ++after[area->tileIcon[i]->tag()];
  EXPECT_EQ(after, onBoard) << "the same kinds, dealt anew";
  EXPECT_TRUE(storeLog.empty()) << "no booster is spent";
}

INSTANTIATE_TEST_SUITE_P(Trays, Continue,
                         ::testing::Values(ContinueCase{"FullTray", 7, {7, 6, 5}, {1, 2, 3, 4}},
                                           ContinueCase{"TwoTiles", 2, {2, 1}, {}},
                                           ContinueCase{"EmptyTray", 0, {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

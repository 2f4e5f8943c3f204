/*
 * Builds the layer that writes the tile positions of levels 51 to 100 and compares what it leaves
 * in the global TilePOS table with tables of expected values. The fixture's Board resets that
 * table, selects a level, builds the layer and hands back a copy, so a test may hold several
 * boards at once. The suites then look at the boards from different sides: count and bounds,
 * single entries, coordinate sums, the split into a scaled anchor and a fixed offset, the isIphon5
 * flag, and which tiles cover which. Entries are counted from 1 throughout, while the copied
 * vectors start at 0, hence the many "- 1" subscripts. The last tests need no layer and check the
 * text notation for rows and anchors.
 */
#include "levels/data_file_l2.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/globals.hpp"
#include "app/screen_template.hpp"
#include "engine/stage/stage.hpp"
#include "engine/stage/view.hpp"
#include "levels/layouts_51_100.hpp"
#include "levels/tile_counts.hpp"
#include "play/covering.hpp"
#include "tests/app/game_world.hpp"

namespace {

// What the table holds before a level is written; no board position looks like it.
constexpr eng::Vec2 kUntouched{-7, -7};
// "QX_PA_Box.png", the tile box image.
constexpr eng::Size kTileBoxImage{100, 100};
// The two windows give design scales 1 and 2, so the difference between a board in one and in the
// other is exactly one anchor.
constexpr eng::Size kDesignWindow{768, 1024};
constexpr eng::Size kDoubleWindow{1536, 2048};

// The tests work through globals: isIphon5, SelectedPlayArea and TilePOS. The constructor runs
// again for each test, so a test that clears isIphon5 does not affect the next one using this
// fixture.
class Layouts51To100 : public test::GameWorld {
 protected:
  // Start-up sets isIphon5 on every device.
  Layouts51To100() { isIphon5 = 1; }

  // A window of this size with no design resolution: the design scale follows it.
  void UseWindow(eng::Size size) { h.stage().setView(eng::View::create("t", size)); }

  // Entries 1 to N of the level, written by a new layer over a table of kUntouched.
  std::vector<eng::Vec2> Board(int level) {
    // The whole table is reset, not just the level's entries, so that neither a skipped entry nor
    // one written past the end can be hidden by values from an earlier level.
    for (eng::Vec2& p : TilePOS) p = kUntouched;
    // The level must be selected before the layer is built, since the layer takes no level as an
    // argument.
    SelectedPlayArea = level;
    // Cleaned up as a removal from the play area would: no listener or timer outlives it.
    BuildLayer<DataFile_L2>()->cleanup();
    // Entry 0 is left out, so entry e is element e - 1 of the result. It is a copy, because the
    // next call overwrites the table.
    return {TilePOS + 1, TilePOS + 1 + TileCountOfLevel(level)};
  }
};

// "5, 10, 33-36" as the entries it names, in the order it names them.
std::vector<int> EntryList(std::string_view text) {
  std::vector<int> out;
  const char* p = text.data();
  // A string_view need not end in a null character, so the end pointer is what stops the reading.
  const char* end = text.data() + text.size();
  while (p != end) {
    // Commas and spaces are skipped alike, so the spacing of a list does not matter.
    if (*p == ' ' || *p == ',') {
      ++p;
      continue;
    }
    int first = 0, last = 0;
    // Reading stops at the first character that is not a digit: for "33-36" first becomes 33 and
    // read.ptr points at the '-'.
    const auto read = std::from_chars(p, end, first);
    // Text that is not a number ends the list with what was read so far. Without the break the
    // loop would not advance and would run forever.
    if (read.ec != std::errc()) break;
    p = read.ptr;
    // A single number counts as a range of one, so "5" goes through the same loop as "33-36".
    last = first;
    if (p != end && *p == '-') p = std::from_chars(p + 1, end, last).ptr;
    // Both ends belong to the range: 33-36 adds 33, 34, 35 and 36. A range written backwards adds
    // nothing.
    for (int e = first; e <= last; ++e) out.push_back(e);
  }
  return out;
}

// For comparisons where order does not matter. Code that takes tiles in sequence needs EntryList,
// since a set sorts its entries.
std::set<int> Entries(std::string_view text) {
  const std::vector<int> list = EntryList(text);
  return {list.begin(), list.end()};
}

// Tiles still on the board that no other tile on the board covers, by the play area's rule.
std::set<int> Uncovered(const std::vector<eng::Vec2>& board, float scale, const std::set<int>& taken) {
  // This works on a copied board and a set of taken entries, so tiles can be removed step by step
  // without touching TilePOS or the play area.
  std::set<int> out;
  const int n = static_cast<int>(board.size());
  for (int lower = 1; lower <= n; ++lower) {
    // A taken tile is neither reported as uncovered nor, by the test on upper below, able to cover
    // another.
    if (taken.count(lower)) continue;
    bool covered = false;
    // Only a higher-numbered tile can cover a lower one, so the search starts at lower + 1 and the
    // highest entry still on the board is always uncovered. The search ends at the first tile that
    // covers.
    for (int upper = lower + 1; upper <= n && !covered; ++upper)
      covered =
          !taken.count(upper) && CoversCentre(TileBoxAt(board[upper - 1], scale, kTileBoxImage), board[lower - 1]);
    if (!covered) out.insert(lower);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Tile count and bounds of every level.

struct CountAndBounds {
  // The bounds are those of the tile positions themselves, not of the tile images, at design scale
  // 1 with isIphon5 set.
  int level, n;
  float minX, maxX, minY, maxY;
};

// Level 52 shows the effect of the flag: its maxY of 777 is the anchor y with isIphon5 set and
// would be 800 with it clear.
constexpr CountAndBounds kCountsAndBounds[] = {
    {51, 96, 140, 630, 270, 760},  {52, 78, 170, 590, 217, 777},  {53, 72, 140, 665, 245, 770},
    {54, 87, 140, 630, 270, 760},  {55, 78, 139, 629, 217, 777},  {56, 72, 140, 630, 217, 777},
    {57, 114, 110, 670, 265, 745}, {58, 102, 70, 700, 260, 750},  {59, 66, 180, 565, 270, 760},
    {60, 54, 174, 594, 305, 725},  {61, 51, 290, 570, 370, 650},  {62, 81, 174, 594, 230, 790},
    {63, 69, 110, 658, 260, 720},  {64, 135, 140, 630, 260, 750}, {65, 36, 110, 658, 290, 750},
    {66, 114, 140, 630, 270, 760}, {67, 102, 130, 640, 280, 700}, {68, 75, 104, 664, 225, 785},
    {69, 60, 144, 624, 265, 745},  {70, 90, 244, 524, 255, 765},  {71, 66, 150, 640, 330, 700},
    {72, 72, 170, 590, 265, 755},  {73, 90, 145, 635, 265, 755},  {74, 114, 105, 665, 265, 745},
    {75, 78, 174, 594, 230, 790},  {76, 102, 130, 640, 280, 700}, {77, 78, 130, 620, 270, 760},
    {78, 78, 150, 640, 260, 760},  {79, 87, 170, 590, 330, 750},  {80, 69, 165, 585, 270, 760},
    {81, 117, 134, 624, 280, 770}, {82, 60, 104, 664, 270, 760},  {83, 84, 140, 630, 270, 760},
    {84, 72, 160, 580, 270, 760},  {85, 111, 130, 620, 270, 760}, {86, 93, 190, 610, 310, 730},
    {87, 81, 210, 560, 270, 760},  {88, 54, 174, 594, 270, 760},  {89, 84, 174, 594, 270, 760},
    {90, 90, 150, 640, 270, 760},  {91, 99, 140, 630, 230, 790},  {92, 90, 165, 585, 270, 760},
    {93, 54, 200, 620, 340, 760},  {94, 45, 174, 594, 310, 730},  {95, 54, 150, 640, 280, 770},
    {96, 75, 180, 600, 270, 760},  {97, 87, 180, 600, 270, 760},  {98, 66, 180, 600, 235, 760},
    {99, 114, 139, 629, 270, 760}, {100, 42, 174, 594, 270, 760},
};

class L2CountsAndBounds : public Layouts51To100, public ::testing::WithParamInterface<CountAndBounds> {};

TEST_P(L2CountsAndBounds, LevelWritesExactlyItsEntriesWithinItsBounds) {
  const CountAndBounds& c = GetParam();
  // Checked first and fatal, because Board sizes its result by the same count and the loops below
  // would otherwise test the wrong range.
  ASSERT_EQ(TileCountOfLevel(c.level), c.n);
  const std::vector<eng::Vec2> board = Board(c.level);

  EXPECT_EQ(TilePOS[0], kUntouched);
  // Everything after the last tile must still hold the marker. Level 100 has 42 tiles, so the
  // check runs from entry 43 to the end of the table.
  for (int e = c.n + 1; e < kTilePosCount; ++e) ASSERT_EQ(TilePOS[e], kUntouched) << "entry " << e;
  // The starting values lie far outside any board, so the first tile replaces all four.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (std::size_t i = 0; i < board.size(); ++i) {
    const eng::Vec2 p = board[i];
    // A marker inside the level's range means that the layer skipped this entry.
    ASSERT_NE(p, kUntouched) << "entry " << i + 1;
    // Positions must be whole numbers. That makes the exact float comparisons of the bounds valid
    // and lets the sums test round without losing anything.
    EXPECT_EQ(p.x, std::round(p.x)) << "entry " << i + 1;
    EXPECT_EQ(p.y, std::round(p.y)) << "entry " << i + 1;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_EQ(minX, c.minX);
  EXPECT_EQ(maxX, c.maxX);
  EXPECT_EQ(minY, c.minY);
  EXPECT_EQ(maxY, c.maxY);
}

INSTANTIATE_TEST_SUITE_P(Levels51To100, L2CountsAndBounds, ::testing::ValuesIn(kCountsAndBounds),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

class L2OtherLevels : public Layouts51To100, public ::testing::WithParamInterface<int> {};

TEST_P(L2OtherLevels, WriteNothing) {
  // The returned board is ignored: the loop below checks the whole table, entry 0 included,
  // whatever count such a level has.
  Board(GetParam());
  for (int e = 0; e < kTilePosCount; ++e) ASSERT_EQ(TilePOS[e], kUntouched) << "entry " << e;
}

// 50 and 101 are the direct neighbours of the range. The cases keep their default numbered names,
// since a name made from -1 would hold a character that GoogleTest does not allow.
INSTANTIATE_TEST_SUITE_P(OutsideTheRange, L2OtherLevels, ::testing::Values(50, 101, 0, -1));

// ---------------------------------------------------------------------------------------------
// Single entries the boards' descriptions pin down, at design scale 1.

struct Pinned {
  // entry counts from 1, as in TilePOS.
  int level, entry;
  eng::Vec2 at;
};

// Several rows repeat a position on purpose, because those tiles are stacked: in level 84 the
// entries 22, 40 and 53 all lie at (370, 410).
constexpr Pinned kPinned[] = {
    {51, 1, {140, 760}},   {51, 96, {280, 410}},  {52, 1, {170, 777}},   {53, 9, {420, 245}},   {53, 72, {665, 490}},
    {54, 8, {350, 690}},   {54, 40, {350, 690}},  {55, 1, {384, 777}},   {55, 29, {384, 217}},  {55, 78, {419, 462}},
    {56, 1, {140, 777}},   {56, 8, {245, 742}},   {56, 13, {245, 742}},  {56, 11, {525, 742}},  {56, 14, {525, 742}},
    {58, 71, {595, 295}},  {58, 72, {665, 645}},  {58, 87, {525, 435}},  {58, 88, {525, 435}},  {61, 15, {535, 615}},
    {63, 68, {623, 295}},  {63, 69, {623, 295}},  {66, 112, {385, 515}}, {66, 114, {385, 515}}, {72, 52, {520, 275}},
    {72, 64, {450, 275}},  {73, 47, {600, 300}},  {73, 53, {600, 300}},  {73, 90, {390, 510}},  {74, 111, {265, 345}},
    {81, 100, {309, 770}}, {81, 101, {309, 770}}, {82, 17, {104, 480}},  {82, 25, {664, 480}},  {83, 83, {385, 375}},
    {83, 84, {385, 445}},  {84, 22, {370, 410}},  {84, 40, {370, 410}},  {84, 53, {370, 410}},  {84, 61, {405, 375}},
    {85, 1, {620, 760}},   {85, 109, {305, 515}}, {89, 39, {279, 305}},  {89, 81, {489, 725}},  {91, 39, {630, 580}},
    {91, 40, {245, 335}},  {95, 1, {570, 700}},   {98, 47, {495, 235}},
};

TEST_F(Layouts51To100, EntriesLieWhereTheBoardsPinThem) {
  for (const Pinned& p : kPinned) {
    const std::vector<eng::Vec2> board = Board(p.level);
    // A mismatch does not end the loop, so one run reports each pin that is off.
    EXPECT_EQ(board[p.entry - 1], p.at) << "level " << p.level << " entry " << p.entry;
  }
}

// The sums of all x and of all y of each level's layout table: one moved tile shows here even
// where it keeps the bounds and the covering.
struct TableSums {
  // The sums cover the tiles of the level only, at design scale 1 with isIphon5 set.
  int level;
  long sumX, sumY;
};

// For a board symmetric about its middle the sums can be checked by hand. Level 65 has 36 tiles
// centred on x 384 and y 520, the middle of 290 and 750: 36 x 384 = 13824 and 36 x 520 = 18720.
constexpr TableSums kSums[] = {
    {51, 35840, 50490}, {52, 25860, 38766}, {53, 24500, 32060}, {54, 33495, 44805}, {55, 29952, 38766},
    {56, 27720, 36274}, {57, 44780, 57890}, {58, 40110, 51510}, {59, 22730, 33990}, {60, 20736, 27810},
    {61, 22035, 26115}, {62, 31104, 40190}, {63, 26735, 33615}, {64, 51975, 68175}, {65, 13824, 18720},
    {66, 43925, 58465}, {67, 38455, 49980}, {68, 28870, 38155}, {69, 23040, 30300}, {70, 34560, 45900},
    {71, 26070, 33970}, {72, 27360, 36740}, {73, 35310, 45690}, {74, 44210, 57890}, {75, 29952, 38870},
    {76, 38455, 49980}, {77, 29250, 40170}, {78, 31160, 39780}, {79, 33130, 46700}, {80, 24930, 35535},
    {81, 44273, 61670}, {82, 23040, 31110}, {83, 32340, 43260}, {84, 26640, 34630}, {85, 47400, 50760},
    {86, 37200, 48360}, {87, 31185, 45285}, {88, 20736, 27810}, {89, 32256, 43260}, {90, 35550, 46350},
    {91, 38675, 50385}, {92, 32455, 46490}, {93, 22140, 29700}, {94, 17280, 23400}, {95, 21330, 28350},
    {96, 29250, 39080}, {97, 33930, 47360}, {98, 26440, 34830}, {99, 44126, 56540}, {100, 16128, 23590},
};

TEST_F(Layouts51To100, CoordinateSumsMatchTheLayoutTables) {
  for (const TableSums& s : kSums) {
    long sumX = 0, sumY = 0;
    // Adding as long integers keeps the totals exact. Two entries that swap places leave both sums
    // unchanged, so the numbering is up to the tests that name entries.
    for (eng::Vec2 p : Board(s.level)) sumX += std::lround(p.x), sumY += std::lround(p.y);
    EXPECT_EQ(sumX, s.sumX) << "level " << s.level;
    EXPECT_EQ(sumY, s.sumY) << "level " << s.level;
  }
}

// ---------------------------------------------------------------------------------------------
// Anchors and offsets: only the anchor follows the design scale.

struct ScaledCase {
  // at is the final position in that window: anchor times design scale, plus the unscaled offset.
  eng::Size window;
  int level, entry;
  eng::Vec2 at;
};

// Level 63 entry 1 has anchor (384, 700) and offset (-105, -105). Scale 1 gives (279, 595), scale
// 2 gives (768 - 105, 1400 - 105) = (663, 1295), and 0.75 gives (288 - 105, 525 - 105) = (183,
// 420).
constexpr ScaledCase kScaled[] = {
    {kDoubleWindow, 63, 1, {663, 1295}},   {kDoubleWindow, 63, 54, {1176, 1440}},
    {kDoubleWindow, 63, 69, {1211, 625}},  {kDoubleWindow, 58, 44, {630, 1150}},
    {kDoubleWindow, 58, 45, {175, 1430}},  {kDoubleWindow, 91, 1, {385, 1475}},
    {kDoubleWindow, 91, 39, {770, 1370}},  {kDoubleWindow, 91, 40, {385, 1065}},
    {kDoubleWindow, 52, 1, {340, 1554}},    // the isIphon5 anchor (170, 777) is scaled too
    {kDoubleWindow, 74, 111, {370, 1050}},  // 2 x (105, 705) + (160, -360)
    {{1024, 768}, 63, 1, {279, 595}},       // landscape: both factors 1
    {{768, 768}, 63, 1, {183, 420}},        // square: 1024 on both axes, factors 0.75
};

class L2ScaledWindows : public Layouts51To100, public ::testing::WithParamInterface<ScaledCase> {};

TEST_P(L2ScaledWindows, AnchorIsScaledAndOffsetIsNot) {
  const ScaledCase& c = GetParam();
  // The window has to be in place before Board runs, because the positions are worked out while
  // the layer is being built and are not adjusted afterwards.
  UseWindow(c.window);
  EXPECT_EQ(Board(c.level)[c.entry - 1], c.at);
}

INSTANTIATE_TEST_SUITE_P(Windows, L2ScaledWindows, ::testing::ValuesIn(kScaled));

// The anchor of each group of entries, first to last.
struct AnchorGroup {
  // first and last both belong to the group. The groups of a level follow one another without a
  // gap and end at its last tile, so each entry is tested against one anchor.
  int level, first, last;
  eng::Vec2 anchor;
};

// A change of anchor splits a level into groups, and an anchor may return later: level 64 switches
// between y 750 and y 260 up to its last tile.
constexpr AnchorGroup kAnchors[] = {
    {51, 1, 96, {140, 760}},    {52, 1, 78, {170, 777}},    {53, 1, 72, {140, 245}},    {54, 1, 87, {140, 760}},
    {55, 1, 78, {384, 777}},    {56, 1, 72, {140, 777}},    {57, 1, 50, {110, 745}},    {57, 51, 114, {110, 705}},
    {58, 1, 44, {70, 750}},     {58, 45, 58, {70, 715}},    {58, 59, 72, {70, 750}},    {58, 73, 94, {70, 715}},
    {58, 95, 100, {70, 750}},   {58, 101, 102, {70, 715}},  {59, 1, 66, {180, 760}},    {60, 1, 54, {349, 550}},
    {61, 1, 51, {500, 650}},    {62, 1, 81, {384, 790}},    {63, 1, 48, {384, 700}},    {63, 49, 53, {110, 720}},
    {63, 54, 58, {588, 720}},   {63, 59, 63, {110, 330}},   {63, 64, 69, {588, 330}},   {64, 1, 57, {210, 750}},
    {64, 58, 114, {210, 260}},  {64, 115, 123, {210, 750}}, {64, 124, 126, {210, 260}}, {64, 127, 132, {210, 750}},
    {64, 133, 134, {210, 260}}, {64, 135, 135, {210, 750}}, {65, 1, 5, {110, 750}},     {65, 6, 10, {588, 750}},
    {65, 11, 15, {110, 360}},   {65, 16, 20, {588, 360}},   {65, 21, 36, {384, 730}},   {66, 1, 114, {140, 690}},
    {67, 1, 42, {130, 700}},    {67, 43, 84, {570, 700}},   {67, 85, 102, {120, 700}},  {68, 1, 75, {384, 540}},
    {69, 1, 60, {384, 745}},    {70, 1, 45, {384, 730}},    {70, 46, 90, {384, 430}},   {71, 1, 32, {150, 700}},
    {71, 33, 66, {150, 330}},   {72, 1, 72, {170, 755}},    {73, 1, 90, {145, 755}},    {74, 1, 50, {105, 745}},
    {74, 51, 114, {105, 705}},  {75, 1, 78, {384, 790}},    {76, 1, 42, {130, 700}},    {76, 43, 84, {570, 700}},
    {76, 85, 102, {120, 700}},  {77, 1, 78, {130, 760}},    {78, 1, 78, {150, 760}},    {79, 1, 87, {170, 750}},
    {80, 1, 69, {305, 760}},    {81, 1, 117, {414, 525}},   {82, 1, 60, {384, 760}},    {83, 1, 84, {140, 760}},
    {84, 1, 72, {230, 760}},    {85, 1, 111, {620, 760}},   {86, 1, 93, {190, 730}},    {87, 1, 81, {210, 760}},
    {88, 1, 54, {384, 760}},    {89, 1, 84, {384, 760}},    {90, 1, 90, {150, 760}},    {91, 1, 39, {140, 790}},
    {91, 40, 99, {140, 730}},   {92, 1, 90, {305, 760}},    {93, 1, 54, {200, 760}},    {94, 1, 45, {384, 520}},
    {95, 1, 54, {500, 700}},    {96, 1, 75, {180, 760}},    {97, 1, 87, {180, 760}},    {98, 1, 66, {180, 760}},
    {99, 1, 114, {384, 760}},   {100, 1, 42, {384, 760}},
};

// At scale 2 each position moves by exactly its group's anchor from where it lies at scale 1.
TEST_F(Layouts51To100, DoublingTheWindowMovesEveryEntryByItsAnchor) {
  for (const AnchorGroup& g : kAnchors) {
    // The window is set again for each group, since the previous round left the double one in
    // place.
    UseWindow(kDesignWindow);
    const std::vector<eng::Vec2> single = Board(g.level);
    UseWindow(kDoubleWindow);
    // A position is anchor x scale + offset, so subtracting the two boards cancels the offset and
    // leaves the anchor. Level 74 entry 111 lies at (370, 1050) and (265, 345), which gives (105,
    // 705).
    const std::vector<eng::Vec2> twice = Board(g.level);
    for (int e = g.first; e <= g.last; ++e)
      ASSERT_EQ(twice[e - 1] - single[e - 1], g.anchor) << "level " << g.level << " entry " << e;
  }
}

// ---------------------------------------------------------------------------------------------
// Shared bodies, at both scales: 76 is 67; 74 is 57 with anchor x 105 instead of 110.

TEST_F(Layouts51To100, Level76IsLevel67EntryForEntry) {
  // One scale would not be enough: an anchor 5 higher with offsets 5 lower gives the same board at
  // scale 1 but differs by 5 at scale 2.
  for (eng::Size window : {kDesignWindow, kDoubleWindow}) {
    UseWindow(window);
    EXPECT_EQ(Board(76), Board(67)) << window.width << " x " << window.height;
  }
}

TEST_F(Layouts51To100, Level74IsLevel57MovedLeftByTheAnchorShift) {
  // The anchors differ by 105 - 110 = -5 in x, and the anchor is scaled, so the shift doubles to
  // -10 in the double window. Shared offsets add nothing to it.
  for (auto [window, shift] : {std::pair{kDesignWindow, -5.0f}, std::pair{kDoubleWindow, -10.0f}}) {
    UseWindow(window);
    const std::vector<eng::Vec2> l57 = Board(57), l74 = Board(74);
    // Fatal, because the loop uses the size of one board to index both.
    ASSERT_EQ(l74.size(), l57.size());
    for (std::size_t i = 0; i < l57.size(); ++i)
      ASSERT_EQ(l74[i], (l57[i] + eng::Vec2{shift, 0})) << window.width << " wide, entry " << i + 1;
  }
}

// ---------------------------------------------------------------------------------------------
// isIphon5 moves the anchor y of levels 52, 55 and 56 only: 777 set, 800 clear.

struct PhoneCase {
  // yRiseWhenClear is 800 - 777 = 23 for the levels that follow the flag and 0 for the others. It
  // holds at design scale 1; the anchor is scaled, so a larger window would scale the rise as
  // well.
  int level;
  float yRiseWhenClear;
};

class L2PhoneAnchor : public Layouts51To100, public ::testing::WithParamInterface<PhoneCase> {};

TEST_P(L2PhoneAnchor, ClearFlagRaisesOnlyThePhoneLevels) {
  const PhoneCase& c = GetParam();
  isIphon5 = 1;
  const std::vector<eng::Vec2> set = Board(c.level);
  // The flag is changed between the two calls because it takes effect only when a layer is built;
  // the first board is a copy and stays as it was.
  isIphon5 = 0;
  const std::vector<eng::Vec2> clear = Board(c.level);
  for (std::size_t i = 0; i < set.size(); ++i)
    ASSERT_EQ(clear[i], (set[i] + eng::Vec2{0, c.yRiseWhenClear})) << "entry " << i + 1;
}

// The rows with 0 are as important as the others: they show that levels 51, 70 and 100 ignore the
// flag.
INSTANTIATE_TEST_SUITE_P(Levels, L2PhoneAnchor,
                         ::testing::Values(PhoneCase{52, 23}, PhoneCase{55, 23}, PhoneCase{56, 23}, PhoneCase{51, 0},
                                           PhoneCase{70, 0}, PhoneCase{100, 0}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---------------------------------------------------------------------------------------------
// Covering with the play area's rule on the real tile box (100 x 100 at the level's scale).

struct StartCase {
  // The list uses the notation of EntryList.
  int level;
  const char* uncovered;
};

// Each row contains the level's highest entry, which has no tile above it. Level 70 is built from
// two halves of 45 tiles, which is why 45 and 90 are its only free tiles at the start.
constexpr StartCase kStart[] = {
    {64, "127-135"},
    {65, "5, 10, 15, 20, 33-36"},
    {66, "105-111, 113, 114"},
    {67, "97-102"},
    {68, "23-25, 40-42, 57-59, 73-75"},
    {69, "33, 47-54, 59, 60"},
    {70, "45, 90"},
    {71, "26, 27, 28, 31, 32, 58, 59, 60, 65, 66"},
    {72, "65-72"},
    {73, "74-90"},
    {74, "89-114"},
    {75, "67-78"},
    {76, "97-102"},
    {77, "71-78"},
    {78, "35-39, 74-78"},
    {79, "51, 78-87"},
    {80, "63, 64, 67, 68, 69"},
    {81, "91-93, 96-99, 101-108, 111-117"},
    {82, "35-60"},
    {83, "81-84"},
    {84, "65-72"},
    {85, "103, 106, 110, 111"},
    {86, "86-93"},
    {87, "71-81"},
    {94, "9, 15, 21, 27, 33, 39, 45"},
    {95, "8, 10, 14, 18, 24, 30, 36, 42, 46, 50, 52, 54"},
    {96, "49, 74, 75"},
    {97, "68, 78, 86, 87"},
    {98, "59-66"},
    {99, "84, 103, 106-114"},
    {100, "27-31, 36, 41, 42"},
};

class L2StartOfLevel : public Layouts51To100, public ::testing::WithParamInterface<StartCase> {};

TEST_P(L2StartOfLevel, ExactlyTheListedTilesAreUncovered) {
  const StartCase& c = GetParam();
  // This calls the play area's own CoveredTiles, whereas the taking tests use Uncovered, which can
  // leave out taken tiles. The tile scale belongs to the level and is separate from the design
  // scale.
  const std::vector<bool> covered = CoveredTiles(Board(c.level), TileScaleOfLevel(c.level), kTileBoxImage);
  std::set<int> uncovered;
  // The result is indexed by entry number, so element 0 stands for no tile and is skipped.
  for (std::size_t e = 1; e < covered.size(); ++e)
    if (!covered[e]) uncovered.insert(static_cast<int>(e));
  EXPECT_EQ(uncovered, Entries(c.uncovered));
}

INSTANTIATE_TEST_SUITE_P(Levels, L2StartOfLevel, ::testing::ValuesIn(kStart),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

struct TakeCase {
  int level;
  const char* taken;     // in this order, each uncovered when it is taken
  const char* uncovers;  // the tiles uncovered afterwards that were covered at the start
};

// The three rows of level 95 form one chain. Taking 8 frees 7; taking 7 and 10 as well frees 9,
// but 1 is still covered; only when 9 is gone too does 1 come free. Tiles already taken are not
// listed again.
constexpr TakeCase kTake[] = {
    {70, "45", "41-44"},
    {70, "90", "86-89"},
    {94, "9", "5-8"},
    {94, "27", "23-26"},
    {95, "8", "7"},
    {95, "8, 7, 10", "9"},  // spine tile 1 waits for the first tiles of both its arms
    {95, "8, 7, 10, 9", "1"},
    {96, "49", "47, 48"},
    {96, "74, 75", "70-73"},
    {97, "68", "66, 67"},
    {97, "86, 87", "83-85"},
    {98, "59, 60, 61", "48-52"},
    {99, "107, 108", "51, 52, 104, 105"},
    {100, "36", "35"},
    {100, "42", ""},  // 25 and 26 stay covered by 31, 36 and 41
};

class L2Taking : public Layouts51To100, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(L2Taking, UncoversExactlyTheListedTiles) {
  const TakeCase& c = GetParam();
  const std::vector<eng::Vec2> board = Board(c.level);
  const float scale = TileScaleOfLevel(c.level);
  // The tiles free at the start are kept so that they can be subtracted at the end, leaving only
  // what the taking itself uncovered.
  const std::set<int> atStart = Uncovered(board, scale, {});

  std::set<int> taken;
  // EntryList keeps the written order, which matters here: in "8, 7, 10" tile 7 is covered until 8
  // is gone, so a sorted set would fail on its first step.
  for (int e : EntryList(c.taken)) {
    // The check is made against the board as it stands after the earlier takes. It also catches an
    // entry listed twice, because a taken tile is no longer among the uncovered ones.
    ASSERT_TRUE(Uncovered(board, scale, taken).count(e)) << "entry " << e << " is not free to take";
    taken.insert(e);
  }
  std::set<int> uncovered;
  for (int e : Uncovered(board, scale, taken))
    if (!atStart.count(e)) uncovered.insert(e);
  EXPECT_EQ(uncovered, Entries(c.uncovers));
}

INSTANTIATE_TEST_SUITE_P(Levels, L2Taking, ::testing::ValuesIn(kTake));

// ---------------------------------------------------------------------------------------------
// The table notation.

TEST(LayoutRowsL2, ExpandAllFourRowForms) {
  // Three entries from (0, 0) to (70, -70) make two steps of (35, -35), so entry 2 is (35, -35).
  // Entries 5-6 copy 2-3, and 7-8 are entries 1-2 plus (35, -35), which gives (35, -35) and (70,
  // -70).
  const auto points =
      ExpandLayoutRowsL2("1-3 (0, 0) to (70, -70); 4 (5, 6); 5-6 as 2-3; 7-8 as 1-2, moved by (35, -35).");
  // The result tests false when the text is rejected, so it must be checked before it is
  // dereferenced.
  ASSERT_TRUE(points);
  const std::vector<eng::Vec2> expected = {{0, 0},    {35, -35}, {70, -70}, {5, 6},
                                           {35, -35}, {70, -70}, {35, -35}, {70, -70}};
  EXPECT_EQ(*points, expected);
}

// The notation is all or nothing: a faulty row makes the whole expansion fail, even when valid
// rows come before it. The failing text is printed because all the strings share one test.
TEST(LayoutRowsL2, RejectRowsThatBreakTheNotation) {
  for (const char* rows : {
           "1-4 (0, 0) to (10, 0).",             // 10 over 3 steps is not whole
           "2 (0, 0).",                          // entry 1 missing
           "1 (0, 0); 1 (5, 5).",                // entry 1 twice
           "1 (0, 0); 2-3 as 2-3.",              // repeats entries not yet written
           "1-2 (0, 0) to (5, 0); 3-5 as 1-2.",  // lengths differ
           "1 (0, 0) to (5, 0).",                // a run of one entry
           "1-2 (0, 0).",                        // one point for two entries
           "1 (0, 0)",                           // no closing full stop
           "1 (0, 0); 2 as 1, moved (5, 5).",    // "moved by" cut short
       })
    EXPECT_FALSE(ExpandLayoutRowsL2(rows)) << rows;
}

// The second argument is the number of entries in the level, which is how both a missing entry and
// one beyond the end are noticed.
TEST(LayoutRowsL2, AnchorsMustGiveEachEntryExactlyOne) {
  const auto groups = ExpandAnchorsL2("(1, 2) for 1-2, 4; (3, 4) for 3", 4);
  ASSERT_TRUE(groups);
  // The result holds one anchor per entry in entry order, not in the order of the groups: entry 4
  // is named before 3 but still comes last.
  EXPECT_EQ(*groups, (std::vector<eng::Vec2>{{1, 2}, {1, 2}, {3, 4}, {1, 2}}));
  EXPECT_FALSE(ExpandAnchorsL2("(1, 2) for 1-2; (3, 4) for 4", 4));    // entry 3 has none
  EXPECT_FALSE(ExpandAnchorsL2("(1, 2) for 1-3; (3, 4) for 3-4", 4));  // entry 3 has two
  EXPECT_FALSE(ExpandAnchorsL2("(1, 2) for 1-5", 4));                  // beyond the level
  EXPECT_FALSE(ExpandAnchorsL2("(1, 2); (3, 4) for 1", 1));            // whole level and a group
}

}  // namespace

// Board layouts of levels 1 to 50 as DataFile_L1 writes them into TilePOS.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.hpp"
#include "app/screen_template.hpp"
#include "engine/core/log.hpp"
#include "levels/data_file_l1.hpp"
#include "levels/tile_counts.hpp"
#include "play/covering.hpp"
#include "tests/app/game_world.hpp"

namespace eng {
// Lives in eng beside Vec2 so that GoogleTest finds it by the argument's type and prints
// coordinates in failures. Being static, it is private to this source.
static void PrintTo(const Vec2& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace eng

namespace {

using Points = std::vector<eng::Vec2>;

// N of levels 1 to 50, the play area's tile count table.
constexpr int kTileCount[51] = {
    0,  9,   24,  21, 24,  21, 30,  45, 36,  69,  81,  // 1-10
    42, 114, 87,  81, 66,  60, 102, 54, 90,  69,       // 11-20
    90, 96,  60,  66, 72,  54, 72,  54, 81,  96,       // 21-30
    75, 90,  120, 78, 102, 87, 63,  72, 96,  114,      // 31-40
    99, 78,  66,  48, 66,  69, 72,  72, 138, 72,       // 41-50
};

// The tile box image "QX_PA_Box.png".
constexpr eng::Size kTileBox{100, 100};
// Written into TilePOS before a set-up; no layout has a point there, so it marks untouched entries.
constexpr eng::Vec2 kUntouched{-1, -1};

// Both ends are included. It serves for level numbers as well as for entry numbers in the tables
// below.
std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

// Covers the whole table with entry 0, and must run before a set-up whose untouched entries are to
// be recognised.
void FillTable(eng::Vec2 p) {
  for (auto& e : TilePOS) e = p;
}

// Runs DataFile_L1 for the level as the play area does and returns entries 1 to N.
Points SetUpLevel(int level) {
  // The layer picks its layout by SelectedPlayArea, so this is set before the build. The level
  // must be from 0 to 50, the range of kTileCount. The table is not cleared first: entries above N
  // keep what an earlier set-up wrote, and the returned points are a copy that later set-ups leave
  // alone.
  SelectedPlayArea = level;
  BuildLayer<DataFile_L1>();
  return Points(TilePOS + 1, TilePOS + 1 + kTileCount[level]);
}

// Tiles per point, points ordered by (x, y).
std::map<std::pair<float, float>, int> Multiplicity(const Points& points) {
  // Stacked tiles share a key, so the map's size is the number of occupied points and its values
  // are the stack heights.
  std::map<std::pair<float, float>, int> m;
  for (const auto& p : points) ++m[{p.x, p.y}];
  return m;
}

// Makes two layouts comparable without regard to entry order. Repeated points stay in the list, so
// stack heights still count.
std::vector<std::pair<float, float>> Sorted(const Points& points, eng::Vec2 shift = {0, 0}) {
  std::vector<std::pair<float, float>> v;
  for (const auto& p : points) v.emplace_back(p.x + shift.x, p.y + shift.y);
  std::sort(v.begin(), v.end());
  return v;
}

// The same points moved so that their smallest x and smallest y are 0.
std::vector<std::pair<float, float>> Normalised(const Points& points) {
  // Reads the first point, so the list must not be empty. Two boards that differ only by a
  // translation and the order of entries give the same result.
  float minX = points[0].x, minY = points[0].y;
  for (const auto& p : points) minX = std::min(minX, p.x), minY = std::min(minY, p.y);
  return Sorted(points, {-minX, -minY});
}

// Start-up sets isIphon5 on every device; the layouts of levels 47 to 49 are given with it set.
class DataFileL1 : public test::GameWorld {
 protected:
  // Runs for each test, as GoogleTest makes a new fixture object every time, so the test that
  // clears the flag does not pass that on to the next one.
  DataFileL1() { isIphon5 = 1; }
};

// Common fixture of the table-driven tests below. Param is a struct with a level member, which
// LevelCaseName reads.
template <class Param>
class LayoutCases : public DataFileL1, public ::testing::WithParamInterface<Param> {};

template <class Param>
std::string LevelCaseName(const ::testing::TestParamInfo<Param>& info) {
  // A table may hold several rows for one level, while test names within a suite must be unique,
  // hence the index: the first rows of kPoints1To10 become Level7_0, Level7_1 and Level7_2.
  return "Level" + std::to_string(info.param.level) + "_" + std::to_string(info.index);
}

// --- Every level ---------------------------------------------------------------------------

class DataFileL1EveryLevel : public DataFileL1, public ::testing::WithParamInterface<int> {};

// The marker set before the build shows both errors: an entry up to N that was skipped and one
// above N that was written.
TEST_P(DataFileL1EveryLevel, WritesExactlyEntries1ToNWithinTheBoard) {
  const int level = GetParam();
  const int n = kTileCount[level];
  // Ties the table above to the game's own count; the loops below rely on n being right.
  ASSERT_EQ(TileCountOfLevel(level), n);
  FillTable(kUntouched);
  SetUpLevel(level);
  EXPECT_EQ(TilePOS[0], kUntouched);
  for (int i = 1; i <= n; ++i) {
    const eng::Vec2 p = TilePOS[i];
    ASSERT_NE(p, kUntouched) << "entry " << i << " not written";
    // These limits are the extremes over all 50 levels: x from 70 to 700 is reached by level 17, y
    // from 217 to 777 by levels 47 to 49. The Extremes tables further down name the entries.
    EXPECT_TRUE(p.x >= 70 && p.x <= 700 && p.y >= 217 && p.y <= 777) << "entry " << i << " at " << p.x << ", " << p.y;
    EXPECT_EQ(p.x, std::floor(p.x)) << "entry " << i;
    EXPECT_EQ(p.y, std::floor(p.y)) << "entry " << i;
  }
  // ASSERT stops at the first written entry instead of reporting the rest of the table.
  for (int i = n + 1; i < kTilePosCount; ++i) ASSERT_EQ(TilePOS[i], kUntouched) << "entry " << i << " written";
}

// Guards against a layout in which the tiles cover one another so that none is free.
TEST_P(DataFileL1EveryLevel, SomeTileIsUncoveredAtTheStart) {
  const int level = GetParam();
  const auto covered = CoveredTiles(SetUpLevel(level), TileScaleOfLevel(level), kTileBox);
  // The search starts at element 1, so a false in the unused element 0 cannot satisfy the check.
  EXPECT_NE(std::find(covered.begin() + 1, covered.end(), false), covered.end());
}

// One case per level, so the level alone makes the name unique.
INSTANTIATE_TEST_SUITE_P(Levels1To50, DataFileL1EveryLevel, ::testing::ValuesIn(Range(1, 50)),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The order matters: level 49 fills 138 entries, then level 1 overwrites its 9 with no refill in
// between. Entries 10 to 138 must therefore still be those of level 49.
TEST_F(DataFileL1, Level1AfterLevel49ChangesOnlyEntries1To9) {
  const Points level49 = SetUpLevel(49);
  const Points level1 = SetUpLevel(1);
  const Points example = {{270, 590}, {430, 590}, {510, 590}, {270, 510}, {350, 510},
                          {510, 510}, {310, 550}, {390, 550}, {470, 550}};
  EXPECT_EQ(level1, example);
  for (int i = 10; i <= 138; ++i) ASSERT_EQ(TilePOS[i], level49[i - 1]) << "entry " << i;
  // No marker was filled in here, so entry 0 is expected to be zero and not kUntouched.
  EXPECT_EQ(TilePOS[0], (eng::Vec2{0, 0}));
}

TEST_F(DataFileL1, LevelsOutsideOneTo50WriteNothing) {
  // The values on either side of the range, 0 and 51, and a negative one.
  for (int level : {-1, 0, 51}) {
    FillTable(kUntouched);
    SelectedPlayArea = level;
    // Built directly and not through SetUpLevel, which would look up kTileCount[-1] or
    // kTileCount[51], outside the array.
    BuildLayer<DataFile_L1>();
    for (int i = 0; i < kTilePosCount; ++i) ASSERT_EQ(TilePOS[i], kUntouched) << "level " << level << " entry " << i;
  }
}

TEST_F(DataFileL1, Levels12And40AreTheSameEntryForEntry) {
  FillTable(kUntouched);
  const Points level12 = SetUpLevel(12);
  // Refilled so that level 40 cannot pass by inheriting the entries level 12 has just written.
  FillTable(kUntouched);
  const Points level40 = SetUpLevel(40);
  ASSERT_EQ(level12.size(), 114u);
  EXPECT_EQ(level40, level12);
  // The first entry after the 114 tiles, to show that level 40 stops there too.
  EXPECT_EQ(TilePOS[115], kUntouched);
}

// Apart from 12 and 40 no two levels hold the same points, in any order or moved as a whole;
// the one translate is level 32, level 21's points moved 5 to the right in another order.
TEST_F(DataFileL1, EveryOtherLevelHasALayoutOfItsOwn) {
  // One more element than levels, so that the index is the level number; element 0 stays empty and
  // is not compared.
  std::vector<Points> all(51);
  // All the boards are built once up front, as the loops below compare 1225 pairs of them.
  for (int level = 1; level <= 50; ++level) all[level] = SetUpLevel(level);
  for (int a = 1; a <= 50; ++a) {
    for (int b = a + 1; b <= 50; ++b) {
      const bool twins = a == 12 && b == 40;
      // Compares two truth values, so the test fails for an unexpected match as well as for a
      // missing one.
      EXPECT_EQ(Sorted(all[a]) == Sorted(all[b]), twins) << "levels " << a << " and " << b;
      const bool moved = twins || (a == 21 && b == 32);
      // A weaker equality than the one before: identical boards also match once moved to the
      // origin, so the twins are part of this case.
      EXPECT_EQ(Normalised(all[a]) == Normalised(all[b]), moved) << "levels " << a << " and " << b;
    }
  }
  EXPECT_EQ(Sorted(all[21], {5, 0}), Sorted(all[32]));
  Points shifted = all[21];
  for (auto& p : shifted) p.x += 5;
  // The same points moved, yet not entry for entry: the order of level 32 differs from that of
  // level 21.
  EXPECT_NE(shifted, all[32]);
}

// Levels 47 to 49 exist only with isIphon5 set; with it clear they keep that layout and say so.
TEST_F(DataFileL1, Levels47To49WithoutIsIphon5FallBackToTheirOnlyLayout) {
  // Keeps the text of each log line. It is copied into a string because a view need not outlive
  // the call.
  struct Lines final : eng::LogSink {
    void line(eng::LogLevel, std::string_view, std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
  } log;
  for (int level = 47; level <= 49; ++level) {
    isIphon5 = 1;
    const Points withFlag = SetUpLevel(level);
    isIphon5 = 0;
    // Installed only around the set-up without the flag, so lines logged with the flag set cannot
    // satisfy the check. It is removed again straight after, before an assertion can leave the
    // test and destroy the sink.
    eng::setLogSink(&log);
    const Points withoutFlag = SetUpLevel(level);
    eng::setLogSink(nullptr);
    EXPECT_EQ(withoutFlag, withFlag) << "level " << level;
    // Must come before back(), which is undefined on an empty vector.
    ASSERT_FALSE(log.lines.empty());
    // The lines pile up over the three levels. If level 48 logged nothing, the last line would be
    // that of level 47 and the search for its number would fail.
    EXPECT_NE(log.lines.back().find("level " + std::to_string(level)), std::string::npos) << log.lines.back();
  }
}

// --- Extremes: the smallest and largest x and y of a group of levels, and where they lie ---

enum class Axis { X, Y };
// Which end of the axis is meant; together with Axis it also names the test case.
enum class Bound { Smallest, Largest };

// One extreme of a group of levels, both ends included: the value and the complete list of places
// where it occurs.
struct Extreme {
  int firstLevel, lastLevel;
  Axis axis;
  Bound bound;
  float value;
  std::map<int, std::vector<int>> at;  // level -> entries holding the value
};

class DataFileL1Extremes : public DataFileL1, public ::testing::WithParamInterface<Extreme> {};

// Works in two passes: the first finds the extreme over the group, the second collects the entries
// that hold the stated value.
TEST_P(DataFileL1Extremes, LieWhereStated) {
  const Extreme& e = GetParam();
  std::map<int, Points> levels;
  // Empty until the first point is seen, so no start value has to be chosen for either direction.
  std::optional<float> found;
  for (int level = e.firstLevel; level <= e.lastLevel; ++level) {
    levels[level] = SetUpLevel(level);
    for (const auto& p : levels[level]) {
      const float v = e.axis == Axis::X ? p.x : p.y;
      if (!found || (e.bound == Bound::Smallest ? v < *found : v > *found)) found = v;
    }
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, e.value);
  std::map<int, std::vector<int>> at;
  // at[level] is created only on a hit, so levels without the value are absent from the map, as
  // they are in the tables.
  for (const auto& [level, points] : levels)
    for (int i = 1; i <= static_cast<int>(points.size()); ++i)
      if ((e.axis == Axis::X ? points[i - 1].x : points[i - 1].y) == e.value) at[level].push_back(i);
  // Whole maps are compared, so an entry too many fails just as a missing one does.
  EXPECT_EQ(at, e.at);
}

// Each table has one row for each of the four combinations of axis and bound, which keeps the
// names unique without a level or index.
std::string ExtremeName(const ::testing::TestParamInfo<Extreme>& info) {
  const Extreme& e = info.param;
  return std::string(e.bound == Bound::Smallest ? "Smallest" : "Largest") + (e.axis == Axis::X ? "X" : "Y");
}

// For example, the smallest x of levels 1 to 10 is 105, found only at entry 1 of level 7.
const Extreme kExtremes1To10[] = {
    {1, 10, Axis::X, Bound::Smallest, 105, {{7, {1}}}},
    {1, 10, Axis::X, Bound::Largest, 665, {{7, {8}}}},
    {1, 10, Axis::Y, Bound::Smallest, 265, {{9, {35, 36, 37}}, {10, {31, 32, 33, 34, 35}}}},
    {1, 10, Axis::Y, Bound::Largest, 750, {{6, {1, 2, 10, 11}}}},
};
const Extreme kExtremes11To20[] = {
    {11, 20, Axis::X, Bound::Smallest, 70, {{17, {1, 12}}}},
    {11, 20, Axis::X, Bound::Largest, 700, {{17, {27, 29}}}},
    {11, 20, Axis::Y, Bound::Smallest, 255, {{19, {73, 74, 75, 76}}}},
    {11, 20, Axis::Y, Bound::Largest, 765, {{19, {16, 17, 18, 19}}}},
};
const Extreme kExtremes21To30[] = {
    {21, 30, Axis::X, Bound::Smallest, 105, {{25, {1}}, {26, {43}}}},
    {21, 30, Axis::X, Bound::Largest, 665, {{26, {39}}}},
    {21, 30, Axis::Y, Bound::Smallest, 235, {{30, {16, 32, 48, 64, 80, 96}}}},
    {21, 30, Axis::Y, Bound::Largest, 760, {{30, {1, 17, 33, 49, 65, 81}}}},
};
const Extreme kExtremes31To40[] = {
    {31, 40, Axis::X, Bound::Smallest, 105, {{40, {7, 15, 23, 31, 39}}}},
    {31, 40, Axis::X, Bound::Largest, 665, {{40, {14, 22, 30, 38, 44}}}},
    {31, 40, Axis::Y, Bound::Smallest, 240, {{31, {52, 53, 54, 55}}, {38, {35, 36, 37, 38, 39, 40}}}},
    {31, 40, Axis::Y, Bound::Largest, 765, {{31, {1, 2}}, {33, Range(1, 7)}, {39, Range(1, 6)}}},
};
// Levels 47 to 49 share both y extremes here, and the level 50 row values 124 and 644 are mirror
// images about x = 384.
const Extreme kExtremes41To50[] = {
    {41, 50, Axis::X, Bound::Smallest, 124, {{50, {42, 43, 71}}}},
    {41, 50, Axis::X, Bound::Largest, 644, {{50, {69, 70, 72}}}},
    {41, 50, Axis::Y, Bound::Smallest, 217, {{47, {30, 31, 44, 59, 60}}, {48, {51, 52, 53}}, {49, Range(71, 78)}}},
    {41,
     50,
     Axis::Y,
     Bound::Largest,
     777,
     {{47, {1, 2, 4, 5, 6}},
      {48, {1, 2, 3, 4, 5, 6, 7, 8, 23, 24, 25, 26, 27, 28, 40, 41, 42, 43}},
      {49, Range(1, 8)}}},
};

INSTANTIATE_TEST_SUITE_P(Levels1To10, DataFileL1Extremes, ::testing::ValuesIn(kExtremes1To10), ExtremeName);
INSTANTIATE_TEST_SUITE_P(Levels11To20, DataFileL1Extremes, ::testing::ValuesIn(kExtremes11To20), ExtremeName);
INSTANTIATE_TEST_SUITE_P(Levels21To30, DataFileL1Extremes, ::testing::ValuesIn(kExtremes21To30), ExtremeName);
INSTANTIATE_TEST_SUITE_P(Levels31To40, DataFileL1Extremes, ::testing::ValuesIn(kExtremes31To40), ExtremeName);
INSTANTIATE_TEST_SUITE_P(Levels41To50, DataFileL1Extremes, ::testing::ValuesIn(kExtremes41To50), ExtremeName);

// --- Stacks: how many points of a level hold two tiles and how many hold three -------------

struct StackCount {
  // Both numbers count points, not tiles. Level 16 has 27 pairs and 2 triples: 54 + 6 = 60 tiles
  // on 29 points, with no single tile left.
  int level, pairs, triples;
};

using DataFileL1Stacks = LayoutCases<StackCount>;

TEST_P(DataFileL1Stacks, CountAsStated) {
  const StackCount& c = GetParam();
  int pairs = 0, triples = 0, more = 0;
  for (const auto& [point, tiles] : Multiplicity(SetUpLevel(c.level))) {
    // Each comparison adds 1 or 0, so a point falls into at most one of the three counters.
    pairs += tiles == 2;
    triples += tiles == 3;
    more += tiles > 3;
  }
  EXPECT_EQ(pairs, c.pairs);
  EXPECT_EQ(triples, c.triples);
  // No level stacks more than three tiles on a point.
  EXPECT_EQ(more, 0);
}

// Rows of zeros are checks too: they state that all tiles of the level lie on points of their own.
const StackCount kStacks1To10[] = {{1, 0, 0}, {2, 0, 0},  {3, 0, 0}, {4, 0, 0}, {5, 0, 0},
                                   {6, 0, 0}, {7, 11, 0}, {8, 8, 0}, {9, 8, 0}, {10, 22, 0}};
const StackCount kStacks11To20[] = {{11, 0, 0},  {12, 25, 0}, {13, 16, 0}, {14, 0, 0},  {15, 0, 0},
                                    {16, 27, 2}, {17, 7, 0},  {18, 3, 0},  {19, 24, 2}, {20, 10, 0}};
const StackCount kStacks21To30[] = {{21, 1, 0}, {22, 22, 0}, {23, 0, 0}, {24, 0, 0}, {25, 0, 0},
                                    {26, 0, 0}, {27, 0, 0},  {28, 0, 0}, {29, 6, 0}, {30, 0, 0}};
const StackCount kStacks31To40[] = {{31, 3, 0}, {32, 1, 0}, {33, 32, 0}, {34, 2, 0},  {35, 23, 11},
                                    {36, 4, 2}, {37, 9, 0}, {38, 0, 0},  {39, 17, 0}, {40, 25, 0}};
const StackCount kStacks41To50[] = {{41, 0, 0}, {42, 5, 0}, {43, 1, 0},  {44, 2, 0},  {45, 10, 0},
                                    {46, 0, 0}, {47, 2, 0}, {48, 8, 10}, {49, 28, 2}, {50, 0, 0}};

INSTANTIATE_TEST_SUITE_P(Levels1To10, DataFileL1Stacks, ::testing::ValuesIn(kStacks1To10), LevelCaseName<StackCount>);
INSTANTIATE_TEST_SUITE_P(Levels11To20, DataFileL1Stacks, ::testing::ValuesIn(kStacks11To20), LevelCaseName<StackCount>);
INSTANTIATE_TEST_SUITE_P(Levels21To30, DataFileL1Stacks, ::testing::ValuesIn(kStacks21To30), LevelCaseName<StackCount>);
INSTANTIATE_TEST_SUITE_P(Levels31To40, DataFileL1Stacks, ::testing::ValuesIn(kStacks31To40), LevelCaseName<StackCount>);
INSTANTIATE_TEST_SUITE_P(Levels41To50, DataFileL1Stacks, ::testing::ValuesIn(kStacks41To50), LevelCaseName<StackCount>);

// --- Named points: exactly these entries of the level lie on the point ---------------------

struct PointHolds {
  // entries is the complete list in ascending order, the order in which the test collects them.
  int level;
  eng::Vec2 point;
  std::vector<int> entries;
};

using DataFileL1Points = LayoutCases<PointHolds>;

// Goes through the whole level and not just the listed entries, so an extra tile on the point
// fails as well.
TEST_P(DataFileL1Points, HoldExactlyTheStatedEntries) {
  const PointHolds& c = GetParam();
  const Points points = SetUpLevel(c.level);
  std::vector<int> on;
  for (int i = 1; i <= static_cast<int>(points.size()); ++i)
    if (points[i - 1] == c.point) on.push_back(i);
  EXPECT_EQ(on, c.entries);
}

// In level 10 the pairs 22, 69 and 24, 70 come from the repeated group that starts at entry 60;
// entry 23 between them is not repeated and lies alone.
const PointHolds kPoints1To10[] = {
    {7, {105, 343}, {1}},   {7, {665, 343}, {8}},       {7, {385, 743}, {24}},
    {10, {384, 425}, {23}}, {10, {304, 425}, {22, 69}}, {10, {464, 425}, {24, 70}},
};
// Level 19 shows its repeat here: entries 8, 36 and 45 at y = 660 return 45 entries later as 53,
// 81 and 90 at y = 360.
const PointHolds kPoints11To20[] = {
    {16, {384, 665}, {2, 31, 59}},  {16, {384, 345}, {6, 35, 60}}, {19, {384, 660}, {8, 36, 45}},
    {19, {384, 360}, {53, 81, 90}}, {17, {525, 435}, {87, 88}},
};
const PointHolds kPoints21To30[] = {
    {21, {595, 295}, {55, 61}}, {25, {105, 505}, {1}},      {25, {664, 505}, {2}},      {27, {450, 270}, {64}},
    {27, {520, 270}, {52}},     {29, {145, 260}, {15, 16}}, {29, {635, 260}, {23, 30}}, {29, {215, 330}, {14, 64}},
    {29, {565, 330}, {29, 69}}, {29, {215, 680}, {24, 58}}, {29, {565, 680}, {9, 63}},
};
const PointHolds kPoints31To40[] = {
    {32, {600, 295}, {47, 53}},     {35, {130, 560}, {3, 22, 35}}, {36, {305, 610}, {11, 77, 78}},
    {36, {375, 400}, {63, 82, 86}}, {39, {280, 695}, {9, 46}},     {39, {225, 285}, {90}},
    {39, {505, 285}, {91, 96}},     {34, {620, 550}, {8}},         {36, {165, 270}, {8}},
};
// The ten level 48 rows with three entries are all the triples kStacks41To50 gives for that level.
const PointHolds kPoints41To50[] = {
    {48, {280, 777}, {3, 24, 40}},    {48, {350, 777}, {4, 25, 41}},    {48, {420, 777}, {5, 26, 42}},
    {48, {490, 777}, {6, 27, 43}},    {48, {350, 707}, {11, 31, 45}},   {48, {420, 707}, {12, 32, 46}},
    {48, {490, 707}, {13, 33, 47}},   {48, {315, 742}, {18, 36, 48}},   {48, {385, 742}, {19, 37, 49}},
    {48, {455, 742}, {20, 38, 50}},   {48, {350, 217}, {51, 52}},       {48, {280, 707}, {30, 44}},
    {49, {280, 497}, {49, 116, 125}}, {49, {490, 497}, {52, 119, 126}}, {44, {350, 480}, {30, 32}},
    {44, {420, 480}, {31, 33}},       {47, {559, 462}, {28, 71}},       {47, {559, 392}, {29, 72}},
};

INSTANTIATE_TEST_SUITE_P(Levels1To10, DataFileL1Points, ::testing::ValuesIn(kPoints1To10), LevelCaseName<PointHolds>);
INSTANTIATE_TEST_SUITE_P(Levels11To20, DataFileL1Points, ::testing::ValuesIn(kPoints11To20), LevelCaseName<PointHolds>);
INSTANTIATE_TEST_SUITE_P(Levels21To30, DataFileL1Points, ::testing::ValuesIn(kPoints21To30), LevelCaseName<PointHolds>);
INSTANTIATE_TEST_SUITE_P(Levels31To40, DataFileL1Points, ::testing::ValuesIn(kPoints31To40), LevelCaseName<PointHolds>);
INSTANTIATE_TEST_SUITE_P(Levels41To50, DataFileL1Points, ::testing::ValuesIn(kPoints41To50), LevelCaseName<PointHolds>);

// --- Repeated groups: entry first + k lies at entry from[k], moved or mirrored -------------

struct EntryImage {
  // The entries from first on repeat the listed ones in that order. With the default shift and no
  // mirror they are second tiles on the same points.
  int level;
  int first;
  std::vector<int> from;
  eng::Vec2 shift = {0, 0};
  std::optional<float> mirrorY = std::nullopt;  // mirrored about this y instead of shifted in y
};

using DataFileL1Groups = LayoutCases<EntryImage>;

TEST_P(DataFileL1Groups, RepeatEarlierEntries) {
  const EntryImage& c = GetParam();
  const Points points = SetUpLevel(c.level);
  for (std::size_t k = 0; k < c.from.size(); ++k) {
    const eng::Vec2 source = points[c.from[k] - 1];
    // A mirror line replaces the shift in y, while the shift in x still applies. Level 33 mirrors
    // about 507.5, so entry 1 at y = 765 gives entry 61 at 1015 - 765 = 250.
    const eng::Vec2 expected = {source.x + c.shift.x, c.mirrorY ? 2 * *c.mirrorY - source.y : source.y + c.shift.y};
    EXPECT_EQ(points[c.first + k - 1], expected) << "entry " << c.first + k << " from entry " << c.from[k];
  }
}

// The list lengths agree with the pairs counted above: level 7 repeats 10 + 1 = 11 entries, level
// 10 repeats 14 + 8 = 22.
const EntryImage kGroups1To10[] = {
    {7, 32, Range(9, 18)},
    {7, 44, {20}},
    {8, 29, {18, 12, 13, 14, 7, 8, 9, 3}},
    {9, 62, {6, 11, 13, 17, 21, 25, 27, 32}},
    {10, 60, {7, 8, 9, 12, 13, 14, 17, 18, 19, 22, 24, 27, 28, 29}},
    {10, 74, {41, 42, 45, 46, 49, 50, 53, 54}},
};
const EntryImage kGroups11To20[] = {
    {16, 30, Range(1, 29)},
    {19, 46, Range(1, 45), {0, -300}},
};
const EntryImage kGroups21To30[] = {
    {22, 38, Range(24, 29)},
    {22, 44, Range(9, 13)},
    {22, 86, Range(64, 69)},
    {22, 92, Range(50, 54)},
};
// In level 39, entry 56 is the ninth of its group and so comes from entry 9: (280, 695) moved by
// (-20, -305) is (260, 390).
const EntryImage kGroups31To40[] = {
    {33, 61, Range(1, 60), {0, 0}, 507.5f},
    {38, 35, Range(1, 30), {0, 0}, 485.0f},
    {39, 48, Range(1, 42), {-20, -305}},
    {39, 91, Range(43, 47), {-20, -305}},
};

INSTANTIATE_TEST_SUITE_P(Levels1To10, DataFileL1Groups, ::testing::ValuesIn(kGroups1To10), LevelCaseName<EntryImage>);
INSTANTIATE_TEST_SUITE_P(Levels11To20, DataFileL1Groups, ::testing::ValuesIn(kGroups11To20), LevelCaseName<EntryImage>);
INSTANTIATE_TEST_SUITE_P(Levels21To30, DataFileL1Groups, ::testing::ValuesIn(kGroups21To30), LevelCaseName<EntryImage>);
INSTANTIATE_TEST_SUITE_P(Levels31To40, DataFileL1Groups, ::testing::ValuesIn(kGroups31To40), LevelCaseName<EntryImage>);

// --- Mirror symmetry: the image of every point holds as many tiles as the point -----------

struct Mirror {
  // The axes are independent: aboutX is the x of an upright mirror line, aboutY the y of a level
  // one, and an empty one is not checked.
  int level;
  std::optional<float> aboutX, aboutY;
  bool pointsOnly = false;  // only the set of occupied points is symmetric
};

using DataFileL1Mirrors = LayoutCases<Mirror>;

TEST_P(DataFileL1Mirrors, MirrorImageOfEveryPointIsAPointOfTheLevel) {
  const Mirror& c = GetParam();
  const auto tiles = Multiplicity(SetUpLevel(c.level));
  // A failed ASSERT leaves only this lambda, so the check about the second axis still runs.
  auto check = [&](auto image) {
    for (const auto& [point, n] : tiles) {
      // An exact lookup works because doubling a whole or half axis gives a whole number. Level 25
      // mirrors about 384.5, so x = 105 looks for 769 - 105 = 664. A point on the axis finds
      // itself.
      const auto it = tiles.find(image(point));
      ASSERT_NE(it, tiles.end()) << "no image of (" << point.first << ", " << point.second << ")";
      if (!c.pointsOnly) {
        EXPECT_EQ(it->second, n) << "at (" << point.first << ", " << point.second << ")";
      }
    }
  };
  using P = std::pair<float, float>;
  if (c.aboutX) check([&](P p) { return P{2 * *c.aboutX - p.first, p.second}; });
  if (c.aboutY) check([&](P p) { return P{p.first, 2 * *c.aboutY - p.second}; });
}

// Short name for an axis that is not checked, to keep the tables readable.
constexpr std::nullopt_t kNone = std::nullopt;

const Mirror kMirrors1To10[] = {{4, 390, kNone}};
// Levels 17 and 18 are held to matching positions only; their stack heights are not compared.
const Mirror kMirrors11To20[] = {
    {11, 384, kNone}, {14, 384, 505}, {15, 385, kNone},     {16, 384, 505},
    {19, 384, 510},   {20, 385, 505}, {17, 385, 505, true}, {18, 385, 520, true},
};
const Mirror kMirrors21To30[] = {{22, kNone, 515}, {23, kNone, 525}, {25, 384.5f, kNone}};
const Mirror kMirrors31To40[] = {{31, 384, kNone}};
// Level 49 is checked on both axes with its stacks: the three tiles at (280, 497) face the three
// at (490, 497) about x = 385.
const Mirror kMirrors41To50[] = {
    {43, kNone, 515}, {45, 384, 560}, {46, 384, 500}, {49, 385, 497}, {50, 384, kNone},
};

INSTANTIATE_TEST_SUITE_P(Levels1To10, DataFileL1Mirrors, ::testing::ValuesIn(kMirrors1To10), LevelCaseName<Mirror>);
INSTANTIATE_TEST_SUITE_P(Levels11To20, DataFileL1Mirrors, ::testing::ValuesIn(kMirrors11To20), LevelCaseName<Mirror>);
INSTANTIATE_TEST_SUITE_P(Levels21To30, DataFileL1Mirrors, ::testing::ValuesIn(kMirrors21To30), LevelCaseName<Mirror>);
INSTANTIATE_TEST_SUITE_P(Levels31To40, DataFileL1Mirrors, ::testing::ValuesIn(kMirrors31To40), LevelCaseName<Mirror>);
INSTANTIATE_TEST_SUITE_P(Levels41To50, DataFileL1Mirrors, ::testing::ValuesIn(kMirrors41To50), LevelCaseName<Mirror>);

}  // namespace

/*
 * Checks the board positions DataFile_L3 writes into TilePOS for levels 101 to 120 against tables
 * of expected values. The shared fixture fills that global table with a marker, selects a level,
 * builds the layer and hands back a copy, so the tests can tell written entries from untouched
 * ones. On those copies they compare tile counts, extents, anchors at other window sizes, links
 * between single entries, and symmetries of the whole board. Entry numbers start at 1 throughout,
 * with entry 0 of the table left alone, whereas the vectors from Board start at 0. Levels outside
 * the range must leave the table as it was.
 */
#include "levels/data_file_l3.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/stage/stage.hpp"
#include "engine/stage/view.hpp"
#include "levels/tile_counts.hpp"
#include "tests/app/game_world.hpp"

namespace {

// A value no layout uses, to see which entries the layer wrote.
constexpr eng::Vec2 kUntouched{-7, -7};

// Fixture of all the tests here. Build returns the table by entry number with its unused entry 0;
// Board cuts it down to the N tiles, so an index into its result is one less than the entry
// number.
class Layouts : public test::GameWorld {
 protected:
  // Builds DataFile_L3 for the level in a window of the given size (none: the design size)
  // over a table filled with kUntouched, and returns the whole table.
  std::vector<eng::Vec2> Build(int level, eng::Size window = {}) {
    // The view has to be in place before BuildLayer, since the positions depend on the window's
    // scale. An omitted window has width 0 and leaves the view of the fixture as it stands.
    if (window.width > 0) h.stage().setView(eng::View::create("t", window));
    isIphon5 = 1;  // as start-up leaves it
    SelectedPlayArea = level;
    std::fill(std::begin(TilePOS), std::end(TilePOS), kUntouched);
    BuildLayer<DataFile_L3>();
    // A copy, because TilePOS is one global table that the next Build refills. FamilyTable keeps
    // two of these results side by side and subtracts them.
    return {std::begin(TilePOS), std::end(TilePOS)};
  }
  // Entries 1 to N of the level at design scale 1; element e - 1 is entry e.
  std::vector<eng::Vec2> Board(int level) {
    const std::vector<eng::Vec2> all = Build(level);
    // Skips entry 0 and ends one past entry N: for level 116 with 42 tiles it takes elements 1 to
    // 42.
    return {all.begin() + 1, all.begin() + 1 + TileCountOfLevel(level)};
  }
};

// Both ends are included, so {1, 1} is the single entry 1.
struct EntryRange {
  int first, last;
};

// The entries that share one anchor, the part of a position that grows with the window. A level
// may have several groups with scattered ranges.
struct AnchorGroup {
  eng::Vec2 anchor;
  std::vector<EntryRange> entries;
};

// What one level must give at the design size: its tile count, its anchor groups, and the smallest
// and largest x and y over its entries. Together the groups must name all entries from 1 to tiles
// and none above.
struct FamilyRow {
  int level, tiles;
  std::vector<AnchorGroup> anchors;
  float minX, maxX, minY, maxY;
};

std::string LevelName(int level) { return "Level" + std::to_string(level); }

// GoogleTest finds this overload by the argument's type and shows the level when a case fails,
// instead of the raw bytes of the row.
void PrintTo(const FamilyRow& row, std::ostream* os) { *os << "level " << row.level; }

class FamilyTable : public Layouts, public ::testing::WithParamInterface<FamilyRow> {};

// Tile count, the entries written, the extents, and each entry's anchor: the offset is added
// unscaled, so an entry at design scale 2 lies exactly one anchor further than at scale 1.
TEST_P(FamilyTable, TilesAnchorsAndExtents) {
  const FamilyRow& row = GetParam();
  EXPECT_EQ(TileCountOfLevel(row.level), row.tiles);

  const std::vector<eng::Vec2> one = Build(row.level);
  // Entry 0 lies below the first tile and must keep the marker, as must the entries above N.
  EXPECT_EQ(one[0], kUntouched);
  for (int e = row.tiles + 1; e < kTilePosCount; ++e) ASSERT_EQ(one[e], kUntouched) << "entry " << e;
  // Start values far outside the board, so the first entry replaces all four.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int e = 1; e <= row.tiles; ++e) {
    const eng::Vec2 p = one[e];
    ASSERT_NE(p, kUntouched) << "entry " << e;
    // Whole coordinates are held exactly by a float, which is why the extents and differences
    // below can be compared with plain equality.
    EXPECT_EQ(p.x, std::round(p.x)) << "entry " << e;
    EXPECT_EQ(p.y, std::round(p.y)) << "entry " << e;
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  EXPECT_EQ(minX, row.minX);
  EXPECT_EQ(maxX, row.maxX);
  EXPECT_EQ(minY, row.minY);
  EXPECT_EQ(maxY, row.maxY);

  // The same level in a window at scale 2 on both axes. Position = anchor * scale + offset, so
  // subtracting the first build cancels the offset and leaves one anchor.
  const std::vector<eng::Vec2> two = Build(row.level, {1536, 2048});
  // Indexed by entry number, hence the extra element for 0. An entry that no range covers keeps
  // -1.
  std::vector<int> groupOf(row.tiles + 1, -1);
  for (std::size_t g = 0; g < row.anchors.size(); ++g)
    for (const EntryRange& r : row.anchors[g].entries)
      for (int e = r.first; e <= r.last; ++e) groupOf[e] = static_cast<int>(g);
  for (int e = 1; e <= row.tiles; ++e) {
    // Has to stop the test before the next line, where -1 would index outside the anchors.
    ASSERT_GE(groupOf[e], 0) << "entry " << e << " has no anchor in the family table";
    // Level 109, entry 1: (455, 1255) less (105, 505) is (350, 750), the first anchor. Entry 2:
    // (1058, 1255) less (664, 505) is (394, 750), the second.
    EXPECT_EQ(two[e] - one[e], row.anchors[groupOf[e]].anchor) << "entry " << e;
  }
  for (int e = row.tiles + 1; e < kTilePosCount; ++e) ASSERT_EQ(two[e], kUntouched) << "entry " << e;
}

// The common case of a level whose tiles all hang on a single anchor.
AnchorGroup Whole(eng::Vec2 anchor, int tiles) { return {anchor, {{1, tiles}}}; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Levels101To120, FamilyTable,
    ::testing::Values(
        FamilyRow{101, 87, {Whole({140, 760}, 87)}, 140, 630, 270, 760},
        FamilyRow{102, 108, {Whole({384, 790}, 108)}, 69, 699, 230, 790},
        FamilyRow{103, 72, {Whole({230, 760}, 72)}, 160, 580, 270, 760},
        FamilyRow{104, 63, {Whole({384, 760}, 63)}, 174, 594, 270, 760},
        FamilyRow{105, 72, {Whole({140, 760}, 72)}, 140, 595, 305, 760},
        FamilyRow{106, 81, {Whole({180, 535}, 81)}, 180, 600, 255, 780},
        FamilyRow{107,
                  69,
                  {{{384, 700}, {{1, 48}}},
                   {{110, 720}, {{49, 53}}},
                   {{588, 720}, {{54, 58}}},
                   {{110, 330}, {{59, 63}}},
                   {{588, 330}, {{64, 69}}}},
                  110, 658, 260, 720},
        FamilyRow{108, 90, {Whole({140, 750}, 90)}, 140, 630, 260, 750},
        FamilyRow{109,
                  78,
                  {{{350, 750}, {{1, 1}, {3, 37}, {73, 78}}}, {{394, 750}, {{2, 2}, {38, 72}}}},
                  105, 664, 260, 750},
        FamilyRow{110, 78, {Whole({170, 777}, 78)}, 170, 590, 217, 777},
        FamilyRow{111, 84, {Whole({140, 760}, 84)}, 140, 630, 270, 760},
        FamilyRow{112, 90, {Whole({305, 760}, 90)}, 165, 585, 270, 760},
        FamilyRow{113, 117, {Whole({140, 760}, 117)}, 140, 630, 270, 760},
        FamilyRow{114, 81, {Whole({170, 510}, 81)}, 170, 590, 230, 790},
        FamilyRow{115, 75, {Whole({384, 760}, 75)}, 174, 594, 270, 760},
        FamilyRow{116, 42, {Whole({155, 760}, 42)}, 155, 575, 235, 760},
        FamilyRow{117, 69, {Whole({200, 790}, 69)}, 130, 550, 230, 790},
        FamilyRow{118, 81, {Whole({384, 790}, 81)}, 174, 594, 230, 790},
        FamilyRow{119, 129, {Whole({384, 760}, 129)}, 139, 629, 270, 760},
        FamilyRow{120,
                  135,
                  {{{210, 750}, {{1, 57}, {115, 123}, {127, 132}, {135, 135}}},
                   {{210, 260}, {{58, 114}, {124, 126}, {133, 134}}}},
                  140, 630, 260, 750}),
    [](const auto& info) { return LevelName(info.param.level); });
// clang-format on

// Positions the documents give for other window sizes; the landscape window scales x by 1.5
// and y by 4/3, so a swapped axis shows.
TEST_F(Layouts, ScaledWindowsScaleOnlyTheAnchor) {
  // One position, x and y, expected for an entry of a level in the given window.
  struct Case {
    eng::Size window;
    int level, entry;
    float x, y;
  };
  // Level 114, entry 63 shows the rule: its anchor is (170, 510) and its offset (210, 280). At
  // scale 2 that gives (340 + 210, 1020 + 280) = (550, 1300), and in the landscape window (255 +
  // 210, 680 + 280) = (465, 960).
  const Case cases[] = {
      {{1536, 2048}, 103, 5, 390, 1100},       {{1536, 2048}, 106, 78, 570, 790},   {{1536, 2048}, 107, 31, 558, 1190},
      {{1536, 2048}, 108, 83, 770, 1010},      {{1536, 2048}, 109, 1, 455, 1255},   {{1536, 2048}, 109, 2, 1058, 1255},
      {{1536, 2048}, 110, 1, 340, 1554},       {{1536, 2048}, 112, 90, 680, 1135},  {{1536, 2048}, 113, 1, 280, 1520},
      {{1536, 2048}, 113, 2, 350, 1520},       {{1536, 2048}, 113, 117, 525, 1275}, {{1536, 2048}, 114, 63, 550, 1300},
      {{1536, 2048}, 114, 11, 340, 740},       {{1536, 2048}, 117, 34, 330, 1370},  {{1536, 2048}, 118, 73, 768, 1580},
      {{1536, 2048}, 120, 120, 455, 1185},     {{1536, 2048}, 120, 93, 455, 695},   {{1536, 1024}, 114, 63, 465, 960},
      {{1536, 1024}, 120, 93, 350, 521.6667f},
  };
  for (const Case& c : cases) {
    const std::vector<eng::Vec2> all = Build(c.level, c.window);
    // A tolerance is needed because a scaled anchor need not be whole: for level 120, entry 93, y
    // is 260 * 4/3 + 175 = 521.6667.
    EXPECT_NEAR(all[c.entry].x, c.x, 1e-3) << "level " << c.level << " entry " << c.entry;
    EXPECT_NEAR(all[c.entry].y, c.y, 1e-3) << "level " << c.level << " entry " << c.entry;
  }
}

class OtherLevels : public Layouts, public ::testing::WithParamInterface<int> {};

// DataFile_L3 writes nothing for a level it does not hold, and still gates input.
TEST_P(OtherLevels, WriteNoEntry) {
  // The whole table is checked, entry 0 included, as there is no tile count to bound the written
  // part.
  const std::vector<eng::Vec2> all = Build(GetParam());
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](eng::Vec2 p) { return p == kUntouched; }));
  EXPECT_FALSE(h.runtime().input().isEnabled());
}

// 100 and 121 are the direct neighbours of the range, where a bound off by one would show.
INSTANTIATE_TEST_SUITE_P(Outside101To120, OtherLevels, ::testing::Values(-1, 0, 1, 100, 121, 300));

// The point maps the layout descriptions state.
enum class Map { Same, Shift, MirrorX, MirrorY, HalfTurn, Diagonal };

// The meaning of a and b depends on the map: Shift adds them, HalfTurn turns about the point (a,
// b), and both mirrors read only a, so MirrorY takes its y line from a and not b. Same and
// Diagonal ignore them. A half turn about (340, 510) sends (130, 580) to (550, 440).
eng::Vec2 Apply(Map map, float a, float b, eng::Vec2 p) {
  switch (map) {
    case Map::Same:
      return p;
    case Map::Shift:
      return {p.x + a, p.y + b};
    case Map::MirrorX:
      return {2 * a - p.x, p.y};
    case Map::MirrorY:
      return {p.x, 2 * a - p.y};
    case Map::HalfTurn:
      return {2 * a - p.x, 2 * b - p.y};
    case Map::Diagonal:
      // Swaps the roles of row and column: (140, 760) goes to (595, 305), and the same step brings
      // it back.
      return {p.y - 165, p.x + 165};  // level 105's line y = x + 165
  }
  // Reached only by a value that is no enumerator, since all six return above.
  return p;
}

// Entries first..last map onto entries partner, partner + step, ...
struct Relation {
  // The range is inclusive. A step of -1 walks the partners backwards: {105, 1, 6, 39, -1} pairs
  // entry 1 with 39, 2 with 38, and 6 with 34.
  int level, first, last, partner, step;
  Map map;
  float a = 0, b = 0;
};

// Takes a level number and not a Relation, so the board is built once for all relations of that
// level.
class EntryRelations : public Layouts, public ::testing::WithParamInterface<int> {};

TEST_P(EntryRelations, HoldEntryForEntry) {
  const int level = GetParam();
  // One table for all levels; the loop below picks the rows of the level under test. A level given
  // rows here must also be in the instantiation list, or its rows go unchecked.
  const Relation relations[] = {
      // 101: stacked points, and the mirror pairs of the upper figure about x = 385.
      {101, 11, 11, 38, 1, Map::Same},
      {101, 15, 15, 37, 1, Map::Same},
      {101, 27, 27, 36, 1, Map::Same},
      {101, 32, 32, 39, 1, Map::Same},
      {101, 81, 82, 86, 1, Map::Same},
      {101, 29, 30, 31, 1, Map::MirrorX, 385},
      {101, 33, 33, 35, 1, Map::MirrorX, 385},
      // 102: the third figure repeats the first one step lower.
      {102, 1, 34, 74, 1, Map::Shift, 0, -70},
      {102, 3, 3, 108, 1, Map::Same},
      // 105: rows mirror columns read bottom to top about the diagonal.
      {105, 1, 6, 39, -1, Map::Diagonal},
      {105, 7, 11, 44, -1, Map::Diagonal},
      {105, 12, 16, 49, -1, Map::Diagonal},
      {105, 17, 20, 53, -1, Map::Diagonal},
      {105, 21, 24, 57, -1, Map::Diagonal},
      {105, 25, 27, 60, -1, Map::Diagonal},
      {105, 28, 30, 63, -1, Map::Diagonal},
      {105, 31, 33, 68, -1, Map::Diagonal},
      {105, 64, 64, 72, 1, Map::Diagonal},
      {105, 65, 65, 70, 1, Map::Diagonal},
      // 107: second tiles on the outline, and entry 69 on the bottom-right centre.
      {107, 37, 38, 2, 1, Map::Same},
      {107, 39, 40, 5, 1, Map::Same},
      {107, 41, 42, 8, 1, Map::Same},
      {107, 43, 43, 12, 1, Map::Same},
      {107, 44, 44, 11, 1, Map::Same},
      {107, 69, 69, 68, 1, Map::Same},
      {108, 55, 55, 61, 1, Map::Same},
      // 109: the right half mirrors the left half about x = 384.5.
      {109, 1, 1, 2, 1, Map::MirrorX, 384.5f},
      {109, 3, 37, 38, 1, Map::MirrorX, 384.5f},
      {111, 1, 36, 37, 1, Map::MirrorX, 385},
      {112, 6, 9, 42, 1, Map::Same},
      {112, 17, 20, 50, 1, Map::Same},
      {112, 6, 8, 63, 1, Map::Same},
      {112, 47, 48, 66, 1, Map::Same},
      {112, 17, 19, 68, 1, Map::Same},
      {112, 57, 59, 71, 1, Map::Same},
      {112, 54, 55, 82, 1, Map::Same},
      {113, 10, 11, 101, 1, Map::Same},
      {113, 18, 19, 103, 1, Map::Same},
      {113, 14, 15, 105, 1, Map::Same},
      {113, 22, 23, 107, 1, Map::Same},
      {113, 42, 43, 109, 1, Map::Same},
      {113, 50, 51, 111, 1, Map::Same},
      {113, 46, 47, 113, 1, Map::Same},
      {113, 54, 55, 115, 1, Map::Same},
      {114, 25, 25, 47, 1, Map::Same},
      {114, 25, 25, 80, 1, Map::Same},
      {114, 28, 28, 61, 1, Map::Same},
      {114, 28, 28, 81, 1, Map::Same},
      {114, 55, 56, 70, 1, Map::Same},
      {114, 35, 36, 72, 1, Map::Same},
      {114, 4, 4, 79, 1, Map::Same},
      {115, 3, 3, 39, 1, Map::Same},
      {115, 6, 8, 44, 1, Map::Same},
      {115, 11, 15, 53, 1, Map::Same},
      {115, 18, 20, 70, 1, Map::Same},
      {115, 28, 30, 73, 1, Map::Same},
      // 118: columns in mirror pairs about x = 384.
      {118, 1, 6, 7, 1, Map::MirrorX, 384},
      {118, 13, 18, 19, 1, Map::MirrorX, 384},
      {118, 25, 30, 31, 1, Map::MirrorX, 384},
      {118, 37, 42, 43, 1, Map::MirrorX, 384},
      {118, 49, 54, 55, 1, Map::MirrorX, 384},
      {118, 61, 66, 67, 1, Map::MirrorX, 384},
      {118, 79, 79, 80, 1, Map::MirrorX, 384},
      {119, 7, 7, 65, 1, Map::Same},
      // 120: the lower half mirrors the upper half about y = 505; the three-entry points.
      {120, 1, 57, 58, 1, Map::MirrorY, 505},
      {120, 18, 19, 48, 1, Map::Same},
      {120, 18, 19, 127, 1, Map::Same},
      {120, 75, 76, 133, 1, Map::Same},
      {120, 93, 93, 120, 1, Map::Same},
      {120, 97, 97, 123, 1, Map::Same},
      {120, 110, 110, 130, 1, Map::Same},
      {120, 113, 113, 132, 1, Map::Same},
  };
  const std::vector<eng::Vec2> board = Board(level);
  for (const Relation& r : relations) {
    if (r.level != level) continue;
    for (int e = r.first; e <= r.last; ++e) {
      const int partner = r.partner + r.step * (e - r.first);
      // The map is applied to the first entry and must give the partner exactly. Both are entry
      // numbers, so each index into board is one less.
      EXPECT_EQ(Apply(r.map, r.a, r.b, board[e - 1]), board[partner - 1]) << "entry " << e << " / " << partner;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, EntryRelations,
                         ::testing::Values(101, 102, 105, 107, 108, 109, 111, 112, 113, 114, 115, 118, 119, 120),
                         [](const auto& info) { return LevelName(info.param); });

// A board-wide symmetry: the entries but the exceptions, counted with their stacks, map onto
// themselves.
struct Symmetry {
  // A symmetry holds when the mapped board has the same points with the same stack heights as the
  // board itself.
  Map map;
  float a = 0, b = 0;
  // Entry numbers left out on both sides of the comparison, for tiles that have no counterpart.
  std::vector<int> except = {};
};

// points counts distinct positions, so it falls below the tile count where tiles are stacked.
// Level 107 has 69 tiles on 60 points, as nine of them repeat the point of another entry.
struct Shape {
  int level, points;
  std::vector<Symmetry> symmetries;
};

using PointCount = std::map<std::pair<float, float>, int>;

// Maps the entries that are not excepted and counts how many land on each point. Float keys are
// compared exactly, which suits whole coordinates and mirror lines at whole values.
PointCount CountPoints(const std::vector<eng::Vec2>& board, const std::vector<int>& except, Map map, float a, float b) {
  PointCount count;
  for (std::size_t i = 0; i < board.size(); ++i) {
    // The list holds entry numbers from 1, the loop counts from 0.
    if (std::find(except.begin(), except.end(), static_cast<int>(i) + 1) != except.end()) continue;
    const eng::Vec2 p = Apply(map, a, b, board[i]);
    ++count[{p.x, p.y}];
  }
  return count;
}

void PrintTo(const Shape& shape, std::ostream* os) { *os << "level " << shape.level; }

// One case per level; a Shape without symmetries, such as level 116, has only its distinct points
// checked.
class BoardShape : public Layouts, public ::testing::WithParamInterface<Shape> {};

TEST_P(BoardShape, DistinctPointsAndSymmetries) {
  const Shape& shape = GetParam();
  const std::vector<eng::Vec2> board = Board(shape.level);
  // With Same and no exceptions the map has one key per occupied point, so its size is the number
  // of distinct points.
  EXPECT_EQ(CountPoints(board, {}, Map::Same, 0, 0).size(), static_cast<std::size_t>(shape.points));
  // Comparing the two counts is independent of entry order but not of stack height. That is why
  // level 107 excepts entry 69: it doubles entry 68, and the mirror images of that point hold one
  // tile only.
  for (const Symmetry& s : shape.symmetries)
    EXPECT_EQ(CountPoints(board, s.except, s.map, s.a, s.b), CountPoints(board, s.except, Map::Same, 0, 0))
        << "map " << static_cast<int>(s.map) << " (" << s.a << ", " << s.b << ")";
}

// Both ends are included; a first above last gives an empty list.
std::vector<int> Entries(int first, int last) {
  std::vector<int> v;
  for (int e = first; e <= last; ++e) v.push_back(e);
  return v;
}

// Takes the first list by value and extends that copy, so temporaries can be joined within a table
// row.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Levels101To120, BoardShape,
    ::testing::Values(
        Shape{101, 81, {{Map::MirrorX, 385, 0, Entries(33, 42)}}},
        Shape{102, 79, {{Map::MirrorX, 384}}},
        Shape{103, 58, {{Map::MirrorX, 370}}},
        Shape{104, 54, {{Map::MirrorX, 384}}},
        Shape{105, 72, {{Map::Diagonal, 0, 0, {69, 71}}}},
        Shape{106, 81, {{Map::HalfTurn, 390, 535, Join(Entries(47, 50), Entries(78, 81))}}},
        Shape{107, 60, {{Map::MirrorX, 384, 0, {69}}, {Map::MirrorY, 490, 0, {69}}}},
        Shape{108, 89, {{Map::MirrorX, 385, 0, {61}}, {Map::MirrorY, 505, 0, {61}}}},
        Shape{109, 78, {{Map::MirrorY, 505}}},
        Shape{110, 78, {{Map::MirrorY, 497}}},
        Shape{111, 84, {{Map::MirrorX, 385}, {Map::MirrorY, 515}}},
        Shape{112, 69, {{Map::MirrorY, 515, 0, {82, 83, 90}}}},
        Shape{113, 101, {{Map::MirrorX, 385}, {Map::MirrorY, 515}}},
        Shape{114, 62, {{Map::MirrorX, 380}}},
        Shape{115, 60, {{Map::MirrorX, 384}}},
        Shape{116, 42, {}},
        Shape{117, 69, {{Map::HalfTurn, 340, 510}}},
        Shape{118, 81, {{Map::MirrorX, 384}}},
        Shape{119, 87, {{Map::MirrorX, 384}, {Map::MirrorY, 515}}},
        Shape{120, 97, {{Map::MirrorX, 385}, {Map::MirrorY, 505}}}),
    [](const auto& info) { return LevelName(info.param.level); });
// clang-format on

}  // namespace

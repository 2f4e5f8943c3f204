#pragma once
// Board layouts of levels 101 to 120 as layout tables: runs of consecutive entries whose x and
// y cells are a single value, an even run "A to B" or a list, each run tied to one anchor point.
// Values are positions at design scale 1; an entry's offset is its value minus its anchor.
#include <array>
#include <initializer_list>
#include <span>

// Most values a list cell holds.
inline constexpr int kL3MaxListValues = 6;

// One x or y cell of a layout row.
struct L3Cell {
  enum class Form : unsigned char { Single, Run, List };
  Form form = Form::Single;
  unsigned char count = 0;
  std::array<short, kL3MaxListValues> values{};

  // The value of entry k (counted from 0) of a row of n entries.
  constexpr int valueAt(int k, int n) const {
    switch (form) {
      case Form::Single:
        return values[0];
      case Form::Run:
        return values[0] + (values[1] - values[0]) * k / (n - 1);
      case Form::List:
        return values[static_cast<std::size_t>(k)];
    }
    return 0;
  }
};

// A cell whose every entry takes v.
constexpr L3Cell At(int v) { return {L3Cell::Form::Single, 1, {static_cast<short>(v)}}; }
// A cell running evenly from a to b over the row's entries.
constexpr L3Cell To(int a, int b) { return {L3Cell::Form::Run, 2, {static_cast<short>(a), static_cast<short>(b)}}; }
// A cell with one value per entry of the row, in entry order.
constexpr L3Cell List(std::initializer_list<int> vs) {
  L3Cell c{L3Cell::Form::List, 0, {}};
  for (int v : vs) {
    if (c.count < kL3MaxListValues) c.values[c.count] = static_cast<short>(v);
    ++c.count;
  }
  return c;
}

// An anchor point in design units.
struct L3Point {
  short x, y;
};

// Entries first..last of a level, their cells and the index of their anchor in the level's list.
struct L3Row {
  short first, last;
  L3Cell x, y;
  unsigned char anchor = 0;
};

// One level's layout table.
struct L3Layout {
  int level;
  std::span<const L3Point> anchors;
  std::span<const L3Row> rows;

  // N: the last entry of the table.
  constexpr int tileCount() const { return rows.empty() ? 0 : rows.back().last; }
};

// The layout table of the level, or null for a level outside 101 to 120.
const L3Layout* LayoutOfLevel101To120(int level);

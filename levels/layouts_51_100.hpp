#pragma once
// Board layouts of levels 51 to 100 as layout tables, and the expanders that turn a table into
// positions. Every coordinate a level writes is design scale x anchor + offset, the offset being
// the table position minus the anchor of the entry's group.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/geometry.hpp"

// One level's board. Rows, separated by ";" and ended by ".", stand in entry order and name
// every entry once, each in one of four forms:
//   "a-b (x1, y1) to (x2, y2)"         entries a to b evenly spaced from the first point to the second
//   "a (x, y)"                          entry a alone
//   "a-b as p-q"                        entries a to b take the positions of earlier entries p to q
//   "a-b as p-q, moved by (dx, dy)"     the same, moved
// Positions are final at design scale 1 (anchor plus offset).
struct LayoutTableL2 {
  int level;
  // "(x, y)" for the whole level, or groups "(x, y) for a-b, c; (x, y) for ...".
  const char* anchors;
  // The anchor y is 777 (as in the rows) while isIphon5 is set and 800 while it is clear.
  bool anchorYByIphon5;
  const char* rows;
};

// A level that runs another level's body with every anchor x moved by anchorShiftX.
struct SharedBodyL2 {
  int level;
  int bodyLevel;
  float anchorShiftX;
};

// The tables of levels 51 to 100 that have a body of their own.
extern const std::span<const LayoutTableL2> kLayoutTablesL2;
// Levels 74 and 76, which run the bodies of levels 57 and 67.
extern const std::span<const SharedBodyL2> kSharedBodiesL2;

// Positions of entries 1 to N (index 0 = entry 1) from a table's rows; empty when the rows
// break the notation (entries out of order, a run whose steps are not whole, a forward repeat).
std::optional<std::vector<eng::Vec2>> ExpandLayoutRowsL2(std::string_view rows);

// The anchor of each of the entries 1 to count (index 0 = entry 1); empty unless every entry
// gets exactly one anchor.
std::optional<std::vector<eng::Vec2>> ExpandAnchorsL2(std::string_view anchors, int count);

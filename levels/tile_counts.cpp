/*
 * Holds the size of each board as a table in level order, along with the rule that picks a level's
 * tile scale; both lookups are pure and accept out-of-range levels.
 */
#include "levels/tile_counts.hpp"

namespace {

// clang-format off
// N by level, level 1 first.
constexpr int kTileCounts[120] = {
      9,  24,  21,  24,  21,  30,  45,  36,  69,  81,  // 1-10
     42, 114,  87,  81,  66,  60, 102,  54,  90,  69,  // 11-20
     90,  96,  60,  66,  72,  54,  72,  54,  81,  96,  // 21-30
     75,  90, 120,  78, 102,  87,  63,  72,  96, 114,  // 31-40
     99,  78,  66,  48,  66,  69,  72,  72, 138,  72,  // 41-50
     96,  78,  72,  87,  78,  72, 114, 102,  66,  54,  // 51-60
     51,  81,  69, 135,  36, 114, 102,  75,  60,  90,  // 61-70
     66,  72,  90, 114,  78, 102,  78,  78,  87,  69,  // 71-80
    117,  60,  84,  72, 111,  93,  81,  54,  84,  90,  // 81-90
     99,  90,  54,  45,  54,  75,  87,  66, 114,  42,  // 91-100
     87, 108,  72,  63,  72,  81,  69,  90,  78,  78,  // 101-110
     84,  90, 117,  81,  75,  42,  69,  81, 129, 135,  // 111-120
};
// clang-format on

}  // namespace

// The table starts at level 1, hence the shift by one: level 17 reads index 16, which is 102.
int TileCountOfLevel(int level) { return level >= 1 && level <= 120 ? kTileCounts[level - 1] : 0; }

// There is no range check here: level 0 or 121 simply gets 0.7.
float TileScaleOfLevel(int level) {
  const bool large = (level >= 1 && level <= 16) || level == 40 || level == 57 || level == 69 || level == 74;
  return large ? 0.8f : 0.7f;
}

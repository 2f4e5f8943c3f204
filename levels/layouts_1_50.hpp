#pragma once
// Board layouts of levels 1 to 50 in row notation (see ParseLevelRows).
#include <span>

struct LevelRows {
  int level;
  const char* rows;
};

extern const std::span<const LevelRows> kLayouts1To10;
extern const std::span<const LevelRows> kLayouts11To50;

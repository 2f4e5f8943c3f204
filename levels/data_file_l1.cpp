#include "levels/data_file_l1.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "levels/layouts_1_50.hpp"
#include "levels/tile_counts.hpp"

const char* RowsOfLevel1To50(int level) {
  if (level == 40) level = 12;  // levels 12 and 40 share one layout
  for (const LevelRows& l : kLayouts1To10)
    if (l.level == level) return l.rows;
  for (const LevelRows& l : kLayouts11To50)
    if (l.level == level) return l.rows;
  return nullptr;
}

void DataFile_L1::WriteLevel(int level) {
  if (level < 1 || level > 50) return;
  const char* rows = RowsOfLevel1To50(level);
  if (!rows) return;
  auto points = ParseLevelRows(rows);
  if (!points || static_cast<int>(points->size()) != TileCountOfLevel(level)) {
    eng::logMessage(eng::LogLevel::Error, "levels", "layout of level " + std::to_string(level) + " is malformed");
    return;
  }
  WriteTilePositions(*points);
}

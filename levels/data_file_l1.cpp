#include "levels/data_file_l1.hpp"

#include <string>

#include "app/globals.hpp"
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
  // Levels 47 to 49 take their base y from isIphon5. Only the flag-set variant (base y 777)
  // exists, and start-up always sets the flag; with the flag clear they fall back to it.
  if (level >= 47 && level <= 49 && !isIphon5)
    eng::logMessage(eng::LogLevel::Warn, "levels",
                    "level " + std::to_string(level) + " has only its isIphon5 layout; using it");
  auto points = ParseLevelRows(rows);
  if (!points || static_cast<int>(points->size()) != TileCountOfLevel(level)) {
    eng::logMessage(eng::LogLevel::Error, "levels", "layout of level " + std::to_string(level) + " is malformed");
    return;
  }
  WriteTilePositions(*points);
}

#include "levels/data_file_l3.hpp"

#include <string>

#include "app/globals.hpp"
#include "engine/core/log.hpp"
#include "levels/layouts_101_120.hpp"
#include "levels/tile_counts.hpp"

// Every position is the design scale times the entry's anchor plus the entry's offset, the
// offset added unscaled, in single precision.
void DataFile_L3::WriteLevel(int level) {
  const L3Layout* layout = LayoutOfLevel101To120(level);
  if (!layout) return;
  if (layout->tileCount() != TileCountOfLevel(level)) {
    eng::logMessage(eng::LogLevel::Error, "levels",
                    "layout of level " + std::to_string(level) + " does not match its tile count");
    return;
  }
  const float sx = DesignScaleX(), sy = DesignScaleY();
  for (const L3Row& row : layout->rows) {
    const L3Point anchor = layout->anchors[row.anchor];
    const int n = row.last - row.first + 1;
    for (int k = 0; k < n; ++k) {
      const float dx = static_cast<float>(row.x.valueAt(k, n) - anchor.x);
      const float dy = static_cast<float>(row.y.valueAt(k, n) - anchor.y);
      TilePOS[row.first + k] = {sx * static_cast<float>(anchor.x) + dx, sy * static_cast<float>(anchor.y) + dy};
    }
  }
}

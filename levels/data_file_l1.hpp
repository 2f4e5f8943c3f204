#pragma once
// The level layout layer of levels 1 to 50.
#include "levels/layout_layer.hpp"

class DataFile_L1 : public LevelLayoutLayer {
 protected:
  void WriteLevel(int level) override;
};

// Row notation of levels 1 to 50, by level; null for other levels.
const char* RowsOfLevel1To50(int level);

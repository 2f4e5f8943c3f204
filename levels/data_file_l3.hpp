#pragma once
// The level layout layer of levels 101 to 120.
#include "levels/layout_layer.hpp"

class DataFile_L3 : public LevelLayoutLayer {
 protected:
  void WriteLevel(int level) override;
};

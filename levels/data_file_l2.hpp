#pragma once
// The level layout layer of levels 51 to 100.
#include "levels/layout_layer.hpp"

class DataFile_L2 : public LevelLayoutLayer {
 protected:
  void WriteLevel(int level) override;
};

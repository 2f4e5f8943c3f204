#pragma once
// Puts the game's shared state back to its values at load, for a fresh run in one process.
#include "app/globals.hpp"

namespace test {

inline void ResetSharedState() {
  SelectedPlayArea = 1;
  TotalHint = TotalUndo = TotalShuffle = SelectedTheme = 0;
  isVideoFlag = 0;
  isVideoRunning = false;
  RewardGet = false;
  Scale_XY = 1.0f;
  isIphon5 = 0;
  isMusic = isVocal = 1;
  for (auto& p : TilePOS) p = {0, 0};
}

}  // namespace test

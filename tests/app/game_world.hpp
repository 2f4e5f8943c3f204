#pragma once
// A fresh headless world with the game's shared state back at its load-time values.
#include <gtest/gtest.h>

#include "app/globals.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/services/store.hpp"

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

class GameWorld : public ::testing::Test {
 protected:
  GameWorld() { ResetSharedState(); }
  ~GameWorld() override { ResetSharedState(); }
  eng::headless::Harness h;
};

}  // namespace test

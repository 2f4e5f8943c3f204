#pragma once
// A fresh headless world with the game's shared state back at its load-time values.
#include <gtest/gtest.h>

#include "app/globals.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/services/store.hpp"
#include "tests/app/shared_state.hpp"

namespace test {

class GameWorld : public ::testing::Test {
 protected:
  GameWorld() { ResetSharedState(); }
  ~GameWorld() override { ResetSharedState(); }
  eng::headless::Harness h;
};

}  // namespace test

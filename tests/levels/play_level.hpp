#pragma once
// The play area of one level as the game starts it, for tests and the layout dump.
#include "app/globals.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/scene/scene.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"

namespace test {

// Runs the level's play area for a second with the layout factors start-up sets; the area,
// or null when the scene holds none.
inline PlayArea* PlayLevel(eng::headless::Harness& h, int level) {
  isIphon5 = 1;
  Scale_XY = 0.8f;
  SelectedPlayArea = level;
  eng::RefPtr<eng::Scene> scene = PlayArea::createScene();
  h.stage().runWithScene(scene);
  h.runFor(1.0);
  for (const auto& child : scene->children())
    if (auto* area = dynamic_cast<PlayArea*>(child.get())) return area;
  return nullptr;
}

}  // namespace test

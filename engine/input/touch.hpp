#pragma once
// A touch as listeners see it and the listener a node registers.
#include <functional>

#include "engine/core/geometry.hpp"

namespace eng {

struct Touch {
  int id = 0;
  Vec2 location;  // drawing space (design units, origin lower left)
  Vec2 view;      // view space (pixels of the frame, origin upper left)
};

// A single-touch listener. Began decides whether the listener takes the touch; moved, ended
// and cancelled then reach it for that touch only. A swallowing listener that takes a touch
// keeps it from every listener below it.
struct TouchListener {
  std::function<bool(const Touch&)> began;
  std::function<void(const Touch&)> moved;
  std::function<void(const Touch&)> ended;
  std::function<void(const Touch&)> cancelled;
  bool swallow = false;
};

}  // namespace eng

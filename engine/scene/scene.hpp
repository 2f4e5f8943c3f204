#pragma once
// A scene: the root of one screen's graph, window-sized, placed by its lower-left corner.
#include "engine/scene/node.hpp"

namespace eng {

class Scene : public Node {
 public:
  static RefPtr<Scene> create();

 protected:
  Scene();
};

}  // namespace eng

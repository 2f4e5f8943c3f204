#pragma once
// Layers: window-sized ones (scaled about the window centre) and bare ones of size 0 x 0 that
// screen classes derive from; each can receive the back key.
#include "engine/input/keys.hpp"
#include "engine/scene/node.hpp"

namespace eng {

class Layer : public Node {
 public:
  // A layer the size of the window.
  static RefPtr<Layer> create();
  // Switches this layer's back-key handling; switching it on twice registers it once.
  void setBackKeyEnabled(bool on);
  bool isBackKeyEnabled() const;
  // Called when a key is released while back-key handling is on.
  virtual void onKeyReleased(KeyCode key);

 protected:
  // A bare layer: content size 0 x 0, so it scales and turns about its own origin.
  Layer();
};

}  // namespace eng

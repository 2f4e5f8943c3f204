/*
 * Sizes scenes and created layers to the window and routes released keys from the input hub to a
 * layer's virtual handler.
 */
#include "engine/scene/layer.hpp"

#include "engine/input/input_hub.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"

namespace eng {

Scene::Scene() {
  setPositionIsCorner(true);
  setContentSize(Runtime::get().stage().winSize());
}

RefPtr<Scene> Scene::create() { return RefPtr<Scene>(new Scene()); }

Layer::Layer() { setPositionIsCorner(true); }

RefPtr<Layer> Layer::create() {
  RefPtr<Layer> layer(new Layer());
  layer->setContentSize(Runtime::get().stage().winSize());
  return layer;
}

void Layer::setBackKeyEnabled(bool on) {
  InputHub& input = Runtime::get().input();
  if (on) {
    input.setKeyListener(this, [this](KeyCode key) { onKeyReleased(key); });
  } else {
    // May be called from onKeyReleased: during a dispatch the hub only marks the record and frees
    // it afterwards.
    input.removeKeyListener(this);
  }
}

bool Layer::isBackKeyEnabled() const { return Runtime::get().input().hasKeyListener(this); }

void Layer::onKeyReleased(KeyCode) {}

}  // namespace eng

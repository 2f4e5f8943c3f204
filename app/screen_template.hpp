#pragma once
// The shape every screen, popup and level layout layer follows: a bare engine layer with an
// initialisation that builds it at once, a stored touch point, three touch handlers, the
// back key, and the members that gate input and play the tap sound.
#include <functional>

#include "engine/input/touch.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"

class ScreenLayer : public eng::Layer {
 public:
  // Builds the screen's content, then runs the common tail; always true.
  virtual bool init() = 0;

  // The touch handlers store the touch's location in the layer's own space; began takes
  // the touch (the listener does not swallow, so layers below still get it).
  virtual bool onTouchBegan(const eng::Touch& touch);
  virtual void onTouchMoved(const eng::Touch& touch);
  virtual void onTouchEnded(const eng::Touch& touch);

  // Switches this layer's back-key handling on.
  void KeyBackOn();
  // Switches the shared input dispatcher on, then this layer's back-key handling.
  void Touch_Enable();
  // Switches the shared input dispatcher off, then this layer's back-key handling.
  void Touch_Disable();
  // Plays "tap button.mp3" once.
  void Tap_Sound();

  void onEnter() override;
  void cleanup() override;

  eng::Vec2 touchPoint;

 protected:
  ScreenLayer() = default;
  // Registers the three handlers with the shared dispatcher at this layer's priority.
  void RegisterTouchListener();
  // Listener, KeyBackOn after 2.0 s, input off, Touch_Enable after 1.0 s.
  void CommonTail();

 private:
  void storeTouch(const eng::Touch& touch);
  bool announced_ = false;
};

// Builds one layer of a template class: zeroed members, touch point (0, 0), initialisation,
// reference counting. The caller adds it to its parent.
template <class T>
eng::RefPtr<T> BuildLayer() {
  eng::RefPtr<T> layer(new T());
  layer->touchPoint = {0, 0};
  layer->init();
  return layer;
}

// A new scene holding one new layer of the class.
template <class T>
eng::RefPtr<eng::Scene> CreateSceneOf() {
  eng::RefPtr<eng::Scene> scene = eng::Scene::create();
  scene->addChild(BuildLayer<T>());
  return scene;
}

// Press feedback of a button built at the rest scale (restX, restY): to 0.9 times the rest
// scale over 0.1 s and back over 0.1 s, then `then` if given. `keep` stays alive until the
// animation has run or been stopped.
void PressAnimation(eng::Node& button, float restX, float restY, std::function<void()> then = {},
                    eng::RefPtr<eng::Ref> keep = nullptr);

// 0.9 times a rest-scale component, formed in double precision and rounded once.
inline float PressedScale(float rest) { return static_cast<float>(0.9 * static_cast<double>(rest)); }

// A new sprite of the image at (x, y) with scale (sx, sy), added to the parent at order z.
eng::Sprite* AddSprite(eng::Node& parent, const char* image, float x, float y, float sx, float sy, int z = 0);

// The gift's rays turn for ever: two turns every ten seconds.
void TurnRays(eng::Node& rays);

/*
 * Gives screens and popups their shared input handling and a few drawing helpers. Dispatcher
 * touches reach the virtual handlers, which by default save the position in touchPoint.
 * CommonTail, run once a layer's content is built, holds input off for the first second. That
 * switch belongs to the shared dispatcher, so turning it off in one layer affects the others too.
 */
#include "app/screen_template.hpp"

#include "engine/input/input_hub.hpp"
#include "engine/services/audio.hpp"
#include "engine/services/runtime.hpp"
#include "engine/time/actions.hpp"

bool ScreenLayer::onTouchBegan(const eng::Touch& touch) {
  storeTouch(touch);
  return true;
}

void ScreenLayer::onTouchMoved(const eng::Touch& touch) { storeTouch(touch); }

void ScreenLayer::onTouchEnded(const eng::Touch& touch) { storeTouch(touch); }

void ScreenLayer::storeTouch(const eng::Touch& touch) {
  // When the location has no local equivalent, touchPoint keeps its previous value.
  if (auto local = toNodeSpace(touch.location)) touchPoint = *local;
}

void ScreenLayer::KeyBackOn() { setBackKeyEnabled(true); }

void ScreenLayer::Touch_Enable() {
  eng::Runtime::get().input().setEnabled(true);
  setBackKeyEnabled(true);
}

void ScreenLayer::Touch_Disable() {
  eng::Runtime::get().input().setEnabled(false);
  setBackKeyEnabled(false);
}

void ScreenLayer::Tap_Sound() { eng::audio::playEffect("tap button.mp3", false, 1.0f, 0.0f, 1.0f); }

void ScreenLayer::RegisterTouchListener() {
  eng::TouchListener l;
  l.swallow = false;
  // The lambdas hold a plain `this`, so the listener must not outlive the layer. The calls are
  // virtual, so subclass overrides run.
  l.began = [this](const eng::Touch& t) { return onTouchBegan(t); };
  l.moved = [this](const eng::Touch& t) { onTouchMoved(t); };
  l.ended = [this](const eng::Touch& t) { onTouchEnded(t); };
  eng::Runtime::get().input().addTouchListener(this, std::move(l));
}

void ScreenLayer::CommonTail() {
  RegisterTouchListener();
  scheduleOnce<&ScreenLayer::KeyBackOn>(2.0);
  eng::Runtime::get().input().setEnabled(false);
  scheduleOnce<&ScreenLayer::Touch_Enable>(1.0);
}

void ScreenLayer::onEnter() {
  eng::Layer::onEnter();
  // Layers over a screen (popups, layout layers) are reported once, when they first run.
  if (!announced_ && parent() && !dynamic_cast<eng::Scene*>(parent())) {
    // Stays set, so re-entry sends no second "add", and cleanup reports only layers announced
    // here.
    announced_ = true;
    eng::Runtime::get().emit("add", className());
  }
}

void ScreenLayer::cleanup() {
  // Reported only when taken off a screen that goes on running, not when its scene ends.
  if (announced_ && parent() && parent()->isRunning()) eng::Runtime::get().emit("remove", className());
  eng::Layer::cleanup();
}

void PressAnimation(eng::Node& button, float restX, float restY, std::function<void()> then,
                    eng::RefPtr<eng::Ref> keep) {
  // Targets come from the rest scale, not the current one: 0.8 goes to 0.72 and back to 0.8, even
  // if pressed again midway.
  std::vector<eng::RefPtr<eng::Action>> steps{eng::scaleTo(0.1, PressedScale(restX), PressedScale(restY)),
                                              eng::scaleTo(0.1, restX, restY)};
  if (then) steps.push_back(eng::call(std::move(then), std::move(keep)));
  button.runAction(eng::sequence(std::move(steps)));
}

eng::Sprite* AddSprite(eng::Node& parent, const char* image, float x, float y, float sx, float sy, int z) {
  eng::RefPtr<eng::Sprite> s = eng::Sprite::create(image);
  s->setPosition(x, y);
  s->setScale(sx, sy);
  parent.addChild(s, z);
  // The local reference ends here; the pointer relies on the parent keeping the sprite.
  return s.get();
}

void TurnRays(eng::Node& rays) {
  constexpr double kTurnSeconds = 10.0;
  // Whole turns, so each pass ends at the angle where it began.
  constexpr float kTurnDegrees = 720;
  rays.runAction(eng::repeatForever(eng::rotateBy(kTurnSeconds, kTurnDegrees)));
}

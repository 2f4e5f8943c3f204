/*
 * Turns touches on a sprite into Began, Moved, Ended and Cancelled events for one callback, and
 * swaps the image while the button is held. Touches come from the button's own listener,
 * registered on entering the scene, or from an enclosing scroll view that calls the same press
 * methods. pressed_ ties these together: pressBegan sets it, and the other three press methods do
 * nothing without it.
 */
#include "engine/scene/image_button.hpp"

#include "engine/scene/scroll_view.hpp"
#include "engine/scene/touch_listening.hpp"

namespace eng {

RefPtr<ImageButton> ImageButton::create(std::string_view normal, std::string_view pressed) {
  RefPtr<ImageButton> b(new ImageButton());
  b->setImages(normal, pressed);
  return b;
}

void ImageButton::setImages(std::string_view normal, std::string_view pressed) {
  normal_ = std::string(normal);
  pressedImage_ = std::string(pressed.empty() ? normal : pressed);
  setImage(pressed_ ? pressedImage_ : normal_);
}

bool ImageButton::hits(Vec2 p) const {
  if (!isVisibleInTree() || !enabled_) return false;
  auto local = toNodeSpace(p);
  return local && Rect{{0, 0}, contentSize()}.contains(*local);
}

void ImageButton::onEnter() {
  Sprite::onEnter();
  if (listening_) return;
  // Buttons inside a scroll view are driven by the view, which owns the touches of its area.
  for (Node* p = parent(); p; p = p->parent())
    if (dynamic_cast<VScrollView*>(p)) return;
  listenToTouches<&ImageButton::pressBegan, &ImageButton::pressMoved, &ImageButton::pressEnded,
                  &ImageButton::pressCancelled>(this, listening_);
}

void ImageButton::cleanup() {
  Sprite::cleanup();
  listening_ = false;
  pressed_ = false;
}

void ImageButton::emit(ButtonEvent e) {
  if (!callback_) return;
  // The callback may replace itself through setCallback or drop the last outside reference to the
  // button, so a copy and a reference are held during the call.
  auto cb = callback_;
  RefPtr<Node> keep(this);
  cb(*this, e);
}

bool ImageButton::pressBegan(const Touch& t) {
  if (!hits(t.location)) return false;
  pressed_ = true;
  setImage(pressedImage_);
  emit(ButtonEvent::Began);
  return true;
}

void ImageButton::pressMoved(const Touch&) {
  if (pressed_) emit(ButtonEvent::Moved);
}

void ImageButton::pressEnded(const Touch& t) {
  if (!pressed_) return;
  // State and image are reset before the event goes out, so the callback finds the button released
  // and may change its images.
  pressed_ = false;
  setImage(normal_);
  emit(hits(t.location) ? ButtonEvent::Ended : ButtonEvent::Cancelled);
}

void ImageButton::pressCancelled() {
  if (!pressed_) return;
  pressed_ = false;
  setImage(normal_);
  emit(ButtonEvent::Cancelled);
}

}  // namespace eng

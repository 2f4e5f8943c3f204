/*
 * Scrolls a single container vertically inside a clipped area. For content taller than the view,
 * its y runs from minY(), showing the top, up to 0, showing the bottom. Touches either drag the
 * container or go to the button under the finger. Between touches, update() runs an animated
 * scroll first, else settles an overscroll, else continues a fling.
 */
#include "engine/scene/scroll_view.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/scene/draw_context.hpp"
#include "engine/scene/image_button.hpp"
#include "engine/scene/touch_listening.hpp"

namespace eng {
namespace {

// With its corner as origin and anchor, the container's y is directly the scroll offset.
class Container final : public Node {
 public:
  Container() {
    setPositionIsCorner(true);
    setAnchorPoint({0, 0});
  }
};

constexpr float kDeceleration = 2400.0f;  // units per second squared of a fling
constexpr float kBounceBack = 10.0f;      // per second: how fast an overscroll settles

}  // namespace

VScrollView::VScrollView() : content_(new Container()) {
  setPositionIsCorner(true);
  setAnchorPoint({0, 0});
  addChild(content_);
}

RefPtr<VScrollView> VScrollView::create() { return RefPtr<VScrollView>(new VScrollView()); }

// Jumps to the top of the content. minY() reads the view size at this moment, so the view size has
// to be set first.
void VScrollView::setInnerSize(Size s) {
  content_->setContentSize(s);
  setContentY(minY());
}

// A view 300 high with content 1000 high gives -700.
float VScrollView::minY() const { return viewSize().height - content_->contentSize().height; }

void VScrollView::setContentY(float y) { content_->setPosition(0, y); }

void VScrollView::scrollToPercent(float percent, double seconds, bool decelerate) {
  // With minY() at -700, 0 percent gives -700 (top), 25 gives -525 and 100 gives 0 (bottom).
  const float target = minY() * (1 - percent / 100);
  if (seconds <= 0) {
    setContentY(target);
    animating_ = false;
    return;
  }
  animating_ = true;
  animFrom_ = content_->position().y;
  animTo_ = target;
  animTime_ = 0;
  animDuration_ = seconds;
  animDecelerate_ = decelerate;
  // Otherwise an earlier fling would resume when the animation ends.
  velocity_ = 0;
}

float VScrollView::percent() const {
  const float lo = minY();
  // Content exactly as high as the view has no range to divide by.
  if (lo == 0) return 0;
  return (1 - content_->position().y / lo) * 100;
}

void VScrollView::onEnter() {
  Node::onEnter();
  scheduleUpdate();
  listenToTouches<&VScrollView::began, &VScrollView::moved, &VScrollView::ended, &VScrollView::cancelled>(this,
                                                                                                          listening_);
}

void VScrollView::cleanup() {
  Node::cleanup();
  // Clearing the flag lets the next onEnter() register a listener again.
  listening_ = false;
  touch_ = -1;
  pressed_ = nullptr;
}

bool VScrollView::insideArea(Vec2 p) const {
  auto local = toNodeSpace(p);
  return local && Rect{{0, 0}, viewSize()}.contains(*local);
}

float VScrollView::localY(Vec2 p) const {
  auto local = toNodeSpace(p);
  // Without a local position the last y is reused, which reads as no movement.
  return local ? local->y : lastY_;
}

ImageButton* VScrollView::buttonAt(Vec2 p) const {
  ImageButton* found = nullptr;
  // The last button in drawing order that contains the point is the topmost.
  std::function<void(Node*)> walk = [&](Node* n) {
    for (const auto& child : n->children()) {
      if (auto* b = dynamic_cast<ImageButton*>(child.get()); b && b->hits(p)) found = b;
      walk(child.get());
    }
  };
  walk(content_.get());
  return found;
}

bool VScrollView::began(const Touch& t) {
  if (!touchEnabled_ || !isVisibleInTree() || !insideArea(t.location)) return false;
  // A further finger is taken but not followed: the other handlers ignore its id.
  if (touch_ >= 0) return true;
  touch_ = t.id;
  dragging_ = false;
  animating_ = false;
  velocity_ = 0;
  startY_ = lastY_ = localY(t.location);
  if (ImageButton* b = buttonAt(t.location); b && b->pressBegan(t)) pressed_ = b;
  return true;
}

void VScrollView::moved(const Touch& t) {
  if (t.id != touch_) return;
  const float y = localY(t.location);
  if (!dragging_ && std::fabs(y - startY_) > kDragThreshold) {
    dragging_ = true;
    if (pressed_) pressed_->pressCancelled();
    pressed_ = nullptr;
  }
  if (pressed_) pressed_->pressMoved(t);
  if (dragging_) {
    // Measured from the last move, not from the start, so crossing the threshold causes no jump:
    // touching at 100, then moving to 108 and 115, starts the drag with dy 7.
    float dy = y - lastY_;
    const float cy = content_->position().y;
    if (cy < minY() || cy > 0) dy *= bounce_ ? 0.5f : 0.0f;  // resistance past the ends
    float next = cy + dy;
    if (!bounce_) next = std::clamp(next, minY(), 0.0f);
    setContentY(next);
    // Treats one move as a sixtieth of a second: 5 units become 300 units per second.
    velocity_ = dy * 60.0f;
  }
  lastY_ = y;
}

void VScrollView::ended(const Touch& t) {
  if (t.id != touch_) return;
  touch_ = -1;
  // The local reference keeps the button alive through its handler, and pressed_ is already empty
  // if that handler leads back into this view.
  if (RefPtr<ImageButton> b = pressed_) {
    pressed_ = nullptr;
    if (insideArea(t.location)) {
      b->pressEnded(t);
    } else {
      b->pressCancelled();
    }
  }
  dragging_ = false;
}

void VScrollView::cancelled(const Touch& t) {
  if (t.id != touch_) return;
  touch_ = -1;
  if (pressed_) pressed_->pressCancelled();
  pressed_ = nullptr;
  dragging_ = false;
}

void VScrollView::update(float dt) {
  float y = content_->position().y;
  if (animating_) {
    animTime_ += dt;
    double t = std::min(1.0, animTime_ / animDuration_);
    // Ease-out: half the time covers three quarters of the way.
    if (animDecelerate_) t = 1 - (1 - t) * (1 - t);
    y = t >= 1 ? animTo_ : static_cast<float>(animFrom_ + (animTo_ - animFrom_) * t);
    if (animTime_ >= animDuration_) animating_ = false;
    setContentY(y);
    return;
  }
  if (touch_ >= 0) return;
  const float lo = minY();
  if (y < lo || y > 0) {
    const float target = y < lo ? lo : 0.0f;
    // Covers a share of the remaining distance, 0.16 of it at dt 0.016; the cap prevents
    // overshooting on long frames.
    const float k = std::min(1.0f, kBounceBack * dt);
    y += (target - y) * k;
    // The approach shrinks with the distance, so the last half unit is snapped.
    if (std::fabs(target - y) < 0.5f) y = target;
    velocity_ = 0;
    setContentY(y);
    return;
  }
  if (velocity_ != 0) {
    y += velocity_ * dt;
    const float slow = kDeceleration * dt;
    // Stops at zero instead of reversing; 300 units per second die out in 0.125 seconds.
    velocity_ = std::fabs(velocity_) <= slow ? 0 : velocity_ - std::copysign(slow, velocity_);
    if (!bounce_) y = std::clamp(y, lo, 0.0f);
    setContentY(y);
  }
}

void VScrollView::visit(DrawContext& ctx, const Affine& parentToWorld, bool parentVisible) {
  if (!parentVisible || !isVisible()) return;
  const Affine world = parentToWorld * nodeToParent();
  const int previous = ctx.pushClip(transformRect({{0, 0}, viewSize()}, world));
  // Only the container is visited, so nodes added to the view itself rather than to content() are
  // not drawn.
  content_->visit(ctx, world, true);
  ctx.popClip(previous);
  (void)scrollBar_;
  (void)scrollBarOpacity_;
}

}  // namespace eng

#pragma once
// A vertical scroll view: shows its content only inside its own area, drags and bounces, and
// drives the presses of the buttons it holds (a drag past a threshold cancels a press).
#include "engine/scene/node.hpp"

namespace eng {

class ImageButton;
struct Touch;

class VScrollView : public Node {
 public:
  static RefPtr<VScrollView> create();
  // The visible area, from the view's lower-left corner.
  void setViewSize(Size s) { setContentSize(s); }
  Size viewSize() const { return contentSize(); }
  // The scrolled node: add children here.
  Node& content() { return *content_; }
  void setInnerSize(Size s);
  Size innerSize() const { return content_->contentSize(); }
  void setBounce(bool on) { bounce_ = on; }
  void setTouchEnabled(bool on) { touchEnabled_ = on; }
  void setScrollBar(bool on, std::uint8_t opacity) {
    scrollBar_ = on;
    scrollBarOpacity_ = opacity;
  }
  // Scrolls so that the content's lower-left corner lies (view height - content height) x
  // (1 - percent / 100) above the view's; over the given time, slowing down if asked.
  void scrollToPercent(float percent, double seconds, bool decelerate);
  float percent() const;
  // Distance a press may travel before it turns into a scroll.
  static constexpr float kDragThreshold = 12.0f;

  void onEnter() override;
  void cleanup() override;
  void update(float dt) override;
  void visit(DrawContext& ctx, const Affine& parentToWorld, bool parentVisible) override;

 protected:
  VScrollView();

 private:
  bool began(const Touch& t);
  void moved(const Touch& t);
  void ended(const Touch& t);
  void cancelled(const Touch& t);
  bool insideArea(Vec2 drawingPoint) const;
  ImageButton* buttonAt(Vec2 drawingPoint) const;
  float minY() const;  // lowest content y: the content's top at the view's top
  void setContentY(float y);
  float localY(Vec2 drawingPoint) const;

  RefPtr<Node> content_;
  bool bounce_ = true;
  bool touchEnabled_ = true;
  bool scrollBar_ = true;
  std::uint8_t scrollBarOpacity_ = 255;
  bool listening_ = false;
  int touch_ = -1;
  bool dragging_ = false;
  float startY_ = 0, lastY_ = 0, velocity_ = 0;
  RefPtr<ImageButton> pressed_;
  // Animated scroll.
  bool animating_ = false;
  float animFrom_ = 0, animTo_ = 0;
  double animTime_ = 0, animDuration_ = 0;
  bool animDecelerate_ = false;
};

}  // namespace eng

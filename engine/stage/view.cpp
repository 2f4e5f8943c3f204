/*
 * Converts points between frame pixels and design units, flipping y: with a 768 by 1024 frame and
 * a 384 by 512 design, pixel (0, 1024) becomes (0, 0).
 */
#include "engine/stage/view.hpp"

namespace eng {

RefPtr<View> View::create(std::string title, Size frame) {
  RefPtr<View> v = make<View>();
  v->title_ = std::move(title);
  v->frame_ = frame;
  return v;
}

void View::setDesignResolution(Size design, FitPolicy) {
  design_ = design;
  hasDesign_ = true;
}

Vec2 View::viewToDrawing(Vec2 view) const {
  const Size d = designSize();
  return {view.x / scaleX(), d.height - view.y / scaleY()};
}

Vec2 View::drawingToView(Vec2 drawing) const {
  const Size d = designSize();
  return {drawing.x * scaleX(), (d.height - drawing.y) * scaleY()};
}

}  // namespace eng

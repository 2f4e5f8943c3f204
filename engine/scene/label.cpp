/*
 * Holds a text with its style, keeps the content size in step with them, and adds one text item
 * per draw. Whatever changes the text's extent ends in measure, so transforms and the quad use the
 * current size.
 */
#include "engine/scene/label.hpp"

#include "engine/scene/draw_context.hpp"
#include "engine/services/runtime.hpp"

namespace eng {

RefPtr<Label> Label::createTtf(std::string_view text, std::string_view font, float size, Size box, HAlign h, VAlign v) {
  RefPtr<Label> l(new Label());
  l->text_ = std::string(text);
  l->style_.font = std::string(font);
  l->style_.size = size;
  l->style_.hAlign = h;
  l->style_.vAlign = v;
  l->box_ = box;
  l->measure();
  return l;
}

void Label::setText(std::string_view text) {
  if (text == text_) return;
  text_ = std::string(text);
  measure();
}

void Label::enableOutline(Color4B color, int width) {
  style_.outlineColor = color;
  style_.outlineWidth = width;
  measure();
}

void Label::enableBold() {
  style_.bold = true;
  measure();
}

void Label::measure() {
  // The box counts only when both sides are above 0: 200 x 0 is measured from the text, just as 0
  // x 0 is.
  if (box_.width > 0 && box_.height > 0) {
    setContentSize(box_);
    return;
  }
  auto* text = Runtime::get().backend().text;
  setContentSize(text ? text->measure(style_, text_) : Size{});
}

void Label::draw(DrawContext& ctx, const Affine& world) {
  if (text_.empty()) return;
  backend::DrawItem item;
  item.kind = backend::DrawItem::Kind::Text;
  item.source = text_;
  // The item points at this label's own style, so the label has to live until the list has been
  // used.
  item.style = &style_;
  quadOf(world, contentSize(), item.quad);
  item.opacity = opacity();
  item.globalZ = globalZOrder();
  ctx.add(item);
}

}  // namespace eng

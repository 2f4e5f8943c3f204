/*
 * Declares a text node whose size is either a fixed box or the measured text. The box is set only
 * at creation, while text and style may change later.
 */
#pragma once
// A line of TrueType text; its content size is the measured text.
#include "engine/backend/backend.hpp"
#include "engine/scene/node.hpp"

namespace eng {

using backend::HAlign;
using backend::VAlign;

class Label : public Node {
 public:
  static RefPtr<Label> createTtf(std::string_view text, std::string_view font, float size, Size box = {},
                                 HAlign h = HAlign::Left, VAlign v = VAlign::Top);
  void setText(std::string_view text);
  const std::string& text() const { return text_; }
  // Colour does not affect the extent, so nothing is measured again, unlike with outline or bold.
  void setTextColor(Color3B c) { style_.color = c; }
  void enableOutline(Color4B color, int width);
  void enableBold();
  const backend::TextStyle& style() const { return style_; }
  std::string_view describe() const override { return text_; }

 protected:
  Label() = default;
  void draw(DrawContext& ctx, const Affine& world) override;

 private:
  void measure();
  std::string text_;
  backend::TextStyle style_;
  Size box_;
};

}  // namespace eng

/*
 * Crops the image as it fills instead of squeezing it: at 25 percent a 200-wide bar draws the
 * picture's left quarter over 50 units.
 */
#include "engine/scene/progress_bar.hpp"

#include <algorithm>

namespace eng {

RefPtr<ProgressBar> ProgressBar::create(std::string_view image) {
  RefPtr<ProgressBar> bar(new ProgressBar());
  bar->setImage(image);
  return bar;
}

void ProgressBar::draw(DrawContext& ctx, const Affine& world) {
  const float f = std::clamp(percent_, 0.0f, 100.0f) / 100.0f;
  const Size s = contentSize();
  drawTexture(ctx, world, {s.width * f, s.height}, 0, 0, f, 1);
}

}  // namespace eng

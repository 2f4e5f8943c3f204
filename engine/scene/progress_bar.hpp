#pragma once
// A bar drawn from an image that fills from its left edge to the right at full height.
#include "engine/scene/sprite.hpp"

namespace eng {

class ProgressBar : public Sprite {
 public:
  static RefPtr<ProgressBar> create(std::string_view image);
  // 0..100; values outside are clamped when drawn.
  void setPercent(float p) { percent_ = p; }
  float percent() const { return percent_; }

 protected:
  ProgressBar() = default;
  void draw(DrawContext& ctx, const Affine& world) override;

 private:
  float percent_ = 0;
};

}  // namespace eng

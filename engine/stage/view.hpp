#pragma once
// The game view: the frame (screen or window) in pixels, its title and the design resolution
// mapped onto it.
#include <string>

#include "engine/core/geometry.hpp"
#include "engine/core/ref.hpp"

namespace eng {

enum class FitPolicy { ExactFit };

class View : public Ref {
 public:
  // A view whose window carries the given title.
  static RefPtr<View> create(std::string title, Size frame = {768, 1024});
  const std::string& title() const { return title_; }
  Size frameSize() const { return frame_; }
  void setFrameSize(Size frame) { frame_ = frame; }
  // Exact fit: each axis stretched by its own factor, no border, no crop.
  void setDesignResolution(Size design, FitPolicy policy);
  bool hasDesignResolution() const { return hasDesign_; }
  Size designSize() const { return hasDesign_ ? design_ : frame_; }
  float scaleX() const { return frame_.width / designSize().width; }
  float scaleY() const { return frame_.height / designSize().height; }
  // Frame pixels (y down) -> drawing space (design units, y up), and back.
  Vec2 viewToDrawing(Vec2 view) const;
  Vec2 drawingToView(Vec2 drawing) const;
  // Drawing-context attributes asked of the application.
  struct Attributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
  };
  void setAttributes(Attributes a) { attributes_ = a; }
  Attributes attributes() const { return attributes_; }

 private:
  std::string title_;
  Size frame_;
  Size design_;
  bool hasDesign_ = false;
  Attributes attributes_;
};

}  // namespace eng

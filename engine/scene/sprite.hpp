#pragma once
// A picture from an image file; its content size is the image's size.
#include "engine/scene/node.hpp"

namespace eng {

struct Texture;

class Sprite : public Node {
 public:
  // Never null; a missing file gives a 0 x 0 sprite and a log line.
  static RefPtr<Sprite> create(std::string_view image);
  // Shows another image and takes its size; the same file again changes nothing.
  void setImage(std::string_view image);
  const std::string& image() const;
  void setColor(Color3B c) { color_ = c; }
  Color3B color() const { return color_; }
  std::string_view describe() const override { return image(); }

 protected:
  Sprite() = default;
  void draw(DrawContext& ctx, const Affine& world) override;
  // Draws the texture's part [u0, u1] x [v0, v1] stretched over w x h content units.
  void drawTexture(DrawContext& ctx, const Affine& world, Size size, float u0, float v0, float u1, float v1);

 private:
  const Texture* texture_ = nullptr;
  Color3B color_{255, 255, 255};
};

}  // namespace eng

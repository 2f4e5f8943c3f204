/*
 * Shows a texture from the runtime's cache as one quad. Choosing an image also resets the content
 * size, and drawing stretches the whole picture over whatever that size is by then.
 */
#include "engine/scene/sprite.hpp"

#include "engine/scene/draw_context.hpp"
#include "engine/scene/texture_cache.hpp"
#include "engine/services/runtime.hpp"

namespace eng {

RefPtr<Sprite> Sprite::create(std::string_view image) {
  RefPtr<Sprite> s(new Sprite());
  s->setImage(image);
  return s;
}

void Sprite::setImage(std::string_view image) {
  // Returning early also keeps a content size that was changed after the image was set.
  if (texture_ && texture_->name == image) return;
  texture_ = &Runtime::get().textures().get(image);
  setContentSize(texture_->size);
}

const std::string& Sprite::image() const {
  // Static, so the returned reference stays valid when there is no texture.
  static const std::string none;
  return texture_ ? texture_->name : none;
}

void Sprite::draw(DrawContext& ctx, const Affine& world) { drawTexture(ctx, world, contentSize(), 0, 0, 1, 1); }

void Sprite::drawTexture(DrawContext& ctx, const Affine& world, Size size, float u0, float v0, float u1, float v1) {
  // Checked before ctx.add(), so nothing empty is queued.
  if (!texture_ || texture_->missing || size.width <= 0 || size.height <= 0) return;
  backend::DrawItem& item = ctx.add(globalZOrder());
  item.kind = backend::DrawItem::Kind::Image;
  item.texture = texture_->id;
  item.source = texture_->name;
  quadOf(world, size, item.quad);
  item.u0 = u0;
  item.v0 = v0;
  item.u1 = u1;
  item.v1 = v1;
  item.opacity = opacity();
  item.tint = color_;
}

}  // namespace eng

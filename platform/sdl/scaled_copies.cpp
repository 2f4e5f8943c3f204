#include "platform/sdl/scaled_copies.hpp"

#include <algorithm>
#include <functional>

#include "engine/core/string_hash.hpp"

namespace eng::sdl {

std::size_t ScaledCopies::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>{}(k.from);
  for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) hashMix(h, static_cast<std::size_t>(v));
  return h;
}

ScaledCopies::~ScaledCopies() {
  for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.picture.texture);
}

Picture* ScaledCopies::copyFor(Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, int targetWidth,
                               int targetHeight, const SDL_Rect* clip) {
  // The software renderer truncates a copy's x, y, width and height to whole pixels each; a
  // region it draws at its own size, or one cut by the target's edge or the clip, it scales in
  // other ways.
  const auto x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
  const auto w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
  if (w <= 0 || h <= 0 || (w == src.w && h == src.h)) return nullptr;
  // The renderer refuses to scale beyond this; such a copy goes the plain way (drawing nothing).
  if (std::max({w, h, src.w, src.h}) > SDL_MAX_UINT16) return nullptr;
  if (x < 0 || y < 0 || x + w > targetWidth || y + h > targetHeight) return nullptr;
  if (clip && (x < clip->x || y < clip->y || x + w > clip->x + clip->w || y + h > clip->y + clip->h)) return nullptr;
  const Key key{picture.texture, src.x, src.y, src.w, src.h, w, h};
  if (auto it = copies_.find(key); it != copies_.end()) {
    it->second.lastUsed = frames_;
    return &it->second.picture;
  }
  // Scaled by the renderer itself, as it scales before blending: the region, unmodulated and
  // unblended, copied over a target of the size.
  Uint32 format = 0;
  if (SDL_QueryTexture(picture.texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  SDL_Texture* made = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!made) return nullptr;
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, made) != 0) {
    SDL_DestroyTexture(made);
    return nullptr;
  }
  preparePicture(picture, {255, 255, 255, 255}, SDL_BLENDMODE_NONE);
  const bool drawn = SDL_RenderCopy(renderer_, picture.texture, &src, nullptr) == 0;
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, clip);  // switching the target dropped it
  if (!drawn) {
    SDL_DestroyTexture(made);
    return nullptr;
  }
  Picture& out =
      copies_.emplace(key, Copy{Picture{made, w, h, picture.opaque, {{0, 0, w, h}}, SDL_BLENDMODE_NONE}, frames_})
          .first->second.picture;
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_NONE);
  ++made_;
  return &out;
}

void ScaledCopies::startFrame() {
  ++frames_;
  std::erase_if(copies_, [this](auto& entry) {
    if (entry.second.lastUsed + 1 >= frames_) return false;
    SDL_DestroyTexture(entry.second.picture.texture);
    return true;
  });
}

}  // namespace eng::sdl

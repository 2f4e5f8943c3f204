/*
 * Turns SDL surfaces into textures and keeps rendered text images for reuse. A text lookup goes by
 * a key of string views and copies the strings only on a miss. startList advances the counter that
 * dates each image and drives the periodic sweep, so it has to run once per list for the ages to
 * mean anything.
 */
#include "platform/sdl/textures.hpp"

#include <algorithm>
#include <functional>

#include "engine/core/string_hash.hpp"

namespace eng::sdl {
namespace {

// Text images not drawn for this many lists are released (counters change every second).
constexpr std::uint64_t kTextKeepLists = 300;

const backend::TextStyle& styleOf(const backend::DrawItem& item) {
  static const backend::TextStyle plain;
  return item.style ? *item.style : plain;
}

}  // namespace

Picture uploadPicture(SDL_Renderer* renderer, SDL_Surface* surface) {
  Picture picture;
  picture.texture = SDL_CreateTextureFromSurface(renderer, surface);
  picture.width = surface->w;
  picture.height = surface->h;
  // Freed whether or not the texture was made, so the caller must not touch the surface again.
  SDL_FreeSurface(surface);
  if (picture.texture) {
    // Matches the Picture's default blend value; setBlend trusts that field and would otherwise
    // skip a needed change.
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
  }
  return picture;
}

void preparePicture(Picture& p, SDL_Color c, SDL_BlendMode blend) {
  SDL_SetTextureColorMod(p.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(p.texture, c.a);
  setBlend(p, blend);
}

void setBlend(Picture& p, SDL_BlendMode blend) {
  if (blend == p.blend) return;
  SDL_SetTextureBlendMode(p.texture, blend);
  p.blend = blend;
}

std::size_t TextTextures::TextHash::operator()(const TextKeyView& k) const {
  std::size_t h = std::hash<std::string_view>{}(k.text);
  hashMix(h, std::hash<std::string_view>{}(k.font));
  hashMix(h, static_cast<std::size_t>(k.size));
  // Packs the colour into 24 bits: (255, 128, 0) mixes in as 0xFF8000.
  hashMix(h, (std::size_t{k.color.r} << 16) | (std::size_t{k.color.g} << 8) | k.color.b);
  hashMix(h, static_cast<std::size_t>(k.bold) | (static_cast<std::size_t>(k.align) << 1));
  hashMix(h, static_cast<std::size_t>(k.outlineWidth));
  hashMix(h, (std::size_t{k.outlineColor.r} << 24) | (std::size_t{k.outlineColor.g} << 16) |
                 (std::size_t{k.outlineColor.b} << 8) | k.outlineColor.a);
  return h;
}

TextTextures::~TextTextures() {
  for (auto& [key, entry] : texts_)
    if (entry.picture.texture) SDL_DestroyTexture(entry.picture.texture);
}

Picture* TextTextures::text(const backend::DrawItem& item) {
  const backend::TextStyle& style = styleOf(item);
  // A negative outline width is stored as 0, so styles with -1 and 0 share one entry.
  const TextKeyView key{item.source,        style.font,
                        pixelSize(style),   style.color,
                        style.bold,         std::max(0, style.outlineWidth),
                        style.outlineColor, static_cast<std::uint8_t>(style.hAlign)};
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUsed = lists_;
    return it->second.picture.texture ? &it->second.picture : nullptr;
  }
  Picture picture;
  if (SDL_Surface* surface = fonts_.render(style, item.source)) {
    ++renders_;
    picture = uploadPicture(renderer_, surface);
    picture.visibleRects = {{0, 0, picture.width, picture.height}};
  }
  // Kept even when empty (missing font): the font's log line is written once, not per frame.
  auto [it, added] = texts_.emplace(TextKey{std::string(key.text), std::string(key.font), key.size, key.color, key.bold,
                                            key.outlineWidth, key.outlineColor, key.align},
                                    TextImage{picture, lists_});
  // Points into the map's node, which later insertions do not move; it stays good until startList
  // erases the entry.
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

void TextTextures::startList() {
  // Sweeps only on multiples of 300: an image last drawn in list 1 has age 299 at list 300, stays,
  // and goes at list 600.
  if (++lists_ % kTextKeepLists != 0) return;
  std::erase_if(texts_, [this](auto& entry) {
    if (lists_ - entry.second.lastUsed < kTextKeepLists) return false;
    if (entry.second.picture.texture) SDL_DestroyTexture(entry.second.picture.texture);
    return true;
  });
}

}  // namespace eng::sdl

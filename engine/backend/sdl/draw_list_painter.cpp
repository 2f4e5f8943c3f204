#include "engine/backend/sdl/draw_list_painter.hpp"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.hpp"

namespace eng::sdl {
namespace {

// Text images not drawn for this many paints are released (counters change every second).
constexpr std::uint64_t kTextKeepPaints = 300;

const backend::TextStyle& styleOf(const backend::DrawItem& item) {
  static const backend::TextStyle plain;
  return item.style ? *item.style : plain;
}

void mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

}  // namespace

std::size_t DrawListPainter::TextHash::operator()(const TextKeyView& k) const {
  std::size_t h = std::hash<std::string_view>{}(k.text);
  mix(h, std::hash<std::string_view>{}(k.font));
  mix(h, static_cast<std::size_t>(k.size));
  mix(h, (std::size_t{k.color.r} << 16) | (std::size_t{k.color.g} << 8) | k.color.b);
  mix(h, static_cast<std::size_t>(k.bold) | (static_cast<std::size_t>(k.align) << 1));
  mix(h, static_cast<std::size_t>(k.outlineWidth));
  mix(h, (std::size_t{k.outlineColor.r} << 24) | (std::size_t{k.outlineColor.g} << 16) |
             (std::size_t{k.outlineColor.b} << 8) | k.outlineColor.a);
  return h;
}

DrawListPainter::DrawListPainter(SDL_Renderer* renderer, backend::Assets& assets)
    : renderer_(renderer), assets_(assets), fonts_(assets) {}

DrawListPainter::~DrawListPainter() {
  for (auto& [name, texture] : images_)
    if (texture) SDL_DestroyTexture(texture);
  for (auto& [key, entry] : texts_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
}

SDL_Texture* DrawListPainter::image(std::string_view file) {
  if (auto it = images_.find(file); it != images_.end()) return it->second;
  ++imageLoads_;
  const std::string path = assets_.path(file);
  SDL_Texture* texture = path.empty() ? nullptr : IMG_LoadTexture(renderer_, path.c_str());
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  } else {
    logMessage(LogLevel::Warn, "render",
               "image \"" + std::string(file) + "\" cannot be loaded, it is not drawn: " +
                   (path.empty() ? std::string(backend::kNotAFile) : std::string(IMG_GetError())));
  }
  images_.emplace(std::string(file), texture);  // a missing file is remembered too: never retried per frame
  return texture;
}

SDL_Texture* DrawListPainter::text(const backend::DrawItem& item) {
  const backend::TextStyle& style = styleOf(item);
  const TextKeyView key{item.source,        style.font,         pixelSize(style),
                        style.color,        style.bold,         std::max(0, style.outlineWidth),
                        style.outlineColor, static_cast<std::uint8_t>(style.hAlign)};
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUsed = paints_;
    return it->second.texture;
  }
  SDL_Texture* texture = nullptr;
  if (SDL_Surface* surface = fonts_.render(style, item.source)) {
    ++textRenders_;
    texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
  }
  // Kept even when empty (missing font): the font's log line is written once, not per frame.
  texts_.emplace(TextKey{std::string(key.text), std::string(key.font), key.size, key.color, key.bold,
                         key.outlineWidth, key.outlineColor, key.align},
                 TextImage{texture, paints_});
  return texture;
}

void DrawListPainter::dropUnusedText() {
  if (paints_ % kTextKeepPaints != 0) return;
  std::erase_if(texts_, [this](auto& entry) {
    if (paints_ - entry.second.lastUsed < kTextKeepPaints) return false;
    if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
    return true;
  });
}

void DrawListPainter::paint(const backend::DrawList& list, int width, int height) {
  SDL_RenderSetViewport(renderer_, nullptr);  // the whole target
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  drawItems(list, width, height);
}

void DrawListPainter::paintOver(const backend::DrawList& list, int width, int height) {
  drawItems(list, width, height);
}

bool DrawListPainter::drawAxisAligned(SDL_Texture* texture, const SDL_Vertex v[4], SDL_Color color) {
  // Unrotated quads (nearly all of them) are drawn as rectangle copies: the software
  // renderer maps large textured triangles unevenly, a rectangle copy is exact.
  const bool aligned = v[0].position.y == v[1].position.y && v[2].position.y == v[3].position.y &&
                       v[0].position.x == v[3].position.x && v[1].position.x == v[2].position.x;
  if (!aligned) return false;
  const float x0 = std::min(v[0].position.x, v[1].position.x), x1 = std::max(v[0].position.x, v[1].position.x);
  const float y0 = std::min(v[0].position.y, v[3].position.y), y1 = std::max(v[0].position.y, v[3].position.y);
  const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  if (!texture) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &dst);
    return true;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
  const float u0 = v[3].tex_coord.x, u1 = v[2].tex_coord.x;  // upper-left, upper-right
  const float t0 = v[3].tex_coord.y, t1 = v[0].tex_coord.y;  // top, bottom
  const int sx0 = static_cast<int>(std::lround(std::min(u0, u1) * static_cast<float>(tw)));
  const int sx1 = static_cast<int>(std::lround(std::max(u0, u1) * static_cast<float>(tw)));
  const int sy0 = static_cast<int>(std::lround(std::min(t0, t1) * static_cast<float>(th)));
  const int sy1 = static_cast<int>(std::lround(std::max(t0, t1) * static_cast<float>(th)));
  if (sx1 <= sx0 || sy1 <= sy0) return true;
  const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
  int flip = SDL_FLIP_NONE;
  if ((v[1].position.x < v[0].position.x) != (u1 < u0)) flip |= SDL_FLIP_HORIZONTAL;
  if ((v[3].position.y > v[0].position.y) != (t0 > t1)) flip |= SDL_FLIP_VERTICAL;
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
  SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  return true;
}

void DrawListPainter::drawItems(const backend::DrawList& list, int width, int height) {
  ++paints_;
  dropUnusedText();
  // Exact fit: each axis by its own factor; drawing space is y up, the target y down.
  const float designW = list.design.width > 0 ? list.design.width : 768.0f;
  const float designH = list.design.height > 0 ? list.design.height : 1024.0f;
  const float sx = static_cast<float>(width) / designW;
  const float sy = static_cast<float>(height) / designH;
  auto toPixels = [&](Vec2 p) { return SDL_FPoint{p.x * sx, (designH - p.y) * sy}; };

  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  int clipInForce = -1;
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};

  for (const backend::DrawItem& item : list.items) {
    // Clip: an index outside the list's clips is treated as no clip.
    const int clip = item.clip >= 0 && static_cast<std::size_t>(item.clip) < list.clips.size() ? item.clip : -1;
    if (clip != clipInForce) {
      if (clip < 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
      } else {
        const Rect& r = list.clips[static_cast<std::size_t>(clip)];
        const int left = static_cast<int>(std::lround(r.minX() * sx));
        const int right = static_cast<int>(std::lround(r.maxX() * sx));
        const int top = static_cast<int>(std::lround((designH - r.maxY()) * sy));
        const int bottom = static_cast<int>(std::lround((designH - r.minY()) * sy));
        if (right <= left || bottom <= top) continue;  // an empty clip shows nothing
        const SDL_Rect rect{left, top, right - left, bottom - top};
        SDL_RenderSetClipRect(renderer_, &rect);
      }
      clipInForce = clip;
    }

    SDL_Texture* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    switch (item.kind) {
      case backend::DrawItem::Kind::Image:
        texture = image(item.source);
        if (!texture) continue;
        u0 = item.u0, v0 = item.v0, u1 = item.u1, v1 = item.v1;
        break;
      case backend::DrawItem::Kind::Text:
        if (item.source.empty()) continue;
        texture = text(item);
        if (!texture) continue;
        break;
      case backend::DrawItem::Kind::Fill:
        break;
    }
    const SDL_Color color{item.tint.r, item.tint.g, item.tint.b, item.opacity};
    // Corners: lower-left, lower-right, upper-right, upper-left; v runs down from the top.
    SDL_Vertex v[4] = {
        {toPixels(item.quad[0]), color, {u0, v1}},
        {toPixels(item.quad[1]), color, {u1, v1}},
        {toPixels(item.quad[2]), color, {u1, v0}},
        {toPixels(item.quad[3]), color, {u0, v0}},
    };
    if (!drawAxisAligned(texture, v, color)) SDL_RenderGeometry(renderer_, texture, v, 4, kIndices, 6);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace eng::sdl

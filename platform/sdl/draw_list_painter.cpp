/*
 * Turns a draw list into SDL calls, one item after another in list order. An item is first
 * resolved to a picture (an image file, a rendered text, or none for a plain fill), then its
 * corners are mapped to pixels, and it is drawn as a rectangle copy when upright or as two
 * triangles when turned. Pictures are cached by name, with a second table by handle that points
 * into the first. The target size and clip noted while walking the list are what the rectangle
 * path reads when it asks for a scaled copy.
 */
#include "platform/sdl/draw_list_painter.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "platform/sdl/picture_loading.hpp"

namespace eng::sdl {

DrawListPainter::DrawListPainter(SDL_Renderer* renderer, backend::Assets& assets)
    : renderer_(renderer), assets_(assets), texts_(renderer, assets), scaled_(renderer) {
  SDL_RendererInfo info;
  // If the query fails this stays false, and pictures are then drawn without scaled copies.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

DrawListPainter::~DrawListPainter() {
  // The handle table only borrows entries of this map, so textures are destroyed here alone, while
  // the renderer still exists.
  for (auto& [name, picture] : images_)
    if (picture.texture) SDL_DestroyTexture(picture.texture);
}

Picture* DrawListPainter::image(const backend::DrawList& list, std::size_t index) {
  const backend::DrawItem& item = list.items[index];
  const backend::TextureId handle = item.texture;
  // The usual path once a picture has been met: an index lookup with no string hashing.
  if (handle < byHandle_.size() && byHandle_[handle])
    return byHandle_[handle]->texture ? byHandle_[handle] : nullptr;  // a file that failed stays undrawn
  auto it = images_.find(item.source);
  if (it == images_.end()) {
    // Adds an entry for this item's name even when the file fails, so the second find succeeds.
    // That holds because the item is an image that drawItems has not skipped as hidden.
    loadNew(list, index);
    it = images_.find(item.source);
  }
  // Handles at or past the limit are looked up by name on every draw, which bounds the table's
  // size. The stored pointers survive later insertions because an unordered_map never moves its
  // elements, and nothing is erased from images_.
  if (handle != backend::kNoTexture && handle < backend::kTextureTableLimit) {
    if (handle >= byHandle_.size()) byHandle_.resize(handle + 1, nullptr);
    byHandle_[handle] = &it->second;
  }
  return it->second.texture ? &it->second : nullptr;
}

// Gathers the image at from and the unseen images after it in the list, so that a new screen is
// decoded as one batch instead of one file per item.
void DrawListPainter::loadNew(const backend::DrawList& list, std::size_t from) {
  std::vector<DecodedPicture> jobs;
  for (std::size_t i = from; i < list.items.size(); ++i) {
    const backend::DrawItem& item = list.items[i];
    if (item.kind != backend::DrawItem::Kind::Image || ((shortcuts_ & kSkipHidden) && item.opacity == 0)) continue;
    // The item at from needs no check, as the caller has just found it missing. Later ones are
    // dropped if already cached, failed files included, or already queued.
    if (i != from &&
        (images_.contains(item.source) ||
         std::any_of(jobs.begin(), jobs.end(), [&](const DecodedPicture& d) { return d.name == item.source; })))
      continue;
    DecodedPicture& job = jobs.emplace_back();
    job.name = item.source;
    job.path = assets_.path(item.source);
  }
  std::vector<Picture> pictures(jobs.size());
  decodePictures(jobs, [&](DecodedPicture& d) {
    if (!d.surface) return;
    // The job's position in the vector picks its result slot, so results land correctly in
    // whatever order the jobs finish. jobs must not grow from here on.
    Picture& picture = pictures[static_cast<std::size_t>(&d - jobs.data())];
    picture = uploadPicture(renderer_, std::exchange(d.surface, nullptr));
    d.pixels.reset();
    // Read at once, before another SDL call can replace the error text.
    if (!picture.texture) d.error = SDL_GetError();
    picture.opaque = d.opaque;
    picture.visibleRects = std::move(d.visibleRects);
  });
  for (std::size_t i = 0; i < jobs.size(); ++i) {  // in drawing order, as they would have been met one by one
    ++imageLoads_;
    const DecodedPicture& d = jobs[i];
    if (!pictures[i].texture)
      logMessage(
          LogLevel::Warn, "render",
          "image \"" + d.name + "\" cannot be loaded, it is not drawn: " + backend::whyNotLoaded(d.path, d.error));
    if (pictures[i].texture && d.offFastPath && !offFastPathSaid_) {
      // Said once: a shipped picture read the slow way is worth knowing about, not per file.
      offFastPathSaid_ = true;
      logMessage(LogLevel::Info, "render",
                 "image \"" + d.name + "\" is read by SDL_image, not the quick PNG reader: " + d.offFastPath +
                     " (said for the first such picture only)");
    }
    images_.emplace(d.name, pictures[i]);  // a missing file is remembered too: never retried per frame
  }
}

void DrawListPainter::paint(const backend::DrawList& list, int width, int height) {
  // Only paint starts a new frame for the scaled copies; a list drawn through paintOver belongs to
  // the frame already under way.
  scaled_.startFrame();
  SDL_RenderSetViewport(renderer_, nullptr);  // the whole target
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  drawItems(list, width, height);
}

void DrawListPainter::paintOver(const backend::DrawList& list, int width, int height) {
  drawItems(list, width, height);
}

// True means the item is dealt with, even if nothing was drawn; false sends it on to the
// triangles. A null picture means a plain fill.
bool DrawListPainter::drawAxisAligned(Picture* picture, bool image, const SDL_Vertex v[4], SDL_Color color) {
  // Unrotated quads (nearly all of them) are drawn as rectangle copies: the software
  // renderer maps large textured triangles unevenly, a rectangle copy is exact.
  const bool aligned = v[0].position.y == v[1].position.y && v[2].position.y == v[3].position.y &&
                       v[0].position.x == v[3].position.x && v[1].position.x == v[2].position.x;
  if (!aligned) return false;
  const float x0 = std::min(v[0].position.x, v[1].position.x), x1 = std::max(v[0].position.x, v[1].position.x);
  const float y0 = std::min(v[0].position.y, v[3].position.y), y1 = std::max(v[0].position.y, v[3].position.y);
  SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  if (!picture) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(renderer_, &dst);
    return true;
  }
  const int tw = picture->width, th = picture->height;
  const float u0 = v[3].tex_coord.x, u1 = v[2].tex_coord.x;  // upper-left, upper-right
  const float t0 = v[3].tex_coord.y, t1 = v[0].tex_coord.y;  // top, bottom
  // Texture coordinates become whole source pixels: u from 0.25 to 0.5 on a picture 256 wide gives
  // 64 to 128. The smaller one comes first, since mirroring is carried by flip instead.
  const int sx0 = static_cast<int>(std::lround(std::min(u0, u1) * static_cast<float>(tw)));
  const int sx1 = static_cast<int>(std::lround(std::max(u0, u1) * static_cast<float>(tw)));
  const int sy0 = static_cast<int>(std::lround(std::min(t0, t1) * static_cast<float>(th)));
  const int sy1 = static_cast<int>(std::lround(std::max(t0, t1) * static_cast<float>(th)));
  // A source area that rounds to nothing is finished, not handed to the triangles.
  if (sx1 <= sx0 || sy1 <= sy0) return true;
  SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
  int flip = SDL_FLIP_NONE;
  // A mirrored quad and mirrored texture coordinates cancel out, so a flip is needed only when
  // exactly one of the two is reversed.
  if ((v[1].position.x < v[0].position.x) != (u1 < u0)) flip |= SDL_FLIP_HORIZONTAL;
  if ((v[3].position.y > v[0].position.y) != (t0 > t1)) flip |= SDL_FLIP_VERTICAL;
  const std::vector<SDL_Rect>& visible = picture->visibleRects;
  // False only when a single visible rectangle covers the whole source area, in which case cutting
  // would gain nothing.
  const bool margins = visible.size() != 1 || visible[0].x > src.x || visible[0].y > src.y ||
                       visible[0].x + visible[0].w < src.x + src.w || visible[0].y + visible[0].h < src.y + src.h;
  // With alpha 255 in both the picture and the colour, blending would yield the source pixel
  // anyway, so a plain copy gives the same result.
  const bool copy = (shortcuts_ & kOpaqueCopies) && picture->opaque && color.a == 255;
  const SDL_BlendMode blend = copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if ((shortcuts_ & kVisibleCells) && margins && flip == SDL_FLIP_NONE && dst.w == static_cast<float>(src.w) &&
      dst.h == static_cast<float>(src.h) && dst.x == std::floor(dst.x) && dst.y == std::floor(dst.y)) {
    // Drawn 1:1 at whole pixels: cutting both rectangles by the same whole pixels moves no
    // pixel, and what is left out is fully transparent.
    preparePicture(*picture, color, blend);
    // Only these rectangles are drawn, so together they have to hold every pixel that is not fully
    // transparent. The offset inside the source carries over: with src.x 64 and dst.x 100, a part
    // starting at 70 lands at 106.
    for (const SDL_Rect& part : visible) {
      SDL_Rect cut;
      if (!SDL_IntersectRect(&src, &part, &cut)) continue;
      const SDL_FRect to{dst.x + static_cast<float>(cut.x - src.x), dst.y + static_cast<float>(cut.y - src.y),
                         static_cast<float>(cut.w), static_cast<float>(cut.h)};
      SDL_RenderCopyExF(renderer_, picture->texture, &cut, &to, 0, nullptr, SDL_FLIP_NONE);
    }
    return true;
  }
  Picture* done = nullptr;
  // Limited to image files because their pictures live as long as the painter; a text's picture
  // has no such guarantee. When no copy is returned, the ordinary scaled draw below takes over.
  if (image && flip == SDL_FLIP_NONE && software_ && (shortcuts_ & kScaledCopies)) {
    done = scaled_.copyFor(*picture, src, dst, targetWidth_, targetHeight_, clipped_ ? &clipRect_ : nullptr);
  }
  if (done) {
    preparePicture(*done, color, blend);
    // The copy already holds just the source area at its drawn size, so it is used whole.
    SDL_RenderCopyF(renderer_, done->texture, nullptr, &dst);
    return true;
  }
  preparePicture(*picture, color, blend);
  SDL_RenderCopyExF(renderer_, picture->texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  return true;
}

void DrawListPainter::drawItems(const backend::DrawList& list, int width, int height) {
  texts_.startList();
  targetWidth_ = width;
  targetHeight_ = height;
  clipped_ = false;
  // Exact fit: each axis by its own factor; drawing space is y up, the target y down.
  const float designW = list.design.width > 0 ? list.design.width : 768.0f;
  const float designH = list.design.height > 0 ? list.design.height : 1024.0f;
  const float sx = static_cast<float>(width) / designW;
  const float sy = static_cast<float>(height) / designH;
  // With a 768 x 1024 design on a 1536 x 2048 target both factors are 2, and the point (100, 1000)
  // lands at (200, 48).
  auto toPixels = [&](Vec2 p) { return SDL_FPoint{p.x * sx, (designH - p.y) * sy}; };

  // Applies to fills, which have no texture to carry a blend mode; without it their opacity would
  // have no effect.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Assumes that no clip is set on entry, which the reset at the end of this method leaves true
  // for the next list.
  int clipInForce = -1;
  // Two triangles sharing the diagonal from lower-left to upper-right.
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};

  for (std::size_t index = 0; index < list.items.size(); ++index) {
    const backend::DrawItem& item = list.items[index];
    if ((shortcuts_ & kSkipHidden) && item.opacity == 0) continue;  // shows nothing
    // Clip: an index outside the list's clips is treated as no clip.
    const int clip = item.clip >= 0 && static_cast<std::size_t>(item.clip) < list.clips.size() ? item.clip : -1;
    if (clip != clipInForce) {
      if (clip < 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipped_ = false;
      } else {
        const Rect& r = list.clips[static_cast<std::size_t>(clip)];
        // Edges are rounded rather than sizes, so two clips that share an edge in design units
        // meet without a gap or overlap.
        const int left = static_cast<int>(std::lround(r.minX() * sx));
        const int right = static_cast<int>(std::lround(r.maxX() * sx));
        const int top = static_cast<int>(std::lround((designH - r.maxY()) * sy));
        const int bottom = static_cast<int>(std::lround((designH - r.minY()) * sy));
        // Leaves clipInForce alone because the renderer still has the previous clip; the next item
        // compares against what is really set.
        if (right <= left || bottom <= top) continue;  // an empty clip shows nothing
        const SDL_Rect rect{left, top, right - left, bottom - top};
        SDL_RenderSetClipRect(renderer_, &rect);
        clipRect_ = rect;
        clipped_ = true;
      }
      clipInForce = clip;
    }

    Picture* picture = nullptr;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    switch (item.kind) {
      case backend::DrawItem::Kind::Image:
        picture = image(list, index);
        if (!picture) continue;
        u0 = item.u0, v0 = item.v0, u1 = item.u1, v1 = item.v1;
        break;
      case backend::DrawItem::Kind::Text:
        if (item.source.empty()) continue;
        picture = texts_.text(item);
        if (!picture) continue;
        break;
      // The picture stays null, which the drawing calls below take as plain colour.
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
    if (drawAxisAligned(picture, item.kind == backend::DrawItem::Kind::Image, v, color)) continue;
    // Triangles take colour from their corners and ignore the texture's modulation.
    if (picture) setBlend(*picture, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, picture ? picture->texture : nullptr, v, 4, kIndices, 6);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace eng::sdl

#include "engine/backend/sdl/draw_list_painter.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/backend/picture_header.hpp"
#include "engine/backend/sdl/image_library.hpp"
#include "engine/backend/sdl/png_reader.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"

namespace eng::sdl {
namespace {

// Text images not drawn for this many paints are released (counters change every second).
constexpr std::uint64_t kTextKeepPaints = 300;
// Larger picture files are left to SDL_image, which reads them from the disk as it goes.
constexpr std::size_t kMaxPictureFile = std::size_t{256} << 20;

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
    : renderer_(renderer), assets_(assets), fonts_(assets) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

std::size_t DrawListPainter::ScaledHash::operator()(const ScaledKey& k) const {
  std::size_t h = std::hash<const void*>{}(k.from);
  for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) mix(h, static_cast<std::size_t>(v));
  return h;
}

DrawListPainter::~DrawListPainter() {
  for (auto& [name, picture] : images_)
    if (picture.texture) SDL_DestroyTexture(picture.texture);
  for (auto& [key, entry] : texts_)
    if (entry.picture.texture) SDL_DestroyTexture(entry.picture.texture);
  for (auto& [key, entry] : scaled_) SDL_DestroyTexture(entry.picture.texture);
}

namespace {

// A picture file decoded off the renderer's thread.
struct Decoded {
  std::string name, path;
  SDL_Surface* surface = nullptr;
  std::unique_ptr<unsigned char[]> pixels;  // what surface is drawn over, when it does not own them
  std::string error;
  bool opaque = false;
  std::vector<SDL_Rect> shown;
  // Known from the file's header before the pixels are decoded (else 0, 0 and unknown).
  int width = 0, height = 0;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
};

// Three-byte pictures become ARGB8888 with full alpha, the textures' own layout: the same
// colours, without the renderer's slower conversion at upload.
SDL_Surface* widen(SDL_Surface* s) {
  const Uint32 f = s->format->format;
  if (f != SDL_PIXELFORMAT_RGB24 && f != SDL_PIXELFORMAT_BGR24) return s;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return s;
  const int r = f == SDL_PIXELFORMAT_RGB24 ? 0 : 2, b = 2 - r;
  for (int y = 0; y < s->h; ++y) {
    const auto* in = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    auto* px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch);
    for (int x = 0; x < s->w; ++x, in += 3)
      px[x] = 0xFF000000u | (Uint32{in[r]} << 16) | (Uint32{in[1]} << 8) | Uint32{in[b]};
  }
  SDL_FreeSurface(s);
  return out;
}

// Side of the cells in which pictures are searched for fully transparent parts.
constexpr int kCell = 32;

// Whether every pixel is fully opaque, and rectangles holding every pixel that is not fully
// transparent: the cells with such a pixel, joined into runs along each row of cells, and
// runs of the same columns in successive rows joined into one.
void measure(const SDL_Surface* s, bool& opaque, std::vector<SDL_Rect>& shown) {
  const SDL_PixelFormat* f = s->format;
  shown = {{0, 0, s->w, s->h}};
  if (f->Amask == 0) {
    // No alpha channel: opaque unless a colour key or palette entry makes pixels see-through.
    opaque = !SDL_HasColorKey(const_cast<SDL_Surface*>(s)) && !f->palette;
    return;
  }
  opaque = false;
  if (f->BytesPerPixel != 4) return;
  const int columns = (s->w + kCell - 1) / kCell, rows = (s->h + kCell - 1) / kCell;
  std::vector<char> seen(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  bool all = true;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    char* cells = seen.data() + static_cast<std::ptrdiff_t>(y / kCell) * columns;
    for (int x = 0; x < s->w; ++x) {
      const Uint32 a = (row[x] & f->Amask) >> f->Ashift;
      all = all && a == 255;
      if (a != 0) cells[x / kCell] = 1;
    }
  }
  opaque = all;
  shown.clear();
  for (int cy = 0; cy < rows; ++cy) {
    const std::size_t thisRow = shown.size();
    const int top = cy * kCell, height = std::min(kCell, s->h - top);
    for (int cx = 0; cx < columns;) {
      if (!seen[static_cast<std::size_t>(cy * columns + cx)]) {
        ++cx;
        continue;
      }
      const int first = cx;
      while (cx < columns && seen[static_cast<std::size_t>(cy * columns + cx)]) ++cx;
      const SDL_Rect run{first * kCell, top, std::min(cx * kCell, s->w) - first * kCell, height};
      const auto before = shown.begin() + static_cast<std::ptrdiff_t>(thisRow);  // not this row's own runs
      auto above = std::find_if(shown.begin(), before,
                                [&](const SDL_Rect& r) { return r.x == run.x && r.w == run.w && r.y + r.h == top; });
      if (above != before)
        above->h += height;
      else
        shown.push_back(run);
    }
  }
}

// Decodes the job's file; sized is called as soon as the size and layout of the surface to
// come are known, before the pixels are decoded.
template <class Sized>
void decode(Decoded& d, bool widened, Sized sized) {
  if (d.path.empty()) return;  // not an asset
  // No decoder sees a file before its header is read and its size found within the limit.
  const backend::PictureHeader header = backend::readPictureHeaderOf(d.path);
  if (!header.fits()) {
    d.error = backend::whyRefused(header);
    return;
  }
  if (widened && header.kind == backend::PictureHeader::Kind::Png) {  // the shipped kind, read straight into the widened layout
    const FileRead file = readRegularFile(d.path, kMaxPictureFile);
    const ShippedPngLayout layout = file.status == FileRead::Status::Ok ? layoutOf(file.bytes) : ShippedPngLayout{};
    if (layout.onFastPath) {
      d.width = static_cast<int>(layout.width);
      d.height = static_cast<int>(layout.height);
      d.format = layout.alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888;
      sized();
    }
    if (ShippedPng png = decodeShippedPng(layout); png.surface) {
      d.surface = std::exchange(png.surface, nullptr);
      d.pixels = std::move(png.pixels);
      if (png.alpha) {
        measure(d.surface, d.opaque, d.shown);
      } else {
        d.opaque = true;
        d.shown = {{0, 0, d.surface->w, d.surface->h}};
      }
      return;
    }
  }
  const ImageLibrary* library = imageLibrary(&d.error);
  SDL_Surface* s = library ? library->load(d.path.c_str()) : nullptr;
  if (!s) {
    if (library) d.error = SDL_GetError();
    return;
  }
  const bool threeBytes = s->format->BytesPerPixel == 3 && s->format->Amask == 0;
  d.surface = widened ? widen(s) : s;
  if (threeBytes) {  // no alpha to search
    d.opaque = true;
    d.shown = {{0, 0, d.surface->w, d.surface->h}};
    return;
  }
  measure(d.surface, d.opaque, d.shown);
}

// Decodes on worker threads (one per hardware thread, 8 at most) and hands each file to
// done, on this thread, as soon as it is decoded, so uploads overlap the other decodes.
// Runs a std::function on an SDL thread, which frees what SDL kept for the thread (its error
// text) when it ends; a std::thread would leave that behind.
int runFunction(void* fn) {
  (*static_cast<std::function<void()>*>(fn))();
  return 0;
}

// Also hands each file whose size is known before it is decoded to sized, on this thread,
// while its decode goes on, so that its texture is made meanwhile.
template <class Sized, class Done>
void decodeAll(std::vector<Decoded>& jobs, bool widened, Sized sized, Done done) {
  const std::size_t wanted = std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::size_t> finished, measured;
  std::atomic<std::size_t> next{0};
  bool threaded = false;
  std::function<void()> work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      decode(jobs[i], widened, [&] {
        if (!threaded) return;  // decoded here: nothing to do meanwhile
        std::lock_guard lock(mutex);
        measured.push_back(i);
        wake.notify_one();
      });
      std::lock_guard lock(mutex);
      finished.push_back(i);
      wake.notify_one();
    }
  };
  std::vector<SDL_Thread*> threads;
  threaded = wanted > 1;
  for (std::size_t k = 0; threaded && k < wanted; ++k)
    if (SDL_Thread* t = SDL_CreateThread(runFunction, "decode", &work)) threads.push_back(t);
  if (threads.empty()) {  // one file, or no threads to be had: decoded here
    threaded = false;
    work();
  }
  std::vector<std::size_t> ready, early;
  std::vector<char> handedOver(jobs.size(), 0);
  for (std::size_t handed = 0; handed < jobs.size();) {
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return !finished.empty() || !measured.empty(); });
      ready.swap(finished);
      early.swap(measured);
    }
    for (std::size_t i : ready) {
      done(jobs[i]);
      handedOver[i] = 1;
    }
    for (std::size_t i : early)
      if (!handedOver[i]) sized(jobs[i]);
    handed += ready.size();
    ready.clear();
    early.clear();
  }
  for (SDL_Thread* t : threads) SDL_WaitThread(t, nullptr);
}

}  // namespace

DrawListPainter::Picture* DrawListPainter::image(const backend::DrawList& list, std::size_t index) {
  const std::string_view file = list.items[index].source;
  const auto address = reinterpret_cast<std::uintptr_t>(file.data());
  NameMemo& memo = memo_[((address >> 4) ^ (address >> 12)) % memo_.size()];
  // The same address holds the same name while the texture lives; a reused address is caught
  // by comparing the characters.
  if (memo.name && memo.data == file.data() && memo.size == file.size() && file.compare(*memo.name) == 0)
    return memo.picture->texture ? memo.picture : nullptr;  // a file that failed stays undrawn
  auto it = images_.find(file);
  if (it == images_.end()) {
    loadNew(list, index);
    it = images_.find(file);
  }
  memo = {file.data(), file.size(), &it->first, &it->second};
  return it->second.texture ? &it->second : nullptr;
}

void DrawListPainter::loadNew(const backend::DrawList& list, std::size_t from) {
  std::vector<Decoded> jobs;
  for (std::size_t i = from; i < list.items.size(); ++i) {
    const backend::DrawItem& item = list.items[i];
    if (item.kind != backend::DrawItem::Kind::Image || (shortcuts_ && item.opacity == 0)) continue;
    if (i != from && (images_.contains(item.source) ||
                      std::any_of(jobs.begin(), jobs.end(), [&](const Decoded& d) { return d.name == item.source; })))
      continue;
    Decoded& job = jobs.emplace_back();
    job.name = item.source;
    job.path = assets_.path(item.source);
  }
  std::vector<Picture> pictures(jobs.size());
  std::vector<SDL_Texture*> made(jobs.size(), nullptr);  // textures made while their files decode
  auto at = [&](const Decoded& d) { return static_cast<std::size_t>(&d - jobs.data()); };
  decodeAll(
      jobs, shortcuts_, [&](Decoded& d) { made[at(d)] = emptyTexture(d.format, d.width, d.height); },
      [&](Decoded& d) {
        SDL_Texture* texture = std::exchange(made[at(d)], nullptr);
        if (!d.surface) {
          if (texture) SDL_DestroyTexture(texture);
          return;
        }
        Picture& picture = pictures[at(d)];
        picture = upload(d.surface, texture);
        d.surface = nullptr;
        d.pixels.reset();
        if (!picture.texture) d.error = SDL_GetError();
        picture.opaque = d.opaque;
        picture.shown = d.shown;
      });
  for (std::size_t i = 0; i < jobs.size(); ++i) {  // in drawing order, as they would have been met one by one
    ++imageLoads_;
    const Decoded& d = jobs[i];
    if (!pictures[i].texture)
      logMessage(LogLevel::Warn, "render",
                 "image \"" + d.name + "\" cannot be loaded, it is not drawn: " +
                     backend::whyNotLoaded(d.path, d.error));
    images_.emplace(d.name, pictures[i]);  // a missing file is remembered too: never retried per frame
  }
}

SDL_Texture* DrawListPainter::emptyTexture(Uint32 format, int width, int height) {
  // The texture layout SDL_CreateTextureFromSurface picks for a surface of this layout, found
  // once by making one from a single pixel.
  auto [it, added] = textureFormats_.try_emplace(format, SDL_PIXELFORMAT_UNKNOWN);
  if (added) {
    if (SDL_Surface* probe = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, format)) {
      if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, probe)) {
        SDL_QueryTexture(t, &it->second, nullptr, nullptr, nullptr);
        SDL_DestroyTexture(t);
      }
      SDL_FreeSurface(probe);
    }
  }
  // Only a texture of the surface's own layout is filled straight from it.
  if (it->second != format) return nullptr;
  return SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, width, height);
}

DrawListPainter::Picture DrawListPainter::upload(SDL_Surface* surface, SDL_Texture* made) {
  Picture picture;
  if (made) {
    // Made beforehand in the surface's layout, the one SDL_CreateTextureFromSurface picks for
    // it: filled as that fills it. The modulation and blending are set below either way.
    Uint32 format = 0;
    int w = 0, h = 0;
    SDL_QueryTexture(made, &format, nullptr, &w, &h);
    if (w == surface->w && h == surface->h && format == surface->format->format &&
        SDL_UpdateTexture(made, nullptr, surface->pixels, surface->pitch) == 0) {
      picture.texture = made;
    } else {
      SDL_DestroyTexture(made);
    }
  }
  if (!picture.texture) picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  picture.width = surface->w;
  picture.height = surface->h;
  SDL_FreeSurface(surface);
  if (picture.texture) {
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
  }
  return picture;
}

DrawListPainter::Picture* DrawListPainter::text(const backend::DrawItem& item) {
  const backend::TextStyle& style = styleOf(item);
  const TextKeyView key{item.source,        style.font,         pixelSize(style),
                        style.color,        style.bold,         std::max(0, style.outlineWidth),
                        style.outlineColor, static_cast<std::uint8_t>(style.hAlign)};
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUsed = paints_;
    return it->second.picture.texture ? &it->second.picture : nullptr;
  }
  Picture picture;
  if (SDL_Surface* surface = fonts_.render(style, item.source)) {
    ++textRenders_;
    picture = upload(surface);
    picture.shown = {{0, 0, picture.width, picture.height}};
  }
  // Kept even when empty (missing font): the font's log line is written once, not per frame.
  auto [it, added] = texts_.emplace(TextKey{std::string(key.text), std::string(key.font), key.size, key.color, key.bold,
                                            key.outlineWidth, key.outlineColor, key.align},
                                    TextImage{picture, paints_});
  return it->second.picture.texture ? &it->second.picture : nullptr;
}

void DrawListPainter::dropUnusedText() {
  if (paints_ % kTextKeepPaints != 0) return;
  std::erase_if(texts_, [this](auto& entry) {
    if (paints_ - entry.second.lastUsed < kTextKeepPaints) return false;
    if (entry.second.picture.texture) SDL_DestroyTexture(entry.second.picture.texture);
    return true;
  });
}

DrawListPainter::Picture* DrawListPainter::scaled(Picture& picture, const SDL_Rect& src, const SDL_FRect& dst) {
  if (!shortcuts_ || !software_) return nullptr;
  // The software renderer truncates a copy's x, y, width and height to whole pixels each; a
  // region it draws at its own size, or one cut by the target's edge or the clip, it scales in
  // other ways.
  const auto x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
  const auto w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
  if (w <= 0 || h <= 0 || (w == src.w && h == src.h)) return nullptr;
  // The renderer refuses to scale beyond this; such a copy goes the plain way (drawing nothing).
  if (std::max({w, h, src.w, src.h}) > SDL_MAX_UINT16) return nullptr;
  if (x < 0 || y < 0 || x + w > targetWidth_ || y + h > targetHeight_) return nullptr;
  if (clipped_ && (x < clipRect_.x || y < clipRect_.y || x + w > clipRect_.x + clipRect_.w || y + h > clipRect_.y + clipRect_.h))
    return nullptr;
  const ScaledKey key{picture.texture, src.x, src.y, src.w, src.h, w, h};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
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
  clipLost_ = true;  // switching targets drops it
  if (SDL_SetRenderTarget(renderer_, made) != 0) {
    SDL_DestroyTexture(made);
    return nullptr;
  }
  prepare(picture, {255, 255, 255, 255}, SDL_BLENDMODE_NONE);
  const bool drawn = SDL_RenderCopy(renderer_, picture.texture, &src, nullptr) == 0;
  SDL_SetRenderTarget(renderer_, target);
  if (!drawn) {
    SDL_DestroyTexture(made);
    return nullptr;
  }
  Picture& out = scaled_.emplace(key, ScaledImage{Picture{made, w, h, picture.opaque, {{0, 0, w, h}}, {255, 255, 255, 255}, SDL_BLENDMODE_NONE}, frames_})
                     .first->second.picture;
  SDL_SetTextureBlendMode(made, SDL_BLENDMODE_NONE);
  ++scaledCopies_;
  return &out;
}

void DrawListPainter::dropUnusedScaled() {
  // Kept while drawn frame after frame: a size drawn once (a tile growing as it flies) goes.
  // Counted in whole frames (overlays drawn over a frame belong to it), so that what a frame
  // and a screenshot of it both draw stays.
  std::erase_if(scaled_, [this](auto& entry) {
    if (entry.second.lastUsed + 1 >= frames_) return false;
    SDL_DestroyTexture(entry.second.picture.texture);
    return true;
  });
}

void DrawListPainter::paint(const backend::DrawList& list, int width, int height) {
  ++frames_;
  dropUnusedScaled();
  SDL_RenderSetViewport(renderer_, nullptr);  // the whole target
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  drawItems(list, width, height);
}

void DrawListPainter::paintOver(const backend::DrawList& list, int width, int height) {
  drawItems(list, width, height);
}

void DrawListPainter::prepare(Picture& p, SDL_Color c, SDL_BlendMode blend) {
  if (!shortcuts_ || c.r != p.mod.r || c.g != p.mod.g || c.b != p.mod.b) SDL_SetTextureColorMod(p.texture, c.r, c.g, c.b);
  if (!shortcuts_ || c.a != p.mod.a) SDL_SetTextureAlphaMod(p.texture, c.a);
  if (blend != p.blend) SDL_SetTextureBlendMode(p.texture, blend);
  p.mod = c;
  p.blend = blend;
}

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
  const int sx0 = static_cast<int>(std::lround(std::min(u0, u1) * static_cast<float>(tw)));
  const int sx1 = static_cast<int>(std::lround(std::max(u0, u1) * static_cast<float>(tw)));
  const int sy0 = static_cast<int>(std::lround(std::min(t0, t1) * static_cast<float>(th)));
  const int sy1 = static_cast<int>(std::lround(std::max(t0, t1) * static_cast<float>(th)));
  if (sx1 <= sx0 || sy1 <= sy0) return true;
  SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
  int flip = SDL_FLIP_NONE;
  if ((v[1].position.x < v[0].position.x) != (u1 < u0)) flip |= SDL_FLIP_HORIZONTAL;
  if ((v[3].position.y > v[0].position.y) != (t0 > t1)) flip |= SDL_FLIP_VERTICAL;
  const std::vector<SDL_Rect>& shown = picture->shown;
  const bool margins = shown.size() != 1 || shown[0].x > src.x || shown[0].y > src.y ||
                       shown[0].x + shown[0].w < src.x + src.w || shown[0].y + shown[0].h < src.y + src.h;
  const bool copy = shortcuts_ && picture->opaque && color.a == 255;
  if (shortcuts_ && margins && flip == SDL_FLIP_NONE && dst.w == static_cast<float>(src.w) &&
      dst.h == static_cast<float>(src.h) && dst.x == std::floor(dst.x) && dst.y == std::floor(dst.y)) {
    // Drawn 1:1 at whole pixels: cutting both rectangles by the same whole pixels moves no
    // pixel, and what is left out is fully transparent.
    prepare(*picture, color, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    for (const SDL_Rect& part : shown) {
      SDL_Rect cut;
      if (!SDL_IntersectRect(&src, &part, &cut)) continue;
      const SDL_FRect to{dst.x + static_cast<float>(cut.x - src.x), dst.y + static_cast<float>(cut.y - src.y),
                         static_cast<float>(cut.w), static_cast<float>(cut.h)};
      SDL_RenderCopyExF(renderer_, picture->texture, &cut, &to, 0, nullptr, SDL_FLIP_NONE);
    }
    return true;
  }
  if (Picture* done = image && flip == SDL_FLIP_NONE ? scaled(*picture, src, dst) : nullptr) {
    prepare(*done, color, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(renderer_, done->texture, nullptr, &dst);
    return true;
  }
  prepare(*picture, color, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopyExF(renderer_, picture->texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  if (!shortcuts_) prepare(*picture, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
  return true;
}

void DrawListPainter::drawItems(const backend::DrawList& list, int width, int height) {
  ++paints_;
  dropUnusedText();
  targetWidth_ = width;
  targetHeight_ = height;
  clipped_ = false;
  clipLost_ = false;
  // Exact fit: each axis by its own factor; drawing space is y up, the target y down.
  const float designW = list.design.width > 0 ? list.design.width : 768.0f;
  const float designH = list.design.height > 0 ? list.design.height : 1024.0f;
  const float sx = static_cast<float>(width) / designW;
  const float sy = static_cast<float>(height) / designH;
  auto toPixels = [&](Vec2 p) { return SDL_FPoint{p.x * sx, (designH - p.y) * sy}; };

  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  int clipInForce = -1;
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};

  for (std::size_t index = 0; index < list.items.size(); ++index) {
    const backend::DrawItem& item = list.items[index];
    if (shortcuts_ && item.opacity == 0) continue;  // shows nothing
    // Clip: an index outside the list's clips is treated as no clip.
    const int clip = item.clip >= 0 && static_cast<std::size_t>(item.clip) < list.clips.size() ? item.clip : -1;
    if (clip != clipInForce || clipLost_) {
      if (clip < 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipped_ = false;
      } else {
        const Rect& r = list.clips[static_cast<std::size_t>(clip)];
        const int left = static_cast<int>(std::lround(r.minX() * sx));
        const int right = static_cast<int>(std::lround(r.maxX() * sx));
        const int top = static_cast<int>(std::lround((designH - r.maxY()) * sy));
        const int bottom = static_cast<int>(std::lround((designH - r.minY()) * sy));
        if (right <= left || bottom <= top) continue;  // an empty clip shows nothing
        const SDL_Rect rect{left, top, right - left, bottom - top};
        SDL_RenderSetClipRect(renderer_, &rect);
        clipRect_ = rect;
        clipped_ = true;
      }
      clipInForce = clip;
      clipLost_ = false;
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
        picture = text(item);
        if (!picture) continue;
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
    if (drawAxisAligned(picture, item.kind == backend::DrawItem::Kind::Image, v, color)) continue;
    // Triangles take colour from their corners and ignore the texture's modulation.
    if (picture) prepare(*picture, picture->mod, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, picture ? picture->texture : nullptr, v, 4, kIndices, 6);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace eng::sdl

#include "platform/sdl/picture_loading.hpp"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/backend/picture_header.hpp"
#include "platform/sdl/image_library.hpp"
#include "platform/sdl/png_reader.hpp"

namespace eng::sdl {
namespace {

static_assert(backend::kMaxPictureFileBytes <= INT_MAX, "SDL reads memory of an int's size");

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
    auto* px =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + static_cast<std::ptrdiff_t>(y) * out->pitch);
    for (int x = 0; x < s->w; ++x, in += 3)
      px[x] = 0xFF000000u | (Uint32{in[r]} << 16) | (Uint32{in[1]} << 8) | Uint32{in[b]};
  }
  SDL_FreeSurface(s);
  return out;
}

// Whether every pixel is fully opaque, and rectangles holding every pixel that is not fully
// transparent: the cells with such a pixel, joined into runs along each row of cells, and
// runs of the same columns in successive rows joined into one.
void measure(const SDL_Surface* s, bool& opaque, std::vector<SDL_Rect>& visible) {
  constexpr int kCell = kVisibleCell;
  const SDL_PixelFormat* f = s->format;
  visible = {{0, 0, s->w, s->h}};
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
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    char* cells = seen.data() + static_cast<std::ptrdiff_t>(y / kCell) * columns;
    for (int x = 0; x < s->w; ++x) {
      const Uint32 a = (row[x] & f->Amask) >> f->Ashift;
      all = all && a == 255;
      if (a != 0) cells[x / kCell] = 1;
    }
  }
  opaque = all;
  visible.clear();
  for (int cy = 0; cy < rows; ++cy) {
    const std::size_t thisRow = visible.size();
    const int top = cy * kCell, height = std::min(kCell, s->h - top);
    for (int cx = 0; cx < columns;) {
      if (!seen[static_cast<std::size_t>(cy * columns + cx)]) {
        ++cx;
        continue;
      }
      const int first = cx;
      while (cx < columns && seen[static_cast<std::size_t>(cy * columns + cx)]) ++cx;
      const SDL_Rect run{first * kCell, top, std::min(cx * kCell, s->w) - first * kCell, height};
      const auto before = visible.begin() + static_cast<std::ptrdiff_t>(thisRow);  // not this row's own runs
      auto above = std::find_if(visible.begin(), before,
                                [&](const SDL_Rect& r) { return r.x == run.x && r.w == run.w && r.y + r.h == top; });
      if (above != before)
        above->h += height;
      else
        visible.push_back(run);
    }
  }
}

// Runs a std::function on an SDL thread, which frees what SDL kept for the thread (its error
// text) when it ends; a std::thread would leave that behind.
int runFunction(void* fn) {
  (*static_cast<std::function<void()>*>(fn))();
  return 0;
}

}  // namespace

void decodePicture(DecodedPicture& d) {
  if (d.path.empty()) return;  // not an asset
  // One open and one read: the header is taken from the bytes the decoders are given, so
  // no decoder sees a file other than the one measured, nor one beyond the limit.
  const backend::PictureFile file = backend::readPictureFile(d.path);
  if (!file.refused.empty()) {
    d.error = file.refused;
    return;
  }
  // The shipped kind, read straight into the widened layout.
  if (file.header.kind == backend::PictureHeader::Kind::Png) {
    ShippedPng png = decodeShippedPng(layoutOf(file.bytes));
    if (png.surface) {
      d.surface = std::exchange(png.surface, nullptr);
      d.pixels = std::move(png.pixels);
      if (png.alpha) {
        measure(d.surface, d.opaque, d.visibleRects);
      } else {
        d.opaque = true;
        d.visibleRects = {{0, 0, d.surface->w, d.surface->h}};
      }
      return;
    }
    d.offFastPath = png.why;
  }
  setUpImageLibrary();
  SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size())), 1);
  if (!s) {
    d.error = SDL_GetError();
    return;
  }
  const bool threeBytes = s->format->BytesPerPixel == 3 && s->format->Amask == 0;
  d.surface = widen(s);
  if (threeBytes) {  // no alpha to search
    d.opaque = true;
    d.visibleRects = {{0, 0, d.surface->w, d.surface->h}};
    return;
  }
  measure(d.surface, d.opaque, d.visibleRects);
}

void decodePictures(std::vector<DecodedPicture>& jobs, const std::function<void(DecodedPicture&)>& done) {
  const std::size_t wanted = std::min<std::size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::size_t> finished;
  std::atomic<std::size_t> next{0};
  std::function<void()> work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      decodePicture(jobs[i]);
      std::lock_guard lock(mutex);
      finished.push_back(i);
      wake.notify_one();
    }
  };
  // SDL shares one format object per pixel layout among the surfaces of that layout, made by
  // the first and guarded by a lock of SDL's own. The layouts the decoders make are held here
  // while they run, so that no worker makes one another reads (and ThreadSanitizer, which
  // does not see SDL's lock, sees them made before the workers start).
  std::vector<SDL_PixelFormat*> layouts;
  for (Uint32 layout : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB24})
    if (SDL_PixelFormat* f = wanted > 1 ? SDL_AllocFormat(layout) : nullptr) layouts.push_back(f);
  std::vector<SDL_Thread*> threads;
  for (std::size_t k = 0; wanted > 1 && k < wanted; ++k)
    if (SDL_Thread* t = SDL_CreateThread(runFunction, "decode", &work)) threads.push_back(t);
  if (threads.empty()) work();  // one file, or no threads to be had: decoded here
  std::vector<std::size_t> ready;
  for (std::size_t handed = 0; handed < jobs.size();) {
    {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return !finished.empty(); });
      ready.swap(finished);
    }
    for (std::size_t i : ready) done(jobs[i]);
    handed += ready.size();
    ready.clear();
  }
  for (SDL_Thread* t : threads) SDL_WaitThread(t, nullptr);
  for (SDL_PixelFormat* f : layouts) SDL_FreeFormat(f);
}

}  // namespace eng::sdl

/*
 * Paints draw lists in memory, and reads and writes RGBA pixel images. OffscreenPainter sets up a
 * surface, a software renderer on it and a DrawListPainter on that; paint() draws and then copies
 * the pixels back, and savePng() hands them to writePng(). If the set-up fails the inner painter
 * stays null, and the methods that need it check for that: painting gives an empty image and the
 * counters give 0.
 */
#include "platform/sdl/painter.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/backend/picture_header.hpp"
#include "engine/core/log.hpp"
#include "platform/sdl/draw_list_painter.hpp"
#include "platform/sdl/image_library.hpp"
#include "platform/sdl/png_writer.hpp"

namespace eng::sdl {

Color4B Image::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Widened before multiplying, so a large picture cannot overflow int. In a picture 10 wide, (3,
  // 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image solidImage(int width, int height, Color4B color) {
  // Negative sides become 0, which leaves rgba empty and the loop below with nothing to do.
  Image image{std::max(0, width), std::max(0, height), {}};
  image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = color.r;
    image.rgba[i + 1] = color.g;
    image.rgba[i + 2] = color.b;
    image.rgba[i + 3] = color.a;
  }
  return image;
}

bool writePng(const Image& image, const std::string& path) {
  std::string error;
  // SDL is given only a pointer and the sides, so a buffer shorter than width * height * 4 is
  // turned away here, before anything could read past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    error = "no pixels to write";
  } else {
    // The surface only borrows the pixels; the encoder does not write through it.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) error = std::string("cannot wrap the pixels: ") + SDL_GetError();
    // Skipped without a surface, which keeps the wrapping error for the log. Freeing a null
    // surface does nothing, and freeing this one leaves the image's own pixels in place.
    const bool ok = surface && savePngFile(surface, path, error);
    SDL_FreeSurface(surface);
    if (ok) return true;
  }
  logShotFailure(path, error);
  return false;
}

void logShotFailure(const std::string& path, const std::string& reason) {
  logMessage(LogLevel::Warn, "shot", "could not write screenshot " + path + ": " + reason);
}

std::optional<Image> readPng(const std::string& path) {
  // Read as the painter reads pictures: one open of a regular file, its size checked first.
  const backend::PictureFile file = backend::readPictureFile(path);
  if (!file.refused.empty()) {
    logMessage(LogLevel::Warn, "render", "cannot read " + path + ": " + file.refused);
    return std::nullopt;
  }
  setUpImageLibrary();
  // The stream reads file.bytes in place, so file must live until the load returns; the final 1
  // has SDL_image close the stream, on failure as well.
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size())), 1);
  if (!loaded) {
    logMessage(LogLevel::Warn, "render", "cannot read " + path + ": " + SDL_GetError());
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    logMessage(LogLevel::Warn, "render", "cannot convert " + path + ": " + SDL_GetError());
    return std::nullopt;
  }
  Image image{rgba->w, rgba->h, {}};
  image.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
  SDL_LockSurface(rgba);
  // Copied row by row, as the surface's pitch may be wider than w * 4 while the image's rows are
  // packed.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

struct OffscreenPainter::Impl {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<DrawListPainter> painter;
  int width = 0, height = 0;
  // Torn down in reverse of the set-up: the renderer draws into the surface, so the surface goes
  // last.
  ~Impl() {
    painter.reset();  // its textures belong to the renderer
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

OffscreenPainter::OffscreenPainter(backend::Assets& assets, int width, int height) : impl_(std::make_unique<Impl>()) {
  impl_->width = std::max(1, width);
  impl_->height = std::max(1, height);
  impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, impl_->width, impl_->height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (impl_->surface) impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
  if (!impl_->renderer) {
    logMessage(LogLevel::Error, "render", std::string("no offscreen target, nothing is painted: ") + SDL_GetError());
    return;
  }
  impl_->painter = std::make_unique<DrawListPainter>(impl_->renderer, assets);
}

// Defined here, where Impl is complete, as unique_ptr needs the whole type to delete it.
OffscreenPainter::~OffscreenPainter() = default;

Image OffscreenPainter::paint(const backend::DrawList& list, const backend::DrawList* over) {
  if (!impl_->painter) return {};
  impl_->painter->paint(list, impl_->width, impl_->height);
  if (over) impl_->painter->paintOver(*over, impl_->width, impl_->height);
  Image image{impl_->width, impl_->height, {}};
  image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  // Converts from the surface's ARGB8888 to the byte order Image uses; the last argument is the
  // length of a packed row.
  if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4) != 0) {
    logMessage(LogLevel::Warn, "render", std::string("cannot read the painted frame: ") + SDL_GetError());
    return {};
  }
  return image;
}

bool OffscreenPainter::savePng(const backend::DrawList& list, const std::string& path) {
  const Image image = paint(list);
  // With no target the image is empty, so writePng refuses it, logs its line and returns false.
  return writePng(image, path);
}

std::size_t OffscreenPainter::imageLoads() const { return impl_->painter ? impl_->painter->imageLoads() : 0; }
std::size_t OffscreenPainter::textRenders() const { return impl_->painter ? impl_->painter->textRenders() : 0; }
std::size_t OffscreenPainter::scaledCopies() const { return impl_->painter ? impl_->painter->scaledCopies() : 0; }
void OffscreenPainter::setShortcuts(bool on) { setShortcutMask(on ? unsigned{kAllShortcuts} : 0u); }
void OffscreenPainter::setShortcutMask(unsigned mask) {
  if (impl_->painter) impl_->painter->setShortcuts(mask);
}

bool paintToPng(const backend::DrawList& list, const std::string& path, backend::Assets& assets, int width,
                int height) {
  // Lives for this call only, so nothing it loads is kept for the next shot.
  OffscreenPainter painter(assets, width, height);
  return painter.savePng(list, path);
}

}  // namespace eng::sdl

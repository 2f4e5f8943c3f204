#pragma once
// A quick reader for the kind of picture the game ships: 8-bit RGB or RGBA PNGs that are not
// interlaced, with no chunks but the header, the image data and the end. It inflates with
// libdeflate and undoes the row filters itself, writing straight into the surface's layout,
// which takes under half the time SDL_image needs for the same pixels. Narrow on purpose:
// every other file is left to SDL_image, which reads it as it always did.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::sdl {

// A picture of the shipped kind read here: a surface and the pixels it is drawn over, freed
// together.
struct ShippedPng {
  SDL_Surface* surface = nullptr;  // nullptr: not read here
  std::unique_ptr<unsigned char[]> pixels;
  bool alpha = false;         // RGBA (else every pixel is opaque)
  const char* why = nullptr;  // without a surface: why the file is left to SDL_image

  ShippedPng() = default;
  explicit ShippedPng(const char* reason) : why(reason) {}
  ShippedPng(ShippedPng&& other) noexcept
      : surface(std::exchange(other.surface, nullptr)),
        pixels(std::move(other.pixels)),
        alpha(other.alpha),
        why(other.why) {}
  ShippedPng& operator=(ShippedPng&&) = delete;
  ~ShippedPng() {
    if (surface) SDL_FreeSurface(surface);
  }
};

// The chunks of a PNG, found without inflating anything. The quick reader's fast path takes an
// 8-bit RGB or RGBA PNG, not interlaced, made of a header, the image data and the end chunk
// only (as the game's pictures are), whose chunks' CRCs all hold, within the size limit of
// every picture (picture_header.hpp).
struct ShippedPngLayout {
  bool onFastPath = false;    // false: a file for SDL_image
  const char* why = nullptr;  // off the fast path: why
  std::uint32_t width = 0, height = 0;
  bool alpha = false;                                              // RGBA, else RGB
  std::vector<std::pair<const unsigned char*, std::size_t>> data;  // the IDAT chunks, in the file
};
ShippedPngLayout layoutOf(std::string_view file);

// Decodes a picture on the fast path into a surface in the layout the painter keeps: RGB as
// ARGB8888 with full alpha, RGBA as RGBA32 (the layout SDL_image gives it). The image data's
// checksum is checked too, and data that zlib might refuse (a window under 32 KiB smaller than
// the picture, bytes after the stream) is left to SDL_image. Gives no surface (and says why)
// for a file off the fast path or for any fault, and sets no SDL error: the caller then reads
// the file with SDL_image, which knows every format, decides on damaged files as before and
// words the error. The layout points into the file, which must still be there.
ShippedPng decodeShippedPng(const ShippedPngLayout& layout);
ShippedPng decodeShippedPng(std::string_view file);

}  // namespace eng::sdl

#pragma once
// SDL_image, opened when first needed: the game's own pictures are read by png_reader, so the
// library and the decoders it brings (JPEG, TIFF, WebP and more) are not loaded at start-up.
// It reads the pictures png_reader leaves to it and writes the screenshots.
#include <SDL2/SDL.h>

#include <string>

namespace eng::sdl {

struct ImageLibrary {
  SDL_Surface* (*load)(const char* file);
  int (*savePng)(SDL_Surface* surface, const char* file);
};

// The library, opened on the first call from any thread with every decoder it has set up at
// once (so that no two threads set one up together). Null when it or one of its calls is
// missing; whyNot (if given) then says why, on every call.
const ImageLibrary* imageLibrary(std::string* whyNot = nullptr);

}  // namespace eng::sdl

#pragma once
// SDL_image, linked, with its decoders set up when first needed: the game's own pictures are
// read by png_reader, so start-up does not pay for setting up JPEG, TIFF, WebP and the rest.
// It reads the pictures png_reader leaves to it and writes the screenshots.
#include <SDL2/SDL.h>

#include <string>

namespace eng::sdl {

struct ImageLibrary {
  SDL_Surface* (*load)(const char* file);
  int (*savePng)(SDL_Surface* surface, const char* file);
};

// The library, with every decoder it has set up on the first call from any thread (so that no
// two threads set one up together). Never null now that the library is linked; whyNot is kept
// for the callers that report a missing library and is left alone.
const ImageLibrary* imageLibrary(std::string* whyNot = nullptr);

}  // namespace eng::sdl

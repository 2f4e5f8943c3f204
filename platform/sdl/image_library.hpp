#pragma once
// SDL_image, linked, with its decoders set up when first needed: the game's own pictures are
// read by png_reader, so start-up does not pay for setting up JPEG, TIFF, WebP and the rest.
// It reads the pictures png_reader leaves to it and writes the screenshots.

namespace eng::sdl {

// Sets up every decoder SDL_image has, once, on the first call from any thread (so that no two
// threads set one up together); call it before IMG_Load or IMG_SavePNG.
void setUpImageLibrary();

}  // namespace eng::sdl

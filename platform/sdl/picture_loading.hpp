#pragma once
// Picture files decoded into surfaces off the renderer's thread, with what the painter's
// shortcuts need to know of each (fully opaque, where its visible pixels lie). Internal to
// the SDL backend.
//
// Limits, on purpose: each file is opened once and read once (readPictureFile,
// picture_header.hpp), and no decoder sees its bytes before their header is read and its size
// found within the limit of every picture; the game's kind of PNG is read by the quick reader
// (png_reader.hpp), every other file by SDL_image, both from those same bytes. Three-byte pictures come
// out as ARGB8888 with full alpha, the textures' own layout (the same colours).
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::sdl {

// One picture file to decode, and what came of it.
struct DecodedPicture {
  std::string name, path;                   // path empty: not an asset, nothing decoded
  SDL_Surface* surface = nullptr;           // null: not decoded (error says why)
  std::unique_ptr<unsigned char[]> pixels;  // what surface is drawn over, when it does not own them
  std::string error;
  bool opaque = false;  // every pixel fully opaque
  // Disjoint rectangles holding every pixel that is not fully transparent.
  std::vector<SDL_Rect> visibleRects;
  // A PNG the quick reader left to SDL_image: why (else null).
  const char* offFastPath = nullptr;
};

// Side of the cells in which pictures are searched for fully transparent parts.
inline constexpr int kVisibleCell = 32;

// Decodes the picture's file on this thread.
void decodePicture(DecodedPicture& picture);

// Decodes the pictures side by side on worker threads (one per hardware thread, 8 at most)
// and hands each to done, on this thread, as soon as it is decoded, so that its upload
// overlaps the other decodes. One picture, or no thread to be had: decoded here.
void decodePictures(std::vector<DecodedPicture>& pictures, const std::function<void(DecodedPicture&)>& done);

}  // namespace eng::sdl

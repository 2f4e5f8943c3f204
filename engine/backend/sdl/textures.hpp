#pragma once
// The painter's textures: each with its size, what is known of its pixels, and the
// modulation and blend mode in force, so that they are set only when they change. Internal
// to the SDL backend.
#include <SDL2/SDL.h>

#include <vector>

namespace eng::sdl {

// A texture and what the painter knows of it.
struct Picture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  bool opaque = false;  // every pixel fully opaque
  // Disjoint rectangles holding every pixel that is not fully transparent.
  std::vector<SDL_Rect> visibleRects;
  SDL_Color mod{255, 255, 255, 255};
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
};

// A texture of the surface (which it frees), with its size, blended and smoothly scaled.
// No texture (SDL's error says why) when the renderer cannot make one.
Picture uploadPicture(SDL_Renderer* renderer, SDL_Surface* surface);

// Sets the texture's modulation and blend mode; with kept, only where they differ from what
// is in force.
void preparePicture(Picture& picture, SDL_Color color, SDL_BlendMode blend, bool kept);

}  // namespace eng::sdl

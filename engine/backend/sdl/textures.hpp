#pragma once
// The painter's textures: each with its size, what is known of its pixels, and the blend
// mode in force. Internal to the SDL backend.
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
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
};

// A texture of the surface (which it frees), with its size, blended and smoothly scaled.
// No texture (SDL's error says why) when the renderer cannot make one.
Picture uploadPicture(SDL_Renderer* renderer, SDL_Surface* surface);

// Sets the texture's modulation, and its blend mode where it differs from the one in force.
// (Setting the modulation only where it changed was measured to gain nothing.)
void preparePicture(Picture& picture, SDL_Color color, SDL_BlendMode blend);

}  // namespace eng::sdl

/*
 * Makes blended, linearly scaled textures from surfaces and sets their colour, alpha and blend
 * mode before drawing.
 */
#include "engine/backend/sdl/textures.hpp"

namespace eng::sdl {

Picture uploadPicture(SDL_Renderer* renderer, SDL_Surface* surface) {
  Picture picture;
  picture.texture = SDL_CreateTextureFromSurface(renderer, surface);
  picture.width = surface->w;
  picture.height = surface->h;
  // The size is read before this, and the surface is freed even when no texture was made.
  SDL_FreeSurface(surface);
  if (picture.texture) {
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
  }
  return picture;
}

void preparePicture(Picture& p, SDL_Color c, SDL_BlendMode blend) {
  SDL_SetTextureColorMod(p.texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(p.texture, c.a);
  if (blend != p.blend) SDL_SetTextureBlendMode(p.texture, blend);
  // Must match the texture's real mode, or a needed change would be skipped.
  p.blend = blend;
}

}  // namespace eng::sdl

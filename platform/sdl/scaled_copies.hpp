#pragma once
// The software renderer's scaled copies: a region of a picture scaled once to a whole-pixel
// size, as the renderer itself scales it, and that copy drawn 1:1 by every item of the size.
// Drawn 1:1 it gives the pixels the scaled draw would, for a fraction of the time, as every
// tile of a size shares it. Internal to the SDL backend.
//
// Limits, on purpose: only where the scaled draw is whole pixels inside the target and the
// clip in force (the renderer scales a copy cut by an edge another way), never beyond SDL's
// scaling limit; a copy is kept while drawn frame after frame, and goes after a frame that
// did not draw it (a tile growing as it flies makes a size once).
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/sdl/textures.hpp"

namespace eng::sdl {

class ScaledCopies {
 public:
  // Copies made with the renderer (not owned, must outlive this).
  explicit ScaledCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~ScaledCopies();
  ScaledCopies(const ScaledCopies&) = delete;
  ScaledCopies& operator=(const ScaledCopies&) = delete;

  // The picture's region src scaled to the size dst draws it at, when dst lies inside the
  // target (its size) and the clip (null: none); made when new, which switches the render
  // target away and back, after which the clip is set again. Null when it does not apply or
  // cannot be made.
  Picture* copyFor(Picture& picture, const SDL_Rect& src, const SDL_FRect& dst, int targetWidth, int targetHeight,
                   const SDL_Rect* clip);
  // Starts a frame: the copies the last frame did not draw go. Overlays drawn over a
  // frame belong to it, so what a frame and a screenshot of it both draw stays.
  void startFrame();
  // Copies made so far.
  std::size_t made() const { return made_; }

 private:
  struct Key {
    SDL_Texture* from;
    int x, y, w, h;  // the region
    int width, height;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Copy {
    Picture picture;
    std::uint64_t lastUsed = 0;
  };

  SDL_Renderer* renderer_;
  std::unordered_map<Key, Copy, KeyHash> copies_;
  std::uint64_t frames_ = 0;
  std::size_t made_ = 0;
};

}  // namespace eng::sdl

#pragma once
// Draws a DrawList through an SDL_Renderer, for the window renderer and the offscreen painter:
// the design size fitted exactly onto the target, y flipped, turned quads as two triangles.
// It finds each item's picture (by texture handle, loading new ones through
// picture_loading.hpp) and draws it, with shortcuts that leave every pixel as it was (Shortcut;
// docs/desktop.md says what each does and bench/painter_bench.cpp measures each alone).
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/core/string_hash.hpp"
#include "platform/sdl/scaled_copies.hpp"
#include "platform/sdl/textures.hpp"

namespace eng::sdl {

// The painter's shortcuts, bits of a mask; each leaves every pixel as it was.
enum Shortcut : unsigned {
  kOpaqueCopies = 1u << 0,  // fully opaque pictures at full opacity copied without blending
  kVisibleCells = 1u << 1,  // a picture drawn 1:1 at whole pixels cut to its visible rectangles
  kScaledCopies = 1u << 2,  // software renderer: a picture drawn scaled is scaled once per size
  kSkipHidden = 1u << 3,    // items at opacity 0 skipped, their pictures not decoded
  kAllShortcuts = (1u << 4) - 1,
};

class DrawListPainter {
 public:
  // Draws with the renderer (not owned, must outlive this); images and fonts come from assets.
  DrawListPainter(SDL_Renderer* renderer, backend::Assets& assets);
  ~DrawListPainter();
  DrawListPainter(const DrawListPainter&) = delete;
  DrawListPainter& operator=(const DrawListPainter&) = delete;

  // Clears the current render target to black, then draws the list over width x height pixels.
  void paint(const backend::DrawList& list, int width, int height);
  // Draws the list over what the target already shows (host overlays).
  void paintOver(const backend::DrawList& list, int width, int height);

  // Image files opened so far (each name at most once, found or not).
  std::size_t imageLoads() const { return imageLoads_; }
  // Text images rendered so far.
  std::size_t textRenders() const { return texts_.renders(); }
  // Scaled copies of pictures made so far (software renderer).
  std::size_t scaledCopies() const { return scaled_.made(); }
  // The shortcuts in force (a mask of Shortcut bits; all by default), for checking that they
  // change no pixel and for measuring each. Pictures are decoded the same way whatever it is.
  void setShortcuts(unsigned mask) { shortcuts_ = mask; }

 private:
  void drawItems(const backend::DrawList& list, int width, int height);
  // Draws an unrotated quad as a rectangle copy (or fill); false when the quad is turned.
  // image: the picture is an image file's (kept while the painter lives), not a text's.
  bool drawAxisAligned(Picture* picture, bool image, const SDL_Vertex v[4], SDL_Color color);
  // The picture of the list's image item at index; loads it (and the other pictures of the
  // rest of the list not seen yet) when it is new. Null when the file cannot be loaded.
  Picture* image(const backend::DrawList& list, std::size_t index);
  void loadNew(const backend::DrawList& list, std::size_t from);

  SDL_Renderer* renderer_;
  backend::Assets& assets_;
  std::unordered_map<std::string, Picture, StringHash, std::equal_to<>> images_;  // missing files: null texture
  std::vector<Picture*> byHandle_;  // entries of images_ by texture handle; null: not met yet
  TextTextures texts_;
  ScaledCopies scaled_;
  bool software_ = false;  // the renderer draws on the CPU
  // While a list is drawn: the target's size and the clip in force (empty: none).
  int targetWidth_ = 0, targetHeight_ = 0;
  SDL_Rect clipRect_{};
  bool clipped_ = false;
  unsigned shortcuts_ = kAllShortcuts;
  bool offFastPathSaid_ = false;  // a PNG left to SDL_image has been logged
  std::size_t imageLoads_ = 0;
};

}  // namespace eng::sdl

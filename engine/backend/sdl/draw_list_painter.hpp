#pragma once
// Draws a DrawList through an SDL_Renderer: exact fit of the design size onto the target,
// y flipped, quads as two triangles with full affine corners. Images are loaded once per
// file name and text is rendered once per (text, style) while it stays in use. Shared by the
// window renderer and the offscreen painter; internal to the SDL backend.
//
// Per item it does no more than the drawing needs: an item's picture is found by its texture
// handle in the painter's own table (by name the first time, and for an item without a
// handle), size and blend mode are kept with the texture, and the blend mode is set only when
// it changes. Four shortcuts (Shortcut, each measured alone in bench/painter_bench.cpp) leave
// every pixel as it was: fully opaque pictures drawn at full opacity are copied without
// blending; a picture drawn 1:1 at whole pixels is cut to the parts that are not fully
// transparent (found once at load, in cells of 32 pixels); items at opacity 0 are skipped, so
// their pictures are not decoded until something shows them; and with the software renderer,
// a picture drawn scaled is scaled once per size, as the renderer scales it, and that copy
// drawn 1:1 by every item of the size.
//
// Split by job: the pictures a frame needs for the first time are decoded side by side on
// worker threads (picture_loading.hpp) and each is uploaded as soon as it is decoded; the
// textures and text images are textures.hpp's, the scaled copies scaled_copies.hpp's; this
// unit finds each item's picture and draws.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/backend/sdl/scaled_copies.hpp"
#include "engine/backend/sdl/textures.hpp"
#include "engine/core/string_hash.hpp"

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
  using NameHash = StringHash;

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
  std::unordered_map<std::string, Picture, NameHash, std::equal_to<>> images_;  // missing files: null texture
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

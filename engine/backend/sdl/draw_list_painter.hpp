#pragma once
// Draws a DrawList through an SDL_Renderer: exact fit of the design size onto the target,
// y flipped, quads as two triangles with full affine corners. Images are loaded once per
// file name and text is rendered once per (text, style) while it stays in use. Shared by the
// window renderer and the offscreen painter; internal to the SDL backend.
//
// Per item it does no more than the drawing needs: an item's picture is found by its texture
// handle in the painter's own table (by name the first time, and for an item without a
// handle), size and state are kept with the texture, and colour, alpha and blend mode are
// set only when they change. Four shortcuts leave every pixel as it was: fully opaque
// pictures drawn at full opacity are copied without blending; a picture drawn 1:1 at whole
// pixels is cut to the parts that are not fully transparent (found once at load, in cells of
// 32 pixels); items at opacity 0 are skipped, so their pictures are not decoded until
// something shows them; and with the software renderer, a picture drawn scaled is scaled
// once per size, as the renderer scales it, and that copy drawn 1:1 by every item of the size.
//
// The pictures a frame needs for the first time are decoded side by side on worker threads,
// the game's kind of PNG by a quick reader of its own (png_reader.hpp), and each texture is
// made while its file decodes.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/backend/sdl/fonts.hpp"
#include "engine/core/string_hash.hpp"

namespace eng::sdl {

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
  std::size_t textRenders() const { return textRenders_; }
  // Scaled copies of pictures made so far (software renderer).
  std::size_t scaledCopies() const { return scaledCopies_; }
  // Turns the shortcuts (widened pictures, no blending, cut quads, state kept between items,
  // opacity 0 skipped) off or on, for checking that they change no pixel. Pictures keep the
  // layout they were loaded with.
  void setShortcuts(bool on) { shortcuts_ = on; }

 private:
  struct TextKeyView {
    std::string_view text, font;
    int size;
    Color3B color;
    bool bold;
    int outlineWidth;
    Color4B outlineColor;
    std::uint8_t align;
    friend bool operator==(const TextKeyView&, const TextKeyView&) = default;
  };
  struct TextKey {
    std::string text, font;
    int size;
    Color3B color;
    bool bold;
    int outlineWidth;
    Color4B outlineColor;
    std::uint8_t align;
    TextKeyView view() const { return {text, font, size, color, bold, outlineWidth, outlineColor, align}; }
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(const TextKeyView& k) const;
    std::size_t operator()(const TextKey& k) const { return (*this)(k.view()); }
  };
  struct TextEqual {
    using is_transparent = void;
    static TextKeyView v(const TextKeyView& k) { return k; }
    static TextKeyView v(const TextKey& k) { return k.view(); }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return v(a) == v(b);
    }
  };
  // A texture and what the painter knows of it.
  struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;   // every pixel fully opaque
    // Disjoint rectangles holding every pixel that is not fully transparent.
    std::vector<SDL_Rect> shown;
    SDL_Color mod{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  };
  struct TextImage {
    Picture picture;
    std::uint64_t lastUsed = 0;
  };
  // A region of a picture scaled to a whole-pixel size, as the software renderer scales it.
  struct ScaledKey {
    SDL_Texture* from;
    int x, y, w, h;  // the region
    int width, height;
    friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
  };
  struct ScaledHash {
    std::size_t operator()(const ScaledKey& k) const;
  };
  struct ScaledImage {
    Picture picture;
    std::uint64_t lastUsed = 0;
  };
  using NameHash = StringHash;

  void drawItems(const backend::DrawList& list, int width, int height);
  // Draws an unrotated quad as a rectangle copy (or fill); false when the quad is turned.
  // image: the picture is an image file's (kept while the painter lives), not a text's.
  bool drawAxisAligned(Picture* picture, bool image, const SDL_Vertex v[4], SDL_Color color);
  // Sets the texture's modulation and blend mode where they differ from what is in force.
  void prepare(Picture& picture, SDL_Color color, SDL_BlendMode blend);
  // The picture of the list's image item at index; loads it (and the other pictures of the
  // rest of the list not seen yet) when it is new. Null when the file cannot be loaded.
  Picture* image(const backend::DrawList& list, std::size_t index);
  void loadNew(const backend::DrawList& list, std::size_t from);
  // A texture of the surface (which it frees), with its size, blended and smoothly scaled:
  // made, when given and of the surface's size and layout, else a new one.
  Picture upload(SDL_Surface* surface, SDL_Texture* made = nullptr);
  // An empty texture for a surface of this size and layout, when SDL_CreateTextureFromSurface
  // would give such a surface a texture of its own layout; else nullptr.
  SDL_Texture* emptyTexture(Uint32 format, int width, int height);
  Picture* text(const backend::DrawItem& item);
  void dropUnusedText();
  // For the software renderer, the picture's region src already scaled to the size dst draws it
  // at, when dst lies inside the target and the clip in force: drawn 1:1, it gives the pixels
  // the scaled copy would, for a fraction of the time, as every tile of a size shares it.
  // Null when it does not apply or cannot be made.
  Picture* scaled(Picture& picture, const SDL_Rect& src, const SDL_FRect& dst);
  void dropUnusedScaled();

  SDL_Renderer* renderer_;
  backend::Assets& assets_;
  FontCache fonts_;
  std::unordered_map<std::string, Picture, NameHash, std::equal_to<>> images_;  // missing files: null texture
  std::vector<Picture*> byHandle_;  // entries of images_ by texture handle; null: not met yet
  std::unordered_map<TextKey, TextImage, TextHash, TextEqual> texts_;
  std::unordered_map<ScaledKey, ScaledImage, ScaledHash> scaled_;
  bool software_ = false;  // the renderer draws on the CPU
  // While a list is drawn: the target's size and the clip in force (empty: none), and whether
  // the clip is to be set again (making a scaled picture switches the target).
  int targetWidth_ = 0, targetHeight_ = 0;
  SDL_Rect clipRect_{};
  bool clipped_ = false, clipLost_ = false;
  bool shortcuts_ = true;
  std::uint64_t paints_ = 0;  // lists drawn (a frame and each list drawn over it)
  std::uint64_t frames_ = 0;  // frames drawn (paint calls)
  std::unordered_map<Uint32, Uint32> textureFormats_;  // surface layout -> the texture layout it gets
  std::size_t imageLoads_ = 0;
  std::size_t textRenders_ = 0;
  std::size_t scaledCopies_ = 0;
};

}  // namespace eng::sdl

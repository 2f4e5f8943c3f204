#pragma once
// Draws a DrawList through an SDL_Renderer: exact fit of the design size onto the target,
// y flipped, quads as two triangles with full affine corners. Images are loaded once per
// file name and text is rendered once per (text, style) while it stays in use. Shared by the
// window renderer and the offscreen painter; internal to the SDL backend.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/backend/backend.hpp"
#include "engine/backend/sdl/fonts.hpp"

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
  struct TextImage {
    SDL_Texture* texture = nullptr;
    std::uint64_t lastUsed = 0;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void drawItems(const backend::DrawList& list, int width, int height);
  // Draws an unrotated quad as a rectangle copy (or fill); false when the quad is turned.
  bool drawAxisAligned(SDL_Texture* texture, const SDL_Vertex v[4], SDL_Color color);
  SDL_Texture* image(std::string_view file);
  SDL_Texture* text(const backend::DrawItem& item);
  void dropUnusedText();

  SDL_Renderer* renderer_;
  backend::Assets& assets_;
  FontCache fonts_;
  std::unordered_map<std::string, SDL_Texture*, NameHash, std::equal_to<>> images_;
  std::unordered_map<TextKey, TextImage, TextHash, TextEqual> texts_;
  std::uint64_t paints_ = 0;
  std::size_t imageLoads_ = 0;
  std::size_t textRenders_ = 0;
};

}  // namespace eng::sdl

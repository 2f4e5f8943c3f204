#pragma once
// The painter's textures: each with its size, what is known of its pixels, and the blend
// mode in force. Internal to the SDL backend.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/backend/backend.hpp"
#include "platform/sdl/fonts.hpp"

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
// Sets the texture's blend mode where it differs from the one in force.
void setBlend(Picture& picture, SDL_BlendMode blend);

// Text images: rendered with SDL_ttf once per (text, font, size, colour, bold, outline,
// alignment) and kept while drawn; those not drawn in 300 lists go (counters change every
// second). A text whose font is missing is remembered too, so its log line is written once.
class TextTextures {
 public:
  // Made with the renderer (not owned, must outlive this); fonts come from assets.
  TextTextures(SDL_Renderer* renderer, backend::Assets& assets) : renderer_(renderer), fonts_(assets) {}
  ~TextTextures();
  TextTextures(const TextTextures&) = delete;
  TextTextures& operator=(const TextTextures&) = delete;

  // The text item's picture; null when it cannot be rendered.
  Picture* text(const backend::DrawItem& item);
  // Starts a list (a frame or a list drawn over it): now and then drops the unused images.
  void startList();
  // Text images rendered so far.
  std::size_t renders() const { return renders_; }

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
    Picture picture;
    std::uint64_t lastUsed = 0;
  };

  SDL_Renderer* renderer_;
  FontCache fonts_;
  std::unordered_map<TextKey, TextImage, TextHash, TextEqual> texts_;
  std::uint64_t lists_ = 0;
  std::size_t renders_ = 0;
};

}  // namespace eng::sdl

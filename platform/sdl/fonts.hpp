#pragma once
// TrueType fonts for the desktop backend: one open font per (file, pixel size), shared by text
// measuring and text drawing so both see the same metrics. Internal to the SDL backend.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/backend/backend.hpp"

namespace eng::sdl {

class FontCache {
 public:
  // Starts SDL_ttf (logged once if it cannot); fonts are found by name through the assets.
  explicit FontCache(backend::Assets& assets);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The font at the style's size with its bold switch applied; null when the file is missing
  // (logged once per file).
  TTF_Font* font(const backend::TextStyle& style);
  // Size of the text as drawText draws it (outline included); empty when the font is missing.
  std::optional<Size> measure(const backend::TextStyle& style, std::string_view text);
  // Renders the text with its colour and outline into a new ARGB surface (caller frees it);
  // null when the font is missing or the text is empty.
  SDL_Surface* render(const backend::TextStyle& style, std::string_view text);

 private:
  backend::Assets& assets_;
  bool ready_ = false;
  std::map<std::string, std::map<int, TTF_Font*>, std::less<>> fonts_;
  std::set<std::string, std::less<>> missing_;
  std::string buffer_;  // NUL-terminated copy of the text being measured or rendered
};

// Pixel size of a style's font (at least 1).
int pixelSize(const backend::TextStyle& style);

}  // namespace eng::sdl

/*
 * Opens fonts by file and pixel size, keeps them open, and uses them to measure text and render it
 * to surfaces. Both uses fetch the font through the same lookup, which also sets bold or normal.
 * Since an open font is shared, its style and outline are state left by the last user, so they are
 * set again before each use.
 */
#include "platform/sdl/fonts.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng::sdl {

// Rounds to the nearest whole size, at least 1: 17.5 becomes 18 and 0.3 becomes 1.
int pixelSize(const backend::TextStyle& style) { return std::max(1, static_cast<int>(std::lround(style.size))); }

FontCache::FontCache(backend::Assets& assets) : assets_(assets) {
  ready_ = TTF_Init() == 0;
  if (!ready_)
    logMessage(LogLevel::Error, "text", std::string("TrueType unavailable, no text is drawn: ") + TTF_GetError());
}

FontCache::~FontCache() {
  // Fonts have to be closed before TTF_Quit, which runs only if the matching TTF_Init succeeded.
  for (auto& [file, sizes] : fonts_)
    for (auto& [size, font] : sizes)
      if (font) TTF_CloseFont(font);
  if (ready_) TTF_Quit();
}

// The cache keeps ownership of the returned font. Null means that the library did not start or the
// file cannot be opened.
TTF_Font* FontCache::font(const backend::TextStyle& style) {
  if (!ready_) return nullptr;
  const int size = pixelSize(style);
  auto byFile = fonts_.find(style.font);
  if (byFile == fonts_.end()) {
    if (missing_.contains(style.font)) return nullptr;
    byFile = fonts_.emplace(style.font, std::map<int, TTF_Font*>{}).first;
  }
  TTF_Font* font = nullptr;
  if (auto it = byFile->second.find(size); it != byFile->second.end()) {
    font = it->second;
  } else {
    const std::string path = assets_.path(style.font);
    font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    if (!font) {
      logMessage(LogLevel::Warn, "text",
                 "font \"" + style.font +
                     "\" cannot be opened, its text is not drawn: " + backend::whyNotLoaded(path, TTF_GetError()));
      missing_.insert(style.font);
      // Dropping an entry with no open size lets the next request stop at the missing_ check
      // above; a file with other sizes open keeps them.
      if (byFile->second.empty()) fonts_.erase(byFile);
      return nullptr;
    }
    byFile->second.emplace(size, font);
  }
  const int wanted = style.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
  if (TTF_GetFontStyle(font) != wanted) TTF_SetFontStyle(font, wanted);  // changing it flushes glyphs
  return font;
}

// Lines are measured one by one because TTF_SizeUTF8 does not break at newlines. Empty text counts
// as one line, and a trailing newline adds another. With font height 20, line skip 24 and outline
// 2, two lines come to 20 + 24 + 4 = 48 high.
std::optional<Size> FontCache::measure(const backend::TextStyle& style, std::string_view text) {
  TTF_Font* f = font(style);
  if (!f) return std::nullopt;
  if (TTF_GetFontOutline(f) != 0) TTF_SetFontOutline(f, 0);
  int widest = 0, lines = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    buffer_.assign(text.substr(start, end - start));
    int w = 0, h = 0;
    if (!buffer_.empty() && TTF_SizeUTF8(f, buffer_.c_str(), &w, &h) == 0) widest = std::max(widest, w);
    ++lines;
    if (end >= text.size()) break;
    start = end + 1;
  }
  const float pad = 2.0f * static_cast<float>(std::max(0, style.outlineWidth));
  const float height = static_cast<float>(TTF_FontHeight(f) + (lines - 1) * TTF_FontLineSkip(f));
  return Size{static_cast<float>(widest) + pad, height + pad};
}

// The caller owns the returned surface. If the outline cannot be made, the plain text is returned
// instead of nothing.
SDL_Surface* FontCache::render(const backend::TextStyle& style, std::string_view text) {
  if (text.empty()) return nullptr;
  TTF_Font* f = font(style);
  if (!f) return nullptr;
  buffer_.assign(text);
  const bool multiline = text.find('\n') != std::string_view::npos;
  TTF_SetFontWrappedAlign(f, style.hAlign == backend::HAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                             : style.hAlign == backend::HAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                       : TTF_WRAPPED_ALIGN_RIGHT);
  auto draw = [&](SDL_Color c) {
    // A wrap width of 0 breaks only at newlines.
    return multiline ? TTF_RenderUTF8_Blended_Wrapped(f, buffer_.c_str(), c, 0)
                     : TTF_RenderUTF8_Blended(f, buffer_.c_str(), c);
  };
  if (TTF_GetFontOutline(f) != 0) TTF_SetFontOutline(f, 0);
  SDL_Surface* fill = draw({style.color.r, style.color.g, style.color.b, 255});
  if (!fill) {
    logMessage(LogLevel::Warn, "text", std::string("text cannot be rendered: ") + TTF_GetError());
    return nullptr;
  }
  const int outline = std::max(0, style.outlineWidth);
  if (outline == 0) return fill;

  // The outline is the stroked glyphs in the outline colour; the plain glyphs go on top,
  // moved in by the outline width.
  TTF_SetFontOutline(f, outline);
  const Color4B oc = style.outlineColor;
  SDL_Surface* stroke = draw({oc.r, oc.g, oc.b, oc.a});
  TTF_SetFontOutline(f, 0);
  if (!stroke) return fill;
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, fill->w + 2 * outline, fill->h + 2 * outline, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    SDL_FreeSurface(stroke);
    return fill;
  }
  // Clears to the outline colour at zero alpha, so transparent pixels next to the edge carry no
  // black that scaling could mix in.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, oc.r, oc.g, oc.b, 0));
  // Copies the stroke's alpha as it is instead of blending it into the transparent background.
  SDL_SetSurfaceBlendMode(stroke, SDL_BLENDMODE_NONE);
  SDL_Rect whole{0, 0, std::min(stroke->w, out->w), std::min(stroke->h, out->h)};
  SDL_BlitSurface(stroke, &whole, out, &whole);
  SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
  // With outline 2, a 40 x 20 text sits at (2, 2) on a 44 x 24 surface.
  SDL_Rect inner{outline, outline, fill->w, fill->h};
  SDL_BlitSurface(fill, nullptr, out, &inner);
  SDL_FreeSurface(stroke);
  SDL_FreeSurface(fill);
  return out;
}

}  // namespace eng::sdl

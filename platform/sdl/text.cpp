/*
 * Measures labels with the font cache first, and falls back to the fixed metric when the cache
 * yields no size.
 */
#include "platform/sdl/text.hpp"

#include "platform/sdl/fonts.hpp"

namespace eng::sdl {

SdlText::SdlText(backend::Assets& assets) : fonts_(std::make_unique<FontCache>(assets)) {}

SdlText::~SdlText() = default;

Size SdlText::measure(const backend::TextStyle& style, std::string_view text) {
  if (auto size = fonts_->measure(style, text)) return *size;
  return fallback_.measure(style, text);
}

}  // namespace eng::sdl

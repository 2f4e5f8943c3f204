#pragma once
// Label measuring with the real TrueType font, so a label's content size is the size the
// desktop renderer draws its text at.
#include <memory>

#include "engine/backend/backend.hpp"
#include "engine/backend/headless/headless.hpp"

namespace eng::sdl {

class FontCache;

// Measures with SDL_ttf: one open font per file and pixel size, bold through the font style,
// lines one line skip apart, and the outline width added on every side (2 x width to the
// width and to the height). When the font is missing (logged once per file) the headless
// fixed metric is used instead.
class SdlText final : public backend::Text {
 public:
  // Fonts are found by name through the assets.
  explicit SdlText(backend::Assets& assets);
  ~SdlText() override;
  // The size the text takes in the style, outline included.
  Size measure(const backend::TextStyle& style, std::string_view text) override;

 private:
  std::unique_ptr<FontCache> fonts_;
  headless::FixedMetricText fallback_;
};

}  // namespace eng::sdl

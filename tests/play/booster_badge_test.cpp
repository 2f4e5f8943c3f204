// The boosters' count labels against the white badge drawn in their pictures: counts have no
// cap, so a two-digit count's box (measured as the game measures it) must lie on white.
#include "tests/play/play_world.hpp"

#ifdef CORVALEN_HAS_SDL
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/sdl/png_reader.hpp"
#include "platform/sdl/text.hpp"
#endif

namespace {

#ifdef CORVALEN_HAS_SDL
class BoosterBadge : public test::PlayWorld {};

std::string readResource(const std::string& name) {
  std::ifstream in(std::string(CORVALEN_RESOURCES) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The white face's extent through a pixel: the runs of white pixels left, right, up and down.
struct Face {
  int left, right, top, bottom;  // inclusive pixel columns and rows, rows from the top
};

Face FaceThrough(const SDL_Surface& s, int cx, int cy) {
  auto white = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= s.w || y >= s.h) return false;
    const auto* p = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch + 4 * x;
    return p[0] >= 200 && p[1] >= 200 && p[2] >= 200 && p[3] >= 200;  // RGBA32
  };
  Face f{cx, cx, cy, cy};
  if (!white(cx, cy)) return Face{cx, cx - 1, cy, cy - 1};  // empty
  while (white(f.left - 1, cy)) --f.left;
  while (white(f.right + 1, cy)) ++f.right;
  while (white(cx, f.top - 1)) --f.top;
  while (white(cx, f.bottom + 1)) ++f.bottom;
  return f;
}

TEST_F(BoosterBadge, TwoDigitCountFitsOnTheWhiteFace) {
  UnlockBoosters();
  SkipTutorial();
  for (const char* k : {key::TotalHint, key::TotalUndo, key::TotalShuffle}) h.store().setInt(k, 99);
  Play(1);
  eng::sdl::SdlText realFont(h.assets);
  eng::headless::FixedMetricText fixedMetric;
  for (eng::Label* label : {area->undoCountLabel, area->hintCountLabel, area->shuffleCountLabel}) {
    ASSERT_EQ(label->text(), "99");
    const auto* button = dynamic_cast<const eng::Sprite*>(label->parent());
    ASSERT_NE(button, nullptr);
    SCOPED_TRACE(button->image());
    const std::string file = readResource(button->image());
    const eng::sdl::ShippedPng png = eng::sdl::decodeShippedPng(file);
    ASSERT_NE(png.surface, nullptr);
    const SDL_Surface& s = *png.surface;
    ASSERT_EQ(button->contentSize().width, static_cast<float>(s.w));
    ASSERT_EQ(button->contentSize().height, static_cast<float>(s.h));
    // the label's centre in the picture's pixels, rows counted from the top
    const float cx = label->position().x, cy = static_cast<float>(s.h) - label->position().y;
    const Face face = FaceThrough(s, static_cast<int>(cx), static_cast<int>(cy));
    struct Measure {
      const char* name;
      eng::backend::Text& text;
    };
    for (const Measure& m : {Measure{"SDL_ttf", realFont}, Measure{"fixed metric", fixedMetric}}) {
      const eng::Size box = m.text.measure(label->style(), label->text());
      // the pixels whose centres lie inside the box must all be on the face
      const int left = static_cast<int>(std::floor(cx - box.width / 2 + 0.5f));
      const int right = static_cast<int>(std::ceil(cx + box.width / 2 - 0.5f)) - 1;
      const int top = static_cast<int>(std::floor(cy - box.height / 2 + 0.5f));
      const int bottom = static_cast<int>(std::ceil(cy + box.height / 2 - 0.5f)) - 1;
      EXPECT_GT(box.width, 15.0f) << m.name << ": two digits measured";
      EXPECT_LE(face.left, left) << m.name << ": box " << box.width << " x " << box.height;
      EXPECT_GE(face.right, right) << m.name << ": box " << box.width << " x " << box.height;
      EXPECT_LE(face.top, top) << m.name << ": box " << box.width << " x " << box.height;
      EXPECT_GE(face.bottom, bottom) << m.name << ": box " << box.width << " x " << box.height;
    }
  }
}
#endif

}  // namespace

// The offscreen painter: what a DrawList looks like in pixels.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "engine/backend/headless/harness.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "platform/sdl/painter.hpp"
#include "tests/sdl/bomb_png.hpp"
#include "tests/sdl/bounded_child.hpp"
#include "tests/sdl/sdl_support.hpp"

namespace {

using eng::Color4B;
using eng::Vec2;
using eng::backend::DrawItem;
using eng::backend::DrawList;
using sdltest::kBlack;

void box(DrawItem& item, float x0, float y0, float x1, float y1) {
  item.quad[0] = {x0, y0};
  item.quad[1] = {x1, y0};
  item.quad[2] = {x1, y1};
  item.quad[3] = {x0, y1};
}

DrawItem fill(float x0, float y0, float x1, float y1, eng::Color3B c, int clip = -1) {
  DrawItem item;
  item.kind = DrawItem::Kind::Fill;
  item.tint = c;
  item.clip = clip;
  box(item, x0, y0, x1, y1);
  return item;
}

DrawItem picture(const char* file, float x0, float y0, float x1, float y1) {
  DrawItem item;
  item.kind = DrawItem::Kind::Image;
  item.source = file;
  box(item, x0, y0, x1, y1);
  return item;
}

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sdltest::useDummyDrivers();
    folder.solid("white.png", 64, 64, {255, 255, 255, 255});
    folder.solid("red.png", 100, 100, {255, 0, 0, 255});
    folder.solid("green.png", 100, 100, {0, 255, 0, 255});
    folder.solid("blue.png", 100, 100, {0, 0, 255, 255});
    // Quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
    eng::sdl::Image q = eng::sdl::solidImage(64, 64, {255, 255, 255, 255});
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const Color4B c = y < 32 ? (x < 32 ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255})
                                 : (x < 32 ? Color4B{0, 0, 255, 255} : Color4B{255, 255, 255, 255});
        const std::size_t i = (static_cast<std::size_t>(y) * 64 + static_cast<std::size_t>(x)) * 4;
        q.rgba[i] = c.r, q.rgba[i + 1] = c.g, q.rgba[i + 2] = c.b, q.rgba[i + 3] = c.a;
      }
    ASSERT_TRUE(eng::sdl::writePng(q, folder.file("quarters.png")));
  }

  void expectProbes(const eng::sdl::Image& image, const std::vector<std::pair<Vec2, Color4B>>& probes,
                    const std::string& what) {
    ASSERT_GT(image.width, 0) << what;
    for (const auto& [at, want] : probes) {
      const Color4B got = sdltest::pixelAt(image, at);
      EXPECT_TRUE(sdltest::near(got, want)) << what << " at (" << at.x << ", " << at.y << "): got " << sdltest::str(got)
                                            << ", want " << sdltest::str(want);
    }
  }

  sdltest::ScratchFolder folder;
};

TEST_F(PainterTest, DrawsEachItemKindWhereExactFitPutsIt) {
  struct Case {
    const char* name;
    int width, height;
    std::function<void(DrawList&)> build;
    std::vector<std::pair<Vec2, Color4B>> probes;  // drawing-space points
  };
  const Color4B teal{10, 200, 30, 255}, green{0, 255, 0, 255}, white{255, 255, 255, 255};
  const std::vector<Case> cases = {
      {"fill, y up",
       768,
       1024,
       [](DrawList& l) {
         l.items.push_back(fill(100, 100, 300, 200, {10, 200, 30}));
       },
       {{{200, 150}, teal}, {{200, 250}, kBlack}, {{200, 50}, kBlack}, {{350, 150}, kBlack}}},
      {"image tinted",
       768,
       1024,
       [](DrawList& l) {
         DrawItem i = picture("white.png", 400, 600, 500, 700);
         i.tint = {0, 255, 0};
         l.items.push_back(i);
       },
       {{{450, 650}, green}, {{450, 710}, kBlack}}},
      {"uv crop, v from the top",
       768,
       1024,
       [](DrawList& l) {
         DrawItem i = picture("quarters.png", 100, 500, 300, 700);
         i.u0 = 0.5f, i.u1 = 1, i.v0 = 0, i.v1 = 1;  // the right half: green above white
         l.items.push_back(i);
       },
       {{{110, 690}, green}, {{290, 610}, green}, {{110, 510}, white}, {{290, 590}, white}}},
      {"whole image, upright",
       768,
       1024,
       [](DrawList& l) { l.items.push_back(picture("quarters.png", 400, 100, 600, 300)); },
       {{{410, 290}, {255, 0, 0, 255}}, {{590, 290}, green}, {{410, 110}, {0, 0, 255, 255}}, {{590, 110}, white}}},
      {"rotated quad",
       768,
       1024,
       [](DrawList& l) {
         DrawItem i = fill(0, 0, 0, 0, {10, 200, 30});
         for (int k = 0; k < 4; ++k) {                      // a 200 x 200 square turned 45 degrees about (384, 512)
           const double a = 90.0 * (k + 3) * M_PI / 180.0;  // corners below, right, above, left
           i.quad[k] = {static_cast<float>(384 + 141.42 * std::cos(a)), static_cast<float>(512 + 141.42 * std::sin(a))};
         }
         l.items.push_back(i);
       },
       {{{384, 512}, teal}, {{514, 512}, teal}, {{384, 390}, teal}, {{470, 600}, kBlack}, {{300, 425}, kBlack}}},
      {"clip applies to its items only",
       768,
       1024,
       [](DrawList& l) {
         l.clips.push_back({{0, 0}, {384, 1024}});
         l.items.push_back(fill(100, 400, 700, 600, {10, 200, 30}, 0));
         l.items.push_back(fill(100, 700, 700, 800, {10, 200, 30}));
       },
       {{{200, 500}, teal}, {{380, 500}, teal}, {{390, 500}, kBlack}, {{600, 500}, kBlack}, {{600, 750}, teal}}},
      {"exact fit onto 1536 x 2048",
       1536,
       2048,
       [](DrawList& l) {
         l.items.push_back(fill(100, 100, 200, 200, {10, 200, 30}));
       },
       {{{105, 105}, teal}, {{195, 195}, teal}, {{205, 150}, kBlack}, {{150, 205}, kBlack}, {{95, 150}, kBlack}}},
      {"exact fit, each axis its own factor (384 x 1024)",
       384,
       1024,
       [](DrawList& l) {
         l.items.push_back(fill(100, 100, 200, 200, {10, 200, 30}));
       },
       {{{105, 150}, teal}, {{195, 150}, teal}, {{210, 150}, kBlack}, {{90, 150}, kBlack}, {{150, 205}, kBlack}}},
  };
  eng::headless::FolderAssets assets(folder.str());
  for (const Case& c : cases) {
    eng::sdl::OffscreenPainter painter(assets, c.width, c.height);
    DrawList list;
    c.build(list);
    const eng::sdl::Image image = painter.paint(list);
    ASSERT_EQ(image.width, c.width) << c.name;
    ASSERT_EQ(image.height, c.height) << c.name;
    expectProbes(image, c.probes, c.name);
  }
}

// A scene built with the engine, drawn as the player would see it.
TEST_F(PainterTest, SceneShowsOrderOpacityAndOnlyVisibleNodes) {
  eng::headless::Harness h(1, nullptr, folder.str());
  auto scene = eng::Scene::create();
  h.stage().runWithScene(scene);
  auto add = [&](const char* file, Vec2 at) {
    auto s = eng::Sprite::create(file);
    s->setPosition(at);
    scene->addChild(s);
    return s;
  };
  add("red.png", {200, 800});
  add("green.png", {250, 850});  // added later: drawn over the red one where they overlap
  add("white.png", {500, 300})->setOpacity(128);
  add("blue.png", {600, 800})->setVisible(false);
  auto under = add("blue.png", {200, 300});
  under->setLocalZOrder(-1);  // below the red sprite drawn on top of it
  add("red.png", {200, 300});

  eng::sdl::OffscreenPainter painter(h.assets);
  const eng::sdl::Image image = painter.paint(h.stage().drawNow());
  expectProbes(image,
               {{{200, 800}, {255, 0, 0, 255}},
                {{170, 770}, {255, 0, 0, 255}},
                {{275, 825}, {0, 255, 0, 255}},
                {{290, 890}, {0, 255, 0, 255}},
                {{500, 300}, {128, 128, 128, 255}},
                {{600, 800}, kBlack},
                {{200, 300}, {255, 0, 0, 255}},
                {{400, 500}, kBlack}},
               "scene");
}

std::string findFont() {
  for (const char* candidate :
       {CORVALEN_RESOURCES "/PellwinRounded-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})
    if (std::filesystem::exists(candidate)) return candidate;
  return {};
}

TEST_F(PainterTest, LabelTextAndOutlineAppearInsideItsQuad) {
  const std::string font = findFont();
  if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
  std::filesystem::copy_file(font, folder.file("Label.ttf"));
  eng::headless::Harness h(1, nullptr, folder.str());
  auto scene = eng::Scene::create();
  h.stage().runWithScene(scene);
  auto label = eng::Label::createTtf("88", "Label.ttf", 60);
  label->setTextColor({255, 255, 0});
  label->enableOutline({0, 0, 255, 255}, 3);
  label->setPosition(384, 512);
  scene->addChild(label);

  const DrawList& list = h.stage().drawNow();
  ASSERT_EQ(list.items.size(), 1u);
  const DrawItem& item = list.items[0];
  eng::sdl::OffscreenPainter painter(h.assets);
  const eng::sdl::Image image = painter.paint(list);
  // The outline goes all round the glyphs: its box encloses theirs on every side.
  struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
    void add(int x, int y) {
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y), ++count;
    }
  } text, outline;
  int stray = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color4B c = image.at(x, y);
      const Vec2 d{static_cast<float>(x) + 0.5f, 1024.0f - static_cast<float>(y) - 0.5f};
      const bool inside = d.x >= item.quad[0].x - 1 && d.x <= item.quad[2].x + 1 && d.y >= item.quad[0].y - 1 &&
                          d.y <= item.quad[2].y + 1;
      if (!inside) {
        stray += !sdltest::near(c, kBlack, 0);
        continue;
      }
      if (c.r > 200 && c.g > 200 && c.b < 60) text.add(x, y);
      if (c.r < 60 && c.g < 60 && c.b > 200) outline.add(x, y);
    }
  EXPECT_GT(text.count, 100) << "yellow glyph pixels";
  EXPECT_GT(outline.count, 100) << "blue outline pixels";
  EXPECT_LE(outline.x0, text.x0 - 2);
  EXPECT_LE(outline.y0, text.y0 - 2);
  EXPECT_GE(outline.x1, text.x1 + 2);
  EXPECT_GE(outline.y1, text.y1 + 2);
  EXPECT_EQ(stray, 0) << "pixels drawn outside the label's quad";
}

TEST_F(PainterTest, ImagesAndTextsAreLoadedOnceAcrossFrames) {
  const std::string font = findFont();
  if (!font.empty()) std::filesystem::copy_file(font, folder.file("Label.ttf"));
  sdltest::LogCapture logs;
  eng::headless::Harness h(1, nullptr, folder.str());
  auto scene = eng::Scene::create();
  h.stage().runWithScene(scene);
  auto background = eng::Sprite::create("red.png");
  background->setPosition(384, 512);
  scene->addChild(background);
  auto label = eng::Label::createTtf("Level 7", "Label.ttf", 30);
  label->setPosition(384, 900);
  scene->addChild(label);

  eng::sdl::OffscreenPainter painter(h.assets);
  DrawList extra;
  for (int frame = 0; frame < 30; ++frame) {
    background->setImage(frame % 2 ? "red.png" : "green.png");  // retextured every frame
    extra = h.stage().drawNow();
    extra.items.push_back(picture("absent.png", 0, 0, 50, 50));
    painter.paint(extra);
  }
  EXPECT_EQ(painter.imageLoads(), 3u) << "red, green and the missing one, each opened once";
  EXPECT_EQ(logs.count("absent.png"), 1) << logs.all();
  if (font.empty()) return;
  EXPECT_EQ(painter.textRenders(), 1u) << "unchanged text is not rendered again";
  label->setText("Level 8");
  painter.paint(h.stage().drawNow());
  label->setText("Level 7");
  painter.paint(h.stage().drawNow());
  EXPECT_EQ(painter.textRenders(), 2u) << "a text seen before comes from the cache";
}

}  // namespace

// A window-sized picture with detail everywhere comes out pixel for pixel where it belongs
// (the software renderer once mapped the two triangles of a large quad unevenly).
TEST_F(PainterTest, FullWindowPictureIsDrawnWithoutDistortion) {
  eng::sdl::Image grid = eng::sdl::solidImage(768, 1024, {0, 0, 0, 255});
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 768; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * 768 + static_cast<std::size_t>(x)) * 4;
      grid.rgba[i] = static_cast<std::uint8_t>(x / 3);
      grid.rgba[i + 1] = static_cast<std::uint8_t>(y / 4);
      grid.rgba[i + 2] = static_cast<std::uint8_t>(((x / 64) + (y / 64)) % 2 ? 255 : 0);
    }
  ASSERT_TRUE(eng::sdl::writePng(grid, folder.file("grid.png")));
  eng::headless::Harness h(1, nullptr, folder.str());
  auto scene = eng::Scene::create();
  h.stage().runWithScene(scene);
  auto s = eng::Sprite::create("grid.png");
  s->setPosition(384, 512);
  scene->addChild(s);
  eng::sdl::OffscreenPainter painter(h.assets);
  const eng::sdl::Image image = painter.paint(h.stage().drawNow());
  ASSERT_EQ(image.width, 768);
  for (int y = 10; y < 1024; y += 97)
    for (int x = 5; x < 768; x += 89) {
      const Color4B got = image.at(x, y);
      const std::size_t i = (static_cast<std::size_t>(y) * 768 + static_cast<std::size_t>(x)) * 4;
      const Color4B want{grid.rgba[i], grid.rgba[i + 1], grid.rgba[i + 2], 255};
      EXPECT_TRUE(sdltest::near(got, want)) << "at (" << x << ", " << y << "): got " << sdltest::str(got);
    }
}

namespace {

// A picture with fully transparent margins around a see-through gradient and an opaque core,
// like the game's full-window shades.
eng::sdl::Image marginPicture(int w, int h, int margin) {
  eng::sdl::Image p = eng::sdl::solidImage(w, h, {0, 0, 0, 0});
  for (int y = margin; y < h - margin; ++y)
    for (int x = margin; x < w - margin; ++x) {
      const std::size_t i =
          (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      p.rgba[i] = static_cast<std::uint8_t>(x * 255 / w);
      p.rgba[i + 1] = static_cast<std::uint8_t>(y * 255 / h);
      p.rgba[i + 2] = 90;
      p.rgba[i + 3] = static_cast<std::uint8_t>(x > w / 3 && x < 2 * w / 3 ? 255 : 40 + (x + y) % 200);
    }
  return p;
}

DrawItem placed(const char* file, float x0, float y0, float x1, float y1, std::uint8_t opacity = 255,
                eng::Color3B tint = {255, 255, 255}) {
  DrawItem i = picture(file, x0, y0, x1, y1);
  i.opacity = opacity;
  i.tint = tint;
  return i;
}

}  // namespace

// The painter's shortcuts (copies without blending, quads cut to their pictures' visible
// part, the software renderer's scaled copies, items at opacity 0 skipped) leave every pixel
// as the plain path draws it, byte for byte, at the design size and scaled.
TEST_F(PainterTest, ShortcutsChangeNoPixel) {
  ASSERT_TRUE(eng::sdl::writePng(marginPicture(200, 150, 30), folder.file("margins.png")));
  ASSERT_TRUE(eng::sdl::writePng(marginPicture(768, 1024, 200), folder.file("shade.png")));
  ASSERT_TRUE(eng::sdl::writePng(eng::sdl::solidImage(40, 40, {0, 0, 0, 0}), folder.file("clear.png")));
  // Shipped pictures: an opaque three-channel background, the full-window shade, a tile.
  for (const char* shipped : {"QX_BG_1.png", "Ad_BlackPart_120.png", "QX_PA_Box.png"})
    std::filesystem::copy_file(std::string(CORVALEN_RESOURCES) + "/" + shipped, folder.file(shipped));

  DrawList list;
  list.clips.push_back({{100, 100}, {500, 400}});
  list.items.push_back(placed("QX_BG_1.png", 0, 0, 768, 1024));
  list.items.push_back(placed("quarters.png", 10, 900, 74, 964));                        // opaque, 1:1
  list.items.push_back(placed("quarters.png", 90, 900, 160, 970, 255, {250, 90, 10}));   // opaque, scaled, tinted
  list.items.push_back(placed("quarters.png", 170, 900, 234, 964, 120));                 // opaque, see-through
  list.items.push_back(placed("margins.png", 300, 700, 500, 850));                       // 1:1 at whole pixels: cut
  list.items.push_back(placed("margins.png", 300.5f, 520.25f, 500.5f, 670.25f));         // 1:1 between pixels
  list.items.push_back(placed("margins.png", 520, 520, 760, 700, 200, {90, 200, 255}));  // scaled, tinted
  DrawItem flipped = placed("margins.png", 500, 300, 300, 450);                          // mirrored left to right
  list.items.push_back(flipped);
  DrawItem cropped = placed("margins.png", 10, 300, 110, 375);
  cropped.u0 = 0.1f, cropped.u1 = 0.6f, cropped.v0 = 0.2f, cropped.v1 = 0.7f;
  list.items.push_back(cropped);
  DrawItem clipped = placed("margins.png", 350, 50, 550, 200);
  clipped.clip = 0;
  list.items.push_back(clipped);
  list.items.push_back(placed("clear.png", 600, 100, 640, 140));  // nothing shows
  for (int k = 0; k < 12; ++k) {  // tiles as the boards draw them: scaled, some shaded by the same picture
    const float x = 20.0f + 62.0f * static_cast<float>(k), y = 40.0f + 7.0f * static_cast<float>(k % 3);
    list.items.push_back(placed("QX_PA_Box.png", x, y, x + 84, y + 67, k % 4 ? 255 : 160));
  }
  list.items.push_back(placed("Ad_BlackPart_120.png", 0, 0, 768, 1024));
  list.items.push_back(placed("shade.png", 0, 0, 768, 1024, 255, {255, 200, 200}));
  list.items.push_back(placed("margins.png", 50, 200, 250, 350, 0));  // opacity 0
  DrawItem turned = fill(0, 0, 0, 0, {0, 0, 0});
  turned.kind = DrawItem::Kind::Image;
  turned.source = "margins.png";
  turned.quad[0] = {600, 800}, turned.quad[1] = {700, 850}, turned.quad[2] = {650, 950}, turned.quad[3] = {550, 900};
  list.items.push_back(turned);
  list.items.push_back(placed("quarters.png", 600, 600, 664, 664));  // after the turned one: state put back

  eng::headless::FolderAssets assets(folder.str());
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{768, 1024}, {480, 640}, {576, 768}, {1536, 2048}}) {
    eng::sdl::OffscreenPainter fast(assets, w, h), plain(assets, w, h);
    plain.setShortcuts(false);
    for (int frame = 0; frame < 2; ++frame) {  // the second frame starts from the state the first left
      const eng::sdl::Image a = fast.paint(list), b = plain.paint(list);
      ASSERT_EQ(a.rgba.size(), b.rgba.size());
      std::size_t differ = 0, first = a.rgba.size();
      for (std::size_t i = 0; i < a.rgba.size(); ++i)
        if (a.rgba[i] != b.rgba[i]) ++differ, first = std::min(first, i);
      EXPECT_EQ(differ, 0u) << w << " x " << h << " frame " << frame << ": first at pixel "
                            << first / 4 % static_cast<std::size_t>(w) << ", "
                            << first / 4 / static_cast<std::size_t>(w);
    }
  }
}

// An item without a texture handle is found by its name every frame: a name rewritten in
// place (same address, same length) draws the picture it now names.
TEST_F(PainterTest, NameRewrittenInPlaceDrawsTheNewPicture) {
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::OffscreenPainter painter(assets);
  std::string name = "red.png";
  DrawList list;
  DrawItem item = picture("", 100, 100, 200, 200);
  item.source = name;
  list.items.push_back(item);
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(painter.paint(list), {150, 150}), {255, 0, 0, 255}));
  name.replace(0, 3, "blu");  // "blu.png": no such file, nothing drawn
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(painter.paint(list), {150, 150}), kBlack));
  folder.solid("grn.png", 10, 10, {0, 255, 0, 255});
  name.replace(0, 3, "grn");
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(painter.paint(list), {150, 150}), {0, 255, 0, 255}));
}

// A file that cannot be decoded draws nothing, from the first frame on, turned or not: its
// remembered picture has no texture, also when found again by its name.
TEST_F(PainterTest, UndecodableFileDrawsNothingOnLaterFrames) {
  folder.solid("whole.png", 64, 64, {255, 255, 255, 255});
  std::filesystem::copy_file(folder.file("whole.png"), folder.file("cut.png"));
  std::filesystem::resize_file(folder.file("cut.png"), 40);  // the header, then nothing
  sdltest::LogCapture logs;
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::OffscreenPainter painter(assets);
  DrawList list;
  list.items.push_back(placed("cut.png", 100, 100, 200, 200, 255, {250, 40, 40}));
  DrawItem turned = placed("cut.png", 0, 0, 0, 0, 255, {250, 40, 40});
  turned.quad[0] = {400, 300}, turned.quad[1] = {500, 350}, turned.quad[2] = {450, 450}, turned.quad[3] = {350, 400};
  list.items.push_back(turned);
  const eng::sdl::Image first = painter.paint(list);
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(first, {425, 375}), kBlack));
  for (int frame = 1; frame < 3; ++frame)
    EXPECT_TRUE(painter.paint(list).rgba == first.rgba) << "frame " << frame << " drew the undecodable file";
  EXPECT_EQ(logs.count("cut.png"), 1) << logs.all();
}

// Pictures are found by texture handle in the painter's own table, frame after frame: each
// sprite's from its own file, a sprite given another picture the new one, a file that cannot
// be decoded nothing (logged once); items without a handle, or with one the table does not
// take, by their names, each its own.
TEST_F(PainterTest, PicturesAreFoundByHandleFrameAfterFrame) {
  folder.solid("whole.png", 64, 64, {255, 255, 255, 255});
  std::filesystem::copy_file(folder.file("whole.png"), folder.file("cut.png"));
  std::filesystem::resize_file(folder.file("cut.png"), 40);  // its size can be read, not its pixels
  sdltest::LogCapture logs;
  eng::headless::Harness h(1, nullptr, folder.str());
  auto scene = eng::Scene::create();
  h.stage().runWithScene(scene);
  auto add = [&](const char* file, Vec2 at) {
    auto s = eng::Sprite::create(file);
    s->setPosition(at);
    scene->addChild(s);
    return s;
  };
  add("red.png", {150, 850});
  auto changing = add("green.png", {400, 850});
  add("cut.png", {650, 850});
  eng::sdl::OffscreenPainter painter(h.assets);
  DrawList frame;
  for (int n = 0; n < 4; ++n) {
    if (n == 2) changing->setImage("blue.png");
    frame = h.stage().drawNow();
    frame.items.push_back(picture("white.png", 100, 100, 200, 200));
    frame.items.push_back(picture("blue.png", 300, 100, 400, 200));
    DrawItem outside = picture("red.png", 500, 100, 600, 200);
    outside.texture = 0xFFFFFFFFu;
    frame.items.push_back(outside);
    const eng::sdl::Image image = painter.paint(frame);
    const Color4B changed = n < 2 ? Color4B{0, 255, 0, 255} : Color4B{0, 0, 255, 255};
    expectProbes(image,
                 {{{150, 850}, {255, 0, 0, 255}},
                  {{400, 850}, changed},
                  {{650, 850}, kBlack},
                  {{150, 150}, {255, 255, 255, 255}},
                  {{350, 150}, {0, 0, 255, 255}},
                  {{550, 150}, {255, 0, 0, 255}}},
                 "frame " + std::to_string(n));
  }
  EXPECT_EQ(painter.imageLoads(), 5u) << "red, green, cut, white and blue, each opened once";
  EXPECT_EQ(logs.count("cut.png"), 1) << logs.all();
}

// A picture shown only at opacity 0 is not decoded; it is once something shows it.
TEST_F(PainterTest, PicturesAtOpacityZeroAreNotLoaded) {
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::OffscreenPainter painter(assets);
  DrawList list;
  list.items.push_back(placed("red.png", 0, 0, 100, 100, 0));
  painter.paint(list);
  EXPECT_EQ(painter.imageLoads(), 0u);
  list.items.push_back(placed("red.png", 100, 100, 200, 200));
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(painter.paint(list), {150, 150}), {255, 0, 0, 255}));
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(painter.paint(list), {50, 50}), kBlack));
  EXPECT_EQ(painter.imageLoads(), 1u);
}

// A picture the quick reader leaves to SDL_image (here a BMP under a PNG's name) is read through
// the library, opened when first needed.
TEST_F(PainterTest, PictureOfAnotherFormatIsDrawnThroughSdlImage) {
  SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 24, SDL_PIXELFORMAT_BGR24);
  ASSERT_NE(bmp, nullptr);
  SDL_FillRect(bmp, nullptr, SDL_MapRGB(bmp->format, 30, 200, 90));
  ASSERT_EQ(SDL_SaveBMP(bmp, folder.file("bitmap.png").c_str()), 0);
  SDL_FreeSurface(bmp);
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::OffscreenPainter painter(assets);
  DrawList list;
  list.items.push_back(placed("bitmap.png", 100, 100, 200, 200));
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(painter.paint(list), {150, 150}), {30, 200, 90, 255}));
}

// The scaled copies the software renderer's frames share are made once and kept while the
// frames go on drawing them, also with a list drawn over each frame (as the window draws its
// overlays); a size no longer drawn is dropped and made again when drawn again.
TEST_F(PainterTest, ScaledCopiesAreKeptWhileDrawnFrameAfterFrame) {
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::OffscreenPainter painter(assets, 480, 640);
  DrawList frame, over;
  for (int k = 0; k < 6; ++k) frame.items.push_back(placed("red.png", 10.0f + 100 * k, 100, 80.0f + 110 * k, 170));
  over.items.push_back(fill(0, 0, 50, 50, {0, 0, 255}));
  painter.paint(frame, &over);
  const std::size_t made = painter.scaledCopies();
  EXPECT_EQ(made, 6u);  // one per size; each of the six is drawn at its own width
  for (int n = 0; n < 3; ++n) painter.paint(frame, &over);
  EXPECT_EQ(painter.scaledCopies(), made) << "copies made again while still drawn";
  painter.paint(DrawList{});
  painter.paint(DrawList{});
  painter.paint(frame);
  EXPECT_EQ(painter.scaledCopies(), 2 * made);
}

using sdltest::zeroPng;

// A picture whose header claims more than any picture may have is damaged before any decoder
// allocates: sized as missing for the game, one log line, nothing drawn. Played in a child
// process, whose peak memory is checked: the header-only file would cost SDL_image 6 GB, the
// valid bomb (1.5 MB of data inflating to 1.6 GB of rows) 3 GB.
TEST_F(PainterTest, PictureBeyondTheSizeLimitIsDamagedBeforeAnythingIsDecoded) {
  const std::string headerOnly = zeroPng(40000, 40000, false, 12);  // the header, a start of image data, the end
  ASSERT_EQ(headerOnly.size(), 69u);
  const std::string bomb = zeroPng(20000, 20000, true);
  const std::string small = zeroPng(40, 30, false);
  ASSERT_LT(bomb.size(), 2u << 20);
  for (const auto& [name, bytes] :
       {std::pair{"header_only.png", &headerOnly}, {"bomb.png", &bomb}, {"small.png", &small}})
    std::ofstream(folder.file(name), std::ios::binary) << *bytes;

  // Without the size limit the decoders' allocations fail in the bounded child, so the
  // pictures' sizes are never logged.
  const sdltest::ChildRun run = sdltest::runBoundedChild([&](sdltest::ChildChecks& check) {
    sdltest::LogCapture logs;
    eng::headless::FolderAssets assets(folder.str());
    check(!assets.image("header_only.png") && !assets.image("bomb.png"), "sized for the game");
    check(assets.image("small.png").has_value(), "the small file of the same kind not sized");
    eng::sdl::OffscreenPainter painter(assets, 200, 100);
    DrawList list;
    list.design = {200, 100};
    list.items.push_back(fill(0, 0, 200, 100, {255, 0, 0}));
    list.items.push_back(placed("header_only.png", 0, 0, 60, 100));
    list.items.push_back(placed("bomb.png", 60, 0, 120, 100));
    list.items.push_back(placed("small.png", 120, 0, 200, 100));
    for (int frame = 0; frame < 2; ++frame) {
      const eng::sdl::Image image = painter.paint(list);
      auto at = [&](float x) { return sdltest::pixelAt(image, {x, 50}, list.design); };
      check(sdltest::near(at(30), {255, 0, 0, 255}), "header only drawn");
      check(sdltest::near(at(90), {255, 0, 0, 255}), "bomb drawn");
      check(sdltest::near(at(160), kBlack), "the small file not drawn");
    }
    for (const char* name : {"\"header_only.png\"", "\"bomb.png\""})
      check(logs.count(std::string(name) + " cannot be loaded") == 1, std::string(name) + " not logged once");
    // The headless size and the painter each say why.
    check(logs.count("40000 x 40000") == 2, "reason not given: " + logs.all());
  });
  EXPECT_TRUE(run.passed) << "status " << run.status;
  EXPECT_LT(run.peakKb, run.parentKb + 128 * 1024)
      << "peak memory in KB, against " << run.parentKb << " before the child";
}

// A PNG the quick reader leaves to SDL_image is drawn all the same, and the first such
// picture is named once with the reason, so that a shipped picture read the slow way shows
// in the log; pictures on the fast path are never named.
TEST_F(PainterTest, FirstPngLeftToSdlImageIsNamedOnceWithTheReason) {
  const std::string fast = zeroPng(40, 30, false);
  std::string withText = fast;  // the same picture with a text chunk after the header
  std::string text;
  sdltest::pngChunk(text, "tEXt", std::string("Comment\0made here", 17));
  withText.insert(33, text);  // the signature (8) and the header chunk (25)
  for (const auto& [name, bytes] : {std::pair{"fast.png", &fast}, {"text1.png", &withText}, {"text2.png", &withText}})
    std::ofstream(folder.file(name), std::ios::binary) << *bytes;
  sdltest::LogCapture logs;
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::OffscreenPainter painter(assets, 200, 100);
  DrawList list;
  list.design = {200, 100};
  list.items.push_back(fill(0, 0, 200, 100, {255, 0, 0}));
  list.items.push_back(placed("fast.png", 0, 0, 60, 100));
  list.items.push_back(placed("text1.png", 60, 0, 120, 100));
  DrawList later = list;
  later.items.push_back(placed("text2.png", 120, 0, 200, 100));
  painter.paint(list);
  const eng::sdl::Image image = painter.paint(later);
  for (float x : {30.0f, 90.0f, 160.0f})
    EXPECT_TRUE(sdltest::near(sdltest::pixelAt(image, {x, 50}, list.design), kBlack)) << "drawn black at " << x;
  EXPECT_EQ(logs.count("SDL_image"), 1) << logs.all();
  EXPECT_EQ(logs.count("\"text1.png\" is read by SDL_image, not the quick PNG reader: chunks besides"), 1)
      << logs.all();
  EXPECT_EQ(logs.count("fast.png"), 0) << logs.all();
}

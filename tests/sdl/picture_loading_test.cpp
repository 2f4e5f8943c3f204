// The painter's picture reads: what lies at a picture's path is opened once and read once, and
// every decoder is given those bytes.
#include "platform/sdl/picture_loading.hpp"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/backend/headless/headless.hpp"
#include "engine/backend/picture_header.hpp"
#include "platform/sdl/painter.hpp"
#include "tests/sdl/bomb_png.hpp"
#include "tests/sdl/sdl_support.hpp"

namespace {

using eng::backend::DrawItem;
using eng::backend::DrawList;

// The same 40 x 30 picture with a text chunk after the header: off the quick reader's path.
std::string pngWithText() {
  std::string png = sdltest::zeroPng(40, 30, false), text;
  sdltest::pngChunk(text, "tEXt", std::string("Comment\0made here", 17));
  png.insert(33, text);  // the signature (8) and the header chunk (25)
  return png;
}

void writeBmp(const std::string& path, int side, eng::Color3B c) {
  SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, side, side, 24, SDL_PIXELFORMAT_BGR24);
  ASSERT_NE(bmp, nullptr);
  SDL_FillRect(bmp, nullptr, SDL_MapRGB(bmp->format, c.r, c.g, c.b));
  ASSERT_EQ(SDL_SaveBMP(bmp, path.c_str()), 0);
  SDL_FreeSurface(bmp);
}

class PictureReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sdltest::useDummyDrivers();
    write("tile.png", sdltest::zeroPng(40, 30, true));
    write("text.png", pngWithText());
    writeBmp(folder.file("bitmap.png"), 20, {30, 200, 90});
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder.file(name), std::ios::binary) << bytes;
  }

  sdltest::ScratchFolder folder;
};

// Each kind of thing that may lie at a picture's path, decoded or refused with the reason. The
// FIFO has no writer: a blocking open would wait for one for good. The large file is sparse,
// with a header that fits: it is refused by its size before a byte is read.
TEST_F(PictureReadTest, WhatLiesAtThePathIsDecodedOrRefusedWithTheReason) {
  ASSERT_EQ(mkfifo(folder.file("fifo.png").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.file("folder.png"));
  write("huge.png", sdltest::zeroPng(40000, 40000, false, 12));
  write("large.png", sdltest::zeroPng(40, 30, false));
  std::filesystem::resize_file(folder.file("large.png"), eng::backend::kMaxPictureFileBytes + 1);
  const std::string whole = sdltest::zeroPng(64, 64, true);
  write("cut.png", whole.substr(0, 60));  // the header and the start of the image data

  struct Case {
    const char* name;
    int width;          // decoded at this width (0: refused)
    bool offFastPath;   // read by SDL_image
    const char* error;  // a word of the reason, when refused
  };
  const Case cases[] = {
      {"tile.png", 40, false, nullptr},
      {"text.png", 40, true, nullptr},
      {"bitmap.png", 20, false, nullptr},  // a BMP under a PNG's name: straight to SDL_image
      {"fifo.png", 0, false, "a FIFO, not a regular file"},
      {"folder.png", 0, false, "a folder, not a regular file"},
      {"huge.png", 0, false, "40000 x 40000"},
      {"large.png", 0, false, "larger than 257 MiB"},
      {"missing.png", 0, false, "no such file"},
      {"cut.png", 0, true, ""},  // SDL_image's own words
  };
  for (const Case& c : cases) {
    eng::sdl::DecodedPicture d;
    d.name = c.name;
    d.path = folder.file(c.name);
    eng::sdl::decodePicture(d);
    EXPECT_EQ(d.surface ? d.surface->w : 0, c.width) << c.name << ": " << d.error;
    EXPECT_EQ(d.offFastPath != nullptr, c.offFastPath) << c.name;
    if (c.error)
      EXPECT_TRUE(!d.error.empty() && d.error.find(c.error) != std::string::npos) << c.name << ": " << d.error;
    else
      EXPECT_EQ(d.error, "") << c.name;
    if (d.surface) SDL_FreeSurface(d.surface);
  }
}

// Opens of files in a folder, counted by name from the kernel's own notices, so that the
// count is the same whichever code opens them.
class OpenCounter {
 public:
  explicit OpenCounter(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
  }
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  // The opens since the last call, by file name.
  std::map<std::string, int> take() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len) ++opens[e->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    return opens;
  }

 private:
  int fd_;
};

// Each picture's file is opened once when it is drawn, on the quick reader's path or off it, so
// that nothing put at its path between two reads is ever decoded: a FIFO would stall the
// decoder, a header beyond the size limit would reach SDL_image. The headless sizes open each
// file once too (they read its header alone).
TEST_F(PictureReadTest, EachPictureFileIsOpenedOnce) {
  OpenCounter counter(folder.str());
  if (!counter.watching()) GTEST_SKIP() << "no inotify here";
  eng::headless::FolderAssets assets(folder.str());
  const char* names[] = {"tile.png", "text.png", "bitmap.png"};
  for (const char* name : names)  // only PNGs are sized
    EXPECT_EQ(assets.image(name).has_value(), name != std::string("bitmap.png")) << name;
  const std::map<std::string, int> once{{"tile.png", 1}, {"text.png", 1}, {"bitmap.png", 1}};
  EXPECT_EQ(counter.take(), once) << "sizes";

  eng::sdl::OffscreenPainter painter(assets, 200, 100);
  DrawList list;
  list.design = {200, 100};
  for (int k = 0; k < 3; ++k) {
    DrawItem item;
    item.kind = DrawItem::Kind::Image;
    item.source = names[k];
    const float x0 = 10.0f + 60.0f * static_cast<float>(k), x1 = x0 + 50;
    item.quad[0] = {x0, 10}, item.quad[1] = {x1, 10}, item.quad[2] = {x1, 90}, item.quad[3] = {x0, 90};
    list.items.push_back(item);
  }
  const eng::sdl::Image image = painter.paint(list);
  EXPECT_TRUE(sdltest::near(sdltest::pixelAt(image, {155, 50}, list.design), {30, 200, 90, 255}));
  EXPECT_EQ(painter.imageLoads(), 3u);
  EXPECT_EQ(counter.take(), once) << "drawing";
}

}  // namespace

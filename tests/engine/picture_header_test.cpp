// The picture header reader the headless sizes and the desktop painter share.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/picture_header.hpp"
#include "tests/helpers/scratch_folder.hpp"

namespace {

using eng::backend::PictureHeader;
using Kind = PictureHeader::Kind;

// Takes ints so that bytes above 127, such as PNG's leading 137, can be listed without a narrowing
// error where char is signed.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Most significant byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
std::string be(std::uint32_t v) { return bytes({int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)}); }
// Least significant byte first, as BMP stores them: 40 becomes 40, 0, 0, 0.
std::string le(std::uint32_t v) { return bytes({int(v & 255), int(v >> 8 & 255), int(v >> 16 & 255), int(v >> 24)}); }

// Signature (8 bytes), chunk length and type (4 each), then the 13 bytes of IHDR. Width sits at
// offset 16 and height at 20, so a reader needs 24 bytes for both.
std::string png(std::uint32_t w, std::uint32_t h) {
  return bytes({137, 80, 78, 71, 13, 10, 26, 10}) + be(13) + "IHDR" + be(w) + be(h) + bytes({8, 6, 0, 0, 0});
}
// The file header takes 14 bytes, then comes the info header, which begins with its own length.
// The size is passed as ready bytes because its fields are 16 bits wide in the 12-byte header and
// 32 bits in the later ones.
std::string bmp(std::uint32_t info, std::string size) {
  return "BM" + std::string(12, '\0') + le(info) + size + std::string(30, '\0');
}

TEST(PictureHeader, SizesComeFromPngAndBmpHeadersAndAreHeldToTheLimit) {
  struct Case {
    const char* what;
    std::string file;
    Kind kind;
    int width, height;
    bool fits;
  };
  // Each side may be at most 8192 and at least 1. A picture beyond that keeps its kind and size,
  // so the refusal can name them, while a header that cannot be read has neither. The cut PNG has
  // 23 bytes, one short of its height. A BMP height of -30 means 30 rows stored top first.
  const std::vector<Case> cases = {
      {"PNG", png(768, 1024), Kind::Png, 768, 1024, true},
      {"PNG at the limit", png(8192, 8192), Kind::Png, 8192, 8192, true},
      {"PNG one pixel beyond it", png(8192, 8193), Kind::Png, 8192, 8193, false},
      {"PNG of 40000 x 40000", png(40000, 40000), Kind::Png, 40000, 40000, false},
      {"PNG of zero width", png(0, 5), Kind::Png, 0, 5, false},
      {"PNG beyond int's range", png(0xFFFFFFFFu, 1), Kind::Png, 0x7FFFFFFF, 1, false},
      {"PNG cut in its header", png(7, 7).substr(0, 23), Kind::Unknown, 0, 0, false},
      {"PNG signature, another first chunk", png(7, 7).replace(12, 4, "IDAT"), Kind::Unknown, 0, 0, false},
      {"BMP", bmp(40, le(20) + le(30)), Kind::Bmp, 20, 30, true},
      {"BMP with rows top first", bmp(124, le(20) + le(static_cast<std::uint32_t>(-30))), Kind::Bmp, 20, 30, true},
      {"BMP of 40000 x 40000", bmp(40, le(40000) + le(40000)), Kind::Bmp, 40000, 40000, false},
      {"BMP with the old header", bmp(12, bytes({0x10, 0, 0x20, 0})), Kind::Bmp, 16, 32, true},
      {"BMP with a header of no known size", bmp(20, le(20) + le(30)), Kind::Unknown, 0, 0, false},
      {"GIF", "GIF89a" + std::string(30, '\x10'), Kind::Unknown, 0, 0, false},
      {"empty", "", Kind::Unknown, 0, 0, false},
  };
  for (const Case& c : cases) {
    const PictureHeader h = eng::backend::readPictureHeader(c.file);
    EXPECT_EQ(h.kind, c.kind) << c.what;
    EXPECT_EQ(h.width, c.width) << c.what;
    EXPECT_EQ(h.height, c.height) << c.what;
    EXPECT_EQ(h.fits(), c.fits) << c.what;
    // A reason is given exactly when the picture does not fit, unreadable headers included.
    EXPECT_EQ(eng::backend::whyRefused(h).empty(), c.fits) << c.what;
  }
}

// From a file: a regular file's first bytes; a FIFO in a picture's place (nobody writing to it)
// or a folder reads as no header at once, rather than stalling the reader.
TEST(PictureHeaderOf, ReadsRegularFilesOnly) {
  const test::ScratchFolder folder("header");
  ASSERT_TRUE(folder.ok()) << folder.error();
  // The FIFO and the missing file carry picture names too, so the name alone must not decide.
  const std::string dir = folder.str(), file = folder.file("tile.png"), fifo = folder.file("fifo.png");
  std::ofstream(file, std::ios::binary) << bytes({137, 80, 78, 71, 13, 10, 26, 10}) << be(13) << "IHDR" << be(80)
                                        << be(60) << bytes({8, 6, 0, 0, 0});
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const PictureHeader png = eng::backend::readPictureHeaderOf(file);
  EXPECT_EQ(png.kind, Kind::Png);
  EXPECT_EQ(png.width, 80);
  EXPECT_EQ(png.height, 60);
  // Opening a FIFO for reading normally waits for a writer; were that to happen here, the test
  // would hang rather than fail.
  for (const std::string& other : {fifo, dir, dir + "/missing.png"})
    EXPECT_EQ(eng::backend::readPictureHeaderOf(other).kind, Kind::Unknown) << other;
}

}  // namespace

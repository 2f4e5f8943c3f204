// The quick PNG reader against SDL_image: the same pixels for every picture it takes, and no
// picture (so SDL_image decides) for every other file and every damaged one.
#include <SDL2/SDL_image.h>
#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sdl/png_reader.hpp"
#include "tests/sdl/sdl_support.hpp"

namespace {

using eng::sdl::decodeShippedPng;

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& body) {
  put32(out, static_cast<std::uint32_t>(body.size()));
  const std::string typed = std::string(type, 4) + body;
  out += typed;
  put32(out, libdeflate_crc32(0, typed.data(), typed.size()));
}

int paethOf(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// What a PNG is made of, written the way an encoder would: each row's filter chosen by the
// test, the data split over IDAT chunks of at most `split` bytes, extra chunks before it.
struct PngRecipe {
  std::uint32_t width = 5, height = 4;
  int depth = 8, colour = 6, interlace = 0;                 // 6: RGBA, 2: RGB, 0: grey, 3: palette
  std::vector<int> filters = {0, 1, 2, 3, 4};               // per row, cycled
  std::size_t split = 0;                                    // 0: one IDAT chunk
  std::vector<std::pair<std::string, std::string>> before;  // chunks between IHDR and IDAT
  std::vector<std::uint8_t> pixels;                         // rows of samples; generated when empty
  int window = 7;                                           // the zlib header's window: 2^(8 + window) bytes
  std::string after;                                        // bytes after the compressed stream
};

int channelsOf(int colour) { return colour == 6 ? 4 : colour == 2 ? 3 : colour == 4 ? 2 : 1; }

std::string encode(PngRecipe recipe) {
  const std::size_t stride =
      (std::size_t{recipe.width} * static_cast<std::size_t>(channelsOf(recipe.colour) * recipe.depth) + 7) / 8;
  const std::size_t bpp =
      std::max<std::size_t>(1, static_cast<std::size_t>(channelsOf(recipe.colour) * recipe.depth) / 8);
  if (recipe.pixels.empty()) {
    recipe.pixels.resize(stride * recipe.height);
    for (std::size_t i = 0; i < recipe.pixels.size(); ++i)  // edges, gradients and noise
      recipe.pixels[i] = static_cast<std::uint8_t>((i * 37 + (i / stride) * 11 + (i * i) % 251) & 0xFF);
  }
  std::string raw;
  for (std::uint32_t y = 0; y < recipe.height; ++y) {
    const int f = recipe.filters[y % recipe.filters.size()];
    raw += static_cast<char>(f);
    const std::uint8_t* row = recipe.pixels.data() + y * stride;
    const std::uint8_t* up = y ? row - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
      const int pred = f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : f == 4 ? paethOf(a, b, c) : 0;
      raw += static_cast<char>((row[i] - pred) & 0xFF);
    }
  }
  libdeflate_compressor* packer = libdeflate_alloc_compressor(6);
  std::string packed(libdeflate_zlib_compress_bound(packer, raw.size()), '\0');
  packed.resize(libdeflate_zlib_compress(packer, raw.data(), raw.size(), packed.data(), packed.size()));
  libdeflate_free_compressor(packer);
  if (recipe.window != 7) {  // the same data under a header naming another window (with its check bits)
    const int cmf = (recipe.window << 4) | 8, flevel = static_cast<unsigned char>(packed[1]) & 0xC0;
    packed[0] = static_cast<char>(cmf);
    packed[1] = static_cast<char>(flevel + (31 - (cmf * 256 + flevel) % 31) % 31);
  }
  packed += recipe.after;

  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, recipe.width);
  put32(header, recipe.height);
  header +=
      {static_cast<char>(recipe.depth), static_cast<char>(recipe.colour), 0, 0, static_cast<char>(recipe.interlace)};
  chunk(out, "IHDR", header);
  for (const auto& [type, body] : recipe.before) chunk(out, type.c_str(), body);
  const std::size_t step = recipe.split ? recipe.split : packed.size();
  for (std::size_t at = 0; at < packed.size(); at += step) chunk(out, "IDAT", packed.substr(at, step));
  chunk(out, "IEND", "");
  return out;
}

// SDL_image's reading of the bytes, in the given layout; empty when it cannot read them.
std::vector<std::uint8_t> bySdlImage(const std::string& file, Uint32 format, int& w, int& h) {
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  if (!loaded) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, format, 0);
  SDL_FreeSurface(loaded);
  w = s->w, h = s->h;
  std::vector<std::uint8_t> out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(s->w) * 4);
  }
  SDL_FreeSurface(s);
  return out;
}

std::vector<std::uint8_t> pixelsOf(const SDL_Surface* s) {
  std::vector<std::uint8_t> out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(s->w) * 4);
  }
  return out;
}

// Reads the file both ways and compares: the layout is the one the painter kept before (RGB
// widened to ARGB8888, RGBA as SDL_image gives it), and every byte is SDL_image's.
void expectSameAsSdlImage(const std::string& file, const std::string& what) {
  const eng::sdl::ShippedPng png = decodeShippedPng(file);
  ASSERT_NE(png.surface, nullptr) << what;
  const Uint32 format = png.surface->format->format;
  EXPECT_EQ(format, png.alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888) << what;
  int w = 0, h = 0;
  const std::vector<std::uint8_t> expected = bySdlImage(file, format, w, h);
  EXPECT_EQ(png.surface->w, w) << what;
  EXPECT_EQ(png.surface->h, h) << what;
  EXPECT_TRUE(pixelsOf(png.surface) == expected) << what;
}

// The file with other sizes in its header (and the header's CRC made to match).
std::string sized(std::string file, std::uint32_t width, std::uint32_t height) {
  std::string header;
  put32(header, width);
  put32(header, height);
  file.replace(16, 8, header);
  std::string crc;
  put32(crc, libdeflate_crc32(0, file.data() + 12, 17));
  file.replace(29, 4, crc);
  return file;
}

class PngReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { IMG_Init(IMG_INIT_PNG); }
};

// Every shipped picture is of the kind the reader takes; all but those whose data names a
// window under 32 KiB (one, a progress bar's background) are decoded here, to SDL_image's bytes.
TEST_F(PngReaderTest, EveryShippedPictureReadsAsSdlImageReadsIt) {
  int pictures = 0, smallWindow = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CORVALEN_RESOURCES)) {
    if (entry.path().extension() != ".png") continue;
    const std::string file = readAll(entry.path()), name = entry.path().filename().string();
    const eng::sdl::ShippedPngLayout layout = eng::sdl::layoutOf(file);
    ASSERT_TRUE(layout.onFastPath) << name;
    ++pictures;
    if ((layout.data[0].first[0] >> 4) < 7) {
      EXPECT_EQ(decodeShippedPng(layout).surface, nullptr) << name;
      ++smallWindow;
      continue;
    }
    expectSameAsSdlImage(file, name);
  }
  EXPECT_GT(pictures, 100);
  EXPECT_LE(smallWindow, 1);
}

TEST_F(PngReaderTest, EveryFilterAndLayoutReadsAsSdlImageReadsIt) {
  struct Case {
    const char* what;
    int colour;
    std::uint32_t width, height;
    std::vector<int> filters;
    std::size_t split;
  };
  const std::vector<Case> cases = {
      {"RGBA, every filter", 6, 37, 23, {0, 1, 2, 3, 4}, 0},
      {"RGB, every filter", 2, 37, 23, {0, 1, 2, 3, 4}, 0},
      {"RGBA, Paeth from the first row", 6, 9, 9, {4}, 0},
      {"RGB, Average from the first row", 2, 9, 9, {3}, 0},
      {"RGB, Up from the first row", 2, 9, 9, {2}, 0},
      {"one pixel", 6, 1, 1, {4}, 0},
      {"one column", 2, 1, 40, {1, 3, 4, 2}, 0},
      {"one row", 6, 301, 1, {1}, 0},
      {"data over many chunks", 6, 64, 64, {4, 1, 3}, 97},
      {"data in one-byte chunks", 2, 7, 5, {2, 4}, 1},
  };
  for (const Case& c : cases) {
    PngRecipe recipe;
    recipe.colour = c.colour;
    recipe.width = c.width;
    recipe.height = c.height;
    recipe.filters = c.filters;
    recipe.split = c.split;
    expectSameAsSdlImage(encode(recipe), c.what);
  }
}

// Each of these is left to SDL_image: other kinds of PNG, which it still reads, and damaged
// files, which it judges as it always did.
TEST_F(PngReaderTest, OtherKindsAndDamagedFilesAreLeftToSdlImage) {
  auto with = [](auto change) {
    PngRecipe recipe;
    change(recipe);
    return encode(recipe);
  };
  const std::string good = encode(PngRecipe{});
  auto damaged = [&](std::size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  const std::size_t idatBody = 8 + 25 + 8;  // signature, IHDR chunk, IDAT length and type
  struct Case {
    const char* what;
    std::string file;
    bool sdlImageReads;
  };
  const std::vector<Case> cases = {
      {"grey", with([](PngRecipe& r) { r.colour = 0; }), true},
      {"palette", with([](PngRecipe& r) {
         r.colour = 3;
         r.before = {{"PLTE", std::string(768, '\x7f')}};
       }),
       true},
      {"16 bits per sample", with([](PngRecipe& r) { r.depth = 16; }), true},
      {"interlaced", with([](PngRecipe& r) { r.interlace = 1; }), false},  // the encoder here does not interlace
      {"a transparent colour", with([](PngRecipe& r) {
         r.colour = 2;
         r.before = {{"tRNS", std::string(6, '\0')}};
       }),
       true},
      {"text, gamma and a suggested palette", with([](PngRecipe& r) {
         r.colour = 2;
         r.before = {{"tEXt", std::string("Title\0tiles", 11)},
                     {"gAMA", std::string("\0\0\xb1\x8f", 4)},
                     {"PLTE", std::string(6, '\x40')}};
       }),
       true},
      {"two palettes", with([](PngRecipe& r) {
         r.before = {{"PLTE", std::string(6, 'a')}, {"PLTE", std::string(6, 'b')}};
       }),
       false},
      {"an empty palette", with([](PngRecipe& r) {
         r.before = {{"PLTE", ""}};
       }),
       false},
      {"a chunk type that is not letters", with([](PngRecipe& r) {
         r.before = {{"a1b2", "x"}};
       }),
       false},
      {"a window smaller than the data", with([](PngRecipe& r) {
         r.width = 64;
         r.height = 64;
         r.window = 0;
       }),
       false},
      {"bytes after the compressed stream", with([](PngRecipe& r) { r.after = "trailing"; }), true},
      {"not a PNG", "GIF89a and more", false},
      {"empty", "", false},
      {"only the signature", good.substr(0, 8), false},
      {"cut in the image data", good.substr(0, good.size() - 30), false},
      {"no end chunk", good.substr(0, good.size() - 12), true},
      {"header's CRC wrong", damaged(8 + 8 + 13, static_cast<char>(good[8 + 8 + 13] ^ 1)), false},
      {"image data changed under its CRC", damaged(idatBody + 3, static_cast<char>(good[idatBody + 3] ^ 0x10)), false},
      {"a filter that does not exist", with([](PngRecipe& r) {
         r.filters = {0, 5};
       }),
       false},
      {"too little image data", sized(good, 5, 5), false},
      {"too much image data", sized(good, 5, 3), false},
      {"zero width", sized(good, 0, 4), false},
      {"beyond the size limit of every picture", sized(good, 8193, 4), false},
  };
  for (const Case& c : cases) {
    const eng::sdl::ShippedPng png = decodeShippedPng(c.file);
    EXPECT_EQ(png.surface, nullptr) << c.what;
    if (c.sdlImageReads) {
      int w = 0, h = 0;
      EXPECT_FALSE(bySdlImage(c.file, SDL_PIXELFORMAT_RGBA32, w, h).empty()) << c.what << ": " << IMG_GetError();
    }
  }
}

}  // namespace

#include "platform/sdl/png_reader.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/backend/picture_header.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::sdl {
namespace {

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool named(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Filter 4 predicts each byte by whichever of left, above and upper-left is nearest to
// left + above - upper-left, in that order on ties.
#if defined(__SSE2__)
// One pixel at a time, its channels side by side in 16-bit lanes. Every load is 4 bytes: a
// 3-byte pixel's fourth lane is left out, and the rows it reads are copies with one byte
// more. The store is the pixel's own bytes, so that no load waits on an overlapping store.
template <int N>
void paethRow(unsigned char* row, const unsigned char* prior, std::size_t bytes) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lanes = N == 4 ? _mm_set1_epi16(-1) : _mm_set_epi16(0, 0, 0, 0, 0, -1, -1, -1);
  auto load = [&](const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero);
  };
  auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  __m128i a = zero, c = zero;
  for (std::size_t i = 0; i < bytes; i += N) {
    const __m128i b = load(prior + i), x = load(row + i);
    const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
    const __m128i pc = absolute(_mm_add_epi16(bc, ac)), pa = absolute(bc), pb = absolute(ac);
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i useC = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
    const __m128i nearest = _mm_and_si128(_mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC)), lanes);
    a = _mm_and_si128(_mm_add_epi16(x, nearest), _mm_set1_epi16(0xFF));
    const auto out = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(a, a)));
    std::memcpy(row + i, &out, N);
    c = b;
  }
}
#else
// Without branches, which the pictures' noise would mispredict.
inline unsigned char paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int useA = (pa <= pb) & (pa <= pc), useB = pb <= pc;
  int nearest = useB ? b : c;
  nearest = useA ? a : nearest;
  return static_cast<unsigned char>(nearest);
}

template <int N>
void paethRow(unsigned char* row, const unsigned char* prior, std::size_t bytes) {
  for (std::size_t i = 0; i < N; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
  for (std::size_t i = N; i < bytes; i += N)
    for (int k = 0; k < N; ++k)
      row[i + k] = static_cast<unsigned char>(row[i + k] + paeth(row[i + k - N], prior[i + k], prior[i + k - N]));
}
#endif

// Undoes one row's filter in place; prior is the row above, already undone (zeros above the
// first row). N is the bytes per pixel.
template <int N>
bool unfilter(int type, unsigned char* row, const unsigned char* prior, std::size_t bytes) {
  switch (type) {
    case 0:
      return true;
    case 1:
      for (std::size_t i = N; i < bytes; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - N]);
      return true;
    case 2:
      for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<unsigned char>(row[i] + prior[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < N; ++i) row[i] = static_cast<unsigned char>(row[i] + (prior[i] >> 1));
      for (std::size_t i = N; i < bytes; ++i)
        row[i] = static_cast<unsigned char>(row[i] + ((row[i - N] + prior[i]) >> 1));
      return true;
    case 4:
      paethRow<N>(row, prior, bytes);
      return true;
    default:
      return false;  // no such filter: a damaged file
  }
}

// Undoes every row's filter in place, in a buffer holding the inflated rows (each a filter
// byte and 4 * width bytes), and moves each row down over the filter bytes: the buffer then
// holds the RGBA32 pixels at a pitch of 4 * width. A row never moves over a row still to be
// undone, and the row above, already moved, is the one the filters read.
bool unfilterRgba(unsigned char* data, std::uint32_t width, std::uint32_t height) {
  const std::size_t bytes = std::size_t{width} * 4;
  const std::vector<unsigned char> zeros(bytes, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    unsigned char* row = data + static_cast<std::size_t>(y) * (bytes + 1);
    unsigned char* to = data + static_cast<std::size_t>(y) * bytes;
    if (!unfilter<4>(row[0], row + 1, y ? to - bytes : zeros.data(), bytes)) return false;
    std::memmove(to, row + 1, bytes);  // RGBA32 is the file's own byte order
  }
  return true;
}

// The same for RGB, whose inflated rows (a filter byte and 3 * width bytes each) lie at the
// end of a buffer of 4 * width * height bytes: each row is undone in a copy of
// its own and widened to ARGB8888 with full alpha, from the start of the buffer. Row y's
// pixels end at 4 * width * (y + 1), never beyond where row y + 1's inflated bytes begin.
bool unfilterRgb(unsigned char* data, const unsigned char* inflated, std::uint32_t width, std::uint32_t height) {
  const std::size_t bytes = std::size_t{width} * 3;
  std::vector<unsigned char> above(bytes + 1, 0), row(bytes + 1, 0);  // one byte over, for the loads
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* from = inflated + static_cast<std::size_t>(y) * (bytes + 1);
    std::memcpy(row.data(), from + 1, bytes);
    if (!unfilter<3>(from[0], row.data(), above.data(), bytes)) return false;
    auto* px = reinterpret_cast<Uint32*>(data + static_cast<std::size_t>(y) * width * 4);
    const unsigned char* in = row.data();
    for (std::uint32_t x = 0; x < width; ++x, in += 3)
      px[x] = 0xFF000000u | (Uint32{in[0]} << 16) | (Uint32{in[1]} << 8) | Uint32{in[2]};
    row.swap(above);
  }
  return true;
}

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

ShippedPngLayout layoutOf(std::string_view file) {
  const auto* p = reinterpret_cast<const unsigned char*>(file.data());
  const std::size_t size = file.size();
  ShippedPngLayout layout;
  auto off = [&](const char* why) {
    layout = {};
    layout.why = why;
    return layout;
  };
  const backend::PictureHeader header = backend::readPictureHeader(file);
  if (header.kind != backend::PictureHeader::Kind::Png) return off("not a PNG");
  if (!header.fits()) return off("a size beyond the limit");

  // Only the chunks the game's pictures are made of: a header, the image data and the end.
  // Anything else (a palette, a transparent colour, text, any chunk SDL_image might find
  // fault with) leaves the file to SDL_image.
  bool ended = false;
  for (std::size_t at = 8; at + 12 <= size;) {
    const std::uint32_t length = be32(p + at);
    if (length > 0x7FFFFFFFu || length > size - at - 12) return off("a chunk cut short");
    const unsigned char* type = p + at + 4;
    const unsigned char* body = type + 4;
    if (libdeflate_crc32(0, type, std::size_t{length} + 4) != be32(body + length)) return off("a chunk's CRC wrong");
    if (at == 8) {  // the header chunk, as readPictureHeader found it
      const int depth = body[8], colour = body[9];
      if (length != 13 || depth != 8 || (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
        return off("not 8-bit RGB or RGBA without interlacing");
      layout.width = static_cast<std::uint32_t>(header.width);
      layout.height = static_cast<std::uint32_t>(header.height);
      layout.alpha = colour == 6;
    } else if (named(type, "IDAT")) {
      layout.data.emplace_back(body, length);
    } else if (named(type, "IEND") && !layout.data.empty()) {
      ended = true;
      break;
    } else {
      return off("chunks besides the header, the image data and the end");
    }
    at += std::size_t{length} + 12;
  }
  if (!ended) return off("no end chunk after the image data");
  layout.onFastPath = true;
  return layout;
}

ShippedPng decodeShippedPng(const ShippedPngLayout& layout) {
  if (!layout.onFastPath) return ShippedPng(layout.why);
  const std::uint32_t width = layout.width, height = layout.height;
  const int channels = layout.alpha ? 4 : 3;
  const auto& chunks = layout.data;
  const std::size_t rowBytes = std::size_t{width} * static_cast<std::size_t>(channels);
  const std::size_t inflatedSize = std::size_t{height} * (rowBytes + 1);
  const std::size_t pixelBytes = std::size_t{height} * width * 4;
  // The pixels and the inflated rows share one buffer (see unfilterRgba and unfilterRgb).
  const std::size_t bufferSize = std::max(pixelBytes, inflatedSize);
  const std::size_t inflatedAt = bufferSize - inflatedSize;

  std::vector<unsigned char> joined;  // the compressed stream, when it spans several chunks
  const unsigned char* stream = chunks[0].first;
  std::size_t streamSize = chunks[0].second;
  if (chunks.size() > 1) {
    for (const auto& [at, length] : chunks) joined.insert(joined.end(), at, at + length);
    stream = joined.data();
    streamSize = joined.size();
  }
  // A zlib header naming a window smaller than 32 KiB: zlib refuses a reference beyond it, which
  // libdeflate does not check, so such data (larger than its window) is SDL_image's to judge.
  if (streamSize < 2 || (stream[0] >> 4) > 7) return ShippedPng("not a zlib stream");
  const std::size_t window = std::size_t{256} << (stream[0] >> 4);
  if (window < 32768 && inflatedSize > window) return ShippedPng("a zlib window under 32 KiB");
  ShippedPng out;
  out.pixels.reset(new (std::nothrow) unsigned char[bufferSize]);
  std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
  if (!out.pixels || !inflater) return ShippedPng("out of memory");
  unsigned char* buffer = out.pixels.get();
  std::size_t used = 0, got = 0;
  if (libdeflate_zlib_decompress_ex(inflater.get(), stream, streamSize, buffer + inflatedAt, inflatedSize, &used,
                                    &got) != LIBDEFLATE_SUCCESS ||
      got != inflatedSize || used != streamSize)  // too little data, or more after the stream
    return ShippedPng("image data that does not inflate to the picture's rows exactly");
  const bool undone =
      channels == 3 ? unfilterRgb(buffer, buffer + inflatedAt, width, height) : unfilterRgba(buffer, width, height);
  if (!undone) return ShippedPng("a row filter that does not exist");
  out.surface = SDL_CreateRGBSurfaceWithFormatFrom(buffer, static_cast<int>(width), static_cast<int>(height), 32,
                                                   static_cast<int>(width * 4),
                                                   channels == 3 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32);
  if (!out.surface) return ShippedPng("no surface");
  out.alpha = channels == 4;
  return out;
}

ShippedPng decodeShippedPng(std::string_view file) { return decodeShippedPng(layoutOf(file)); }

}  // namespace eng::sdl

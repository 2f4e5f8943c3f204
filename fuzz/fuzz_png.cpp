// The quick PNG reader against SDL_image: every picture it decodes, SDL_image decodes too, to
// the same pixels. The first byte picks how the rest becomes a file:
//   even: the bytes are a PNG, with each chunk's CRC made to match its bytes (a damaged CRC
//         only stops both readers at once);
//   odd:  the next two bytes give the width and height (1 to 64) and the colour type, and the
//         rest is the filtered rows, compressed and wrapped into a valid PNG, so that the
//         filters and the inflating see every kind of data.
#include <SDL2/SDL_image.h>
#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/sdl/png_reader.hpp"

namespace {

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, std::string_view body) {
  put32(out, static_cast<std::uint32_t>(body.size()));
  const std::size_t from = out.size();
  out.append(type, 4);
  out.append(body);
  put32(out, libdeflate_crc32(0, out.data() + from, out.size() - from));
}

std::string withRightCrcs(std::string file) {
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.data() + at);
    const std::uint32_t length =
        (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    if (length > file.size() - at - 12) break;
    const std::uint32_t crc = libdeflate_crc32(0, file.data() + at + 4, std::size_t{length} + 4);
    std::string bytes;
    put32(bytes, crc);
    file.replace(at + 8 + length, 4, bytes);
    at += std::size_t{length} + 12;
  }
  return file;
}

std::string fromRows(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  const std::uint32_t width = 1 + data[0] % 64, height = 1 + (data[1] & 0x3F);
  const bool alpha = data[1] & 0x40;
  const std::size_t rowBytes = 1 + width * (alpha ? 4 : 3);
  std::string rows(reinterpret_cast<const char*>(data + 2), size - 2);
  rows.resize(rowBytes * height, '\0');
  for (std::size_t y = 0; y < height; ++y)
    rows[y * rowBytes] = static_cast<char>(static_cast<unsigned char>(rows[y * rowBytes]) % 5);
  libdeflate_compressor* packer = libdeflate_alloc_compressor(1);
  std::string packed(libdeflate_zlib_compress_bound(packer, rows.size()), '\0');
  packed.resize(libdeflate_zlib_compress(packer, rows.data(), rows.size(), packed.data(), packed.size()));
  libdeflate_free_compressor(packer);
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, width);
  put32(header, height);
  header += {8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    IMG_Init(IMG_INIT_PNG);
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  const std::string file = data[0] % 2 ? fromRows(data + 1, size - 1)
                                       : withRightCrcs(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const eng::sdl::ShippedPng png = eng::sdl::decodeShippedPng(file);
  if (!png.surface) return 0;
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
  if (!loaded) __builtin_trap();  // decoded here, refused by SDL_image
  SDL_Surface* same = SDL_ConvertSurfaceFormat(loaded, png.surface->format->format, 0);
  SDL_FreeSurface(loaded);
  if (!same || same->w != png.surface->w || same->h != png.surface->h) __builtin_trap();
  for (int y = 0; y < same->h; ++y)
    if (std::memcmp(static_cast<const char*>(same->pixels) + static_cast<std::ptrdiff_t>(y) * same->pitch,
                    static_cast<const char*>(png.surface->pixels) + static_cast<std::ptrdiff_t>(y) * png.surface->pitch,
                    static_cast<std::size_t>(same->w) * 4) != 0)
      __builtin_trap();  // other pixels than SDL_image's
  SDL_FreeSurface(same);
  return 0;
}

#pragma once
// Pictures that claim or inflate to more pixels than any picture may have, built in memory
// for the tests of the size limit (never written to the repository).
#include <cstddef>
#include <cstdint>
#include <string>

namespace sdltest {

// The CRC-32 of PNG chunks (and zlib's gzip), bit by bit: fast enough for a few MB.
inline std::uint32_t crc32(const char* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    c ^= static_cast<unsigned char>(data[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A PNG of all-zero rows (filter 0, black or transparent pixels), built without inflating it
// in memory: the image data is one deflate block of dynamic codes where a match of 258 bytes at
// distance 1 costs two bits, the most deflate packs, so a few MB give GBs of rows.
inline void pngChunk(std::string& png, const char* type, const std::string& body) {
  for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((body.size() >> shift) & 0xFF);
  const std::size_t from = png.size();
  png.append(type, 4).append(body);
  const std::uint32_t crc = crc32(png.data() + from, png.size() - from);
  for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((crc >> shift) & 0xFF);
}

// keep: the bytes of image data kept (all of them unless told).
inline std::string zeroPng(std::uint32_t width, std::uint32_t height, bool alpha,
                           std::size_t keep = std::string::npos) {
  const std::uint64_t total = std::uint64_t{height} * (std::uint64_t{width} * (alpha ? 4 : 3) + 1);
  std::string z = "\x78\x01";  // zlib: deflate, 32 KiB window
  std::uint32_t bits = 0;
  int used = 0;
  auto put = [&](std::uint32_t value, int count) {  // LSB first
    bits |= value << used;
    used += count;
    while (used >= 8) {
      z += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      used -= 8;
    }
  };
  put(1, 1), put(2, 2);               // the final block, dynamic codes
  put(29, 5), put(0, 5), put(14, 4);  // 286 literal/length codes, 1 distance code, 18 code-length codes
  // Code-length codes in their order (16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1): 18 gets 1 bit,
  // 2 and 1 get 2 bits (codes 0, 10, 11).
  for (int len : {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2}) put(static_cast<std::uint32_t>(len), 3);
  // Huffman codes go most significant bit first: code "10" is put as 1 then 0.
  auto code2 = [&](int hi, int lo) { put(static_cast<std::uint32_t>(hi), 1), put(static_cast<std::uint32_t>(lo), 1); };
  auto zeros = [&](int n) { put(0, 1), put(static_cast<std::uint32_t>(n - 11), 7); };  // 18: 11-138 zeros
  // Literal/length lengths: 0 -> 2 bits, 1..255 none, 256 -> 2 bits, 257..284 none, 285 -> 1 bit;
  // the one distance code (distance 1) 1 bit. Codes: 285 "0", 0 "10", 256 "11"; distance "0".
  code2(1, 1);             // length 2 (symbol 0)
  zeros(138), zeros(117);  // symbols 1-255
  code2(1, 1);             // symbol 256
  zeros(28);               // 257-284
  code2(1, 0);             // 285: length 1
  code2(1, 0);             // distance 0: length 1
  code2(1, 0);             // the first zero byte, a literal
  std::uint64_t left = total - 1;
  for (; left >= 258; left -= 258) put(0, 2);  // 258 more at distance 1
  for (; left > 0; --left) code2(1, 0);
  code2(1, 1);  // end of block
  if (used) put(0, 8 - used);
  const auto a = static_cast<std::uint32_t>(((total % 65521) << 16) | 1);  // Adler-32 of zeros
  for (int shift = 24; shift >= 0; shift -= 8) z += static_cast<char>((a >> shift) & 0xFF);

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xFF);
  header += std::string{8, static_cast<char>(alpha ? 6 : 2), 0, 0, 0};
  pngChunk(png, "IHDR", header);
  pngChunk(png, "IDAT", z.substr(0, keep));
  pngChunk(png, "IEND", "");
  return png;
}

}  // namespace sdltest

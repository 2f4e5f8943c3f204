#pragma once
// The size a picture file says it has, read from its first bytes before any decoder allocates,
// and the limit every picture is held to. The headless sizes and the desktop painter both read
// it here, so they agree on which pictures exist and how large they are.
//
// Limits, on purpose: only PNG (the game's format) and BMP headers are read; a side over
// kMaxPictureSide (8192 pixels, 256 MiB at four bytes a pixel, where the largest shipped
// picture is 1024 pixels high) makes a picture damaged, whatever its data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng::backend {

inline constexpr int kMaxPictureSide = 8192;
// Bytes enough for every header read here.
inline constexpr std::size_t kPictureHeaderBytes = 26;
// The largest picture file read: four bytes a pixel at the largest size, uncompressed, and a
// MiB for the file's own structure (row filters, chunks, a bitmap's headers). Every 8-bit
// picture within the size limit fits, however it is stored.
inline constexpr std::size_t kMaxPictureFileBytes =
    std::size_t{kMaxPictureSide} * std::size_t{kMaxPictureSide} * 4 + (std::size_t{1} << 20);

struct PictureHeader {
  enum class Kind : std::uint8_t { Unknown, Png, Bmp };
  Kind kind = Kind::Unknown;  // Unknown: no header read here (another format, or too short)
  int width = 0, height = 0;  // as the header states them (0 where they are not positive)
  // A size of at least 1 x 1 and at most kMaxPictureSide a side.
  bool fits() const { return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide; }
};

// The header at the start of a file's bytes (only the first kPictureHeaderBytes are looked at).
PictureHeader readPictureHeader(std::string_view bytes);
// The header of the file at path (Unknown when it cannot be read).
PictureHeader readPictureHeaderOf(const std::string& path);
// A picture file read whole through one open: the bytes every decoder is given and the
// header they begin with, so that what is decoded is what was measured, whatever is put at
// the path meanwhile.
struct PictureFile {
  std::string bytes;     // the whole file; empty when refused
  PictureHeader header;  // of bytes
  std::string refused;   // why it is not decoded, for a log line; empty when it may be
};

// Reads the picture at path once: a regular file of at most kMaxPictureFileBytes (opened
// without blocking, so a FIFO or a device is refused at once), whose header fits the limit.
PictureFile readPictureFile(const std::string& path);

// Why a picture of this header is not drawn, for a log line: its size beyond the limit, or
// a format whose size is not read before decoding. Empty when it fits.
std::string whyRefused(const PictureHeader& header);

}  // namespace eng::backend

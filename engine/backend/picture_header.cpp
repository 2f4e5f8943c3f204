#include "engine/backend/picture_header.hpp"

#include <cstring>

#include "engine/core/file_read.hpp"

namespace eng::backend {
namespace {

constexpr unsigned char kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t le32(const unsigned char* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}
std::uint32_t le16(const unsigned char* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }

// A side as an int: beyond int's range it stays beyond the limit; a BMP's negative height
// (rows top first) counts by its size.
int side(std::uint32_t v, bool isSigned = false) {
  std::int64_t s = isSigned ? static_cast<std::int32_t>(v) : std::int64_t{v};
  if (s < 0) s = -s;
  return s > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(s);
}

}  // namespace

PictureHeader readPictureHeader(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  PictureHeader h;
  // PNG: the signature, then the header chunk (its length and type, then width and height).
  if (bytes.size() >= 24 && std::memcmp(p, kPngSignature, 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
    h.kind = PictureHeader::Kind::Png;
    h.width = side(be32(p + 16));
    h.height = side(be32(p + 20));
    return h;
  }
  // BMP: "BM", the file header (14 bytes), then an info header of 40 bytes or more (width and
  // height as signed 32 bits) or the old one of 12 (as unsigned 16 bits).
  if (bytes.size() >= 26 && p[0] == 'B' && p[1] == 'M') {
    const std::uint32_t info = le32(p + 14);
    if (info == 12) {
      h.kind = PictureHeader::Kind::Bmp;
      h.width = side(le16(p + 18));
      h.height = side(le16(p + 20));
    } else if (info >= 40) {
      h.kind = PictureHeader::Kind::Bmp;
      h.width = side(le32(p + 18), true);
      h.height = side(le32(p + 22), true);
    }
  }
  return h;
}

PictureHeader readPictureHeaderOf(const std::string& path) {
  const FileRead start = readRegularFileStart(path, kPictureHeaderBytes);
  return readPictureHeader(start.status == FileRead::Status::Ok ? std::string_view(start.bytes) : std::string_view());
}

PictureFile readPictureFile(const std::string& path) {
  PictureFile picture;
  FileRead file = readRegularFile(path, kMaxPictureFileBytes);
  switch (file.status) {
    case FileRead::Status::Ok:
      break;
    case FileRead::Status::Missing:
      picture.refused = "no such file";
      return picture;
    case FileRead::Status::NotRegular:
      picture.refused = std::string(fileKindOf(file.mode)) + ", not a regular file";
      return picture;
    case FileRead::Status::TooLarge:
      picture.refused = "the file is larger than " + std::to_string(kMaxPictureFileBytes >> 20) +
                        " MiB, more than any picture within " + std::to_string(kMaxPictureSide) + " a side needs";
      return picture;
    case FileRead::Status::Failed:
      picture.refused = "cannot be read: " + errorText(file.error);
      return picture;
  }
  picture.header = readPictureHeader(file.bytes);
  picture.refused = whyRefused(picture.header);
  if (picture.refused.empty()) picture.bytes = std::move(file.bytes);
  return picture;
}

std::string whyRefused(const PictureHeader& header) {
  if (header.kind == PictureHeader::Kind::Unknown)
    return "not a PNG or BMP file, so its size cannot be known before it is decoded";
  if (header.fits()) return {};
  return "its header gives " + std::to_string(header.width) + " x " + std::to_string(header.height) +
         " pixels, beyond " + std::to_string(kMaxPictureSide) + " a side: a damaged file";
}

}  // namespace eng::backend

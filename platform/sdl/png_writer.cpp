/*
 * Encodes an SDL surface to PNG in memory and can then store the bytes as a file. While SDL_image
 * runs, encodePng lends it a stream whose callbacks reach the Sink through sinkOf and grow or
 * overwrite the caller's vector. Whenever encoding fails that vector is left empty, and
 * savePngFile then leaves the path untouched.
 */
#include "platform/sdl/png_writer.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/file_write.hpp"
#include "platform/sdl/image_library.hpp"

namespace eng::sdl {
namespace {

// An SDL stream onto a growing buffer: SDL's own memory streams have a fixed size.
struct Sink {
  std::vector<std::uint8_t>& bytes;
  std::size_t at = 0;
  // Kept beside SDL's own error, so that encodePng reports a failed allocation even when
  // IMG_SavePNG_RW returns 0.
  bool outOfMemory = false;
};

Sink& sinkOf(SDL_RWops* rw) { return *static_cast<Sink*>(rw->hidden.unknown.data1); }

Sint64 sinkSize(SDL_RWops* rw) { return static_cast<Sint64>(sinkOf(rw).bytes.size()); }

// Moving past the end is allowed and changes only the position; the next write fills the gap with
// zeros.
Sint64 sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  Sink& sink = sinkOf(rw);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(sink.at)
                                              : static_cast<Sint64>(sink.bytes.size());
  if (base + offset < 0) return SDL_SetError("seek before the start of the buffer");
  sink.at = static_cast<std::size_t>(base + offset);
  return static_cast<Sint64>(sink.at);
}

std::size_t sinkRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }

// Writes at the position, growing the vector only when the data passes its end: with 4 bytes held,
// at 10 and n 3, it grows to 13 and bytes 4 to 9 are zero. An exception must not unwind through
// SDL's C code, so bad_alloc becomes a count of 0.
std::size_t sinkWrite(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
  Sink& sink = sinkOf(rw);
  if (size == 0 || count == 0) return 0;
  if (count > SIZE_MAX / size) {
    sink.outOfMemory = true;
    return 0;
  }
  const std::size_t n = size * count;
  try {
    if (sink.bytes.size() < sink.at + n) sink.bytes.resize(sink.at + n);
  } catch (const std::bad_alloc&) {
    sink.outOfMemory = true;
    return 0;
  }
  std::memcpy(sink.bytes.data() + sink.at, data, n);
  sink.at += n;
  return count;
}

int sinkClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

bool encodePng(SDL_Surface* surface, std::vector<std::uint8_t>& png, std::string& error) {
  png.clear();
  if (!surface) {
    error = "no pixels to encode";
    return false;
  }
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    error = std::string("cannot make a memory stream: ") + SDL_GetError();
    return false;
  }
  Sink sink{png};
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = sinkSize;
  rw->seek = sinkSeek;
  rw->read = sinkRead;
  rw->write = sinkWrite;
  rw->close = sinkClose;
  rw->hidden.unknown.data1 = &sink;
  setUpImageLibrary();
  // The 0 leaves the stream open, so it is freed below without sinkClose; doing both would free it
  // twice.
  const bool encoded = IMG_SavePNG_RW(surface, rw, 0) == 0;
  // Copied at once, since later SDL calls may replace the error text.
  const std::string reason = encoded ? "" : SDL_GetError();
  SDL_FreeRW(rw);
  if (!encoded) {
    error = "cannot encode the PNG: " + reason;
  } else if (sink.outOfMemory) {
    error = "cannot encode the PNG: out of memory";
  } else if (png.empty()) {
    error = "cannot encode the PNG: nothing was written";
  } else {
    return true;
  }
  png.clear();
  return false;
}

bool savePngFile(SDL_Surface* surface, const std::string& path, std::string& error) {
  std::vector<std::uint8_t> png;
  return encodePng(surface, png, error) && writeFileWhole(path, png.data(), png.size(), error);
}

}  // namespace eng::sdl

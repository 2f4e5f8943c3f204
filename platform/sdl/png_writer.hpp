#pragma once
// PNG files written whole: SDL_image encodes into memory, then the bytes go to the file all at
// once (file_write.hpp), so a full disk or a FIFO in the file's place costs the file, never a
// cut-off one or a stalled program. The headless painter's and the window's screenshots both
// write through it.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng::sdl {

// The surface encoded as PNG, the bytes IMG_SavePNG would write to a file; false with the
// reason in error when it cannot.
bool encodePng(SDL_Surface* surface, std::vector<std::uint8_t>& png, std::string& error);
// Encodes the surface and writes it as the file at path, whole or not at all (writeFileWhole);
// false with the reason in error.
bool savePngFile(SDL_Surface* surface, const std::string& path, std::string& error);

}  // namespace eng::sdl

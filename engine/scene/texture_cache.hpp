#pragma once
// Image sizes by file name, looked up once per name: retexturing with a known name touches
// no file and allocates nothing. Each file gets a handle, which its draw items carry.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/backend/backend.hpp"
#include "engine/core/geometry.hpp"
#include "engine/core/string_hash.hpp"

namespace eng {

// One image file as the engine knows it; lives, at a fixed address, as long as its cache.
struct Texture {
  std::string name;
  backend::TextureId id = backend::kNoTexture;  // 1 for the first file asked for, 2 for the next...
  Size size;
  bool missing = false;
};

class TextureCache {
 public:
  explicit TextureCache(backend::Assets* assets) : assets_(assets) {}
  // The texture of a file, with its handle; a missing file gives a 0 x 0 texture (with a
  // handle of its own) and one log line.
  const Texture& get(std::string_view file);
  // Number of times the asset layer was asked for an image.
  std::size_t loads() const { return loads_; }

 private:
  backend::Assets* assets_;
  std::unordered_map<std::string, Texture, StringHash, std::equal_to<>> textures_;
  std::size_t loads_ = 0;
};

}  // namespace eng

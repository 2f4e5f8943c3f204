#pragma once
// Image sizes by file name, looked up once per name: retexturing with a known name touches
// no file and allocates nothing.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/geometry.hpp"
#include "engine/core/string_hash.hpp"

namespace eng {

namespace backend {
class Assets;
}

struct Texture {
  std::string name;
  Size size;
  bool missing = false;
};

class TextureCache {
 public:
  explicit TextureCache(backend::Assets* assets) : assets_(assets) {}
  // The texture of a file; a missing file gives a 0 x 0 texture and one log line.
  const Texture& get(std::string_view file);
  // Number of times the asset layer was asked for an image.
  std::size_t loads() const { return loads_; }
  void clear() { textures_.clear(); }

 private:
  backend::Assets* assets_;
  std::unordered_map<std::string, Texture, StringHash, std::equal_to<>> textures_;
  std::size_t loads_ = 0;
};

}  // namespace eng

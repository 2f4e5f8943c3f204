/*
 * Asks the asset layer once per name and remembers the answer, including a miss, so a missing file
 * is not requested or logged again.
 */
#include "engine/scene/texture_cache.hpp"

#include <string>

#include "engine/backend/backend.hpp"
#include "engine/core/log.hpp"

namespace eng {

const Texture& TextureCache::get(std::string_view file) {
  if (auto it = textures_.find(file); it != textures_.end()) return it->second;
  ++loads_;
  Texture t;
  t.name = std::string(file);
  t.id = static_cast<backend::TextureId>(textures_.size() + 1);  // never reused: entries are never removed
  std::optional<backend::ImageInfo> info = assets_ ? assets_->image(file) : std::nullopt;
  if (info) {
    t.size = {static_cast<float>(info->width), static_cast<float>(info->height)};
  } else {
    t.missing = true;
    logMessage(LogLevel::Warn, "assets", "missing image \"" + t.name + "\": drawn as nothing, size 0 x 0");
  }
  // An unordered_map does not move its elements when it rehashes, so callers may keep the returned
  // address.
  return textures_.emplace(t.name, std::move(t)).first->second;
}

}  // namespace eng

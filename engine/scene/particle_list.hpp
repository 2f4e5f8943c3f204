#pragma once
// Particle property lists: the subset of keys the emitter reads (listed in docs/assets.md),
// parsed in one pass over the text, and a cache that reads and parses each file once.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/core/string_hash.hpp"

namespace eng {

namespace backend {
class Assets;
}

struct ParticleConfig {
  std::string texture;
  int maxParticles = 50;  // 0..kMaxParticles
  float duration = -1;    // seconds; -1 = forever
  float life = 1, lifeVar = 0;
  float angle = 90, angleVar = 0;  // degrees, counter-clockwise from +x
  float speed = 100, speedVar = 0;
  Vec2 gravity;
  Vec2 positionVar;
  float startSize = 16, startSizeVar = 0, endSize = 16;
  float startColor[4] = {1, 1, 1, 1};
  float endColor[4] = {1, 1, 1, 0};
  float rotationStart = 0, rotationEnd = 0;
  float emissionRate = 0;  // particles per second; 0 = maxParticles / life
};

// The most particles an emitter keeps alive, whatever its list says.
inline constexpr int kMaxParticles = 2000;

// Reads the supported keys of a property list in time linear in its length; empty on a
// malformed file. A number that is not finite (NaN, infinities, beyond float) or not a
// number at all leaves its key at the default, and the key is added to unusable if given.
std::optional<ParticleConfig> parseParticleList(std::string_view xml, std::vector<std::string>* unusable = nullptr);

// Lists by file name, each read and parsed once; a missing or malformed one is remembered
// too (one log line, never read again).
class ParticleListCache {
 public:
  explicit ParticleListCache(backend::Assets* assets) : assets_(assets) {}
  // The list's configuration; null when the file is missing, unreadable or malformed.
  const ParticleConfig* get(std::string_view file);
  // Number of times the asset layer was asked for a list.
  std::size_t loads() const { return loads_; }

 private:
  backend::Assets* assets_;
  std::unordered_map<std::string, std::optional<ParticleConfig>, StringHash, std::equal_to<>> lists_;
  std::size_t loads_ = 0;
};

}  // namespace eng

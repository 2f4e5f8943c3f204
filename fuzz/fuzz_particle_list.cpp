// The particle list reader on arbitrary bytes, and an emitter made from what it reads run
// and drawn for a few frames: counts within range, numbers finite, no float cast overflow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/backend/backend.hpp"
#include "engine/scene/particles.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "fuzz/quiet_log.hpp"

namespace {

// The input as the only list there is, and a texture for it of a fixed size.
class OneList final : public eng::backend::Assets {
 public:
  explicit OneList(std::string text) : text_(std::move(text)) {}
  std::optional<eng::backend::ImageInfo> image(std::string_view) override { return eng::backend::ImageInfo{64, 64}; }
  std::optional<std::string> read(std::string_view) override { return text_; }
  std::string path(std::string_view) override { return {}; }

 private:
  std::string text_;
};

bool Finite(const eng::ParticleConfig& c) {
  const float values[] = {c.duration,     c.life,      c.lifeVar,       c.angle,         c.angleVar,      c.speed,
                          c.speedVar,     c.gravity.x, c.gravity.y,     c.positionVar.x, c.positionVar.y, c.startSize,
                          c.startSizeVar, c.endSize,   c.rotationStart, c.rotationEnd,   c.emissionRate};
  for (float v : values)
    if (!std::isfinite(v)) return false;
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(c.startColor[i]) || !std::isfinite(c.endColor[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::silenceLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<eng::ParticleConfig> config = eng::parseParticleList(text);
  if (!config) return 0;
  if (config->maxParticles < 0 || config->maxParticles > eng::kMaxParticles || !Finite(*config) ||
      !(config->life >= 0.01f))
    std::abort();

  OneList assets(text);
  eng::Runtime runtime({&assets, nullptr, nullptr, nullptr, nullptr, nullptr}, nullptr);
  eng::RefPtr<eng::Scene> scene = eng::Scene::create();
  scene->addChild(eng::ParticleEmitter::create("fuzz.plist"));
  runtime.stage().runWithScene(scene);
  for (int frame = 0; frame < 8; ++frame) runtime.stage().frame(runtime.stage().frameInterval());
  return 0;
}

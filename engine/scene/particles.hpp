#pragma once
// A small particle emitter configured by a property-list file; it starts when it enters the
// scene graph and runs until removed. The keys it reads are listed in docs/assets.md.
#include <cstdint>
#include <vector>

#include "engine/scene/node.hpp"

namespace eng {

struct ParticleConfig {
  std::string texture;
  int maxParticles = 50;
  float duration = -1;  // seconds; -1 = forever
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

// Reads the subset of property-list keys the emitter supports; empty on a malformed file.
std::optional<ParticleConfig> parseParticleList(std::string_view xml);

class ParticleEmitter : public Node {
 public:
  // A missing or malformed file gives an emitter that shows nothing, with a log line.
  static RefPtr<ParticleEmitter> create(std::string_view plistFile);
  const ParticleConfig& config() const { return config_; }
  std::size_t liveParticles() const { return particles_.size(); }
  std::string_view describe() const override { return file_; }
  void onEnter() override;
  void update(float dt) override;

 protected:
  ParticleEmitter() = default;
  void draw(DrawContext& ctx, const Affine& world) override;

 private:
  struct Particle {
    Vec2 pos, vel;
    float age, life, size0, size1, rot0, rot1;
  };
  float random01();
  void emit();
  std::string file_;
  ParticleConfig config_;
  Size textureSize_;
  bool valid_ = false;
  std::vector<Particle> particles_;
  float elapsed_ = 0, emitCarry_ = 0;
  std::uint32_t seed_ = 0x9e3779b9u;  // its own sequence: never draws from the game's random sources
};

}  // namespace eng

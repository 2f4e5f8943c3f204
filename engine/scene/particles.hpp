#pragma once
// A small particle emitter configured by a property-list file (read once per file through the
// runtime's ParticleListCache); it starts when it enters the scene graph and runs until
// removed. The keys it reads are listed in docs/assets.md.
#include <cstdint>
#include <vector>

#include "engine/scene/node.hpp"
#include "engine/scene/particle_list.hpp"

namespace eng {

struct Texture;

class ParticleEmitter : public Node {
 public:
  // A missing or malformed file gives an emitter that shows nothing (logged once per file).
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
  const Texture* texture_ = nullptr;  // the list's picture, from the runtime's texture cache
  bool valid_ = false;
  std::vector<Particle> particles_;
  float elapsed_ = 0, emitCarry_ = 0;
  std::uint32_t seed_ = 0x9e3779b9u;  // its own sequence: never draws from the game's random sources
};

}  // namespace eng

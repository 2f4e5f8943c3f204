/*
 * Simulates and draws particles described by one parsed property list. Creation copies the shared
 * configuration into the emitter, entering the graph schedules the per-frame update, and that
 * update emits, moves and expires particles. Size, colour and rotation are not advanced each frame
 * but interpolated from age / life at drawing time. Without a valid list nothing is scheduled or
 * drawn.
 */
#include "engine/scene/particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "engine/backend/backend.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/draw_context.hpp"
#include "engine/scene/texture_cache.hpp"
#include "engine/services/runtime.hpp"

namespace eng {

RefPtr<ParticleEmitter> ParticleEmitter::create(std::string_view plistFile) {
  RefPtr<ParticleEmitter> e(new ParticleEmitter());
  e->file_ = std::string(plistFile);
  const ParticleConfig* config = Runtime::get().particleLists().get(plistFile);
  if (!config) return e;
  e->config_ = *config;
  e->valid_ = true;
  // Cache entries keep their address, so the pointer can be held; an empty texture name leaves it
  // null and draw returns at once.
  if (!e->config_.texture.empty()) e->texture_ = &Runtime::get().textures().get(e->config_.texture);
  // update() stops emitting at maxParticles, so the vector never grows past this reservation.
  e->particles_.reserve(static_cast<std::size_t>(e->config_.maxParticles));
  return e;
}

void ParticleEmitter::onEnter() {
  Node::onEnter();
  if (valid_) scheduleUpdate();
}

// The top 24 bits of the state fit a float exactly, so the result lies in [0, 1). Each emitter
// starts from the same seed, so equal configurations and time steps give equal particles.
float ParticleEmitter::random01() {
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::emit() {
  const ParticleConfig& c = config_;
  // Spreads evenly around the base: life 1 with lifeVar 0.25 gives 0.75 to 1.25. Each call
  // advances the sequence, so reordering the calls below changes the particles.
  auto var = [this](float base, float spread) { return base + spread * (random01() * 2 - 1); };
  Particle p;
  p.pos = {var(0, c.positionVar.x), var(0, c.positionVar.y)};
  const float a = var(c.angle, c.angleVar) * std::numbers::pi_v<float> / 180;
  const float s = var(c.speed, c.speedVar);
  p.vel = {std::cos(a) * s, std::sin(a) * s};
  p.age = 0;
  // The floor keeps age / life in draw() from dividing by zero.
  p.life = std::max(0.01f, var(c.life, c.lifeVar));
  p.size0 = std::max(0.0f, var(c.startSize, c.startSizeVar));
  // A negative end size means the particle keeps its start size.
  p.size1 = c.endSize < 0 ? p.size0 : c.endSize;
  p.rot0 = c.rotationStart;
  p.rot1 = c.rotationEnd;
  particles_.push_back(p);
}

void ParticleEmitter::update(float dt) {
  const ParticleConfig& c = config_;
  elapsed_ += dt;
  const bool emitting = c.duration < 0 || elapsed_ < c.duration;
  if (emitting) {
    const float rate = c.emissionRate > 0 ? c.emissionRate : static_cast<float>(c.maxParticles) / c.life;
    // The carry holds fractions of a particle between frames: at 50 per second and dt 0.016 it
    // reaches 0.8 and emits nothing, then 1.6, which emits one and leaves 0.6.
    emitCarry_ += rate * dt;
    while (emitCarry_ >= 1 && static_cast<int>(particles_.size()) < c.maxParticles) {
      emit();
      emitCarry_ -= 1;
    }
    // While the list is full the debt would pile up; the cap prevents a burst once places become
    // free.
    emitCarry_ = std::min(emitCarry_, 1.0f);
  }
  for (Particle& p : particles_) {
    p.vel = p.vel + c.gravity * dt;
    p.pos = p.pos + p.vel * dt;
    p.age += dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void ParticleEmitter::draw(DrawContext& ctx, const Affine& world) {
  if (!valid_ || !texture_ || texture_->size.width <= 0) return;
  const ParticleConfig& c = config_;
  for (const Particle& p : particles_) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    const float size = p.size0 + (p.size1 - p.size0) * t;
    float col[4];
    for (int i = 0; i < 4; ++i) col[i] = c.startColor[i] + (c.endColor[i] - c.startColor[i]) * t;
    const float rot = (p.rot0 + (p.rot1 - p.rot0) * t) * std::numbers::pi_v<float> / 180;
    // cs and sn already include the half size. With no rotation and size 16 the corners are (-8,
    // -8), (8, -8), (8, 8) and (-8, 8).
    const float h = size / 2, cs = std::cos(rot) * h, sn = std::sin(rot) * h;
    backend::DrawItem item;
    item.kind = backend::DrawItem::Kind::Image;
    item.texture = texture_->id;
    item.source = texture_->name;
    const Vec2 corners[4] = {{-cs + sn, -sn - cs}, {cs + sn, sn - cs}, {cs - sn, sn + cs}, {-cs - sn, -sn + cs}};
    bool finite = true;
    for (int i = 0; i < 4; ++i) {
      item.quad[i] = world.apply(p.pos + corners[i]);
      finite = finite && std::isfinite(item.quad[i].x) && std::isfinite(item.quad[i].y);
    }
    if (!finite) continue;  // a particle flown out of float's range is not drawn
    // Checked before the cast: a colour can be NaN or far out of range when the list's
    // numbers are extreme.
    auto byte = [](float v) -> std::uint8_t { return v >= 1 ? 255 : v > 0 ? static_cast<std::uint8_t>(v * 255) : 0; };
    item.tint = {byte(col[0]), byte(col[1]), byte(col[2])};
    item.opacity = static_cast<std::uint8_t>(byte(col[3]) * opacity() / 255);
    item.globalZ = globalZOrder();
    ctx.add(item);
  }
}

}  // namespace eng

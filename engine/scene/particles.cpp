#include "engine/scene/particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <cctype>
#include <utility>
#include <string>

#include "engine/backend/backend.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/draw_context.hpp"
#include "engine/scene/texture_cache.hpp"
#include "engine/services/runtime.hpp"

namespace eng {

namespace {

// The text between <tag> and </tag> starting the search at pos; advances pos past it.
std::optional<std::string_view> element(std::string_view xml, std::size_t& pos, std::string_view& tag) {
  const std::size_t open = xml.find('<', pos);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = xml.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  tag = xml.substr(open + 1, close - open - 1);
  if (tag.empty() || tag.front() == '/' || tag.back() == '/') {
    pos = close + 1;
    return std::string_view{};
  }
  const std::string end = "</" + std::string(tag) + ">";
  const std::size_t finish = xml.find(end, close + 1);
  if (finish == std::string_view::npos) {
    pos = close + 1;
    return std::string_view{};
  }
  pos = finish + end.size();
  return xml.substr(close + 1, finish - close - 1);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<ParticleConfig> parseParticleList(std::string_view xml) {
  const std::size_t dict = xml.find("<dict>");
  if (dict == std::string_view::npos) return std::nullopt;
  ParticleConfig c;
  bool any = false;
  std::size_t pos = dict + 6;
  std::string key;
  while (true) {
    std::string_view tag;
    auto body = element(xml, pos, tag);
    if (!body) break;
    if (tag == "key") {
      key = std::string(trimmed(*body));
      continue;
    }
    if (key.empty()) continue;
    const std::string value(trimmed(*body));
    const std::string k = std::exchange(key, {});
    any = true;
    if (tag == "string") {
      if (k == "textureFileName") c.texture = value;
      continue;
    }
    if (tag != "real" && tag != "integer") continue;
    char* end = nullptr;
    const float v = std::strtof(value.c_str(), &end);
    if (end == value.c_str()) continue;
    if (k == "maxParticles") c.maxParticles = std::clamp(static_cast<int>(v), 0, 2000);
    else if (k == "duration") c.duration = v;
    else if (k == "particleLifespan") c.life = v;
    else if (k == "particleLifespanVariance") c.lifeVar = v;
    else if (k == "angle") c.angle = v;
    else if (k == "angleVariance") c.angleVar = v;
    else if (k == "speed") c.speed = v;
    else if (k == "speedVariance") c.speedVar = v;
    else if (k == "gravityx") c.gravity.x = v;
    else if (k == "gravityy") c.gravity.y = v;
    else if (k == "sourcePositionVariancex") c.positionVar.x = v;
    else if (k == "sourcePositionVariancey") c.positionVar.y = v;
    else if (k == "startParticleSize") c.startSize = v;
    else if (k == "startParticleSizeVariance") c.startSizeVar = v;
    else if (k == "finishParticleSize") c.endSize = v;
    else if (k == "startColorRed") c.startColor[0] = v;
    else if (k == "startColorGreen") c.startColor[1] = v;
    else if (k == "startColorBlue") c.startColor[2] = v;
    else if (k == "startColorAlpha") c.startColor[3] = v;
    else if (k == "finishColorRed") c.endColor[0] = v;
    else if (k == "finishColorGreen") c.endColor[1] = v;
    else if (k == "finishColorBlue") c.endColor[2] = v;
    else if (k == "finishColorAlpha") c.endColor[3] = v;
    else if (k == "rotationStart") c.rotationStart = v;
    else if (k == "rotationEnd") c.rotationEnd = v;
    else if (k == "emissionRate") c.emissionRate = v;
  }
  if (!any) return std::nullopt;
  c.life = std::max(c.life, 0.01f);
  return c;
}

RefPtr<ParticleEmitter> ParticleEmitter::create(std::string_view plistFile) {
  RefPtr<ParticleEmitter> e(new ParticleEmitter());
  e->file_ = std::string(plistFile);
  auto* assets = Runtime::get().backend().assets;
  std::optional<std::string> text = assets ? assets->read(plistFile) : std::nullopt;
  std::optional<ParticleConfig> config = text ? parseParticleList(*text) : std::nullopt;
  if (!config) {
    logMessage(LogLevel::Warn, "assets", "particle list \"" + e->file_ + "\" missing or unreadable: shows nothing");
    return e;
  }
  e->config_ = *config;
  e->valid_ = true;
  if (!e->config_.texture.empty()) e->textureSize_ = Runtime::get().textures().get(e->config_.texture).size;
  e->particles_.reserve(static_cast<std::size_t>(e->config_.maxParticles));
  return e;
}

void ParticleEmitter::onEnter() {
  Node::onEnter();
  if (valid_) scheduleUpdate();
}

float ParticleEmitter::random01() {
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::emit() {
  const ParticleConfig& c = config_;
  auto var = [this](float base, float spread) { return base + spread * (random01() * 2 - 1); };
  Particle p;
  p.pos = {var(0, c.positionVar.x), var(0, c.positionVar.y)};
  const float a = var(c.angle, c.angleVar) * std::numbers::pi_v<float> / 180;
  const float s = var(c.speed, c.speedVar);
  p.vel = {std::cos(a) * s, std::sin(a) * s};
  p.age = 0;
  p.life = std::max(0.01f, var(c.life, c.lifeVar));
  p.size0 = std::max(0.0f, var(c.startSize, c.startSizeVar));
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
    emitCarry_ += rate * dt;
    while (emitCarry_ >= 1 && static_cast<int>(particles_.size()) < c.maxParticles) {
      emit();
      emitCarry_ -= 1;
    }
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
  if (!valid_ || config_.texture.empty() || textureSize_.width <= 0) return;
  const ParticleConfig& c = config_;
  for (const Particle& p : particles_) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    const float size = p.size0 + (p.size1 - p.size0) * t;
    float col[4];
    for (int i = 0; i < 4; ++i) col[i] = c.startColor[i] + (c.endColor[i] - c.startColor[i]) * t;
    const float rot = (p.rot0 + (p.rot1 - p.rot0) * t) * std::numbers::pi_v<float> / 180;
    const float h = size / 2, cs = std::cos(rot) * h, sn = std::sin(rot) * h;
    backend::DrawItem item;
    item.kind = backend::DrawItem::Kind::Image;
    item.source = config_.texture;
    const Vec2 corners[4] = {{-cs + sn, -sn - cs}, {cs + sn, sn - cs}, {cs - sn, sn + cs}, {-cs - sn, -sn + cs}};
    for (int i = 0; i < 4; ++i) item.quad[i] = world.apply(p.pos + corners[i]);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255); };
    item.tint = {byte(col[0]), byte(col[1]), byte(col[2])};
    item.opacity = static_cast<std::uint8_t>(byte(col[3]) * opacity() / 255);
    item.globalZ = globalZOrder();
    ctx.add(item);
  }
}

}  // namespace eng

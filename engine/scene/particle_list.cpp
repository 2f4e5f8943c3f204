#include "engine/scene/particle_list.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/backend/backend.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The number a <real> or <integer> holds, when it is one and finite.
std::optional<float> finiteNumber(std::string_view text) {
  const std::string s(text);
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (end == s.c_str() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Where each float key goes.
struct FloatKey {
  std::string_view name;
  float* (*field)(ParticleConfig&);
};

constexpr FloatKey kFloatKeys[] = {
    {"duration", [](ParticleConfig& c) { return &c.duration; }},
    {"particleLifespan", [](ParticleConfig& c) { return &c.life; }},
    {"particleLifespanVariance", [](ParticleConfig& c) { return &c.lifeVar; }},
    {"angle", [](ParticleConfig& c) { return &c.angle; }},
    {"angleVariance", [](ParticleConfig& c) { return &c.angleVar; }},
    {"speed", [](ParticleConfig& c) { return &c.speed; }},
    {"speedVariance", [](ParticleConfig& c) { return &c.speedVar; }},
    {"gravityx", [](ParticleConfig& c) { return &c.gravity.x; }},
    {"gravityy", [](ParticleConfig& c) { return &c.gravity.y; }},
    {"sourcePositionVariancex", [](ParticleConfig& c) { return &c.positionVar.x; }},
    {"sourcePositionVariancey", [](ParticleConfig& c) { return &c.positionVar.y; }},
    {"startParticleSize", [](ParticleConfig& c) { return &c.startSize; }},
    {"startParticleSizeVariance", [](ParticleConfig& c) { return &c.startSizeVar; }},
    {"finishParticleSize", [](ParticleConfig& c) { return &c.endSize; }},
    {"startColorRed", [](ParticleConfig& c) { return &c.startColor[0]; }},
    {"startColorGreen", [](ParticleConfig& c) { return &c.startColor[1]; }},
    {"startColorBlue", [](ParticleConfig& c) { return &c.startColor[2]; }},
    {"startColorAlpha", [](ParticleConfig& c) { return &c.startColor[3]; }},
    {"finishColorRed", [](ParticleConfig& c) { return &c.endColor[0]; }},
    {"finishColorGreen", [](ParticleConfig& c) { return &c.endColor[1]; }},
    {"finishColorBlue", [](ParticleConfig& c) { return &c.endColor[2]; }},
    {"finishColorAlpha", [](ParticleConfig& c) { return &c.endColor[3]; }},
    {"rotationStart", [](ParticleConfig& c) { return &c.rotationStart; }},
    {"rotationEnd", [](ParticleConfig& c) { return &c.rotationEnd; }},
    {"emissionRate", [](ParticleConfig& c) { return &c.emissionRate; }},
};

// A particle count read as a float, range-checked before it becomes an int.
int particleCount(float v) {
  if (v >= static_cast<float>(kMaxParticles)) return kMaxParticles;
  return v > 0 ? static_cast<int>(v) : 0;
}

// Stores one value under its key; false when the key is one the emitter reads and the value
// is no usable number.
bool apply(ParticleConfig& c, std::string_view tag, std::string_view key, std::string_view value) {
  if (tag == "string") {
    if (key == "textureFileName") c.texture = std::string(value);
    return true;
  }
  if (tag != "real" && tag != "integer") return true;
  float* field = nullptr;
  for (const FloatKey& k : kFloatKeys)
    if (k.name == key) field = k.field(c);
  if (!field && key != "maxParticles") return true;
  const std::optional<float> v = finiteNumber(value);
  if (!v) return false;
  if (field) {
    *field = *v;
  } else {
    c.maxParticles = particleCount(*v);
  }
  return true;
}

}  // namespace

std::optional<ParticleConfig> parseParticleList(std::string_view xml, std::vector<std::string>* unusable) {
  const std::size_t dict = xml.find("<dict>");
  if (dict == std::string_view::npos) return std::nullopt;
  ParticleConfig c;
  bool any = false;
  std::string key;
  // Elements opened inside the root dict and not yet closed (arrays, dicts, unclosed tags):
  // what lies in them belongs to no key of the root.
  std::size_t depth = 0;
  std::size_t pos = dict + 6;
  // A key of the root whose value is one the emitter does not read (an empty element, an
  // array or dict): the key is used up, and the list still counts as read.
  const auto dropKey = [&] {
    if (depth == 0 && !key.empty()) {
      key.clear();
      any = true;
    }
  };
  // One pass: every search starts where the last one ended, so each byte is looked at a few
  // times at most, however the tags are nested or left open.
  while (true) {
    const std::size_t open = xml.find('<', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = xml.find('>', open);
    if (close == std::string_view::npos) break;
    const std::string_view tag = xml.substr(open + 1, close - open - 1);
    pos = close + 1;
    if (tag.empty() || tag.back() == '/' || tag.front() == '?' || tag.front() == '!') {
      // An empty element (<true/>) is a value the emitter does not read.
      dropKey();
      continue;
    }
    if (tag.front() == '/') {
      if (depth == 0) break;  // the root dict ends
      --depth;
      continue;
    }
    // <name ...>text</name> with no tag in the text is a value; anything else opens a level.
    const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n"));
    const std::size_t textEnd = xml.find('<', pos);
    const std::string_view after = textEnd == std::string_view::npos ? std::string_view{} : xml.substr(textEnd);
    const bool closed = after.size() >= name.size() + 3 && after[1] == '/' && after.substr(2, name.size()) == name &&
                        after[2 + name.size()] == '>';
    if (!closed) {
      dropKey();
      ++depth;
      continue;
    }
    const std::string_view body = trimmed(xml.substr(pos, textEnd - pos));
    pos = textEnd + name.size() + 3;
    if (depth > 0) continue;
    if (tag == "key") {
      key = std::string(body);
      continue;
    }
    if (key.empty()) continue;
    const std::string k = std::exchange(key, {});
    any = true;
    if (!apply(c, tag, k, body) && unusable) unusable->push_back(k);
  }
  if (!any) return std::nullopt;
  c.life = std::max(c.life, 0.01f);
  return c;
}

const ParticleConfig* ParticleListCache::get(std::string_view file) {
  if (auto it = lists_.find(file); it != lists_.end()) return it->second ? &*it->second : nullptr;
  ++loads_;
  const std::string name(file);
  std::optional<std::string> text = assets_ ? assets_->read(file) : std::nullopt;
  std::vector<std::string> unusable;
  std::optional<ParticleConfig> config = text ? parseParticleList(*text, &unusable) : std::nullopt;
  if (!config) {
    logMessage(LogLevel::Warn, "assets", "particle list \"" + name + "\" missing or unreadable: shows nothing");
  } else if (!unusable.empty()) {
    std::string keys;
    for (const std::string& k : unusable) keys += (keys.empty() ? "" : ", ") + k;
    logMessage(LogLevel::Warn, "assets",
               "particle list \"" + name + "\": no usable number under " + keys + ", defaults kept");
  }
  auto& slot = lists_.emplace(name, std::move(config)).first->second;
  return slot ? &*slot : nullptr;
}

}  // namespace eng

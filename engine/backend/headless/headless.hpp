#pragma once
// The headless backend: real image sizes from the asset folder, a recorded draw list, a fixed
// text metric, recorded sound and host calls, and scriptable random sources. Used by tests and
// by the program's headless runs.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/core/time.hpp"

namespace eng::headless {

// Assets read from a folder; image sizes come from the PNG headers (picture_header.hpp: a PNG
// over its size limit is damaged, so missing, with a log line saying why). Only regular files (or
// links to them) count: a folder, FIFO or device under an asset's name is missing, and so is
// a file read() cannot read whole or that is larger than kMaxReadBytes.
class FolderAssets final : public backend::Assets {
 public:
  static constexpr std::size_t kMaxReadBytes = std::size_t{16} << 20;
  explicit FolderAssets(std::string folder = CORVALEN_RESOURCES);
  std::optional<backend::ImageInfo> image(std::string_view file) override;
  std::optional<std::string> read(std::string_view file) override;
  std::string path(std::string_view file) override;
  // A size a test wants in place of the file's.
  void overrideImage(std::string file, backend::ImageInfo info) { overrides_[std::move(file)] = info; }
  // Every name asked for, and those that were missing.
  const std::set<std::string, std::less<>>& requested() const { return requested_; }
  const std::set<std::string, std::less<>>& missing() const { return missing_; }
  std::size_t fileOpens() const { return opens_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::map<std::string, backend::ImageInfo, std::less<>> overrides_;
  std::set<std::string, std::less<>> requested_, missing_;
  std::size_t opens_ = 0;
};

// Counts the frames presented; screenshots go through an optional painter. The last frame is
// not copied: its list stays with whoever presented it (the stage keeps it until its next
// frame, and its items point into the scene's nodes anyway), and is read only when a shot or
// a test asks for it.
class RecordingRenderer final : public backend::Renderer {
 public:
  void present(const backend::DrawList& frame) override;
  bool screenshot(const std::string& pngPath) override;
  // The last frame presented (an empty list before the first).
  const backend::DrawList& last() const { return last_ ? *last_ : kNothing; }
  std::size_t frames() const { return frames_; }
  // Paints a draw list into a PNG (the desktop program installs a software painter).
  std::function<bool(const backend::DrawList&, const std::string&)> painter;

 private:
  static inline const backend::DrawList kNothing{};
  const backend::DrawList* last_ = nullptr;
  std::size_t frames_ = 0;
};

// Text measured by a fixed metric: each character 0.55 of the size wide, lines 1.25 high.
class FixedMetricText final : public backend::Text {
 public:
  Size measure(const backend::TextStyle& style, std::string_view text) override;
};

struct AudioCall {
  enum class Kind { Music, MusicVolume, Effect, EffectsVolume } kind;
  std::string file;
  bool loop = false;
  float pitch = 1, pan = 0, gain = 1;
  float volume = 0;         // the volume set, or the effects volume in force for an effect
  std::uint64_t frame = 0;  // frame count when it happened
};

class RecordingAudio final : public backend::AudioOut {
 public:
  void playMusic(std::string_view file, bool loop) override;
  void setMusicVolume(float volume) override;
  int playEffect(std::string_view file, bool loop, float pitch, float pan, float gain) override;
  void setEffectsVolume(float volume) override;
  std::vector<AudioCall> calls;
  // Supplies the frame count stamped on each call.
  std::function<std::uint64_t()> clock;

 private:
  float effectsVolume_ = 1;
  int nextId_ = 1;
};

struct HostCall {
  std::string classPath, method, signature;
  bool found = false;
};

// Host methods registered by class path, name and signature; every request is recorded.
class RecordingHost final : public backend::HostIo {
 public:
  bool callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature) override;
  bool openUrl(std::string_view address) override;
  // Registers a method; an unregistered one is "not found" (logged, dropped).
  void define(std::string classPath, std::string method, std::string signature, std::function<void()> fn);
  void undefine(std::string_view method);
  std::vector<HostCall> calls;
  std::vector<std::string> links;

 private:
  struct Method {
    std::string classPath, method, signature;
    std::function<void()> fn;
  };
  std::vector<Method> methods_;
};

// Random sources: scripted values first, then a seeded generator.
class ScriptedEntropy final : public backend::Entropy {
 public:
  explicit ScriptedEntropy(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  std::uint32_t arc4() override;
  int range(int lo, int hi) override;
  std::deque<std::uint32_t> arc4Script;
  std::deque<int> rangeScript;  // values outside the asked range are clamped into it

 private:
  std::mt19937 arc4Gen_;
  std::mt19937 rangeGen_;
};

}  // namespace eng::headless

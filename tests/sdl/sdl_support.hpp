#pragma once
// Shared helpers of the desktop backend's tests: dummy SDL drivers, captured log lines, a
// scratch asset folder and pixel probes in drawing space.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "platform/sdl/painter.hpp"
#include "tests/helpers/scratch_folder.hpp"

namespace sdltest {

// No display and no sound card here: SDL's dummy drivers stand in.
inline void useDummyDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Collects every log line while alive.
class LogCapture final : public eng::LogSink {
 public:
  LogCapture() { eng::setLogSink(this); }
  ~LogCapture() override { eng::setLogSink(nullptr); }
  void line(eng::LogLevel, std::string_view tag, std::string_view text) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(tag) + ": " + std::string(text));
  }
  // Lines whose tag or text contains the word.
  int count(const std::string& word) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& l : lines_) n += l.find(word) != std::string::npos;
    return n;
  }
  std::string all() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& l : lines_) out += l + "\n";
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A scratch folder for pictures and sounds; the test fails when it cannot be made.
class ScratchFolder : public test::ScratchFolder {
 public:
  ScratchFolder() : test::ScratchFolder("sdl") {
    if (!ok()) ADD_FAILURE() << error();
  }
  // Writes a PNG of one colour.
  void solid(const std::string& name, int w, int h, eng::Color4B c) const {
    ASSERT_TRUE(eng::sdl::writePng(eng::sdl::solidImage(w, h, c), file(name)));
  }
};

// The pixel under a drawing-space point when the design size fills the image exactly.
inline eng::Color4B pixelAt(const eng::sdl::Image& image, eng::Vec2 p, eng::Size design = {768, 1024}) {
  const int x = static_cast<int>(p.x * static_cast<float>(image.width) / design.width);
  const int y = static_cast<int>((design.height - p.y) * static_cast<float>(image.height) / design.height);
  return image.at(x, y);
}

inline bool near(eng::Color4B a, eng::Color4B b, int tolerance = 3) {
  auto d = [](int x, int y) { return std::abs(x - y); };
  return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

inline std::string str(eng::Color4B c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

constexpr eng::Color4B kBlack{0, 0, 0, 255};

}  // namespace sdltest

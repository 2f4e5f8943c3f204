#pragma once
// A fresh headless engine world per test, with a running scene to attach nodes to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/harness.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"

namespace test {

// A bare layer whose timers and keys write into a shared log.
class Probe : public eng::Layer {
 public:
  explicit Probe(std::vector<std::string>* log = nullptr, std::string id = "probe") : log_(log), id_(std::move(id)) {}
  void Fire() { record("fire"); }
  void Again() {
    record("again");
    if (++againRuns == 1) scheduleOnce<&Probe::Again>(0.1);
  }
  void Tick(float) { record("tick"); }
  void onKeyReleased(eng::KeyCode key) override { record("key" + std::to_string(static_cast<int>(key))); }
  void record(const std::string& what) {
    if (log_) log_->push_back(id_ + ":" + what);
  }
  int againRuns = 0;

 private:
  std::vector<std::string>* log_;
  std::string id_;
};

class World : public ::testing::Test {
 protected:
  World() {
    scene = eng::Scene::create();
    h.stage().runWithScene(scene);
  }
  // Frames until the log first holds the entry, or -1 within the limit.
  int framesUntil(const std::string& entry, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      h.step();
      for (const auto& e : log)
        if (e == entry) return i;
    }
    return -1;
  }
  eng::RefPtr<Probe> addProbe(std::string id = "probe", eng::Node* parent = nullptr, int z = 0) {
    eng::RefPtr<Probe> p(new Probe(&log, std::move(id)));
    (parent ? parent : scene.get())->addChild(p, z);
    return p;
  }

  eng::headless::Harness h;
  eng::RefPtr<eng::Scene> scene;
  std::vector<std::string> log;
};

}  // namespace test

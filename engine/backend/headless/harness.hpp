#pragma once
// A whole engine world on the headless backend, stepped frame by frame on a virtual clock,
// with touches and keys injected in drawing space. Tests and the headless program use it.
#include <memory>

#include "engine/backend/headless/headless.hpp"
#include "engine/input/keys.hpp"
#include "engine/services/runtime.hpp"

namespace eng {
class Stage;
class Store;
}  // namespace eng

namespace eng::headless {

class Harness {
 public:
  explicit Harness(std::uint64_t seed = 1, std::unique_ptr<Store> store = nullptr,
                   std::string assetFolder = CORVALEN_RESOURCES);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Runtime& runtime() { return *runtime_; }
  Stage& stage();
  Store& store();

  // Runs frames of one frame interval each.
  void step(int frames = 1);
  // Runs the whole frames that fit in the given time (rounded to the nearest frame).
  void runFor(double seconds);

  // Touches and keys, queued for the next frame's input step. Points are in drawing space.
  void touchDown(Vec2 p, int id = 0);
  void touchMove(Vec2 p, int id = 0);
  void touchUp(Vec2 p, int id = 0);
  void touchCancel(Vec2 p, int id = 0);
  // Down, one frame, then up (queued for the next frame).
  void tap(Vec2 p, int id = 0);
  void keyDown(KeyCode key);
  void keyUp(KeyCode key);
  // Press and release in the same frame.
  void key(KeyCode key);

  FolderAssets assets;
  RecordingRenderer renderer;
  FixedMetricText text;
  RecordingAudio audio;
  RecordingHost host;
  ScriptedEntropy entropy;

 private:
  Vec2 toView(Vec2 p);
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace eng::headless

// Frame costs of the engine layer on the headless backend.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/backend/headless/harness.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"

namespace {

// A board of sprites, one retextured every frame with the image it already shows.
class Board : public eng::Layer {
 public:
  explicit Board(int tiles) {
    for (int i = 0; i < tiles; ++i) {
      auto s = eng::Sprite::create("tile.png");
      // Nine columns 70 apart, rows 40 apart: tile 10 is column 1, row 1, at (140, 240).
      s->setPosition(static_cast<float>(70 + (i % 9) * 70), static_cast<float>(200 + (i / 9) * 40));
      addChild(s, i);
    }
    background = eng::Sprite::create("bg.png");
    // Order -1 puts the background below the tiles, whose orders start at 0.
    addChild(background, -1);
    scheduleUpdate();
  }
  void update(float) override { background->setImage("bg.png"); }
  eng::RefPtr<eng::Sprite> background;
};

void SteadyFrame(benchmark::State& state) {
  eng::headless::Harness h;
  h.assets.overrideImage("tile.png", {100, 100});
  h.assets.overrideImage("bg.png", {768, 1024});
  auto scene = eng::Scene::create();
  scene->addChild(eng::RefPtr<Board>(new Board(static_cast<int>(state.range(0)))));
  h.stage().runWithScene(scene);
  h.step(3);  // warm the draw list buffers
  // Read after the warm-up, so building the scene and the first three frames do not count.
  long before = AllocationCount();
  for (auto _ : state) h.step();
  // kAvgIterations divides the total by the number of measured frames: 50 allocations over 100
  // frames show as 0.5.
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
// 138 tiles fill 15 rows of nine and leave three in a sixteenth.
BENCHMARK(SteadyFrame)->Arg(138);

void ActionsOnManyNodes(benchmark::State& state) {
  eng::headless::Harness h;
  auto scene = eng::Scene::create();
  h.stage().runWithScene(scene);
  for (int i = 0; i < state.range(0); ++i) {
    auto n = eng::Node::create();
    scene->addChild(n);
    // Each cycle takes 1 s and repeats without end, so every measured step still has an action to
    // advance on each node.
    n->runAction(eng::repeatForever(eng::sequence({eng::scaleTo(0.5, 1.2f), eng::scaleTo(0.5, 1.0f)})));
  }
  for (auto _ : state) h.step();
}
// Two node counts, ten times apart, show how the frame cost grows with the number of running
// actions.
BENCHMARK(ActionsOnManyNodes)->Arg(20)->Arg(200);

}  // namespace

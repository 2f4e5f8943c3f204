// The play area of level 49, the largest board (138 tiles): one steady frame, the covering
// rule, and the build of the whole level.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/globals.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"

namespace {

constexpr int kLevel = 49;

// A world as start-up leaves it, with every booster unlocked, on level 49.
class World {
 public:
  World() {
    isIphon5 = 1;
    Scale_XY = 0.8f;
    SelectedPlayArea = kLevel;
    eng::Store& s = h.store();
    for (const char* k : {key::TotalHint, key::TotalUndo, key::TotalShuffle}) s.setInt(k, 3);
    s.setInt(key::SelectedTheme, 2);
    for (const char* k : {key::UndoUnLock, key::HintUnLock, key::ShuffleUnLock, key::PlayAreaFirstIndication})
      s.setBool(k, true);
  }
  // Builds the level's scene and runs it past its start-up timers.
  PlayArea* Run() {
    eng::RefPtr<eng::Scene> scene = PlayArea::createScene();
    h.stage().runWithScene(scene);
    h.runFor(2.5);
    return static_cast<PlayArea*>(scene->children().front().get());
  }
  eng::headless::Harness h;
};

void BM_SteadyFrameLevel49(benchmark::State& state) {
  World w;
  PlayArea* area = w.Run();
  if (area->tileCount != 138) {
    state.SkipWithError("level 49 should have 138 tiles");
    return;
  }
  const long before = AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    w.h.step();
    ++frames;
  }
  const long allocations = AllocationCount() - before;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["allocs"] = static_cast<double>(allocations);
  state.counters["drawItems"] = static_cast<double>(w.h.stage().lastFrame().items.size());
}
BENCHMARK(BM_SteadyFrameLevel49);

void BM_HideBlackImagesLevel49(benchmark::State& state) {
  World w;
  PlayArea* area = w.Run();
  for (auto _ : state) area->HideBlackImages();
  int covered = 0;
  for (int i = 1; i <= area->tileCount; ++i) covered += area->tileShade[i]->isVisible() ? 1 : 0;
  state.counters["covered"] = covered;
}
BENCHMARK(BM_HideBlackImagesLevel49);

void BM_BuildPlayAreaLevel49(benchmark::State& state) {
  World w;
  eng::RefPtr<eng::Scene> scene = eng::Scene::create();
  w.h.stage().runWithScene(scene);
  long allocations = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    eng::RefPtr<PlayArea> area = PlayArea::create();
    allocations += AllocationCount() - before;
    state.PauseTiming();
    scene->addChild(area);
    area->removeFromParent();  // cleans up its timers and listeners
    area = nullptr;
    w.h.step();
    state.ResumeTiming();
  }
  state.counters["allocs/build"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildPlayAreaLevel49)->Unit(benchmark::kMicrosecond);

}  // namespace

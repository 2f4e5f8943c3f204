// The play area on the headless backend: a steady frame, the frame that takes a tapped tile,
// the covering rule and the build of a whole level, for small and large boards (level 49 is
// the largest board, 138 tiles).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/globals.hpp"
#include "bench/alloc_counter.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "levels/tile_counts.hpp"
#include "play/play_area.hpp"

namespace {

// A world as start-up leaves it, with every booster unlocked, on the given level.
class World {
 public:
  explicit World(int level) {
    isIphon5 = 1;
    Scale_XY = 0.8f;
    SelectedPlayArea = level;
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

// False (and the benchmark skipped) when the level did not build its whole board.
bool Built(benchmark::State& state, const PlayArea* area, int level) {
  if (area && area->tileCount == TileCountOfLevel(level) && area->tileCount > 0) return true;
  state.SkipWithError("the level did not build its board");
  return false;
}

int Level(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// The fastest repetition, beside the mean and median, for a shared machine.
double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

void BM_SteadyFrame(benchmark::State& state) {
  World w(Level(state));
  PlayArea* area = w.Run();
  if (!Built(state, area, Level(state))) return;
  const long before = AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    w.h.step();
    ++frames;
  }
  const long allocations = AllocationCount() - before;
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["drawItems"] = static_cast<double>(w.h.stage().lastFrame().items.size());
}
BENCHMARK(BM_SteadyFrame)->ComputeStatistics("min", Fastest)->ArgName("level")->Arg(1)->Arg(20)->Arg(49)->Arg(120);

// The first board tile, in tile order, that a tap at its centre takes: on the board, shown
// and not covered.
int TakeableTile(const PlayArea* area) {
  for (int i = 1; i <= area->tileCount; ++i)
    if (area->tileBox[i]->isVisible() && !area->tileShade[i]->isVisible()) return i;
  return 0;
}

// One iteration: the touch goes down on a free tile and the frame that handles it runs (the
// tile is taken into the tray). Untimed, the touch is lifted, the flight and the packing run
// out, and an undo sends the tile home, so that every iteration taps the same board. The
// iterations are counted out because the untimed part costs many frames. The allocations are
// those of a tap after the first (which grows the reused buffers and pools).
void BM_Tap(benchmark::State& state) {
  World w(Level(state));
  PlayArea* area = w.Run();
  if (!Built(state, area, Level(state))) return;
  const int tile = TakeableTile(area);
  if (!tile) {
    state.SkipWithError("no tile is free to take");
    return;
  }
  const eng::Vec2 at = area->tileBox[tile]->toDrawingSpace(
      {area->tileBox[tile]->contentSize().width / 2, area->tileBox[tile]->contentSize().height / 2});
  w.h.audio.calls.reserve(16);
  // Lifts the touch, lets the flight and the packing run out and sends the tile home.
  auto undoTheTap = [&] {
    w.h.touchUp(at);
    w.h.runFor(0.5);
    w.h.store().setInt(key::TotalUndo, 3);
    area->CallUndoMethod();
    w.h.runFor(1.0);
    w.h.audio.calls.clear();
  };
  // One tap first: the reused buffers and pools grow to what a tap needs.
  w.h.touchDown(at);
  w.h.step();
  undoTheTap();
  long allocations = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    w.h.touchDown(at);
    w.h.step();
    allocations += AllocationCount() - before;
    state.PauseTiming();
    if (area->trayTile[1] == 0) {
      state.SkipWithError("the tap took no tile");
      break;
    }
    undoTheTap();
    state.ResumeTiming();
  }
  state.counters["allocs/tap"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Tap)
    ->ComputeStatistics("min", Fastest)
    ->ArgName("level")
    ->Arg(49)
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

void BM_HideBlackImages(benchmark::State& state) {
  World w(Level(state));
  PlayArea* area = w.Run();
  if (!Built(state, area, Level(state))) return;
  for (auto _ : state) area->HideBlackImages();
  int covered = 0;
  for (int i = 1; i <= area->tileCount; ++i) covered += area->tileShade[i]->isVisible() ? 1 : 0;
  state.counters["covered"] = covered;
}
BENCHMARK(BM_HideBlackImages)->ComputeStatistics("min", Fastest)->ArgName("level")->Arg(49)->Arg(120);

// The build of the level's play area (its init, from the tiles to the HUD), timed alone.
void BM_Build(benchmark::State& state) {
  World w(Level(state));
  eng::RefPtr<eng::Scene> scene = eng::Scene::create();
  w.h.stage().runWithScene(scene);
  long allocations = 0;
  for (auto _ : state) {
    const long before = AllocationCount();
    eng::RefPtr<PlayArea> area = PlayArea::create();
    allocations += AllocationCount() - before;
    state.PauseTiming();
    if (!Built(state, area.get(), Level(state))) break;
    scene->addChild(area);
    area->removeFromParent();  // cleans up its timers and listeners
    area = nullptr;
    w.h.step();
    state.ResumeTiming();
  }
  state.counters["allocs/build"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Build)
    ->ComputeStatistics("min", Fastest)
    ->ArgName("level")
    ->Arg(49)
    ->Arg(120)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

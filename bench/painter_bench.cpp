// The painter's shortcuts, each measured alone: the level-49 frame drawn by the software
// renderer (as the offscreen painter and the window on the dummy driver draw) with every
// shortcut, and with all but one, each by a painter of its own, timed in turn in every
// iteration so that a change in the machine's load weighs on all alike. The counters give
// each painter's time per frame and, for each shortcut, what turning it off costs
// ("without_X_pct": its time over the time with all, in per cent more), and the time of each
// painter's first frame, which decodes the pictures ("X_first_ms", one frame only: a rough
// figure).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>

#include "app/globals.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "platform/sdl/draw_list_painter.hpp"
#include "play/play_area.hpp"

namespace {

struct Variant {
  const char* name;
  unsigned mask;
};
constexpr std::array kVariants = {
    Variant{"all", eng::sdl::kAllShortcuts},
    Variant{"without_opaque_copies", eng::sdl::kAllShortcuts & ~eng::sdl::kOpaqueCopies},
    Variant{"without_visible_cells", eng::sdl::kAllShortcuts & ~eng::sdl::kVisibleCells},
    Variant{"without_scaled_copies", eng::sdl::kAllShortcuts & ~eng::sdl::kScaledCopies},
    Variant{"without_skip_hidden", eng::sdl::kAllShortcuts & ~eng::sdl::kSkipHidden},
    Variant{"none", 0u},
};

// One software target and its painter.
struct Target {
  Target(eng::backend::Assets& assets, int width, int height, unsigned mask)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {
    if (!renderer) return;
    painter = std::make_unique<eng::sdl::DrawListPainter>(renderer, assets);
    painter->setShortcuts(mask);
  }
  ~Target() {
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<eng::sdl::DrawListPainter> painter;
};

// Arguments: the target's pixel size.
void BM_PainterShortcutsLevel49(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  isIphon5 = 1;
  Scale_XY = 0.8f;
  SelectedPlayArea = 49;
  eng::headless::Harness h;
  h.stage().runWithScene(PlayArea::createScene());
  h.runFor(2.5);
  const eng::backend::DrawList& frame = h.stage().lastFrame();
  std::array<std::unique_ptr<Target>, kVariants.size()> targets;
  for (std::size_t i = 0; i < kVariants.size(); ++i) {
    targets[i] = std::make_unique<Target>(h.assets, width, height, kVariants[i].mask);
    if (!targets[i]->painter) {
      state.SkipWithError("no software renderer");
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    targets[i]->painter->paint(frame, width, height);  // pictures loaded before timing
    state.counters[std::string(kVariants[i].name) + "_first_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  using Clock = std::chrono::steady_clock;
  std::array<Clock::duration, kVariants.size()> spent{};
  for (auto _ : state) {
    for (std::size_t i = 0; i < kVariants.size(); ++i) {
      const auto t0 = Clock::now();
      targets[i]->painter->paint(frame, width, height);
      spent[i] += Clock::now() - t0;
    }
  }
  const double n = static_cast<double>(state.iterations());
  const double all = std::chrono::duration<double, std::micro>(spent[0]).count() / n;
  for (std::size_t i = 0; i < kVariants.size(); ++i) {
    const double us = std::chrono::duration<double, std::micro>(spent[i]).count() / n;
    state.counters[std::string(kVariants[i].name) + "_us"] = us;
    if (i > 0) state.counters[std::string(kVariants[i].name) + "_pct"] = 100.0 * (us / all - 1.0);
  }
}
BENCHMARK(BM_PainterShortcutsLevel49)->Args({768, 1024})->Args({576, 768})->Unit(benchmark::kMicrosecond);

}  // namespace

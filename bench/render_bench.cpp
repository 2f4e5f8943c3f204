// The window's renderer drawing the level-49 frame, side by side with the baseline: a plain
// SDL2 loop drawing the same textured quads on the same SDL_Renderer. Both are timed in turn
// in every iteration; the counter "ratio" is the renderer's time over the baseline's.
//
// SDL's dummy video driver is used unless SDL_VIDEODRIVER says otherwise (it draws with the
// software renderer into the window's surface; under Xvfb, SDL_VIDEODRIVER=x11 gives the
// accelerated renderer on Mesa). The window is not synchronised with the display.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/backend/sdl/fonts.hpp"
#include "engine/backend/sdl/renderer.hpp"
#include "engine/backend/sdl/window.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"

namespace {

// The level-49 play area past its start-up timers, on the headless backend.
class Level49 {
 public:
  Level49() {
    isIphon5 = 1;
    Scale_XY = 0.8f;
    SelectedPlayArea = 49;
    h.stage().runWithScene(PlayArea::createScene());
    h.runFor(2.5);
  }
  const eng::backend::DrawList& frame() { return h.stage().lastFrame(); }
  eng::headless::Harness h;
};

// The baseline: what a plain SDL2 program does to show the same pictures. Every texture is
// loaded once at set-up with SDL_image (text rendered once with the same font); a frame
// clears, copies each quad whole with blending (modulation set only on the items that are
// tinted or see-through, and put back after), and presents.
class RawSdlBaseline {
 public:
  RawSdlBaseline(SDL_Renderer* renderer, const eng::backend::DrawList& list, eng::backend::Assets& assets, int width,
                 int height)
      : renderer_(renderer) {
    eng::sdl::FontCache fonts(assets);
    const float sx = static_cast<float>(width) / list.design.width, sy = static_cast<float>(height) / list.design.height;
    for (const eng::backend::DrawItem& item : list.items) {
      Quad q;
      const float x0 = item.quad[0].x * sx, x1 = item.quad[2].x * sx;
      const float top = (list.design.height - item.quad[2].y) * sy, bottom = (list.design.height - item.quad[0].y) * sy;
      q.dst = {x0, top, x1 - x0, bottom - top};
      q.color = {item.tint.r, item.tint.g, item.tint.b, item.opacity};
      if (item.kind == eng::backend::DrawItem::Kind::Image) {
        q.texture = texture(std::string(item.source), assets);
        if (!q.texture) continue;
        int tw = 0, th = 0;
        SDL_QueryTexture(q.texture, nullptr, nullptr, &tw, &th);
        q.src = {static_cast<int>(std::lround(item.u0 * static_cast<float>(tw))),
                 static_cast<int>(std::lround(item.v0 * static_cast<float>(th))),
                 static_cast<int>(std::lround((item.u1 - item.u0) * static_cast<float>(tw))),
                 static_cast<int>(std::lround((item.v1 - item.v0) * static_cast<float>(th)))};
      } else if (item.kind == eng::backend::DrawItem::Kind::Text) {
        SDL_Surface* s = fonts.render(item.style ? *item.style : eng::backend::TextStyle{}, item.source);
        if (!s) continue;
        q.texture = SDL_CreateTextureFromSurface(renderer_, s);
        q.src = {0, 0, s->w, s->h};
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(q.texture, SDL_BLENDMODE_BLEND);
        owned_.push_back(q.texture);
      }
      quads_.push_back(q);
    }
  }
  ~RawSdlBaseline() {
    for (auto& [name, t] : textures_) SDL_DestroyTexture(t);
    for (SDL_Texture* t : owned_) SDL_DestroyTexture(t);
  }
  void frame() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const Quad& q : quads_) {
      if (!q.texture) {
        SDL_SetRenderDrawColor(renderer_, q.color.r, q.color.g, q.color.b, q.color.a);
        SDL_RenderFillRectF(renderer_, &q.dst);
        continue;
      }
      const bool plain = q.color.r == 255 && q.color.g == 255 && q.color.b == 255 && q.color.a == 255;
      if (!plain) {
        SDL_SetTextureColorMod(q.texture, q.color.r, q.color.g, q.color.b);
        SDL_SetTextureAlphaMod(q.texture, q.color.a);
      }
      SDL_RenderCopyF(renderer_, q.texture, &q.src, &q.dst);
      if (!plain) {
        SDL_SetTextureColorMod(q.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(q.texture, 255);
      }
    }
    SDL_RenderPresent(renderer_);
  }
  std::size_t quads() const { return quads_.size(); }

 private:
  struct Quad {
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    SDL_FRect dst{};
    SDL_Color color{};
  };
  SDL_Texture* texture(const std::string& name, eng::backend::Assets& assets) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    SDL_Texture* t = IMG_LoadTexture(renderer_, assets.path(name).c_str());
    if (t) {
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return textures_[name] = t;
  }
  SDL_Renderer* renderer_;
  std::vector<Quad> quads_;
  std::map<std::string, SDL_Texture*> textures_;
  std::vector<SDL_Texture*> owned_;
};

// Arguments: the window's pixel size.
void BM_RenderLevel49VsRawSdl(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Level49 level;
  const eng::backend::DrawList& frame = level.frame();
  eng::sdl::SdlWindow window(level.h.assets, {.title = "render bench", .width = width, .height = height, .vsync = false});
  SDL_Renderer* renderer = window.ok() ? SDL_GetRenderer(window.handle()) : nullptr;
  if (!renderer) {
    state.SkipWithError("no window");
    return;
  }
  RawSdlBaseline baseline(renderer, frame, level.h.assets, width, height);
  window.renderer().present(frame);  // pictures loaded before timing
  baseline.frame();

  using Clock = std::chrono::steady_clock;
  Clock::duration project{}, raw{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    window.renderer().present(frame);
    const auto t1 = Clock::now();
    baseline.frame();
    const auto t2 = Clock::now();
    project += t1 - t0;
    raw += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double projectUs = std::chrono::duration<double, std::micro>(project).count() / n;
  const double rawUs = std::chrono::duration<double, std::micro>(raw).count() / n;
  state.counters["project_us"] = projectUs;
  state.counters["baseline_us"] = rawUs;
  state.counters["ratio"] = projectUs / rawUs;
  state.counters["quads"] = static_cast<double>(baseline.quads());
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + " " + info.name);
}
BENCHMARK(BM_RenderLevel49VsRawSdl)->Args({768, 1024})->Args({576, 768})->Unit(benchmark::kMicrosecond);

}  // namespace

// The window's renderer drawing the level-49 frame, timed in turn in every iteration with two
// plain SDL2 loops on the same SDL_Renderer:
//   - the baseline, what a plain SDL2 program does to show the same pictures (counter "ratio":
//     the renderer's time over the baseline's);
//   - the replay, the very SDL calls the renderer made for one frame, recorded and played back
//     (counter "replay_ratio": the renderer's time over its own SDL calls' time, the cost of
//     the renderer's own work per item; the two draw the same pixels the same way).
// "project_px" and "baseline_px" are the pixel areas each frame draws (copies and fills, cut
// by the target and the clip), "..._blend_px" the part of it drawn with blending; "..._calls"
// the copies, fills and triangle lists per frame. Each timing ends when the frame is drawn
// (glFinish on OpenGL), and each iteration starts with the next of the three.
//
// SDL's dummy video driver is used unless SDL_VIDEODRIVER says otherwise (it draws with the
// software renderer into the window's surface; SDL_VIDEODRIVER=offscreen gives OpenGL through
// EGL, on Mesa's llvmpipe here; under Xvfb, SDL_VIDEODRIVER=x11 gives OpenGL through GLX). The
// window is not synchronised with the display.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "engine/backend/headless/harness.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/window.hpp"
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

// One SDL call that changes what is drawn or how, with its arguments.
struct Call {
  enum class Op : Uint8 {
    DrawColor,
    DrawBlend,
    Viewport,
    Clip,
    Clear,
    ColorMod,
    AlphaMod,
    TextureBlend,
    Copy,
    CopyF,
    CopyExF,
    FillF,
    Geometry,
    Target,
    Present
  };
  Op op{};
  SDL_Texture* texture = nullptr;
  bool hasSrc = false, hasDst = false;
  SDL_Rect src{};    // source rectangle; the viewport or clip
  SDL_FRect dst{};   // destination rectangle
  Uint8 value[4]{};  // colour, alpha, blend mode
  double angle = 0;
  int flip = 0;
  std::size_t first = 0, vertices = 0, indices = 0;  // into the recording's vertex and index lists
  bool blended = false;  // a copy or fill: drawn with blending (the texture's or the renderer's mode then)
};

// The calls recorded while a recording is in force.
struct Recording {
  std::vector<Call> calls;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};
Recording* recording = nullptr;
// While set, the pixels of each frame are read into it just before the frame is presented.
std::vector<Uint8>* frameCapture = nullptr;

// The SDL library's own function of the name, found once.
template <class F>
F real(const char* name) {
  void* symbol = dlsym(RTLD_NEXT, name);
  if (!symbol) {  // SDL linked in statically: no seam to stand in
    std::fprintf(stderr, "render_bench: SDL's %s not found\n", name);
    std::abort();
  }
  F f = nullptr;
  static_assert(sizeof f == sizeof symbol);
  std::memcpy(&f, &symbol, sizeof f);
  return f;
}
#define REAL(name) static const auto real_##name = real<decltype(&name)>(#name)

inline void record(const Call& c) {
  if (recording) recording->calls.push_back(c);
}
bool blendedTexture(SDL_Texture* t) {
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(t, &mode);
  return mode != SDL_BLENDMODE_NONE;
}

}  // namespace

// The recording seam: these take the place of SDL's functions of the same name for the whole
// program (the renderer's calls included), note the call while a recording is in force, and
// pass it on to SDL. The baseline and the replay go through them too, so that all three pay
// the same for them.
extern "C" {
int SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 red, Uint8 green, Uint8 blue, Uint8 alpha) {
  REAL(SDL_SetRenderDrawColor);
  record({.op = Call::Op::DrawColor, .value = {red, green, blue, alpha}});
  return real_SDL_SetRenderDrawColor(r, red, green, blue, alpha);
}
int SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode mode) {
  REAL(SDL_SetRenderDrawBlendMode);
  record({.op = Call::Op::DrawBlend, .value = {static_cast<Uint8>(mode)}});
  return real_SDL_SetRenderDrawBlendMode(r, mode);
}
int SDL_RenderSetViewport(SDL_Renderer* r, const SDL_Rect* rect) {
  REAL(SDL_RenderSetViewport);
  record({.op = Call::Op::Viewport, .hasSrc = rect != nullptr, .src = rect ? *rect : SDL_Rect{}});
  return real_SDL_RenderSetViewport(r, rect);
}
int SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
  REAL(SDL_RenderSetClipRect);
  record({.op = Call::Op::Clip, .hasSrc = rect != nullptr, .src = rect ? *rect : SDL_Rect{}});
  return real_SDL_RenderSetClipRect(r, rect);
}
int SDL_RenderClear(SDL_Renderer* r) {
  REAL(SDL_RenderClear);
  record({.op = Call::Op::Clear});
  return real_SDL_RenderClear(r);
}
int SDL_SetTextureColorMod(SDL_Texture* t, Uint8 red, Uint8 green, Uint8 blue) {
  REAL(SDL_SetTextureColorMod);
  record({.op = Call::Op::ColorMod, .texture = t, .value = {red, green, blue}});
  return real_SDL_SetTextureColorMod(t, red, green, blue);
}
int SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 alpha) {
  REAL(SDL_SetTextureAlphaMod);
  record({.op = Call::Op::AlphaMod, .texture = t, .value = {alpha}});
  return real_SDL_SetTextureAlphaMod(t, alpha);
}
int SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode mode) {
  REAL(SDL_SetTextureBlendMode);
  record({.op = Call::Op::TextureBlend, .texture = t, .value = {static_cast<Uint8>(mode)}});
  return real_SDL_SetTextureBlendMode(t, mode);
}
int SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst) {
  REAL(SDL_RenderCopy);
  if (recording) {
    Call c{.op = Call::Op::Copy, .texture = t, .hasSrc = src != nullptr, .hasDst = dst != nullptr};
    if (src) c.src = *src;
    if (dst)
      c.dst = {static_cast<float>(dst->x), static_cast<float>(dst->y), static_cast<float>(dst->w),
               static_cast<float>(dst->h)};
    c.blended = blendedTexture(t);
    record(c);
  }
  return real_SDL_RenderCopy(r, t, src, dst);
}
int SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst) {
  REAL(SDL_RenderCopyF);
  if (recording) {
    Call c{.op = Call::Op::CopyF, .texture = t, .hasSrc = src != nullptr, .hasDst = dst != nullptr};
    if (src) c.src = *src;
    if (dst) c.dst = *dst;
    c.blended = blendedTexture(t);
    record(c);
  }
  return real_SDL_RenderCopyF(r, t, src, dst);
}
int SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, double angle,
                      const SDL_FPoint* center, SDL_RendererFlip flip) {
  REAL(SDL_RenderCopyExF);
  if (recording) {
    Call c{.op = Call::Op::CopyExF, .texture = t, .hasSrc = src != nullptr, .hasDst = dst != nullptr};
    if (src) c.src = *src;
    if (dst) c.dst = *dst;
    c.angle = angle;
    c.flip = flip;
    c.blended = blendedTexture(t);
    record(c);  // the centre: the painter passes none
  }
  return real_SDL_RenderCopyExF(r, t, src, dst, angle, center, flip);
}
int SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* rect) {
  REAL(SDL_RenderFillRectF);
  if (recording) {
    Call c{.op = Call::Op::FillF, .hasDst = rect != nullptr, .dst = rect ? *rect : SDL_FRect{}};
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(r, &mode);
    c.blended = mode != SDL_BLENDMODE_NONE;
    record(c);
  }
  return real_SDL_RenderFillRectF(r, rect);
}
int SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* vertices, int count, const int* indices,
                       int indexCount) {
  REAL(SDL_RenderGeometry);
  if (recording) {
    Call c{.op = Call::Op::Geometry, .texture = t};
    c.first = recording->vertices.size();
    c.vertices = static_cast<std::size_t>(count);
    recording->vertices.insert(recording->vertices.end(), vertices, vertices + count);
    c.indices = indices ? static_cast<std::size_t>(indexCount) : 0;
    if (indices) recording->indices.insert(recording->indices.end(), indices, indices + indexCount);
    c.blended = true;
    record(c);
  }
  return real_SDL_RenderGeometry(r, t, vertices, count, indices, indexCount);
}
int SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
  REAL(SDL_SetRenderTarget);
  record({.op = Call::Op::Target, .texture = t});
  return real_SDL_SetRenderTarget(r, t);
}
void SDL_RenderPresent(SDL_Renderer* r) {
  REAL(SDL_RenderPresent);
  record({.op = Call::Op::Present});
  int w = 0, h = 0;
  if (frameCapture && SDL_GetRendererOutputSize(r, &w, &h) == 0) {
    frameCapture->assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, frameCapture->data(), w * 4) != 0)
      frameCapture->clear();
  }
  real_SDL_RenderPresent(r);
}
}  // extern "C"

namespace {

// Plays a recording back on the renderer: the same calls with the same arguments, in order.
void replay(SDL_Renderer* r, const Recording& rec) {
  std::size_t index = 0;
  for (const Call& c : rec.calls) {
    const SDL_Rect* src = c.hasSrc ? &c.src : nullptr;
    const SDL_FRect* dst = c.hasDst ? &c.dst : nullptr;
    switch (c.op) {
      case Call::Op::DrawColor:
        SDL_SetRenderDrawColor(r, c.value[0], c.value[1], c.value[2], c.value[3]);
        break;
      case Call::Op::DrawBlend:
        SDL_SetRenderDrawBlendMode(r, static_cast<SDL_BlendMode>(c.value[0]));
        break;
      case Call::Op::Viewport:
        SDL_RenderSetViewport(r, src);
        break;
      case Call::Op::Clip:
        SDL_RenderSetClipRect(r, src);
        break;
      case Call::Op::Clear:
        SDL_RenderClear(r);
        break;
      case Call::Op::ColorMod:
        SDL_SetTextureColorMod(c.texture, c.value[0], c.value[1], c.value[2]);
        break;
      case Call::Op::AlphaMod:
        SDL_SetTextureAlphaMod(c.texture, c.value[0]);
        break;
      case Call::Op::TextureBlend:
        SDL_SetTextureBlendMode(c.texture, static_cast<SDL_BlendMode>(c.value[0]));
        break;
      case Call::Op::Copy: {
        const SDL_Rect d{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                         static_cast<int>(c.dst.h)};
        SDL_RenderCopy(r, c.texture, src, c.hasDst ? &d : nullptr);
        break;
      }
      case Call::Op::CopyF:
        SDL_RenderCopyF(r, c.texture, src, dst);
        break;
      case Call::Op::CopyExF:
        SDL_RenderCopyExF(r, c.texture, src, dst, c.angle, nullptr, static_cast<SDL_RendererFlip>(c.flip));
        break;
      case Call::Op::FillF:
        SDL_RenderFillRectF(r, dst);
        break;
      case Call::Op::Geometry:
        SDL_RenderGeometry(r, c.texture, rec.vertices.data() + c.first, static_cast<int>(c.vertices),
                           c.indices ? rec.indices.data() + index : nullptr, static_cast<int>(c.indices));
        index += c.indices;
        break;
      case Call::Op::Target:
        SDL_SetRenderTarget(r, c.texture);
        break;
      case Call::Op::Present:
        SDL_RenderPresent(r);
        break;
    }
  }
}

// What a recorded frame draws: pixel area (and the blended part of it), and copies, fills and
// triangle lists. Copies and fills are cut by the target and the clip in force; triangles
// count their own area.
struct Work {
  double pixels = 0, blendedPixels = 0, draws = 0;
};
Work workOf(const Recording& rec, int width, int height) {
  Work w;
  SDL_FRect clip{0, 0, static_cast<float>(width), static_cast<float>(height)};
  const SDL_FRect whole = clip;
  std::size_t index = 0;  // the call's first index
  for (const Call& c : rec.calls) {
    double area = 0;
    switch (c.op) {
      case Call::Op::Clip:
        clip = whole;
        if (c.hasSrc) {
          const SDL_FRect r{static_cast<float>(c.src.x), static_cast<float>(c.src.y), static_cast<float>(c.src.w),
                            static_cast<float>(c.src.h)};
          if (!SDL_IntersectFRect(&whole, &r, &clip)) clip = {};
        }
        continue;
      case Call::Op::Copy:
      case Call::Op::CopyF:
      case Call::Op::CopyExF:
      case Call::Op::FillF: {
        SDL_FRect cut{};
        const SDL_FRect d = c.hasDst ? c.dst : whole;
        if (SDL_IntersectFRect(&d, &clip, &cut)) area = static_cast<double>(cut.w) * cut.h;
        break;
      }
      case Call::Op::Geometry:
        for (std::size_t i = 0; i + 2 < (c.indices ? c.indices : c.vertices); i += 3) {
          auto corner = [&](std::size_t k) -> const SDL_FPoint& {
            return rec.vertices[c.first + (c.indices ? static_cast<std::size_t>(rec.indices[index + k]) : k)].position;
          };
          const SDL_FPoint &a = corner(i), &b = corner(i + 1), &p = corner(i + 2);
          area += std::abs((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / 2.0;
        }
        index += c.indices;
        break;
      default:
        continue;
    }
    w.pixels += area;
    if (c.blended) w.blendedPixels += area;
    ++w.draws;
  }
  return w;
}

// The baseline: what a plain SDL2 program does to show the same pictures. Every texture is
// loaded once at set-up with SDL_image (text rendered once with the same font) and keeps the
// blend mode SDL gives it (blended when the picture has an alpha channel); a frame clears,
// copies each quad whole (flipped where the quad is mirrored; modulation set only on the
// items that are tinted or see-through, and put back after), and presents.
class RawSdlBaseline {
 public:
  RawSdlBaseline(SDL_Renderer* renderer, const eng::backend::DrawList& list, eng::backend::Assets& assets, int width,
                 int height)
      : renderer_(renderer) {
    eng::sdl::FontCache fonts(assets);
    const float sx = static_cast<float>(width) / list.design.width,
                sy = static_cast<float>(height) / list.design.height;
    for (const eng::backend::DrawItem& item : list.items) {
      Quad q;
      const float x0 = item.quad[0].x * sx, x1 = item.quad[2].x * sx;
      const float top = (list.design.height - item.quad[2].y) * sy, bottom = (list.design.height - item.quad[0].y) * sy;
      // A mirrored quad (a sprite scaled by -1) is drawn flipped.
      q.dst = {std::min(x0, x1), std::min(top, bottom), std::abs(x1 - x0), std::abs(bottom - top)};
      q.flip = (x1 < x0 ? SDL_FLIP_HORIZONTAL : 0) | (bottom < top ? SDL_FLIP_VERTICAL : 0);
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
        SDL_SetTextureScaleMode(q.texture, SDL_ScaleModeLinear);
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
      if (q.flip)
        SDL_RenderCopyExF(renderer_, q.texture, &q.src, &q.dst, 0, nullptr, static_cast<SDL_RendererFlip>(q.flip));
      else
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
    int flip = SDL_FLIP_NONE;
  };
  SDL_Texture* texture(const std::string& name, eng::backend::Assets& assets) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    // Smooth scaling, as the renderer scales; the blend mode stays SDL's.
    SDL_Texture* t = IMG_LoadTexture(renderer_, assets.path(name).c_str());
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return textures_[name] = t;
  }
  SDL_Renderer* renderer_;
  std::vector<Quad> quads_;
  std::map<std::string, SDL_Texture*> textures_;
  std::vector<SDL_Texture*> owned_;
};

// For OpenGL renderers, glFinish: waits until what was sent is drawn. Without it a frame's
// drawing is counted in whatever is timed next: on the offscreen driver SDL_RenderPresent
// returns before the frame is drawn (the window is an EGL pbuffer, nothing is swapped), and
// Mesa's llvmpipe draws it later, while the next calls wait for it. The software renderer has
// drawn all when SDL_RenderPresent returns.
using FinishFn = void (*)();
FinishFn finisher(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  if (std::strncmp(info.name, "opengl", 6) != 0) return nullptr;
  void* f = SDL_GL_GetProcAddress("glFinish");
  FinishFn out = nullptr;
  std::memcpy(&out, &f, sizeof out);
  return out;
}

// Arguments: the window's pixel size.
void BM_RenderLevel49VsRawSdl(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Level49 level;
  const eng::backend::DrawList& frame = level.frame();
  eng::sdl::SdlWindow window(level.h.assets,
                             {.title = "render bench", .width = width, .height = height, .vsync = false});
  SDL_Renderer* renderer = window.ok() ? SDL_GetRenderer(window.handle()) : nullptr;
  if (!renderer) {
    state.SkipWithError("no window");
    return;
  }
  RawSdlBaseline baseline(renderer, frame, level.h.assets, width, height);
  // Pictures loaded and scaled copies made before timing; then a steady frame of each recorded,
  // and the replay checked to draw the renderer's pixels.
  window.renderer().present(frame);
  window.renderer().present(frame);
  Recording painted, plain;
  std::vector<Uint8> paintedPixels, replayedPixels;
  recording = &painted;
  frameCapture = &paintedPixels;
  window.renderer().present(frame);
  recording = &plain;
  frameCapture = nullptr;
  baseline.frame();
  recording = nullptr;
  frameCapture = &replayedPixels;
  replay(renderer, painted);
  frameCapture = nullptr;
  if (paintedPixels.empty() || paintedPixels != replayedPixels) {
    state.SkipWithError("the replay does not draw the renderer's pixels");
    return;
  }
  const FinishFn finish = finisher(renderer);
  if (finish) finish();

  // Timed in turn, each iteration starting with the next of the three, so that none always
  // follows the same other one.
  using Clock = std::chrono::steady_clock;
  Clock::duration times[3]{};  // the renderer, the replay, the baseline
  const std::function<void()> draws[3] = {[&] { window.renderer().present(frame); }, [&] { replay(renderer, painted); },
                                          [&] { baseline.frame(); }};
  std::size_t turn = 0;
  for (auto _ : state) {
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t which = (turn + k) % 3;
      const auto t0 = Clock::now();
      draws[which]();
      if (finish) finish();
      times[which] += Clock::now() - t0;
    }
    ++turn;
  }
  const Clock::duration project = times[0], replayed = times[1], raw = times[2];
  const double n = static_cast<double>(state.iterations());
  auto us = [n](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
  state.counters["project_us"] = us(project);
  state.counters["baseline_us"] = us(raw);
  state.counters["replay_us"] = us(replayed);
  state.counters["ratio"] = us(project) / us(raw);
  state.counters["replay_ratio"] = us(project) / us(replayed);
  const Work ours = workOf(painted, width, height), theirs = workOf(plain, width, height);
  state.counters["project_px"] = ours.pixels;
  state.counters["baseline_px"] = theirs.pixels;
  state.counters["project_blend_px"] = ours.blendedPixels;
  state.counters["baseline_blend_px"] = theirs.blendedPixels;
  state.counters["project_calls"] = ours.draws;
  state.counters["baseline_calls"] = theirs.draws;
  state.counters["quads"] = static_cast<double>(baseline.quads());
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + " " + info.name);
}
BENCHMARK(BM_RenderLevel49VsRawSdl)->Args({768, 1024})->Args({576, 768})->Unit(benchmark::kMicrosecond);

}  // namespace

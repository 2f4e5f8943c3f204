/*
 * Opens the SDL window with its renderer and feeds SDL events to the game. pump drains the event
 * queue into translate, which offers input to the modal first and then turns the rest into
 * touches, back key presses, background changes or a quit. Mouse and finger positions are
 * converted to frame pixels on the way. The touches held down are remembered here, so that a
 * modal, a loss of focus or a move to the background can cancel them at their last point.
 */
#include "platform/sdl/window.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/services/application.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "platform/sdl/renderer.hpp"

namespace eng::sdl {
namespace {

// The largest 3:4 size, in steps of 1/8 of 768 x 1024, that leaves a margin on the screen.
void fitScreen(int& width, int& height) {
  SDL_Rect usable{0, 0, 768, 1024};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 768, 1024};
  // The tighter axis decides, with a tenth of the screen left free. For a usable area of 1920 x
  // 1040, the height gives 0.9 * 1040 / 1024 = 0.914, which rounds down to 7/8 and makes a window
  // of 672 x 896. The clamp keeps the result between 192 x 256 and 768 x 1024.
  const double room = std::min(0.9 * usable.w / 768.0, 0.9 * usable.h / 1024.0);
  const double factor = std::clamp(std::floor(room * 8.0) / 8.0, 0.25, 1.0);
  width = static_cast<int>(768 * factor);
  height = static_cast<int>(1024 * factor);
}

Size frameOf(const Stage& stage) {
  if (const View* view = stage.view()) return view->frameSize();
  return stage.winSize();
}

}  // namespace

bool isBackKey(const SDL_Keysym& k) {
  // Escape is matched by its physical key, whatever the keyboard layout; AC Back counts by either
  // physical key or key symbol.
  return k.scancode == SDL_SCANCODE_ESCAPE || k.scancode == SDL_SCANCODE_AC_BACK || k.sym == SDLK_AC_BACK;
}

SdlWindow::SdlWindow(backend::Assets& assets, WindowOptions options) : title_(options.title) {
  // Remembered so that the destructor gives back the video subsystem only if this call obtained
  // it.
  video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (video_) {
    int w = options.width, h = options.height;
    if (w <= 0 || h <= 0) fitScreen(w, h);
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  }
  if (window_) {
    const Uint32 sync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | sync);
    if (!renderer_) {
      logMessage(LogLevel::Info, "window",
                 std::string("no accelerated renderer, drawing in software: ") + SDL_GetError());
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  // Also reached when the window opened but neither renderer could be made; the window is then
  // destroyed, so handle() and ok() agree.
  if (!renderer_) {
    logMessage(LogLevel::Error, "window", std::string("no window can be opened, nothing is shown: ") + SDL_GetError());
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  // Made even with a null renderer, so renderer() can always return a reference.
  presenter_ = std::make_unique<SdlRenderer>(renderer_, assets);
}

SdlWindow::~SdlWindow() {
  presenter_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Size SdlWindow::size() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlWindow::toView(Vec2 p, const Stage& stage) const {
  const Size frame = frameOf(stage);
  const Size win = size();
  // Avoids dividing by zero when there is no window; the point comes back unchanged.
  if (win.width <= 0 || win.height <= 0) return p;
  // In a 576 x 768 window with a 768 x 1024 frame, (288, 384) becomes (384, 512).
  return {p.x * frame.width / win.width, p.y * frame.height / win.height};
}

bool SdlWindow::pump(Runtime& runtime, Application* app) {
  // Compared first, so SDL is called only when the title changes rather than at every pump.
  if (const View* view = runtime.stage().view(); view && window_ && view->title() != title_) {
    title_ = view->title();
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  SDL_Event e;
  while (video_ && SDL_PollEvent(&e)) translate(e, runtime, app);
  // Read after the queue is empty, so events queued behind a quit are still translated.
  return !quit_;
}

// Gives the touch id of an SDL finger, or -1 for an unknown one unless allocate is set. Free ids
// are looked up in fingerAt_, so the caller must record the new id there before another finger
// asks. With ids 1 and 3 down, the next finger gets 2.
int SdlWindow::fingerId(long long finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int id = 1;                                 // 0 is the mouse
  for (const auto& [used, at] : fingerAt_) {  // ascending ids: the first gap is the lowest free one
    if (used != id) break;
    ++id;
  }
  fingers_.emplace(finger, id);
  return id;
}

void SdlWindow::cancelTouches(Runtime& runtime) {
  InputHub& input = runtime.input();
  if (mouseDown_) input.touchCancelled(0, mouseAt_);
  mouseDown_ = false;
  for (const auto& [id, at] : fingerAt_) input.touchCancelled(id, at);
  // Forgetting the fingers makes their later motion and up events resolve to -1, so a cancelled
  // touch stays silent until the finger goes down again.
  fingers_.clear();
  fingerAt_.clear();
}

void SdlWindow::enterBackground(Runtime& runtime, Application* app) {
  // Minimising and the app event can both report the same change; the flag lets the first one
  // through and keeps the hooks paired.
  if (background_) return;
  background_ = true;
  cancelTouches(runtime);
  if (app)
    app->didEnterBackground();
  else
    runtime.stage().stopLoop();
}

void SdlWindow::enterForeground(Runtime& runtime, Application* app) {
  if (!background_) return;
  background_ = false;
  if (app)
    app->willEnterForeground();
  else
    runtime.stage().startLoop();
}

Vec2 SdlWindow::viewPointOf(const SDL_Event& e, const Stage& stage) const {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return toView({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}, stage);
    case SDL_MOUSEMOTION:
      return toView({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}, stage);
    default: {  // a finger
      // SDL reports finger positions as fractions of the window, so they scale by the frame
      // directly, without the window's size.
      const Size frame = frameOf(stage);
      return {e.tfinger.x * frame.width, e.tfinger.y * frame.height};
    }
  }
}

bool SdlWindow::offerModal(const SDL_Event& e, Runtime& runtime) {
  if (!modal_) return false;
  Vec2 at;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      at = runtime.stage().viewToDrawing(viewPointOf(e, runtime.stage()));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      break;
    default:
      return false;
  }
  // Keys arrive here with the point left at its default. An event the modal declines goes on to
  // the game with its touches untouched.
  if (!modal_->takeEvent(e, at)) return false;
  // The game loses what it held down, as a view does when a dialog opens over it.
  if (mouseDown_ || !fingerAt_.empty()) cancelTouches(runtime);
  return true;
}

void SdlWindow::translate(const SDL_Event& e, Runtime& runtime, Application* app) {
  if (offerModal(e, runtime)) return;
  InputHub& input = runtime.input();
  const Stage& stage = runtime.stage();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Mouse events that SDL synthesises from a touch are skipped, as the finger events already
      // report it and the game would see two touches.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      mouseDown_ = true;
      mouseAt_ = viewPointOf(e, stage);
      input.touchBegan(0, mouseAt_);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      mouseAt_ = viewPointOf(e, stage);
      input.touchMoved(0, mouseAt_);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      mouseAt_ = viewPointOf(e, stage);
      input.touchEnded(0, mouseAt_);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse again, already handled
      // Only a press may allocate an id; motion or release of a finger that is not tracked yields
      // -1 and is dropped.
      const int id = fingerId(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      const Vec2 at = viewPointOf(e, stage);
      if (e.type == SDL_FINGERDOWN) {
        if (fingerAt_.contains(id)) break;  // a second down for a finger already down
        fingerAt_[id] = at;
        input.touchBegan(id, at);
      } else if (e.type == SDL_FINGERMOTION) {
        fingerAt_[id] = at;
        input.touchMoved(id, at);
      } else {
        // The id is released after the game has heard the end, and both maps are erased together
        // so that the next finger can reuse it.
        input.touchEnded(id, at);
        fingerAt_.erase(id);
        fingers_.erase(static_cast<long long>(e.tfinger.fingerId));
      }
      break;
    }
    case SDL_KEYDOWN:
      if (!e.key.repeat && isBackKey(e.key.keysym)) input.keyPressed(KeyCode::Back);
      break;
    case SDL_KEYUP:
      if (isBackKey(e.key.keysym)) input.keyReleased(KeyCode::Back);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
          enterBackground(runtime, app);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        // Maximising may be how a minimised window returns; for a window that was never in the
        // background, enterForeground returns at once.
        case SDL_WINDOWEVENT_MAXIMIZED:
          enterForeground(runtime, app);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Cancels the mouse touch alone; fingers still down keep their ids and go on.
          if (mouseDown_) input.touchCancelled(0, mouseAt_);
          mouseDown_ = false;
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      enterBackground(runtime, app);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      enterForeground(runtime, app);
      break;
    default:
      break;
  }
}

}  // namespace eng::sdl

#pragma once
// The desktop window: creation, exact-fit drawing through its SdlRenderer, and the
// translation of SDL events into the engine's touches, back key and life hooks.
//
// Input mapping: the View's frame size is left as the game set it (768 x 1024 by default;
// the window's pixel size never becomes the frame). A window point is scaled onto the frame,
// each axis by its own factor, y staying down, so Stage::viewToDrawing then yields design
// units whatever the window's size: a click at the window's centre arrives at (384, 512).
//  - left mouse button: touch 0 from press to release (moves only while pressed; losing the
//    focus while pressed cancels it); other buttons are ignored;
//  - fingers: touch ids 1, 2, ... (the lowest free one per finger while it is down);
//  - Escape and AC Back: the back key, pressed and released (the game acts on the release);
//    key repeats and every other key are ignored;
//  - minimised or app-to-background: Application::didEnterBackground (once; touches down are
//    cancelled); restored or app-to-foreground: willEnterForeground. Without an application
//    the stage's frame loop is stopped and started directly;
//  - quit (window closed, requestQuit): pump returns false from then on.
// A modal input (the host's exit question) is offered every mouse, finger and key event
// first; what it takes never reaches the game, and touches the game holds down are cancelled.
// Quit, window and life events reach the window as always.
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "engine/backend/backend.hpp"
#include "engine/core/geometry.hpp"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct SDL_Keysym;

namespace eng {
class Application;
class Runtime;
class Stage;
}  // namespace eng

namespace eng::sdl {

class SdlRenderer;

// Escape and AC Back, the keys that stand for the phone's back key.
bool isBackKey(const SDL_Keysym& key);

// Something of the host's, shown over the game, that takes the window's input in the game's
// place while it is open (a dialog is modal).
class ModalInput {
 public:
  virtual ~ModalInput() = default;
  // Offered each mouse, finger and key event before the game; at is the event's point in
  // drawing space (design units, y up), mapped as the game's touches are; (0, 0) for keys.
  // True when it took the event, which then never reaches the game.
  virtual bool takeEvent(const SDL_Event& e, Vec2 at) = 0;
};

struct WindowOptions {
  std::string title = "Corvalen";
  // Initial size in window points; 0 x 0 = the largest 3:4 size that fits the screen
  // (768 x 1024 at most, e.g. 576 x 768 on a small screen).
  int width = 0, height = 0;
  bool vsync = true;
};

class SdlWindow {
 public:
  // Opens a resizable window with an accelerated renderer, or a software one when that
  // fails. When no window can be opened (no display) it logs one line, ok() is false, the
  // renderer draws nothing and pump only reports a quit.
  explicit SdlWindow(backend::Assets& assets, WindowOptions options = {});
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // True when the window and its renderer exist.
  bool ok() const { return renderer_ != nullptr; }
  // The renderer to hand to the Runtime; valid as long as the window.
  SdlRenderer& renderer() { return *presenter_; }
  // Takes every pending SDL event into the runtime's input and the application's hooks, and
  // keeps the title equal to the View's; false once a quit was asked for.
  bool pump(Runtime& runtime, Application* app);
  // Offers input to the modal first from now on (not owned; null = none).
  void setModal(ModalInput* modal) { modal_ = modal; }
  // Makes pump return false from now on; safe from any thread.
  void requestQuit() { quit_ = true; }
  // The title shown, the View's once pump has run.
  const std::string& title() const { return title_; }
  // Window size in points (the unit of mouse events).
  Size size() const;
  // Converts a window point to a view point (pixels of the stage's frame, y down).
  Vec2 toView(Vec2 windowPoint, const Stage& stage) const;
  // The SDL window; null when ok() is false.
  SDL_Window* handle() const { return window_; }

 private:
  void translate(const SDL_Event& e, Runtime& runtime, Application* app);
  bool offerModal(const SDL_Event& e, Runtime& runtime);
  // The view point of a mouse or finger event (pixels of the stage's frame, y down).
  Vec2 viewPointOf(const SDL_Event& e, const Stage& stage) const;
  void enterBackground(Runtime& runtime, Application* app);
  void enterForeground(Runtime& runtime, Application* app);
  void cancelTouches(Runtime& runtime);
  int fingerId(long long finger, bool allocate);

  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderer> presenter_;
  std::string title_;
  std::atomic<bool> quit_{false};
  ModalInput* modal_ = nullptr;
  bool background_ = false;
  bool mouseDown_ = false;
  Vec2 mouseAt_;
  std::map<long long, int> fingers_;  // SDL finger -> touch id
  std::map<int, Vec2> fingerAt_;      // touch id -> last view point
};

}  // namespace eng::sdl

// The desktop window: SDL events in, touches, back key and life hooks out; frames on screen.
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/harness.hpp"
#include "engine/backend/sdl/host.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/backend/sdl/renderer.hpp"
#include "engine/backend/sdl/window.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/application.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "tests/sdl/sdl_support.hpp"

namespace {

using eng::Vec2;

// A user action put into SDL's own event queue, as if it came from the system, to check the
// window's mapping. Needs an SdlWindow (SDL video) to exist.
struct SyntheticEvent {
  enum class Kind {
    MouseDown,
    MouseMove,
    MouseUp,
    RightMouseDown,  // at = window point
    FingerDown,
    FingerMove,
    FingerUp,  // at = 0..1 of the window, finger = id
    KeyDown,
    KeyUp,  // key
    Minimize,
    Restore,
    AppBackground,
    AppForeground,
    Quit
  };
  enum class Key { Escape, AcBack, Letter };
  Kind kind = Kind::MouseDown;
  Vec2 at;
  long long finger = 0;
  Key key = Key::Escape;
};
using Kind = SyntheticEvent::Kind;
using Key = SyntheticEvent::Key;

// Queues the event; false when SDL refuses it (SDL_GetError says why).
bool postEvent(const SyntheticEvent& s) {
  SDL_Event e{};
  SDL_Window* focus = SDL_GetKeyboardFocus();
  const Uint32 windowId = focus ? SDL_GetWindowID(focus) : 0;
  const Uint32 now = SDL_GetTicks();
  auto button = [&](Uint32 type, Uint8 which) {
    e.type = type;
    e.button.timestamp = now;
    e.button.windowID = windowId;
    e.button.button = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(s.at.x));
    e.button.y = static_cast<Sint32>(std::lround(s.at.y));
  };
  auto finger = [&](Uint32 type) {
    e.type = type;
    e.tfinger.timestamp = now;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = static_cast<SDL_FingerID>(s.finger);
    e.tfinger.x = s.at.x;
    e.tfinger.y = s.at.y;
    e.tfinger.pressure = 1;
    e.tfinger.windowID = windowId;
  };
  auto key = [&](Uint32 type) {
    e.type = type;
    e.key.timestamp = now;
    e.key.windowID = windowId;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    const SDL_Scancode code = s.key == Key::Escape   ? SDL_SCANCODE_ESCAPE
                              : s.key == Key::AcBack ? SDL_SCANCODE_AC_BACK
                                                     : SDL_SCANCODE_A;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  };
  auto window = [&](Uint8 what) {
    e.type = SDL_WINDOWEVENT;
    e.window.timestamp = now;
    e.window.windowID = windowId;
    e.window.event = what;
  };
  switch (s.kind) {
    case Kind::MouseDown:
      button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
      break;
    case Kind::RightMouseDown:
      button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
      break;
    case Kind::MouseUp:
      button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
      break;
    case Kind::MouseMove:
      e.type = SDL_MOUSEMOTION;
      e.motion.timestamp = now;
      e.motion.windowID = windowId;
      e.motion.x = static_cast<Sint32>(std::lround(s.at.x));
      e.motion.y = static_cast<Sint32>(std::lround(s.at.y));
      break;
    case Kind::FingerDown:
      finger(SDL_FINGERDOWN);
      break;
    case Kind::FingerMove:
      finger(SDL_FINGERMOTION);
      break;
    case Kind::FingerUp:
      finger(SDL_FINGERUP);
      break;
    case Kind::KeyDown:
      key(SDL_KEYDOWN);
      break;
    case Kind::KeyUp:
      key(SDL_KEYUP);
      break;
    case Kind::Minimize:
      window(SDL_WINDOWEVENT_MINIMIZED);
      break;
    case Kind::Restore:
      window(SDL_WINDOWEVENT_RESTORED);
      break;
    case Kind::AppBackground:
      e.type = SDL_APP_WILLENTERBACKGROUND;
      break;
    case Kind::AppForeground:
      e.type = SDL_APP_DIDENTERFOREGROUND;
      break;
    case Kind::Quit:
      e.type = SDL_QUIT;
      break;
  }
  return SDL_PushEvent(&e) >= 0;
}

std::string at(const char* what, const eng::Touch& t) {
  return std::string(what) + " " + std::to_string(t.id) + " " + std::to_string(std::lround(t.location.x)) + "," +
         std::to_string(std::lround(t.location.y));
}

// Records the touches and keys the game receives.
class Recorder : public eng::Layer {
 public:
  explicit Recorder(std::vector<std::string>& log) : log_(log) {}
  void onKeyReleased(eng::KeyCode key) override { log_.push_back("key " + std::to_string(static_cast<int>(key))); }

 private:
  std::vector<std::string>& log_;
};

class RecordingApp final : public eng::Application {
 public:
  explicit RecordingApp(std::vector<std::string>& log) : log_(log) {}
  bool didFinishLaunching() override { return true; }
  void didEnterBackground() override { log_.push_back("background"); }
  void willEnterForeground() override { log_.push_back("foreground"); }

 private:
  std::vector<std::string>& log_;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { sdltest::useDummyDrivers(); }
};

SyntheticEvent event(Kind k, Vec2 at = {}, long long finger = 0, Key which = Key::Escape) {
  SyntheticEvent e;
  e.kind = k;
  e.at = at;
  e.finger = finger;
  e.key = which;
  return e;
}
SyntheticEvent mouse(Kind k, float x, float y) { return event(k, {x, y}); }
SyntheticEvent finger(Kind k, long long id, float x, float y) { return event(k, {x, y}, id); }
SyntheticEvent key(Kind k, Key which) { return event(k, {}, 0, which); }
SyntheticEvent plain(Kind k) { return event(k); }

TEST_F(WindowTest, EventsReachTheGameInDrawingSpace) {
  struct Case {
    const char* name;
    eng::Size frame;  // the View's frame; 0 x 0 = no View at all
    std::vector<SyntheticEvent> events;
    std::vector<std::string> want;
    bool running = true;
  };
  // The window is 600 x 800 points: its centre (300, 400) is drawing (384, 512).
  const std::vector<Case> cases = {
      {"mouse press, drag, release",
       {},
       {mouse(Kind::MouseDown, 300, 400), mouse(Kind::MouseMove, 150, 200), mouse(Kind::MouseUp, 150, 200)},
       {"began 0 384,512", "moved 0 192,768", "ended 0 192,768"}},
      {"same through a frame of twice the design size",
       {1536, 2048},
       {mouse(Kind::MouseDown, 300, 400), mouse(Kind::MouseUp, 600, 800)},
       {"began 0 384,512", "ended 0 768,0"}},
      {"motion without a press, other buttons, stray release",
       {},
       {mouse(Kind::MouseMove, 10, 10), mouse(Kind::RightMouseDown, 10, 10), mouse(Kind::MouseUp, 10, 10)},
       {}},
      {"fingers get ids from 1, the lowest free one",
       {768, 1024},
       {finger(Kind::FingerDown, 70, 0.5f, 0.5f), finger(Kind::FingerDown, 90, 0.25f, 0.25f),
        finger(Kind::FingerUp, 70, 0.5f, 0.5f), finger(Kind::FingerDown, 110, 0.75f, 0.75f),
        finger(Kind::FingerMove, 90, 0.25f, 0.5f)},
       {"began 1 384,512", "began 2 192,768", "ended 1 384,512", "began 1 576,256", "moved 2 192,512"}},
      {"escape and AC back are the back key, on release; other keys are ignored",
       {},
       {key(Kind::KeyDown, Key::Escape), key(Kind::KeyUp, Key::Escape), key(Kind::KeyDown, Key::Letter),
        key(Kind::KeyUp, Key::Letter), key(Kind::KeyDown, Key::AcBack), key(Kind::KeyUp, Key::AcBack)},
       {"key 6", "key 6"}},
      {"minimise and restore call the hooks once each",
       {},
       {plain(Kind::Minimize), plain(Kind::AppBackground), plain(Kind::Restore), plain(Kind::Restore),
        plain(Kind::AppBackground), plain(Kind::AppForeground)},
       {"background", "foreground", "background", "foreground"}},
      {"a press held while the window goes to the background is cancelled",
       {},
       {mouse(Kind::MouseDown, 300, 400), plain(Kind::Minimize), mouse(Kind::MouseUp, 300, 400)},
       // The hook runs at once; touches wait for the next frame's input step.
       {"background", "began 0 384,512", "cancelled 0 384,512"}},
      {"quit", {}, {plain(Kind::Quit)}, {}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    eng::headless::Harness h;
    if (c.frame.width > 0) {
      auto view = eng::View::create("Corvalen", c.frame);
      view->setDesignResolution({768, 1024}, eng::FitPolicy::ExactFit);
      h.stage().setView(view);
    }
    auto scene = eng::Scene::create();
    eng::RefPtr<Recorder> layer(new Recorder(log));
    scene->addChild(layer);
    h.stage().runWithScene(scene);
    layer->setBackKeyEnabled(true);
    eng::TouchListener listener;
    listener.began = [&](const eng::Touch& t) {
      log.push_back(at("began", t));
      return true;
    };
    listener.moved = [&](const eng::Touch& t) { log.push_back(at("moved", t)); };
    listener.ended = [&](const eng::Touch& t) { log.push_back(at("ended", t)); };
    listener.cancelled = [&](const eng::Touch& t) { log.push_back(at("cancelled", t)); };
    h.runtime().input().addTouchListener(layer.get(), listener);
    RecordingApp app(log);

    eng::sdl::SdlWindow window(h.assets, {.title = "Corvalen", .width = 600, .height = 800, .vsync = false});
    ASSERT_TRUE(window.ok()) << c.name;
    ASSERT_EQ(window.size(), (eng::Size{600, 800})) << c.name;
    window.pump(h.runtime(), &app);  // whatever SDL queued on its own at creation
    h.step();
    log.clear();
    for (const SyntheticEvent& e : c.events) ASSERT_TRUE(postEvent(e)) << c.name << ": " << SDL_GetError();
    EXPECT_EQ(window.pump(h.runtime(), &app), c.running) << c.name;
    h.step();
    EXPECT_EQ(log, c.want) << c.name;
  }
}

TEST_F(WindowTest, PresentsFramesWithOverlaysAndWritesTheLastOne) {
  sdltest::ScratchFolder folder;
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::SdlWindow window(assets, {.title = "Corvalen", .width = 384, .height = 512, .vsync = false});
  ASSERT_TRUE(window.ok());
  eng::sdl::SdlRenderer& renderer = window.renderer();
  sdltest::LogCapture logs;
  EXPECT_FALSE(renderer.screenshot(folder.file("none.png"))) << "nothing presented yet";

  eng::backend::DrawList frame;
  eng::backend::DrawItem fill;
  fill.kind = eng::backend::DrawItem::Kind::Fill;
  fill.tint = {250, 120, 0};
  fill.quad[0] = {0, 0}, fill.quad[1] = {384, 0}, fill.quad[2] = {384, 1024}, fill.quad[3] = {0, 1024};
  frame.items.push_back(fill);  // the left half of the design, orange
  renderer.present(frame);
  ASSERT_TRUE(renderer.screenshot(folder.file("frame.png")));
  auto shot = eng::sdl::readPng(folder.file("frame.png"));
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 384) << "the window's own pixel size";
  ASSERT_EQ(shot->height, 512);
  EXPECT_TRUE(sdltest::near(shot->at(100, 256), {250, 120, 0, 255})) << sdltest::str(shot->at(100, 256));
  EXPECT_TRUE(sdltest::near(shot->at(290, 256), sdltest::kBlack)) << sdltest::str(shot->at(290, 256));
  // The frame went straight to the window; the screenshot, drawn again, is what it shows.
  std::vector<std::uint8_t> shown(static_cast<std::size_t>(384 * 512 * 4));
  ASSERT_EQ(
      SDL_RenderReadPixels(SDL_GetRenderer(window.handle()), nullptr, SDL_PIXELFORMAT_RGBA32, shown.data(), 384 * 4), 0)
      << SDL_GetError();
  int differ = 0;
  for (std::size_t i = 0; i < shown.size(); i += 4)
    differ += shown[i] != shot->rgba[i] || shown[i + 1] != shot->rgba[i + 1] || shown[i + 2] != shot->rgba[i + 2];
  EXPECT_EQ(differ, 0) << "pixels where the window and its screenshot differ";

  // A reward countdown drawn by the renderer over the game, gone once removed.
  bool rewarded = false;
  {
    eng::sdl::SimulatedRewardVideo video([&] { rewarded = true; }, 600.0);
    renderer.addOverlay(video);
    video.start();
    renderer.present(frame);
    ASSERT_TRUE(renderer.screenshot(folder.file("reward.png")));
    auto reward = eng::sdl::readPng(folder.file("reward.png"));
    ASSERT_TRUE(reward);
    const eng::Color4B panel = reward->at(150, 256), dimmed = reward->at(100, 40);
    EXPECT_TRUE(panel.r < 40 && panel.g < 40 && panel.b < 50 && panel.b > 15) << "panel " << sdltest::str(panel);
    EXPECT_TRUE(sdltest::near(dimmed, {102, 49, 0, 255}, 6)) << "dimmed game " << sdltest::str(dimmed);
    renderer.removeOverlay(video);
  }
  EXPECT_FALSE(rewarded) << "a countdown cut short gives no reward";
  renderer.present(frame);
  ASSERT_TRUE(renderer.screenshot(folder.file("after.png")));
  EXPECT_TRUE(sdltest::near(eng::sdl::readPng(folder.file("after.png"))->at(150, 256), {250, 120, 0, 255}));
}

}  // namespace

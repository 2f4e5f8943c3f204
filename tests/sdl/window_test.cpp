// The desktop window: SDL events in, touches, back key and life hooks out; frames on screen.
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/harness.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/application.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/scheduler.hpp"
#include "platform/sdl/host.hpp"
#include "platform/sdl/painter.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/window.hpp"
#include "tests/sdl/sdl_support.hpp"

namespace {

using eng::Vec2;

// A user action put into SDL's own event queue, as if it came from the system, to check the
// window's mapping. Needs an SdlWindow (SDL video) to exist.
struct SyntheticEvent {
  // The kind decides which fields postEvent reads. Mouse kinds round the point to whole window
  // points, finger kinds pass it on unscaled as shares of the window, and key kinds read only the
  // key. The window, life and quit kinds read none of them.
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
  // Letter stands for a key the tests expect to be ignored. postEvent sends it as the A key.
  enum class Key { Escape, AcBack, Letter, Enter, KeypadEnter };
  Kind kind = Kind::MouseDown;
  Vec2 at;
  long long finger = 0;
  Key key = Key::Escape;
};
using Kind = SyntheticEvent::Kind;
using Key = SyntheticEvent::Key;

// Queues the event; false when SDL refuses it (SDL_GetError says why).
bool postEvent(const SyntheticEvent& s) {
  // Zeroed, so whatever a branch below leaves unset reaches the window as 0. For instance, the
  // mouse id of a button event stays 0 and is not SDL's mark for a mouse event made from a touch.
  SDL_Event e{};
  // The event is addressed to the window with keyboard focus. Without one the id is 0, which names
  // no window, so the mapping under test must cope with that too.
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
  // All fingers share touch device 1, so the finger id alone tells them apart. The position stays
  // in 0..1, as SDL defines it for finger events.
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
    // A key value not named in this chain falls through to A, so a new Key needs its own branch
    // here.
    const SDL_Scancode code = s.key == Key::Escape        ? SDL_SCANCODE_ESCAPE
                              : s.key == Key::AcBack      ? SDL_SCANCODE_AC_BACK
                              : s.key == Key::Enter       ? SDL_SCANCODE_RETURN
                              : s.key == Key::KeypadEnter ? SDL_SCANCODE_KP_ENTER
                                                          : SDL_SCANCODE_A;
    // Both codes are filled in, as in a real key event: the scancode names the physical key, the
    // keycode is what the current layout makes of it.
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
  // SDL copies the event into its queue, so the local one may go. The result is 1 when queued, 0
  // when an event filter dropped it and negative on failure; only a negative result gives false
  // here.
  return SDL_PushEvent(&e) >= 0;
}

// Builds one log line such as "began 0 384,512": the word, the touch id, then the drawing-space
// point. Rounding keeps small float errors of the window mapping out of the text comparison.
std::string at(const char* what, const eng::Touch& t) {
  return std::string(what) + " " + std::to_string(t.id) + " " + std::to_string(std::lround(t.location.x)) + "," +
         std::to_string(std::lround(t.location.y));
}

// Records the touches and keys the game receives.
class Recorder : public eng::Layer {
 public:
  // Keeps a reference to the caller's log, not a copy, so the log must outlive the layer.
  explicit Recorder(std::vector<std::string>& log) : log_(log) {}
  // Writes the key code as a number. The expected lists hold "key 6" for both Escape and AC back,
  // so a renumbering of KeyCode would show up here as a failure.
  void onKeyReleased(eng::KeyCode key) override { log_.push_back("key " + std::to_string(static_cast<int>(key))); }

 private:
  std::vector<std::string>& log_;
};

// Writes to the same log as Recorder, so a test also checks the order in which life hooks and
// touches arrive.
class RecordingApp final : public eng::Application {
 public:
  explicit RecordingApp(std::vector<std::string>& log) : log_(log) {}
  bool didFinishLaunching() override { return true; }
  void didEnterBackground() override { log_.push_back("background"); }
  void willEnterForeground() override { log_.push_back("foreground"); }

 private:
  std::vector<std::string>& log_;
};

// The smallest game that shows what reaches it: a layer that logs the touches and the back key
// it gets, and an application that logs the life hooks; frame 0 x 0 = no View at all.
struct RecordedGame {
  explicit RecordedGame(eng::Size frame = {}) : app(log) {
    // A default frame has width 0 and leaves the stage without a View. The tests expect the same
    // drawing-space points either way.
    if (frame.width > 0) {
      auto view = eng::View::create("Corvalen", frame);
      // The design size is fixed while the frame may differ. With ExactFit, a frame of 1536 x 2048
      // must still give touches in 768 x 1024.
      view->setDesignResolution({768, 1024}, eng::FitPolicy::ExactFit);
      h.stage().setView(view);
    }
    auto scene = eng::Scene::create();
    layer = new Recorder(log);
    scene->addChild(layer);
    h.stage().runWithScene(scene);
    layer->setBackKeyEnabled(true);
    eng::TouchListener listener;
    // The listeners capture this, so a RecordedGame must stay where it was built while they are
    // registered. Began returns true, and the tests then expect the moved, ended or cancelled
    // lines of the same touch.
    listener.began = [this](const eng::Touch& t) {
      log.push_back(at("began", t));
      return true;
    };
    listener.moved = [this](const eng::Touch& t) { log.push_back(at("moved", t)); };
    listener.ended = [this](const eng::Touch& t) { log.push_back(at("ended", t)); };
    listener.cancelled = [this](const eng::Touch& t) { log.push_back(at("cancelled", t)); };
    h.runtime().input().addTouchListener(layer.get(), listener);
  }

  // Must stay the first member. Members are built in this order and destroyed in reverse, so the
  // log exists before the layer and the application take references to it, and goes after them and
  // the harness.
  std::vector<std::string> log;
  eng::headless::Harness h;
  eng::RefPtr<Recorder> layer;
  RecordingApp app;
};

class WindowTest : public ::testing::Test {
 protected:
  // SDL reads these variables when it starts its video and audio, so they are set before a test
  // body creates a window.
  void SetUp() override { sdltest::useDummyDrivers(); }
};

// The common builder behind the short forms below. The unit of the point depends on the kind:
// window points for the mouse, shares of the window for fingers.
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

// Each case queues its events, pumps them through the window and compares the log. Window y grows
// downwards and drawing y upwards: the point (150, 200) gives x = 150 * 768 / 600 = 192 and y =
// (800 - 200) * 1024 / 800 = 768. In the finger case, finger 70 gets id 1 and finger 90 id 2;
// lifting 70 frees 1, which finger 110 then takes.
TEST_F(WindowTest, EventsReachTheGameInDrawingSpace) {
  struct Case {
    const char* name;
    eng::Size frame;  // the View's frame; 0 x 0 = no View at all
    std::vector<SyntheticEvent> events;
    std::vector<std::string> want;
    // The expected result of pump. It is true unless the case quits, so most cases leave it out.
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
    // A new game and window for each case, so that a touch still held or an id still taken at the
    // end of one case cannot change the next. The window uses the game's assets, so it is declared
    // second and destroyed first.
    RecordedGame game(c.frame);
    eng::sdl::SdlWindow window(game.h.assets, {.title = "Corvalen", .width = 600, .height = 800, .vsync = false});
    ASSERT_TRUE(window.ok()) << c.name;
    // The expected points are worked out for exactly this size. A window of another size would
    // shift them all.
    ASSERT_EQ(window.size(), (eng::Size{600, 800})) << c.name;
    window.pump(game.h.runtime(), &game.app);  // whatever SDL queued on its own at creation
    game.h.step();
    game.log.clear();
    // The whole sequence is queued before a single pump, so the window must keep the order and the
    // pairs of presses and releases within one call.
    for (const SyntheticEvent& e : c.events) ASSERT_TRUE(postEvent(e)) << c.name << ": " << SDL_GetError();
    EXPECT_EQ(window.pump(game.h.runtime(), &game.app), c.running) << c.name;
    // Touches reach the listeners in this step, not in pump. Compared before it, the log would
    // lack them.
    game.h.step();
    EXPECT_EQ(game.log, c.want) << c.name;
  }
}

TEST_F(WindowTest, PresentsFramesWithOverlaysAndWritesTheLastOne) {
  sdltest::ScratchFolder folder;
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::SdlWindow window(assets, {.title = "Corvalen", .width = 384, .height = 512, .vsync = false});
  ASSERT_TRUE(window.ok());
  eng::sdl::SdlRenderer& renderer = window.renderer();
  sdltest::LogCapture logs;
  // A screenshot draws the last presented frame again, so before the first present there is none
  // to write and it must return false.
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
  // The fill spans 384 of the 768 design units, so it ends at pixel 192 of this 384-pixel window.
  // The probes at x = 100 and x = 290 lie on either side of that edge.
  EXPECT_TRUE(sdltest::near(shot->at(100, 256), {250, 120, 0, 255})) << sdltest::str(shot->at(100, 256));
  EXPECT_TRUE(sdltest::near(shot->at(290, 256), sdltest::kBlack)) << sdltest::str(shot->at(290, 256));
  // The frame went straight to the window; the screenshot, drawn again, is what it shows.
  std::vector<std::uint8_t> shown(static_cast<std::size_t>(384 * 512 * 4));
  // RGBA32 gives the bytes in the order r, g, b, a on any machine, the order the loop below
  // compares with the picture's own. No present may come between the screenshot and this read, or
  // two different frames would be compared.
  ASSERT_EQ(
      SDL_RenderReadPixels(SDL_GetRenderer(window.handle()), nullptr, SDL_PIXELFORMAT_RGBA32, shown.data(), 384 * 4), 0)
      << SDL_GetError();
  // Counts pixels, not channels, and leaves alpha out: only the visible colour has to agree.
  int differ = 0;
  for (std::size_t i = 0; i < shown.size(); i += 4)
    differ += shown[i] != shot->rgba[i] || shown[i + 1] != shot->rgba[i + 1] || shown[i + 2] != shot->rgba[i + 2];
  EXPECT_EQ(differ, 0) << "pixels where the window and its screenshot differ";

  // A reward countdown drawn by the renderer over the game, gone once removed.
  bool rewarded = false;
  {
    // The length of 600 keeps the countdown from running out during the test, so a reward could
    // only come from removing the overlay early.
    eng::sdl::SimulatedRewardVideo video([&] { rewarded = true; }, 600.0);
    renderer.addOverlay(video);
    video.start();
    renderer.present(frame);
    ASSERT_TRUE(renderer.screenshot(folder.file("reward.png")));
    auto reward = eng::sdl::readPng(folder.file("reward.png"));
    ASSERT_TRUE(reward);
    // Both points lie in the orange left half, so any other colour there comes from the overlay.
    // Dimming leaves about 0.41 of the colour: 250 becomes 102 and 120 becomes 49.
    const eng::Color4B panel = reward->at(150, 256), dimmed = reward->at(100, 40);
    // The lower bound on blue tells the panel's dark blue from plain black, which would meet the
    // other three conditions.
    EXPECT_TRUE(panel.r < 40 && panel.g < 40 && panel.b < 50 && panel.b > 15) << "panel " << sdltest::str(panel);
    EXPECT_TRUE(sdltest::near(dimmed, {102, 49, 0, 255}, 6)) << "dimmed game " << sdltest::str(dimmed);
    // The renderer was handed the video by reference, so it is taken out before the block ends and
    // the video is destroyed.
    renderer.removeOverlay(video);
  }
  EXPECT_FALSE(rewarded) << "a countdown cut short gives no reward";
  renderer.present(frame);
  ASSERT_TRUE(renderer.screenshot(folder.file("after.png")));
  // The same point that showed the panel above must be orange again.
  EXPECT_TRUE(sdltest::near(eng::sdl::readPng(folder.file("after.png"))->at(150, 256), {250, 120, 0, 255}));
}

// The host's exit question in a window of 600 x 800 points on each video driver, answered with
// synthetic SDL events as a player would answer it. The offscreen and x11 cases run when
// Program.ExitQuestionOnEachDriver starts this program for them (x11 under Xvfb), with the
// leak check off as for every run on those drivers: the graphics libraries they load keep
// allocations to the end.
class ExitQuestionInTheWindow : public ::testing::TestWithParam<const char*> {
 protected:
  // The dummy case runs on any machine. Another driver runs only when the environment variable
  // names it; otherwise the skip leaves SetUp early, the test body does not run and video_ stays
  // false.
  void SetUp() override {
    const std::string driver = GetParam();
    const char* wanted = std::getenv("CORVALEN_TEST_VIDEO_DRIVER");
    if (driver != "dummy" && (!wanted || driver != wanted)) GTEST_SKIP() << "run by Program.ExitQuestionOnEachDriver";
    // Set before the video subsystem starts below, since SDL chooses its driver at that moment.
    setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Held for the whole test, so that the windows of its cases share one connection to the
    // display, as the program's one window does (a connection made anew for each case was
    // now and then refused under Xvfb on a busy machine).
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  void TearDown() override {
    // SDL counts the starts of a subsystem, so this gives back just the one made in SetUp. After a
    // skip or a failed start there is nothing to give back.
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Window points (and 0..1 of the window, for fingers) of drawing-space points.
  static Vec2 windowPoint(Vec2 design) { return {design.x * 600 / 768, (1024 - design.y) * 800 / 1024}; }
  // The y axis is turned over here as in windowPoint. The drawing point (384, 300) becomes (0.5,
  // 0.707) here and about (300, 566) there.
  static Vec2 windowShare(Vec2 design) { return {design.x / 768, (1024 - design.y) / 1024}; }
  static Vec2 centre(const eng::Rect& r) { return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2}; }

 private:
  bool video_ = false;
};

// Each case opens the question over a running game, plays its steps and checks four results: what
// reached the game, whether the question is still open, whether pump says to go on, and whether
// the exit callback ran.
TEST_P(ExitQuestionInTheWindow, AnswersFromKeysAndButtonsAndTheGameGetsNone) {
  // Points in drawing space; the buttons' own places come from the question.
  enum class Where { Yes, No, Panel, PlayButton };
  // A {} written in the place of where gives Yes, the first value of the enum, and not the default
  // Panel. The key steps do this without effect, since key events carry no point.
  struct Step {
    Kind kind;
    Where where = Where::Panel;
    Key key = Key::Escape;
  };
  struct Case {
    const char* name;
    std::vector<Step> before;  // handed to the game, in a frame of their own, before it asks
    std::vector<Step> steps;   // while the question is open
    std::vector<std::string> want;
    // The state after the steps: the question is still open, pump returned true, the exit callback
    // ran. Running and left are separate because closing the window ends the run without an
    // answer: running is false and left stays false.
    bool open, running, left;
  };
  const std::vector<Case> cases = {
      {"escape closes it and changes nothing",
       {},
       {{Kind::KeyDown, {}, Key::Escape}, {Kind::KeyUp, {}, Key::Escape}},
       {},
       false,
       true,
       false},
      {"so does AC back",
       {},
       {{Kind::KeyDown, {}, Key::AcBack}, {Kind::KeyUp, {}, Key::AcBack}},
       {},
       false,
       true,
       false},
      {"so does No", {}, {{Kind::MouseDown, Where::No}, {Kind::MouseUp, Where::No}}, {}, false, true, false},
      {"Yes leaves the game", {}, {{Kind::MouseDown, Where::Yes}, {Kind::MouseUp, Where::Yes}}, {}, false, false, true},
      {"so does Enter", {}, {{Kind::KeyDown, {}, Key::Enter}, {Kind::KeyUp, {}, Key::Enter}}, {}, false, false, true},
      {"and keypad Enter",
       {},
       {{Kind::KeyDown, {}, Key::KeypadEnter}, {Kind::KeyUp, {}, Key::KeypadEnter}},
       {},
       false,
       false,
       true},
      {"a finger on Yes", {}, {{Kind::FingerDown, Where::Yes}, {Kind::FingerUp, Where::Yes}}, {}, false, false, true},
      {"a press that leaves its button answers nothing",
       {},
       {{Kind::MouseDown, Where::Yes}, {Kind::MouseMove, Where::No}, {Kind::MouseUp, Where::No}},
       {},
       true,
       true,
       false},
      {"touches and keys beside the buttons answer nothing and reach no one",
       {},
       {{Kind::MouseDown, Where::PlayButton},
        {Kind::MouseUp, Where::PlayButton},
        {Kind::FingerDown, Where::Panel},
        {Kind::FingerUp, Where::Panel},
        {Kind::KeyDown, {}, Key::Letter},
        {Kind::KeyUp, {}, Key::Letter}},
       {},
       true,
       true,
       false},
      {"the back key pressed while open is not released to the game after No",
       {},
       {{Kind::KeyDown, {}, Key::Escape},
        {Kind::MouseDown, Where::No},
        {Kind::MouseUp, Where::No},
        {Kind::KeyUp, {}, Key::Escape}},
       {},
       false,
       true,
       false},
      {"a press the game holds is cancelled",
       {{Kind::MouseDown, Where::Panel}},
       {{Kind::MouseUp, Where::Panel}},
       {"began 0 384,512", "cancelled 0 384,512"},
       true,
       true,
       false},
      {"closing the window still quits", {}, {{Kind::Quit}}, {}, true, false, false},
      {"the life hooks still run",
       {},
       {{Kind::Minimize}, {Kind::Restore}},
       {"background", "foreground"},
       true,
       true,
       false},
  };
  for (const Case& c : cases) {
    RecordedGame game({768, 1024});
    eng::sdl::SdlWindow window(game.h.assets, {.title = "Corvalen", .width = 600, .height = 800, .vsync = false});
    ASSERT_TRUE(window.ok()) << c.name;
    bool left = false;
    // Sets left besides asking the window to quit, so that an answer of Yes can be told from a
    // quit event; both make pump return false.
    eng::sdl::ExitQuestion question([&] {
      left = true;
      window.requestQuit();
    });
    window.setModal(&question);
    auto point = [&](Where w) -> Vec2 {
      switch (w) {
        case Where::Yes:
          return centre(question.yesButton());
        case Where::No:
          return centre(question.noButton());
        case Where::Panel:
          return {384, 512};
        case Where::PlayButton:
          return {384, 300};  // under the dimmed screen, beside the panel
      }
      return {};
    };
    // Fingers are posted in shares of the window, the rest in window points. They all use finger
    // id 7, so a press and its release belong together. A failed ASSERT here leaves only this
    // lambda, not the test.
    auto post = [&](const std::vector<Step>& steps) {
      for (const Step& s : steps) {
        const bool isFinger = s.kind == Kind::FingerDown || s.kind == Kind::FingerUp || s.kind == Kind::FingerMove;
        const Vec2 at = isFinger ? windowShare(point(s.where)) : windowPoint(point(s.where));
        ASSERT_TRUE(postEvent(event(s.kind, at, 7, s.key))) << c.name << ": " << SDL_GetError();
      }
    };
    window.pump(game.h.runtime(), &game.app);  // whatever SDL queued on its own at creation
    game.h.step();
    // Cleared before the earlier steps are posted, so what they write counts: the case of the held
    // press expects its "began" line as well as the "cancelled" one.
    game.log.clear();
    post(c.before);
    window.pump(game.h.runtime(), &game.app);
    // This step delivers the earlier press to the game before the question opens. Without it there
    // would be no held touch to cancel.
    game.h.step();
    question.ask();
    post(c.steps);
    // All steps are handled in this one pump, including those that follow the answer. In the case
    // of the back key held across No, its release comes after the question has closed and still
    // must not reach the game.
    EXPECT_EQ(window.pump(game.h.runtime(), &game.app), c.running) << c.name;
    game.h.step();
    EXPECT_EQ(game.log, c.want) << c.name;
    EXPECT_EQ(question.open(), c.open) << c.name;
    EXPECT_EQ(left, c.left) << c.name;
  }
}

// The dialog holds the input, not the game: frames and timers go on while it is open, and once
// it is closed a click reaches the game again.
TEST_P(ExitQuestionInTheWindow, TheGameRunsOnUnderItAndGetsInputOnceItCloses) {
  RecordedGame game({768, 1024});
  eng::sdl::SdlWindow window(game.h.assets, {.title = "Corvalen", .width = 600, .height = 800, .vsync = false});
  ASSERT_TRUE(window.ok());
  eng::sdl::ExitQuestion question([&] { window.requestQuit(); });
  window.setModal(&question);
  window.renderer().addOverlay(question);
  int ticks = 0;
  // Counts its own calls. The check below expects exactly one for each frame stepped.
  game.h.runtime().scheduler().schedule(
      game.layer.get(), &ticks, [&](float) { ++ticks; }, 0, true);
  window.pump(game.h.runtime(), &game.app);
  game.h.step();
  game.log.clear();
  question.ask();
  // Both starting values are taken once the question is open, so the frame stepped before it does
  // not count.
  const int ticksBefore = ticks;
  const eng::Ticks before = game.h.stage().now();
  for (int i = 0; i < 30; ++i) {
    // The point lies beside the panel, where a click neither answers the question nor may pass
    // through to the game.
    ASSERT_TRUE(postEvent(event(Kind::MouseDown, windowPoint({384, 300}))));
    ASSERT_TRUE(postEvent(event(Kind::MouseUp, windowPoint({384, 300}))));
    ASSERT_TRUE(window.pump(game.h.runtime(), &game.app));
    game.h.step();
  }
  // Exactly 30 frame intervals for 30 steps: the open question neither stops nor slows the stage's
  // clock.
  EXPECT_EQ(game.h.stage().now() - before, 30 * game.h.stage().frameInterval());
  EXPECT_EQ(ticks - ticksBefore, 30) << "the game's timers ran every frame";
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(game.log.empty()) << game.log.front();
  ASSERT_TRUE(question.open());

  // Four events go through one pump: Escape closes the question, and the click queued behind it
  // must already reach the game. The log holds no key line, so the Escape that closed the question
  // was kept from the game.
  ASSERT_TRUE(postEvent(event(Kind::KeyDown, {}, 0, Key::Escape)));
  ASSERT_TRUE(postEvent(event(Kind::KeyUp, {}, 0, Key::Escape)));
  ASSERT_TRUE(postEvent(event(Kind::MouseDown, windowPoint({384, 300}))));
  ASSERT_TRUE(postEvent(event(Kind::MouseUp, windowPoint({384, 300}))));
  ASSERT_TRUE(window.pump(game.h.runtime(), &game.app));
  game.h.step();
  EXPECT_FALSE(question.open());
  EXPECT_EQ(game.log, (std::vector<std::string>{"began 0 384,300", "ended 0 384,300"}));
  window.renderer().removeOverlay(question);
}

// A window shot taken while it is open shows it over the dimmed game; once answered, the game.
TEST_P(ExitQuestionInTheWindow, AWindowShotWhileOpenShowsIt) {
  sdltest::ScratchFolder folder;
  eng::headless::FolderAssets assets(folder.str());
  eng::sdl::SdlWindow window(assets, {.title = "Corvalen", .width = 600, .height = 800, .vsync = false});
  ASSERT_TRUE(window.ok());
  eng::sdl::SdlRenderer& renderer = window.renderer();
  // The callback is empty since this test never answers Yes. The question is only an overlay here,
  // not the window's modal, so it gets its events by direct calls to takeEvent further down.
  eng::sdl::ExitQuestion question([] {});
  renderer.addOverlay(question);
  eng::backend::DrawList frame;
  eng::backend::DrawItem fill;
  fill.kind = eng::backend::DrawItem::Kind::Fill;
  fill.tint = {250, 120, 0};
  fill.quad[0] = {0, 0}, fill.quad[1] = {768, 0}, fill.quad[2] = {768, 1024}, fill.quad[3] = {0, 1024};
  frame.items.push_back(fill);
  // Presents first, because a screenshot shows the last presented frame. The overlay is drawn over
  // it in the state it has at that moment.
  auto shoot = [&](const std::string& name) {
    renderer.present(frame);
    EXPECT_TRUE(renderer.screenshot(folder.file(name)));
    return eng::sdl::readPng(folder.file(name));
  };
  // Window points serve as pixel positions because the picture is expected to be 600 x 800 too.
  // The design point (40, 40) gives (31.25, 768.75), cut to pixel (31, 768).
  auto pixel = [](const eng::sdl::Image& image, Vec2 design) {
    const Vec2 p = windowPoint(design);
    return image.at(static_cast<int>(p.x), static_cast<int>(p.y));
  };

  question.ask();
  const auto open = shoot("open.png");
  ASSERT_TRUE(open);
  const eng::Rect yes = question.yesButton(), no = question.noButton();
  const eng::Color4B dimmed = pixel(*open, {40, 40}), panel = pixel(*open, {384, 512});
  const eng::Color4B yesFace = pixel(*open, {yes.minX() + 8, yes.minY() + 40});
  const eng::Color4B noFace = pixel(*open, {no.minX() + 8, no.minY() + 40});
  EXPECT_TRUE(sdltest::near(dimmed, {102, 49, 0, 255}, 6)) << "dimmed game " << sdltest::str(dimmed);
  EXPECT_TRUE(sdltest::near(panel, {24, 26, 34, 255})) << "panel " << sdltest::str(panel);
  // The buttons are checked by the relation of their channels, not by exact colours: green must
  // lead clearly on Yes. On No, red above 40 tells the button from the panel, whose red is 24.
  EXPECT_TRUE(yesFace.g > yesFace.r + 60 && yesFace.g > yesFace.b + 30) << "Yes " << sdltest::str(yesFace);
  EXPECT_TRUE(noFace.b > noFace.r && noFace.r > 40 && noFace.b < 120) << "No " << sdltest::str(noFace);

  // Only the type and the scancode are filled in, so the question has to know Escape by its
  // scancode.
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  ASSERT_TRUE(question.takeEvent(escape, {}));
  // The same event is sent again as the release. The question must take both halves, so that
  // neither is left over for the game.
  escape.type = SDL_KEYUP;
  ASSERT_TRUE(question.takeEvent(escape, {}));
  const auto closed = shoot("closed.png");
  ASSERT_TRUE(closed);
  // The panel covered this point in the first shot; now the undimmed orange of the frame must
  // show.
  EXPECT_TRUE(sdltest::near(pixel(*closed, {384, 512}), {250, 120, 0, 255}))
      << sdltest::str(pixel(*closed, {384, 512}));
  renderer.removeOverlay(question);
}

// The driver's name is both the parameter and the end of the test's name, so a run can pick one
// driver by a filter. Such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, ExitQuestionInTheWindow, ::testing::Values("dummy", "offscreen", "x11"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

#include "desktop/game_start.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "desktop/trace.hpp"
#include "engine/backend/headless/headless.hpp"
#if CORVALEN_HAS_SDL
#include "platform/sdl/audio.hpp"
#include "platform/sdl/host.hpp"
#include "platform/sdl/painter.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/text.hpp"
#include "platform/sdl/window.hpp"
#endif
#include "engine/core/log.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/scheduler.hpp"
#include "play/play_area.hpp"

namespace corvalen {

void startGame(eng::Runtime& runtime, std::optional<int> level) {
  corvalen_app_init(nullptr);
  GameApplication* app = CurrentGameApplication();
  eng::Application& engineApp = app->engineApplication();
  if (eng::View* view = runtime.stage().view()) view->setAttributes(engineApp.contextAttributes());
  engineApp.didFinishLaunching();
  if (!level) return;
  if (*level < 1 || *level > 120) {
    eng::logMessage(eng::LogLevel::Warn, "start",
                    "--level " + std::to_string(*level) + " is outside 1 to 120; ignored");
    return;
  }
  // In place of the splash: the play area of that level is the first scene.
  SelectedPlayArea = *level;
  runtime.stage().clear();
  runtime.stage().runWithScene(PlayArea::createScene());
}

GameHooks standardHooks() {
  GameHooks hooks;
  hooks.background = [] {
    if (GameApplication* app = CurrentGameApplication()) app->engineApplication().didEnterBackground();
  };
  hooks.foreground = [] {
    if (GameApplication* app = CurrentGameApplication()) app->engineApplication().willEnterForeground();
  };
  hooks.reward = [] { AfterWatchAdsReward2(); };
  return hooks;
}

#if CORVALEN_HAS_SDL
void installPainter(eng::headless::RecordingRenderer& renderer, eng::headless::FolderAssets& assets) {
  // One painter for the run, so each image is loaded once however many shots are taken.
  auto painter = std::make_shared<eng::sdl::OffscreenPainter>(assets);
  renderer.painter = [painter](const eng::backend::DrawList& list, const std::string& path) {
    return painter->savePng(list, path);
  };
}

int runWindow(const Options& options, const std::string& defaultStore) {
  eng::headless::FolderAssets assets;
  eng::sdl::SdlWindow window(assets);
  if (!window.ok()) return 1;
  eng::sdl::SdlText text(assets);
  // The device opens once the first frame is done: the window does not wait for it, and
  // the music asked for at launch starts then.
  eng::sdl::SdlAudio audio(assets, false);
  eng::sdl::DesktopHost host;
  eng::headless::ScriptedEntropy entropy(options.seed.value_or(std::random_device{}()));
  eng::Backend backend{&assets, &window.renderer(), &text, &audio, &host, &entropy};
  eng::Runtime runtime(backend, std::make_unique<eng::Store>(options.store.empty() ? defaultStore : options.store));

  std::unique_ptr<Runner> runner;
  Trace trace(stdout, [&runner] { return runner ? runner->traceTime() : 0.0; });
  if (options.trace) {
    runtime.setEventSink(&trace);
    eng::setLogSink(&trace);
  }

  runner = std::make_unique<Runner>(runtime, standardHooks(), stdout);

  // The host's side: a short simulated video that reports its reward from a worker thread,
  // and the exit question drawn in the window over the game, which holds the window's input
  // while it is open (Yes quits, as closing the window does). A scripted run never waits for a
  // person: it takes its script's answer at once, No unless an "exitpopup yes" line says
  // otherwise.
  eng::sdl::SimulatedRewardVideo reward(standardHooks().reward, 3.0, &text);
  eng::sdl::ExitQuestion exitQuestion([&window] { window.requestQuit(); }, &text);
  window.renderer().addOverlay(reward);
  window.renderer().addOverlay(exitQuestion);
  window.setModal(&exitQuestion);
  host.define(AppActivityClassName, "showReward", "()V", [&reward] { reward.start(); });
  if (options.script.empty()) {
    host.define(AppActivityClassName, "exitpopup", "()V", [&exitQuestion] { exitQuestion.ask(); });
  } else {
    host.define(AppActivityClassName, "exitpopup", "()V", [&runner, &window] {
      if (runner->takeExitAnswer()) window.requestQuit();
    });
  }

  runner->screenshot = [&window](const std::string& path) { return window.renderer().screenshot(path); };
  startGame(runtime, options.level);
  eng::Application* app = CurrentGameApplication() ? &CurrentGameApplication()->engineApplication() : nullptr;

  // Frames are paced at the frame interval; each advances the game by the time that really
  // passed, capped so that a dragged window does not make timers jump.
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // The first frame is drawn at once; every later one is paced, whether or not a frame reached
  // the screen (a window minimised from the start presents none), and opens the audio.
  bool started = false;
  runner->beforeFrame = [&] {
    if (!window.pump(runtime, app)) return false;
    if (started) {
      audio.open();
      const double interval = eng::toSeconds(runtime.stage().frameInterval());
      std::this_thread::sleep_until(
          last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval)));
    }
    started = true;
    last = Clock::now();
    return true;
  };
  int status = 0;
  if (!options.script.empty()) {
    // A script keeps the virtual clock: every frame lasts one frame interval.
    if (!runner->playScript(options.script, [&trace] { trace.flush(); })) status = 1;
  } else {
    auto previous = Clock::now();
    while (!runner->quitRequested()) {
      const auto now = Clock::now();
      const double dt = std::min(std::chrono::duration<double>(now - previous).count(), 0.1);
      previous = now;
      runner->frame(std::max<eng::Ticks>(1, eng::toTicks(dt)));
    }
  }
  trace.flush();
  window.setModal(nullptr);
  window.renderer().removeOverlay(exitQuestion);
  window.renderer().removeOverlay(reward);
  eng::setLogSink(nullptr);
  runtime.setEventSink(nullptr);
  return status;
}
#else
// Built without SDL: no painter and no window; the headless run works as everywhere.
void installPainter(eng::headless::RecordingRenderer& renderer, eng::headless::FolderAssets&) {
  renderer.painter = [](const eng::backend::DrawList&, const std::string& path) {
    eng::logMessage(eng::LogLevel::Warn, "shot",
                    "shot is not available in this build (built without SDL); " + path + " not written");
    return true;  // said plainly above; the run goes on
  };
}

int runWindow(const Options&, const std::string&) {
  std::fputs("corvalen: this build has no window (built without SDL); run it with --headless\n", stderr);
  return 1;
}
#endif

}  // namespace corvalen

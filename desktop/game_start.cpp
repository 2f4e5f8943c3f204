#include "desktop/game_start.hpp"

#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "engine/core/log.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"

namespace corvalen {

void startGame(eng::Runtime& runtime, std::optional<int> level) {
  corvalen_app_init(nullptr);
  GameApplication* app = CurrentGameApplication();
  eng::Application& engineApp = app->engineApplication();
  if (eng::View* view = runtime.stage().view()) view->setAttributes(engineApp.contextAttributes());
  engineApp.didFinishLaunching();
  if (level) {
    eng::logMessage(eng::LogLevel::Warn, "start", "--level needs the play area, which this build does not have yet");
  }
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

void installPainter(eng::headless::RecordingRenderer&, eng::headless::FolderAssets&) {}

int runWindow(const Options&, const std::string&) {
  eng::logMessage(eng::LogLevel::Error, "window", "this build has no window yet; use --headless");
  return 1;
}

}  // namespace corvalen

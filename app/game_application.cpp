#include "app/game_application.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "app/globals.hpp"
#include "app/splash_screen.hpp"
#include "engine/core/log.hpp"
#include "engine/services/audio.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "screens/theme_selection.hpp"

namespace {

// Holds the one application object until the library is unloaded.
std::unique_ptr<GameApplication> gApplicationHolder;

const eng::Size kDesignSize{768, 1024};

// The first launch's counters and choices, in the order it writes them.
struct IntDefault {
  const char* key;
  int value;
};
constexpr IntDefault kIntDefaults[] = {
    {key::LevelOpen, 1}, {key::TotalHint, 3}, {key::TotalShuffle, 3}, {key::TotalUndo, 3}, {key::SelectedTheme, 1},
};

}  // namespace

void corvalen_app_init(void*) {
  eng::systemLog(eng::LogLevel::Debug, "main", __func__);
  auto fresh = std::make_unique<GameApplication>();
  std::unique_ptr<GameApplication> old = std::move(gApplicationHolder);
  gApplicationHolder = std::move(fresh);
  old.reset();
}

GameApplication* CurrentGameApplication() { return gApplicationHolder.get(); }

eng::View::Attributes GameApplication::contextAttributes() const { return {8, 8, 8, 8, 24, 8}; }

void WriteFirstLaunchDefaults() {
  if (StoredBool(key::FirstTimeLaunch)) return;
  // Only a key without a usable value gets its default: a store that lost its marker keeps the
  // progress it holds, and a first launch cut short is completed. The marker goes last, so a
  // store never claims defaults it does not hold.
  const eng::Store& store = eng::Runtime::get().store();
  const auto lacks = [&store](const char* name) { return !store.has(name); };
  for (const IntDefault& d : kIntDefaults) {
    if (lacks(d.key)) StoreInt(d.key, d.value);
  }
  char name[32];
  for (int theme = 1; theme <= 6; ++theme) {
    std::snprintf(name, sizeof name, key::ThemeUnlockFormat, theme);
    if (lacks(name)) StoreBool(name, false);
  }
  // Theme 1 is open from the start. Themes are only ever opened, so a closed theme 1 is a first
  // launch cut short between its two writes of it (a fresh store gets it closed with the others first).
  if (!store.getBool("Theme_UnLock_1")) StoreBool("Theme_UnLock_1", true);
  StoreBool(key::FirstTimeLaunch, true);
}

void LoadSharedState() {
  SelectedPlayArea = StoredInt(key::LevelOpen);
  TotalHint = StoredInt(key::TotalHint);
  TotalShuffle = StoredInt(key::TotalShuffle);
  TotalUndo = StoredInt(key::TotalUndo);
  const int storedTheme = StoredInt(key::SelectedTheme);
  SelectedTheme = UsableTheme(storedTheme);
  if (SelectedTheme != storedTheme) {
    eng::logMessage(eng::LogLevel::Warn, "start",
                    "stored SelectedTheme " + std::to_string(storedTheme) + " is outside 1 to 6; using theme 1");
  }
}

bool GameApplication::didFinishLaunching() {
  WriteFirstLaunchDefaults();
  LoadSharedState();
  eng::Stage& stage = eng::Runtime::get().stage();
  if (!stage.view()) stage.setView(eng::View::create("Corvalen"));
  isIphon5 = 1;
  Scale_XY = 0.8f;
  stage.view()->setDesignResolution(kDesignSize, eng::FitPolicy::ExactFit);
  eng::audio::playMusic("Gralvik_BG_Music.mp3", true);
  eng::audio::setMusicVolume(0.1f);
  stage.setStatsVisible(false);
  stage.setFrameInterval(1.0 / 60);
  stage.runWithScene(Splace_Screen::createScene());
  return true;
}

void GameApplication::didEnterBackground() { eng::Runtime::get().stage().stopLoop(); }

void GameApplication::willEnterForeground() { eng::Runtime::get().stage().startLoop(); }

#pragma once
// The application object: first-launch defaults, shared state, design resolution, music,
// frame rate and the splash as first scene; background and foreground stop and start the
// frame loop.
#include "engine/services/application.hpp"

class GameApplication : private eng::Application {
 public:
  GameApplication() = default;
  ~GameApplication() override = default;

  bool didFinishLaunching() override;
  void didEnterBackground() override;
  void willEnterForeground() override;
  eng::View::Attributes contextAttributes() const override;

  // The engine-side view of this object.
  eng::Application& engineApplication() { return *this; }
};

// The library entry: one system-log line, then a new application object in the holder
// (an older one is deleted after the new one is stored). The environment is not used.
void corvalen_app_init(void* nativeEnvironment);

// The application object the holder keeps, or null before the entry has run.
GameApplication* CurrentGameApplication();

// When "FirstTimeLaunchQX" is not true, writes the first-launch default of each key that holds
// no value the store can read (values already there stay), the marker last; then loads the
// shared state from the store.
void WriteFirstLaunchDefaults();
void LoadSharedState();

#pragma once
// The loss popup, in its first form: Restart starts the same level again.
#include "app/screen_template.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"

class LevelFailed : public ScreenLayer {
 public:
  // Builds the popup over the play area and gates input; always true.
  bool init() override;
  // Restart: tap sound and press animation, then ReplayLevel.
  void CallRestart();
  // Replaces the scene by a new play area of the current level.
  void ReplayLevel();

  eng::Layer* popupRoot = nullptr;
  eng::MenuItemImage* restartButton = nullptr;
};

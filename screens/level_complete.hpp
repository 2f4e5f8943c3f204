#pragma once
// The win popup, in its first form: the level just won, and Next. Building it advances the
// current level and raises the highest unlocked level.
#include "app/screen_template.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"

class LevelComplete : public ScreenLayer {
 public:
  // Builds the popup, advances SelectedPlayArea and "LevelOpen", gates input; always true.
  bool init() override;
  // Next: tap sound and press animation, then GoNextLevel.
  void CallNext();
  // Replaces the scene by the next level's play area (after level 120 the menus).
  void GoNextLevel();

  eng::Layer* popupRoot = nullptr;
  eng::MenuItemImage* nextButton = nullptr;
};

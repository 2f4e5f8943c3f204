#pragma once
// The pause popup, in its first form: Continue, Restart and Home over the running level. It
// has no back-key handling.
#include "app/screen_template.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"

class Setting_Screen : public ScreenLayer {
 public:
  // Builds the popup over the play area and gates input; always true.
  bool init() override;

  eng::Layer* popupRoot = nullptr;
  eng::MenuItemImage* continueButton = nullptr;
  eng::MenuItemImage* restartButton = nullptr;
  eng::MenuItemImage* homeButton = nullptr;

 private:
  // Tap sound and press animation on the button, then the action.
  void Press(eng::MenuItemImage* button, void (Setting_Screen::*action)());
  // Removes the popup; play goes on.
  void CloseSettings();
  // The same level afresh behind a 0.5 s fade.
  void RestartWithFade();
  // The main menu in place of the level.
  void GoHome();
};

#pragma once
// The loss popup over the play area: one line of text and Restart, which grows in after
// 1.5 s and starts the same level again; the back key leads to the level selection. It
// writes no global and no stored key.
#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "screens/popup_frame.hpp"

class LevelFailed : public PopupLayer {
 public:
  // Seconds after the build at which Restart starts to grow.
  static constexpr double kRestartAppearSeconds = 1.5;

  // Builds the popup with Restart hidden and gates input; always true.
  bool init() override;
  // Back key: a new level selection at once, then the popup's own back key off.
  void onKeyReleased(eng::KeyCode key) override;
  // Restart: tap sound and press animation, then ReplayLevel.
  void CallRestart();
  // Replaces the scene by a new play area of the current level.
  void ReplayLevel();

  eng::Sprite* popupPanel = nullptr;
  eng::MenuItemImage* restartButton = nullptr;
  eng::Menu* buttonMenu = nullptr;
  eng::Label* messageLabel = nullptr;
};

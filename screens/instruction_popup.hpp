#pragma once
// The how-to-play popup, in its first form: the page of the booster that level 6, 7 or 8
// unlocks, and Get, which closes it.
#include "app/screen_template.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"
#include "engine/scene/sprite.hpp"

class Instruction_Popup : public ScreenLayer {
 public:
  // A new popup whose page follows the current level.
  static eng::RefPtr<Instruction_Popup> create();
  // Builds the popup and gates input; always true.
  bool init() override;
  // The back key switches the popup's own back-key handling off.
  void onKeyReleased(eng::KeyCode key) override;
  // Get: tap sound and press animation, then the popup removes itself.
  void CallYes();

  eng::Layer* popupRoot = nullptr;
  eng::Sprite* pageSprite = nullptr;
  eng::MenuItemImage* getButton = nullptr;
};

#pragma once
// The how-to-play popup: the page of the booster that level 6 (undo), 7 (hint) or 8 (shuffle)
// unlocks, slid in over the running level, and Get, which closes it. It stores nothing.
#include "engine/scene/sprite.hpp"
#include "screens/popup_frame.hpp"

class Instruction_Popup : public PopupLayer {
 public:
  // The only factory: a new, initialised popup whose page follows the current level; null
  // only when the object cannot be allocated.
  static eng::RefPtr<Instruction_Popup> create();
  // Builds the dimmer, the sliding root, the page and the growing Get button, then gates
  // input; always true.
  bool init() override;
  // The back key only switches the popup's own back-key handling off; only Get closes it.
  void onKeyReleased(eng::KeyCode key) override;
  // Get: tap sound and press animation, then the popup removes itself.
  void CallYes();

  eng::Sprite* pageSprite = nullptr;
  eng::MenuItemImage* getButton = nullptr;
  eng::Menu* buttonMenu = nullptr;
};

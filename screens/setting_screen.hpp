#pragma once
// The pause popup over the running level: Continue, Restart, Theme and Home on a panel that
// pops in. It has no back-key handler; the key goes on to the play area beneath.
#include "engine/scene/menu.hpp"
#include "engine/scene/sprite.hpp"
#include "screens/popup_frame.hpp"

// The popup layer, added to the play area at z-order 1000 by its settings button.
class Setting_Screen : public PopupLayer {
 public:
  // Builds the popup (pop-in, open sound, dimmer, panel, buttons) and gates input; always true.
  bool init() override;

  // Press handlers: tap sound and press animation, then the button's deferred step.
  void ContinueAction();
  void CallRestart();
  void CallTheme();
  void CallHome();

  eng::Sprite* popupPanel = nullptr;
  eng::MenuItemImage* continueButton = nullptr;
  eng::MenuItemImage* homeButton = nullptr;
  eng::MenuItemImage* restartButton = nullptr;
  eng::MenuItemImage* themeButton = nullptr;
  eng::Menu* buttonMenu = nullptr;

 private:
  // Starts a press path (tap sound, `alsoPlay`, press animation, then the step) unless one is
  // already under way.
  void Press(eng::MenuItemImage* button, void (Setting_Screen::*action)(), const char* alsoPlay = nullptr);
  // Removes the popup; play goes on.
  void CloseSettings();
  // Pops the content out while the same level starts afresh behind a 0.5 s fade.
  void RestartWithFade();
  // Pushes the theme picker over the play scene; the popup waits beneath it, usable again.
  void OpenThemePicker();
  // The main menu in place of the level, without a transition.
  void GoHome();

  // True from a press until its step has run: a second press in the meantime is ignored.
  bool pressUnderWay = false;
};

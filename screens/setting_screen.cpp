#include "screens/setting_screen.hpp"

#include "app/globals.hpp"
#include "engine/services/audio.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"
#include "play/play_area.hpp"
#include "screens/main_screen.hpp"
#include "screens/theme_selection.hpp"

namespace {

constexpr double kFadeSeconds = 0.5;
constexpr double kRootMoveSeconds = 0.5;
constexpr double kPopOutStepSeconds = 0.1;
constexpr float kPopOutOvershoot = 1.5f;
constexpr const char* kOpenSound = "PopupOpenSound.mp3";
constexpr const char* kCloseSound = "PopupCloseSound.mp3";

void PlayOnce(const char* sound) { eng::audio::playEffect(sound, false, 1.0f, 0.0f, 1.0f); }

}  // namespace

bool Setting_Screen::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();

  // Root at scale 0 with its pop-in, then the dimmer on the popup itself: full size at once.
  BuildFrame(kPauseFrame);
  // The frame's back-out move; the root already stands at (0, 0), so nothing moves.
  popupRoot->runAction(eng::easeBackOut(eng::moveTo(kRootMoveSeconds, {0, 0})));
  PlayOnce(kOpenSound);

  eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("Setting_Popup.png");
  panel->setPosition(385 * sx, 587 * sy);
  panel->setScale(sx, sy);
  popupRoot->addChild(panel);
  popupPanel = panel.get();

  auto button = [&](const char* image, float y, void (Setting_Screen::*handler)(), eng::MenuItemImage*& field) {
    eng::RefPtr<eng::MenuItemImage> item =
        eng::MenuItemImage::create(image, image, [this, handler] { (this->*handler)(); });
    item->setPosition(387 * sx, y * sy);
    item->setScale(sx, sy);
    field = item.get();
    return item;
  };
  // The menu's order is Continue, Home, Restart, Theme.
  eng::RefPtr<eng::Menu> menu = eng::Menu::create({
      button("Setting_Continue.png", 674, &Setting_Screen::ContinueAction, continueButton),
      button("Setting_Home.png", 434, &Setting_Screen::CallHome, homeButton),
      button("Setting_Restart.png", 594, &Setting_Screen::CallRestart, restartButton),
      button("Setting_Theme.png", 514, &Setting_Screen::CallTheme, themeButton),
  });
  menu->setPosition(0, 0);
  popupRoot->addChild(menu);
  buttonMenu = menu.get();

  CommonTail();
  return true;
}

void Setting_Screen::Press(eng::MenuItemImage* button, void (Setting_Screen::*action)(), const char* alsoPlay) {
  // The popup leaves input on during its press paths, so a second press could start a second
  // path (a second picker pushed once the first has closed); it is ignored instead.
  if (pressUnderWay) return;
  pressUnderWay = true;
  Tap_Sound();
  if (alsoPlay) PlayOnce(alsoPlay);
  PressAnimation(
      *button, DesignScaleX(), DesignScaleY(), [this, action] { (this->*action)(); }, eng::RefPtr<eng::Ref>(this));
}

void Setting_Screen::ContinueAction() { Press(continueButton, &Setting_Screen::CloseSettings); }
void Setting_Screen::CallRestart() { Press(restartButton, &Setting_Screen::RestartWithFade, kCloseSound); }
void Setting_Screen::CallTheme() { Press(themeButton, &Setting_Screen::OpenThemePicker); }
void Setting_Screen::CallHome() { Press(homeButton, &Setting_Screen::GoHome); }

void Setting_Screen::CloseSettings() { ClosePopup(); }

void Setting_Screen::RestartWithFade() {
  popupRoot->runAction(eng::sequence({
      eng::scaleTo(kPopOutStepSeconds, PopupRootScaleX(kPopOutOvershoot), PopupRootScaleY(kPopOutOvershoot)),
      eng::scaleTo(kPopOutStepSeconds, 0, 0),
  }));
  // The new play area is built for SelectedPlayArea, which the popup leaves as it is.
  eng::Runtime::get().stage().replaceSceneWithFade(PlayArea::createScene(), kFadeSeconds);
}

void Setting_Screen::OpenThemePicker() {
  eng::Runtime::get().stage().pushScene(Theme_Selection::createScene());
  // The popup comes back at rest when the picker pops, and takes presses again.
  pressUnderWay = false;
}

void Setting_Screen::GoHome() { eng::Runtime::get().stage().replaceScene(MainScreen::createScene()); }

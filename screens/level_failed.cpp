/*
 * Shows the loss popup and offers two ways out of it. While init builds the panel, the text and
 * the button, Restart is kept at scale 0 and grows in later. A press goes through CallRestart and
 * its animation to ReplayLevel, which replaces the scene. The back key skips the animation and
 * goes straight to the level selection.
 */
#include "screens/level_failed.hpp"

#include "app/globals.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"
#include "play/play_area.hpp"
#include "screens/level_screen.hpp"

namespace {
constexpr float kMessageSize = 25;
constexpr double kRestartGrowSeconds = 0.1;
}  // namespace

bool LevelFailed::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();

  BuildFrame(kLossFrame);

  eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("QX_LF_Popup.png");
  panel->setPosition(382 * sx, 558 * sy);
  panel->setScale(sx, sy);
  popupRoot->addChild(panel);
  popupPanel = panel.get();

  eng::RefPtr<eng::MenuItemImage> restart =
      eng::MenuItemImage::create("QX_LF_Restart.png", "QX_LF_Restart.png", [this] { CallRestart(); });
  restart->setPosition(384 * sx, 411 * sy);
  // Restart starts growing after 1.5 s and reaches full size 0.1 s later, at 1.6 s.
  restart->setScale(0);
  restartButton = restart.get();

  eng::RefPtr<eng::Label> message = eng::Label::createTtf("Restart the current level", kGameFont, kMessageSize, {},
                                                          eng::HAlign::Center, eng::VAlign::Center);
  message->setPosition(384 * sx, 542 * sy);
  message->setScale(sx, sy);
  message->setTextColor({66, 34, 6});
  popupRoot->addChild(message);
  messageLabel = message.get();

  // At scale 0 Restart takes no taps: a touch there lands on the dimmer until it grows.
  restart->runAction(eng::sequence({eng::delay(kRestartAppearSeconds), eng::scaleTo(kRestartGrowSeconds, sx, sy)}));

  // Added after the panel and the message; the menu keeps the button alive once the local
  // references are gone.
  eng::RefPtr<eng::Menu> buttons = eng::Menu::create({restart});
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);
  buttonMenu = buttons.get();

  CommonTail();
  return true;
}

void LevelFailed::onKeyReleased(eng::KeyCode key) {
  if (key != eng::KeyCode::Back) return;
  eng::Runtime::get().stage().replaceScene(LevelScreen::createScene());
  setBackKeyEnabled(false);
}

void LevelFailed::CallRestart() {
  Tap_Sound();
  // The reference to this popup goes with the callback, which needs the popup when it runs.
  PressAnimation(
      *restartButton, DesignScaleX(), DesignScaleY(), [this] { ReplayLevel(); }, eng::RefPtr<eng::Ref>(this));
}

// SelectedPlayArea has not been changed by the loss, so the new play area is built for the same
// level.
void LevelFailed::ReplayLevel() { eng::Runtime::get().stage().replaceScene(PlayArea::createScene()); }

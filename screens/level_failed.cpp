#include "screens/level_failed.hpp"

#include "app/globals.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"

namespace {
constexpr std::uint8_t kDimmerOpacity = 230;
}  // namespace

bool LevelFailed::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();

  eng::RefPtr<eng::Layer> root = eng::Layer::create();
  root->setScale(static_cast<float>(1.2 * sx), static_cast<float>(1.2 * Scale_XY * sy));
  addChild(root, 2);
  popupRoot = root.get();

  // The dimmer takes every touch that begins on it: the board beneath does not react.
  eng::RefPtr<eng::MenuItemImage> dimmer = eng::MenuItemImage::create("BlackBG.png", "BlackBG.png");
  dimmer->setScale(2 * sx, 2 * sy);
  dimmer->setOpacity(kDimmerOpacity);
  eng::RefPtr<eng::Menu> dimmerMenu = eng::Menu::create({dimmer});
  dimmerMenu->setPosition(384 * sx, 512 * sy);
  popupRoot->addChild(dimmerMenu);

  eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("QX_LF_Popup.png");
  panel->setPosition(382 * sx, 558 * sy);
  popupRoot->addChild(panel);

  eng::RefPtr<eng::Label> message =
      eng::Label::createTtf("Restart the current level", "PellwinRounded-Bold.ttf", 25);
  message->setTextColor({66, 34, 6});
  message->setPosition(384 * sx, 542 * sy);
  popupRoot->addChild(message);

  eng::RefPtr<eng::MenuItemImage> restart =
      eng::MenuItemImage::create("QX_LF_Restart.png", "QX_LF_Restart.png", [this] { CallRestart(); });
  restart->setPosition(384 * sx, 411 * sy);
  restartButton = restart.get();
  eng::RefPtr<eng::Menu> buttons = eng::Menu::create({restart});
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);

  CommonTail();
  return true;
}

void LevelFailed::CallRestart() {
  Tap_Sound();
  PressAnimation(*restartButton, 1, 1, [this] { ReplayLevel(); }, eng::RefPtr<eng::Ref>(this));
}

void LevelFailed::ReplayLevel() { eng::Runtime::get().stage().replaceScene(PlayArea::createScene()); }

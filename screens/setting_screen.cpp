#include "screens/setting_screen.hpp"

#include "app/globals.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "screens/main_screen.hpp"

namespace {
constexpr std::uint8_t kDimmerOpacity = 230;
constexpr double kFadeSeconds = 0.5;
}  // namespace

bool Setting_Screen::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();

  eng::RefPtr<eng::MenuItemImage> dimmer = eng::MenuItemImage::create("BlackBG.png", "BlackBG.png");
  dimmer->setScale(2 * sx, 2 * sy);
  dimmer->setOpacity(kDimmerOpacity);
  eng::RefPtr<eng::Menu> dimmerMenu = eng::Menu::create({dimmer});
  dimmerMenu->setPosition(384 * sx, 512 * sy);
  addChild(dimmerMenu);

  eng::RefPtr<eng::Layer> root = eng::Layer::create();
  root->setScale(static_cast<float>(1.3 * sx), static_cast<float>(1.3 * Scale_XY * sy));
  addChild(root, 2);
  popupRoot = root.get();

  eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("Setting_Popup.png");
  panel->setPosition(385 * sx, 587 * sy);
  popupRoot->addChild(panel);

  auto item = [&](const char* image, float y, void (Setting_Screen::*action)(), eng::MenuItemImage*& field) {
    eng::RefPtr<eng::MenuItemImage> b = eng::MenuItemImage::create(image, image);
    b->setAction([this, b = b.get(), action] { Press(b, action); });
    b->setPosition(387 * sx, y * sy);
    field = b.get();
    return b;
  };
  eng::RefPtr<eng::Menu> buttons = eng::Menu::create({
      item("Setting_Continue.png", 674, &Setting_Screen::CloseSettings, continueButton),
      item("Setting_Home.png", 434, &Setting_Screen::GoHome, homeButton),
      item("Setting_Restart.png", 594, &Setting_Screen::RestartWithFade, restartButton),
  });
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);

  CommonTail();
  return true;
}

void Setting_Screen::Press(eng::MenuItemImage* button, void (Setting_Screen::*action)()) {
  Tap_Sound();
  PressAnimation(*button, 1, 1, [this, action] { (this->*action)(); }, eng::RefPtr<eng::Ref>(this));
}

void Setting_Screen::CloseSettings() { removeFromParent(); }

void Setting_Screen::RestartWithFade() {
  eng::Runtime::get().stage().replaceSceneWithFade(PlayArea::createScene(), kFadeSeconds);
}

void Setting_Screen::GoHome() { eng::Runtime::get().stage().replaceScene(MainScreen::createScene()); }

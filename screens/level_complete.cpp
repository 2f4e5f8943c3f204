#include "screens/level_complete.hpp"

#include <cstdio>

#include "app/globals.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "screens/main_screen.hpp"

namespace {
constexpr int kLastLevel = 120;
constexpr std::uint8_t kDimmerOpacity = 200;
}  // namespace

bool LevelComplete::init() {
  const int won = SelectedPlayArea;
  const float sx = DesignScaleX(), sy = DesignScaleY();

  eng::RefPtr<eng::Layer> root = eng::Layer::create();
  root->setScale(static_cast<float>(1.2 * sx), static_cast<float>(1.2 * Scale_XY * sy));
  addChild(root, 2);
  popupRoot = root.get();

  // The dimmer takes every touch that begins on it, so nothing beneath reacts.
  eng::RefPtr<eng::MenuItemImage> dimmer = eng::MenuItemImage::create("BlackBG.png", "BlackBG.png");
  dimmer->setScale(2 * sx, 2 * sy);
  dimmer->setOpacity(kDimmerOpacity);
  eng::RefPtr<eng::Menu> dimmerMenu = eng::Menu::create({dimmer});
  dimmerMenu->setPosition(384 * sx, 512 * sy);
  popupRoot->addChild(dimmerMenu);

  eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("QX_LCS_Popup.png");
  panel->setPosition(382 * sx, 558 * sy);
  popupRoot->addChild(panel);

  char text[32];
  std::snprintf(text, sizeof text, "Level %d", won);
  eng::RefPtr<eng::Label> label = eng::Label::createTtf(text, "PellwinRounded-Bold.ttf", 60);
  label->setTextColor({66, 34, 6});
  label->setPosition(384 * sx, 608 * sy);
  popupRoot->addChild(label);

  eng::RefPtr<eng::MenuItemImage> next =
      eng::MenuItemImage::create("QX_LCS_NEXT.png", "QX_LCS_NEXT.png", [this] { CallNext(); });
  next->setPosition(387 * sx, 423 * sy);
  nextButton = next.get();
  eng::RefPtr<eng::Menu> buttons = eng::Menu::create({next});
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);

  const int open = StoredInt(key::LevelOpen);
  SelectedPlayArea = won + 1;
  if (won >= open) StoreInt(key::LevelOpen, won + 1);

  CommonTail();
  return true;
}

void LevelComplete::CallNext() {
  Tap_Sound();
  PressAnimation(*nextButton, 1, 1, [this] { GoNextLevel(); }, eng::RefPtr<eng::Ref>(this));
}

void LevelComplete::GoNextLevel() {
  // The level selection takes the player on after the last level; until it exists, the main menu.
  eng::Runtime::get().stage().replaceScene(SelectedPlayArea > kLastLevel ? MainScreen::createScene()
                                                                         : PlayArea::createScene());
}

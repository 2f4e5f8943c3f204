#include "screens/main_screen.hpp"

#include "app/obj_class.hpp"
#include "engine/scene/sprite.hpp"

eng::RefPtr<eng::Scene> MainScreen::createScene() { return CreateSceneOf<MainScreen>(); }

bool MainScreen::init() {
  eng::RefPtr<eng::Sprite> background = eng::Sprite::create("QX_BG_1.png");
  background->setPosition(384, 512);
  addChild(background);
  CommonTail();
  return true;
}

void MainScreen::onKeyReleased(eng::KeyCode key) {
  if (key == eng::KeyCode::Back) ObjClass::exitGame();
}

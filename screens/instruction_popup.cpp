#include "screens/instruction_popup.hpp"

#include "app/globals.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/time/actions.hpp"

namespace {
constexpr std::uint8_t kDimmerOpacity = 230;

const char* PageOfLevel(int level) {
  switch (level) {
    case 7: return "QX_PA_instruction_2.png";
    case 8: return "QX_PA_instruction_3.png";
    default: return "QX_PA_instruction_1.png";
  }
}
}  // namespace

eng::RefPtr<Instruction_Popup> Instruction_Popup::create() { return BuildLayer<Instruction_Popup>(); }

bool Instruction_Popup::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();

  eng::RefPtr<eng::MenuItemImage> dimmer = eng::MenuItemImage::create("BlackBG.png", "BlackBG.png");
  dimmer->setScale(2 * sx, 2 * sy);
  dimmer->setOpacity(kDimmerOpacity);
  eng::RefPtr<eng::Menu> dimmerMenu = eng::Menu::create({dimmer});
  dimmerMenu->setPosition(384 * sx, 512 * sy);
  addChild(dimmerMenu);

  eng::RefPtr<eng::Layer> root = eng::Layer::create();
  addChild(root, 2);
  root->setPosition(0, 1200);
  root->runAction(eng::easeBackOut(eng::moveTo(0.5, {0, 0})));
  root->setScale(static_cast<float>(1.2 * sx), static_cast<float>(1.2 * Scale_XY * sy));
  popupRoot = root.get();

  eng::RefPtr<eng::Sprite> page = eng::Sprite::create(PageOfLevel(SelectedPlayArea));
  page->setPosition(395 * sx, 526 * sy);
  popupRoot->addChild(page);
  pageSprite = page.get();

  eng::RefPtr<eng::MenuItemImage> get =
      eng::MenuItemImage::create("QX_PA_Get.png", "QX_PA_Get.png", [this] { CallYes(); });
  get->setPosition(389 * sx, 360 * sy);
  get->setScale(0);
  get->runAction(eng::sequence({eng::delay(0.3), eng::easeBackOut(eng::scaleTo(0.2, sx, sy))}));
  getButton = get.get();
  eng::RefPtr<eng::Menu> buttons = eng::Menu::create({get});
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);

  CommonTail();
  return true;
}

void Instruction_Popup::onKeyReleased(eng::KeyCode key) {
  if (key == eng::KeyCode::Back) setBackKeyEnabled(false);
}

void Instruction_Popup::CallYes() {
  Tap_Sound();
  PressAnimation(*getButton, DesignScaleX(), DesignScaleY(), [this] { removeFromParent(); },
                 eng::RefPtr<eng::Ref>(this));
}

/*
 * Builds the how-to-play popup and handles its single button. The create call allocates the object
 * and runs init, which picks the page from SelectedPlayArea and adds the page and the button menu
 * under popupRoot. Get starts hidden and grows in, and a press runs CallYes, whose animation ends
 * in ClosePopup. The raw pointers kept in the members own nothing; the nodes belong to the scene
 * graph.
 */
#include "screens/instruction_popup.hpp"

#include <new>

#include "app/globals.hpp"
#include "engine/time/actions.hpp"

namespace {
constexpr double kGetDelaySeconds = 0.3;
constexpr double kGetGrowSeconds = 0.2;

// The page of the level: 7 (hint) and 8 (shuffle) have their own, every other level the
// first (undo, level 6).
const char* InstructionPageOfLevel(int level) {
  switch (level) {
    case 7:
      return "QX_PA_instruction_2.png";
    case 8:
      return "QX_PA_instruction_3.png";
    default:
      return "QX_PA_instruction_1.png";
  }
}

}  // namespace

eng::RefPtr<Instruction_Popup> Instruction_Popup::create() {
  eng::RefPtr<Instruction_Popup> popup(new (std::nothrow) Instruction_Popup());
  if (!popup) return nullptr;
  popup->touchPoint = {0, 0};
  // The result can be ignored because init has no failing path.
  popup->init();
  return popup;
}

bool Instruction_Popup::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();

  BuildFrame(kHowToPlayFrame);

  eng::RefPtr<eng::Sprite> page = eng::Sprite::create("QX_PA_instruction_1.png");
  page->setPosition(395 * sx, 526 * sy);
  page->setScale(sx, sy);
  popupRoot->addChild(page);
  // Replaces the image the sprite was created with; levels other than 7 and 8 end up with the same
  // first page.
  page->setImage(InstructionPageOfLevel(SelectedPlayArea));
  pageSprite = page.get();

  eng::RefPtr<eng::MenuItemImage> get =
      eng::MenuItemImage::create("QX_PA_Get.png", "QX_PA_Get.png", [this] { CallYes(); });
  get->setPosition(389 * sx, 360 * sy);
  // Hidden until the action below has waited 0.3 s; the button is at full size 0.5 s after the
  // start, having briefly overshot it through the back easing.
  get->setScale(0);
  getButton = get.get();
  eng::RefPtr<eng::Menu> buttons = eng::Menu::create({get});
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);
  buttonMenu = buttons.get();
  get->runAction(
      eng::sequence({eng::delay(kGetDelaySeconds), eng::easeBackOut(eng::scaleTo(kGetGrowSeconds, sx, sy))}));

  CommonTail();
  return true;
}

void Instruction_Popup::onKeyReleased(eng::KeyCode key) {
  if (key == eng::KeyCode::Back) setBackKeyEnabled(false);
}

void Instruction_Popup::CallYes() {
  Tap_Sound();
  // The clean-up of the removal stops a second press's animation, so the popup goes once.
  PressAnimation(
      *getButton, DesignScaleX(), DesignScaleY(), [this] { ClosePopup(); }, eng::RefPtr<eng::Ref>(this));
}

#include "screens/reward_screen.hpp"

#include <cstdio>

#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/sprite.hpp"

namespace {

constexpr std::uint8_t kDimmerOpacity = 230;

struct Gift {
  int* counter;
  const char* storedKey;
};

Gift GiftOf(int rewardType) {
  switch (rewardType) {
    case 1: return {&TotalUndo, key::TotalUndo};
    case 2: return {&TotalShuffle, key::TotalShuffle};
    default: return {&TotalHint, key::TotalHint};
  }
}

}  // namespace

bool RewardScreen::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  rewardType = eng::rng::range(1, 3);

  eng::RefPtr<eng::MenuItemImage> dimmer = eng::MenuItemImage::create("BlackBG.png", "BlackBG.png");
  dimmer->setScale(2 * sx, 2 * sy);
  dimmer->setOpacity(kDimmerOpacity);
  eng::RefPtr<eng::Menu> dimmerMenu = eng::Menu::create({dimmer});
  dimmerMenu->setPosition(384 * sx, 512 * sy);
  addChild(dimmerMenu);

  eng::RefPtr<eng::Layer> root = eng::Layer::create();
  root->setPosition(0, 50);
  root->setScale(static_cast<float>(1.2 * sx), static_cast<float>(1.2 * Scale_XY * sy));
  addChild(root, 2);
  popupRoot = root.get();

  eng::RefPtr<eng::Sprite> boosterPanel = eng::Sprite::create("PA_Panel.png");
  boosterPanel->setPosition(600 * sx, 950 * sy);
  popupRoot->addChild(boosterPanel);
  char image[32];
  std::snprintf(image, sizeof image, "PA_Panel_Icon_%d.png", rewardType);
  eng::RefPtr<eng::Sprite> icon = eng::Sprite::create(image);
  icon->setPosition(boosterPanel->contentSize().width / 2, boosterPanel->contentSize().height / 2);
  boosterPanel->addChild(icon);

  eng::RefPtr<eng::Sprite> giftBox = eng::Sprite::create("RS_GiftBox_1.png");
  giftBox->setPosition(397 * sx, 566 * sy);
  popupRoot->addChild(giftBox);

  std::snprintf(image, sizeof image, "RS_WatchAds_%d.png", rewardType);
  eng::RefPtr<eng::MenuItemImage> watch = eng::MenuItemImage::create(image, image, [this] { Replace_Video(); });
  watch->setPosition(387 * sx, 249 * sy);
  eng::RefPtr<eng::MenuItemImage> close =
      eng::MenuItemImage::create("RS_Close.png", "RS_Close.png", [this] { CloseAction(); });
  close->setPosition(383 * sx, 157 * sy);
  eng::RefPtr<eng::MenuItemImage> claim =
      eng::MenuItemImage::create("RS_Claim.png", "RS_Claim.png", [this] { ClaimAction(); });
  claim->setPosition(387 * sx, 249 * sy);
  claim->setScale(0);
  watchButton = watch.get();
  closeButton = close.get();
  claimButton = claim.get();
  eng::RefPtr<eng::Menu> buttons = eng::Menu::create({watch, close, claim});
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);

  CommonTail();
  return true;
}

void RewardScreen::Replace_Video() {
  ObjClass::rewardAd();
  scheduleUpdate();
}

void RewardScreen::update(float) {
  if (isVideoFlag.load() != 1) return;
  isVideoFlag.store(0);
  isVideoRunning.store(false);
  unscheduleUpdate();
  AfterWatchAdsOpenGift();
}

void RewardScreen::AfterWatchAdsOpenGift() {
  watchButton->setScale(0);
  closeButton->setScale(0);
  claimButton->setScale(1);
  const Gift gift = GiftOf(rewardType);
  *gift.counter = StoredInt(gift.storedKey) + 1;
  StoreInt(gift.storedKey, *gift.counter);
}

void RewardScreen::ClaimAction() {
  Touch_Enable();
  removeFromParent();
}

void RewardScreen::CloseAction() { removeFromParent(); }

#pragma once
// The gift popup, in its first form: one extra booster, drawn at random, given once a
// rewarded video has earned its reward. It has no back-key handling.
#include "app/screen_template.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/menu.hpp"

class RewardScreen : public ScreenLayer {
 public:
  // Builds the popup and draws the booster; always true.
  bool init() override;
  // Polls the reward mailbox while a requested video runs.
  void update(float dt) override;
  // Watch: asks the host for a rewarded video and starts polling.
  void Replace_Video();
  // Opens the gift: the drawn booster's counter goes up by one, stored at once.
  void AfterWatchAdsOpenGift();
  // Claim: input back on, the popup goes and play goes on.
  void ClaimAction();
  // Close: the popup goes without a gift.
  void CloseAction();

  // 1 undo, 2 shuffle, 3 hint.
  int rewardType = 0;
  eng::Layer* popupRoot = nullptr;
  eng::MenuItemImage* watchButton = nullptr;
  eng::MenuItemImage* closeButton = nullptr;
  eng::MenuItemImage* claimButton = nullptr;
};

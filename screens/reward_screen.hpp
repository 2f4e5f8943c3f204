#pragma once
// The gift popup: one extra booster, drawn at random when the popup is built. Opened from the
// play area's gift button it waits for one rewarded video, and after Claim it closes and play
// goes on; opened from the win popup's Claim the gift is open at once, and after Claim the
// next level starts (the level selection after the last one). It has no back-key handler.
#include "engine/scene/label.hpp"
#include "engine/scene/menu.hpp"
#include "engine/scene/sprite.hpp"
#include "screens/video_wait.hpp"

class RewardScreen : public VideoWaitPopup {
 public:
  // Video: opened from play, the gift waits for a video. Claim: opened by the win popup's
  // Claim, the gift is open from the build on and Claim leaves the level.
  enum class Mode { Video, Claim };

  // Builds a gift popup in the mode (zeroed, touch point (0, 0), initialised); RewardGet is
  // set for the claim mode and cleared for the video mode. The caller adds it to its parent.
  // A popup built through BuildLayer<RewardScreen>() is in the video mode.
  static eng::RefPtr<RewardScreen> create(Mode mode);

  // Draws the booster, builds the popup and its loading overlay, opens the gift in the
  // claim mode, then gates input; always true.
  bool init() override;
  // Opens the gift: the drawn booster's counter goes up by one and is stored at once; the
  // panel keeps showing the old count until the claim.
  void AfterWatchAdsOpenGift();
  // Claim: input off for 0.9 s; the reward text flies to the booster panel (1.0 s), the
  // panel shows the new count, and 0.5 s later FinishClaim.
  void ClaimAction();
  // Close: the popup goes without a gift.
  void CloseAction();
  // Shows the drawn booster's raised counter on the panel.
  void ShowClaimedCount();
  // Ends the claim: in the claim mode the next level (or the level selection after level
  // 120) replaces the scene; in the video mode input comes back and the popup goes.
  void FinishClaim();

  Mode mode = Mode::Video;
  eng::Sprite* rays = nullptr;
  eng::Sprite* giftBox = nullptr;
  eng::Sprite* boosterPanel = nullptr;
  eng::Sprite* boosterIcon = nullptr;
  eng::MenuItemImage* watchButton = nullptr;
  eng::MenuItemImage* closeButton = nullptr;
  eng::MenuItemImage* claimButton = nullptr;
  eng::Menu* buttonMenu = nullptr;
  // The drawn booster: 1 undo, 2 shuffle, 3 hint.
  int rewardType = 0;
  eng::Label* countLabel = nullptr;
  eng::Sprite* titleSprite = nullptr;
  eng::Sprite* rewardText = nullptr;

 protected:
  // A video's reward opens the gift.
  void GrantReward() override { AfterWatchAdsOpenGift(); }

 private:
  // The counter of the drawn booster and its stored key.
  int& Counter() const;
  const char* CounterKey() const;
};

// Highest level number; a gift claimed past it leads to the level selection.
inline constexpr int kGiftLastLevel = 120;

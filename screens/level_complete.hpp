#pragma once
// The win popup over the play area: the level just won, the progress towards the next gift
// (one every tenth level), and Next, or Claim on every tenth level. Building it advances the
// current level and raises the highest unlocked level.
#include "engine/scene/label.hpp"
#include "engine/scene/progress_bar.hpp"
#include "engine/scene/sprite.hpp"
#include "screens/popup_frame.hpp"

class LevelComplete : public PopupLayer {
 public:
  // Levels of the game; above the last one Next leads to the level selection.
  static constexpr int kLastLevel = 120;

  // Builds the popup, advances SelectedPlayArea and "LevelOpen", prepares Next or Claim and
  // gates input; always true.
  bool init() override;
  // Back key: a new level selection at once, then the popup's own back key off.
  void onKeyReleased(eng::KeyCode key) override;
  // Next: tap sound and press animation, then GoNextLevel.
  void CallNext();
  // Replaces the scene by the play area of the current level (the level selection above 120).
  void GoNextLevel();
  // Claim: input off for 0.2 s, RewardGet set, press animation, then OpenGiftPopup.
  void CallClaim();
  // Builds the gift popup over this popup.
  void OpenGiftPopup();

  eng::Sprite* popupPanel = nullptr;
  eng::MenuItemImage* nextButton = nullptr;
  eng::MenuItemImage* claimButton = nullptr;
  eng::Menu* buttonMenu = nullptr;
  // Gift progress after this win, 10 to 100 in steps of 10.
  int percent = 0;
  eng::Label* levelLabel = nullptr;
  eng::Label* percentLabel = nullptr;
  eng::Sprite* progressBackground = nullptr;
  eng::ProgressBar* progressBar = nullptr;
  eng::Sprite* giftIcon = nullptr;
};

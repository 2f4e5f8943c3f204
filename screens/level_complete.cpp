/*
 * Builds the win popup, records the progress and leads on from the win. During init the level just
 * won is copied first, the display is built from that copy, and only then are SelectedPlayArea and
 * the stored LevelOpen advanced. The gift percentage decides which of two buttons in the same
 * place is visible. Next replaces the scene according to the advanced level, while Claim sets
 * RewardGet and opens the gift popup on top of this one.
 */
#include "screens/level_complete.hpp"

#include <cstdio>
#include <functional>
#include <vector>

#include "app/globals.hpp"
#include "engine/scene/particles.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"
#include "play/play_area.hpp"
#include "screens/level_screen.hpp"
#include "screens/reward_screen.hpp"

namespace {

constexpr float kLevelLabelSize = 60;
constexpr float kPercentLabelSize = 20;
// This and the next two constants belong together: 10 levels of 10 percent make 100. Changing one
// alone would break the match between the bar and the Claim test in init.
constexpr int kGiftEveryLevels = 10;
constexpr int kPercentStep = 10;
constexpr int kFullPercent = 100;
constexpr double kFillDelaySeconds = 0.1;
constexpr double kFillSeconds = 1.0;
constexpr double kPulseStepSeconds = 0.3;
constexpr double kPulsePauseSeconds = 0.5;
constexpr double kClaimLockSeconds = 0.2;
constexpr float kPulseWide = 1.2f;

// The vector holds the counted reference until the menu takes the items over, so the returned raw
// pointer stays usable only while the vector, or later the menu, keeps the button.
eng::MenuItemImage* AddButton(std::vector<eng::RefPtr<eng::MenuItemImage>>& items, const char* image,
                              std::function<void()> action, float x, float y) {
  eng::RefPtr<eng::MenuItemImage> b = eng::MenuItemImage::create(image, image, std::move(action));
  b->setPosition(x, y);
  items.push_back(b);
  return b.get();
}

// Gift progress after winning the level: (level mod 10) x 10, and 100 on every tenth level.
int GiftPercentOfLevel(int level) {
  // Level 13 gives 3 x 10 = 30; level 20 gives 0, which is turned into 100 so that the bar shows
  // full instead of empty.
  const int p = (level % kGiftEveryLevels) * kPercentStep;
  return p == 0 ? kFullPercent : p;
}

}  // namespace

bool LevelComplete::init() {
  // Taken before SelectedPlayArea is advanced further down; the label, the percentage and the
  // unlock test all need the level that was won.
  const int won = SelectedPlayArea;
  const float sx = DesignScaleX(), sy = DesignScaleY();

  BuildFrame(kWinFrame);

  eng::RefPtr<eng::ParticleEmitter> particles = eng::ParticleEmitter::create("full_particle2.plist");
  particles->setPosition(384 * sx, 1024 * sy);
  particles->setScale(sx, sy);
  popupRoot->addChild(particles);

  eng::RefPtr<eng::Sprite> panel = eng::Sprite::create("QX_LCS_Popup.png");
  panel->setPosition(382 * sx, 558 * sy);
  panel->setScale(sx, sy);
  popupRoot->addChild(panel);
  popupPanel = panel.get();

  std::vector<eng::RefPtr<eng::MenuItemImage>> items;
  nextButton = AddButton(
      items, "QX_LCS_NEXT.png", [this] { CallNext(); }, 387 * sx, 423 * sy);
  nextButton->setScale(sx, sy);
  // Claim lies above Next at the same place; at scale 0 it is hidden and takes no taps.
  claimButton = AddButton(
      items, "QX_LCS_Claim.png", [this] { CallClaim(); }, 387 * sx, 423 * sy);
  claimButton->setScale(0);

  char text[32];
  std::snprintf(text, sizeof text, "Level %d", won);
  eng::RefPtr<eng::Label> level = eng::Label::createTtf(text, kGameFont, kLevelLabelSize);
  level->setTextColor({66, 34, 6});
  level->setPosition(384 * sx, 608 * sy);
  level->setScale(sx, sy);
  popupRoot->addChild(level);
  levelLabel = level.get();

  eng::RefPtr<eng::Sprite> barBackground = eng::Sprite::create("QX_LCS_ProgressBG.png");
  barBackground->setPosition(355 * sx, 531 * sy);
  barBackground->setScale(sx, sy);
  popupRoot->addChild(barBackground);
  progressBackground = barBackground.get();

  percent = GiftPercentOfLevel(won);
  // The bar fills by this win's share only: from 20 to 30 after level 13, from 90 to 100 after
  // level 20. As percent is at least 10, the start is never negative.
  const float from = static_cast<float>(percent - kPercentStep), to = static_cast<float>(percent);

  // The bar and the label live in the background's own space (origin at its lower-left corner).
  const eng::Size bg = barBackground->contentSize();
  eng::RefPtr<eng::ProgressBar> bar = eng::ProgressBar::create("QX_LCS_Progress.png");
  bar->setPercent(from);
  bar->setPosition(bg.width / 2, bg.height / 2);
  barBackground->addChild(bar);
  bar->runAction(eng::sequence({eng::delay(kFillDelaySeconds), eng::progressFromTo(kFillSeconds, from, to)}));
  progressBar = bar.get();

  std::snprintf(text, sizeof text, "%d%%", percent);
  eng::RefPtr<eng::Label> percentText = eng::Label::createTtf(text, kGameFont, kPercentLabelSize);
  percentText->enableBold();
  percentText->setTextColor({255, 255, 255});
  // No sx or sy here, since the background's own scale already applies to its children.
  percentText->setPosition(175, 9);
  barBackground->addChild(percentText);
  percentLabel = percentText.get();

  eng::RefPtr<eng::Sprite> gift = eng::Sprite::create("QX_LCS_Gift.png");
  gift->setPosition(531 * sx, 520 * sy);
  gift->setScale(sx, static_cast<float>(static_cast<double>(Scale_XY) * sy));
  popupRoot->addChild(gift);
  giftIcon = gift.get();

  eng::RefPtr<eng::Menu> buttons = eng::Menu::create(std::move(items));
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);
  buttonMenu = buttons.get();

  // Progress: the next level is current; the highest unlocked level only ever rises.
  const int levelOpen = StoredInt(key::LevelOpen);
  SelectedPlayArea = won + 1;
  // Replaying an old level must not lower the unlock: with 12 open, winning level 5 stores
  // nothing, while winning level 12 stores 13.
  if (won >= levelOpen) StoreInt(key::LevelOpen, won + 1);

  // One round takes 1.4 s: stretched in width, then in height, back to rest, then a pause.
  nextButton->runAction(eng::repeatForever(eng::sequence({
      eng::scaleTo(kPulseStepSeconds, kPulseWide * sx, sy),
      eng::scaleTo(kPulseStepSeconds, sx, kPulseWide * sy),
      eng::scaleTo(kPulseStepSeconds, sx, sy),
      eng::delay(kPulsePauseSeconds),
  })));
  if (percent == kFullPercent) {
    // The pulse has to stop before the scale is set to 0, or its next step would bring Next back
    // into view.
    nextButton->stopAllActions();
    nextButton->setScale(0);
    claimButton->setScale(sx, sy);
  }

  CommonTail();
  return true;
}

void LevelComplete::onKeyReleased(eng::KeyCode key) {
  if (key != eng::KeyCode::Back) return;
  eng::Runtime::get().stage().replaceScene(LevelScreen::createScene());
  // A gift popup that Claim opened goes with this popup before its claim has cleared the
  // flag; left set, the next gift popup of the play area would give its booster unasked.
  RewardGet = false;
  setBackKeyEnabled(false);
}

void LevelComplete::CallNext() {
  Tap_Sound();
  // The callback uses this popup, so a counted reference to it is handed over along with the
  // callback.
  PressAnimation(
      *nextButton, DesignScaleX(), DesignScaleY(), [this] { GoNextLevel(); }, eng::RefPtr<eng::Ref>(this));
}

void LevelComplete::GoNextLevel() {
  // The level was already advanced in init, so winning level 120 arrives here as 121 and leads to
  // the level selection. The conditional builds just the one scene that is needed.
  eng::Runtime::get().stage().replaceScene(SelectedPlayArea > kLastLevel ? LevelScreen::createScene()
                                                                         : PlayArea::createScene());
}

void LevelComplete::CallClaim() {
  Touch_Disable();
  scheduleOnce<&LevelComplete::Touch_Enable>(kClaimLockSeconds);
  // Set before the gift popup exists, because that popup is opened only from the animation's
  // callback.
  RewardGet = true;
  PressAnimation(
      *claimButton, DesignScaleX(), DesignScaleY(), [this] { OpenGiftPopup(); }, eng::RefPtr<eng::Ref>(this));
}

void LevelComplete::OpenGiftPopup() { addChild(RewardScreen::create(RewardScreen::Mode::Claim), kTopPopupZ); }

/*
 * Runs a gift from the random draw to the claimed booster. init draws the type, and that number
 * picks the images, the counter and the stored key through one table. The gift opens either from
 * GrantReward after a video or straight from init in the claim mode; both go through
 * AfterWatchAdsOpenGift, which stores the new count. The claim that follows is animation and
 * leaving: the text flies to the panel, the label catches up with the store, and FinishClaim picks
 * the way out by mode.
 */
#include "screens/reward_screen.hpp"

#include <cstdio>

#include "app/counters.hpp"
#include "app/globals.hpp"
#include "engine/core/random.hpp"
#include "engine/services/runtime.hpp"
#include "engine/stage/stage.hpp"
#include "engine/time/actions.hpp"
#include "play/play_area.hpp"
#include "screens/level_screen.hpp"

namespace {

constexpr float kCountLabelSize = 50;
constexpr int kRewardTextZ = 100;
constexpr double kPulseStepSeconds = 0.3;
constexpr double kPulsePauseSeconds = 0.5;
constexpr double kPulseStretch = 1.2;
constexpr double kCloseDelaySeconds = 2.0;
constexpr double kCloseGrowSeconds = 0.1;
constexpr double kClaimLockSeconds = 0.9;
constexpr double kFlightSeconds = 1.0;
constexpr double kAfterFlightSeconds = 0.5;

// What differs between the three gifts, by rewardType - 1.
struct GiftType {
  const char* watchImage;
  const char* panelIcon;
  const char* rewardTextImage;
  // Points at the shared global counter, so a change through the table is seen wherever that
  // global is read.
  int* counter;
  const char* storedKey;
};

constexpr GiftType kGiftTypes[] = {
    {"RS_WatchAds_1.png", "PA_Panel_Icon_1.png", "RS_Text_2.png", &TotalUndo, key::TotalUndo},
    {"RS_WatchAds_2.png", "PA_Panel_Icon_2.png", "RS_Text_3.png", &TotalShuffle, key::TotalShuffle},
    {"RS_WatchAds_3.png", "PA_Panel_Icon_3.png", "RS_Text_4.png", &TotalHint, key::TotalHint},
};

// rewardType must already be 1 to 3: init draws it before the first lookup, and its starting value
// of 0 would index before the table.
const GiftType& TypeOf(int rewardType) { return kGiftTypes[rewardType - 1]; }

// Buttons start at scale 0, so each stays unseen until an animation or the opening of the gift
// gives it a size.
eng::RefPtr<eng::MenuItemImage> Button(const char* image, std::function<void()> action, float x, float y) {
  eng::RefPtr<eng::MenuItemImage> item = eng::MenuItemImage::create(image, image, std::move(action));
  item->setPosition(x, y);
  item->setScale(0);
  return item;
}

void ShowNumber(eng::Label& label, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  label.setText(text);
}

void ReloadCounters() {
  TotalHint = StoredInt(key::TotalHint);
  TotalShuffle = StoredInt(key::TotalShuffle);
  TotalUndo = StoredInt(key::TotalUndo);
}

float Times(double a, double b) { return static_cast<float>(a * b); }

}  // namespace

eng::RefPtr<RewardScreen> RewardScreen::create(Mode mode) {
  eng::RefPtr<RewardScreen> popup(new RewardScreen());
  // The mode has to be set before init, which reads it for RewardGet and to decide whether the
  // gift opens at once.
  popup->mode = mode;
  popup->touchPoint = {0, 0};
  popup->init();
  return popup;
}

int& RewardScreen::Counter() const { return *TypeOf(rewardType).counter; }
const char* RewardScreen::CounterKey() const { return TypeOf(rewardType).storedKey; }

bool RewardScreen::init() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  // The flag follows the way the popup was opened, so that a flag left set by a claim that
  // never finished cannot turn a gift opened from play into a claim.
  RewardGet = mode == Mode::Claim;

  BuildFrame(kGiftFrame);
  ReloadCounters();
  rewardType = eng::rng::range(1, 3);
  const GiftType& type = TypeOf(rewardType);

  boosterPanel = AddSprite(*popupRoot, "PA_Panel.png", 600 * sx, 950 * sy, sx, sy);
  const eng::Size panelSize = boosterPanel->contentSize();
  // The icon is a child of the panel and inherits its design scale, hence the plain 1, 1 here.
  boosterIcon = AddSprite(*boosterPanel, type.panelIcon, panelSize.width / 2, panelSize.height / 2, 1, 1);
  eng::RefPtr<eng::Label> count = eng::Label::createTtf("", kGameFont, kCountLabelSize);
  ShowNumber(*count, *type.counter);
  count->setPosition(115, 29);
  boosterPanel->addChild(count);
  countLabel = count.get();

  rays = AddSprite(*popupRoot, "RS_Ray.png", 365 * sx, 590 * sy, sx, sy);
  titleSprite = AddSprite(*popupRoot, "RS_Text_1.png", 392 * sx, 854 * sy, sx, sy);
  // The image is a placeholder while the text is hidden; opening the gift sets the one for the
  // drawn type.
  rewardText = AddSprite(*popupRoot, "RS_Text_2.png", 388 * sx, 351 * sy, sx, sy, kRewardTextZ);
  rewardText->setVisible(false);
  giftBox = AddSprite(*popupRoot, "RS_GiftBox_1.png", 397 * sx, 566 * sy, sx, sy);

  eng::RefPtr<eng::MenuItemImage> watch = Button(
      type.watchImage, [this] { Replace_Video(); }, 387 * sx, 249 * sy);
  eng::RefPtr<eng::MenuItemImage> close = Button(
      "RS_Close.png", [this] { CloseAction(); }, 383 * sx, 157 * sy);
  // Claim shares the watch button's place; their scales decide which of the two is showing.
  eng::RefPtr<eng::MenuItemImage> claim = Button(
      "RS_Claim.png", [this] { ClaimAction(); }, 387 * sx, 249 * sy);
  watchButton = watch.get();
  closeButton = close.get();
  claimButton = claim.get();
  eng::RefPtr<eng::Menu> buttons = eng::Menu::create({watch, close, claim});
  buttons->setPosition(0, 0);
  popupRoot->addChild(buttons);
  buttonMenu = buttons.get();

  BuildLoadingOverlay();

  TurnRays(*rays);
  // The first step of the pulse grows the button from nothing.
  watchButton->runAction(eng::repeatForever(eng::sequence({
      eng::scaleTo(kPulseStepSeconds, Times(kPulseStretch, sx), sy),
      eng::scaleTo(kPulseStepSeconds, sx, Times(kPulseStretch, sy)),
      eng::scaleTo(kPulseStepSeconds, sx, sy),
      eng::delay(kPulsePauseSeconds),
  })));
  // Close stays at nothing for 2 s and is full size at 2.1 s, so the video offer stands alone at
  // first.
  closeButton->runAction(eng::sequence({eng::delay(kCloseDelaySeconds), eng::scaleTo(kCloseGrowSeconds, sx, sy)}));

  // This has to follow the two runAction calls above: opening the gift stops those animations, and
  // started afterwards they would grow the watch and close buttons back over the opened gift.
  if (mode == Mode::Claim) AfterWatchAdsOpenGift();

  CommonTail();
  return true;
}

void RewardScreen::AfterWatchAdsOpenGift() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  // Stopping comes before the scales are set to 0, otherwise the endless pulse or the delayed
  // growth would bring the buttons back.
  watchButton->stopAllActions();
  closeButton->stopAllActions();
  rewardText->setVisible(true);
  giftBox->setImage("RS_GiftBox_2.png");
  watchButton->setScale(0);
  closeButton->setScale(0);
  claimButton->setScale(sx, sy);
  // Reading the store first makes the addition start from the saved number, not from a global that
  // may have drifted.
  ReloadCounters();
  const GiftType& type = TypeOf(rewardType);
  rewardText->setImage(type.rewardTextImage);
  // The gift is the player's from here on, even if the popup is left without Claim.
  *type.counter = CounterAdd(*type.counter, 1);
  // With 4 stored, 5 is saved here while the panel still reads 4, until ShowClaimedCount.
  StoreInt(type.storedKey, *type.counter);
}

void RewardScreen::ClaimAction() {
  Touch_Disable();
  scheduleOnce<&ScreenLayer::Touch_Enable>(kClaimLockSeconds);
  // Both callbacks hold this reference, so the popup outlives its removal from the parent for as
  // long as the sequence exists.
  eng::RefPtr<eng::Ref> self(this);
  // Text and panel are both children of popupRoot, so the panel's position can serve as the target
  // unconverted. The count changes at 1.0 s and FinishClaim runs at 1.5 s.
  rewardText->runAction(eng::sequence({
      eng::moveTo(kFlightSeconds, boosterPanel->position()),
      eng::hide(),
      eng::call([this] { ShowClaimedCount(); }, self),
      eng::delay(kAfterFlightSeconds),
      eng::call([this] { FinishClaim(); }, self),
  }));
}

void RewardScreen::CloseAction() { ClosePopup(); }

void RewardScreen::ShowClaimedCount() {
  // The counter was raised when the gift opened; this reads it back and must not add again.
  Counter() = StoredInt(CounterKey());
  ShowNumber(*countLabel, Counter());
}

void RewardScreen::FinishClaim() {
  if (mode == Mode::Claim) {
    RewardGet = false;
    // Level 120 still opens a play area; 121 goes to the level selection. The popup goes with the
    // replaced scene, so this branch returns without closing it.
    eng::Runtime::get().stage().replaceScene(SelectedPlayArea > kGiftLastLevel ? LevelScreen::createScene()
                                                                               : PlayArea::createScene());
    return;
  }
  Touch_Enable();
  ClosePopup();
}

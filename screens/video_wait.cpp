/*
 * Puts up a dimmer and a spinner while a rewarded video is awaited, and pays out from the
 * per-frame poll. BuildLoadingOverlay has to run before the other methods, because they use the
 * node pointers it stores. The answer arrives through the globals isVideoRunning and isVideoFlag,
 * which the poll empties before it calls GrantReward.
 */
#include "screens/video_wait.hpp"

#include "app/globals.hpp"
#include "app/obj_class.hpp"
#include "engine/time/actions.hpp"

namespace {
constexpr std::uint8_t kLoadingOpacity = 180;
constexpr float kLoadingDimmerScale = 2;
constexpr float kSpinDegrees = 720;
constexpr double kSpinSeconds = 2.0;
}  // namespace

void VideoWaitPopup::BuildLoadingOverlay() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  eng::RefPtr<eng::MenuItemImage> dimmer = eng::MenuItemImage::create("BlackBG.png", "BlackBG.png");
  dimmer->setPosition(0, 0);
  dimmer->setScale(kLoadingDimmerScale * sx, kLoadingDimmerScale * sy);
  dimmer->setOpacity(kLoadingOpacity);
  eng::RefPtr<eng::Menu> menu = eng::Menu::create({dimmer});
  menu->setPosition(384 * sx, 512 * sy);
  menu->setVisible(false);
  popupRoot->addChild(menu, 0);

  eng::RefPtr<eng::Sprite> spinner = eng::Sprite::create("LF_loading.png");
  spinner->setPosition(384 * sx, 512 * sy);
  spinner->setScale(sx, sy);
  spinner->setVisible(false);
  spinner->runAction(eng::repeatForever(eng::rotateBy(kSpinSeconds, kSpinDegrees)));
  popupRoot->addChild(spinner, 0);

  // Plain pointers: popupRoot's child list keeps the nodes alive once the local RefPtrs are gone.
  loadingDimmer = dimmer.get();
  loadingMenu = menu.get();
  loadingSpinner = spinner.get();
}

void VideoWaitPopup::HideOverlay() {
  loadingMenu->setVisible(false);
  loadingSpinner->setVisible(false);
}

void VideoWaitPopup::Replace_Video() {
  isVideoRunning.store(false);
  ObjClass::rewardAd();
  loadingMenu->setVisible(true);
  loadingSpinner->setVisible(true);
  scheduleUpdate();
  scheduleOnce<&VideoWaitPopup::Video_NotAvailable>(kVideoTimeoutSeconds);
}

void VideoWaitPopup::update(float) {
  if (isVideoRunning.load()) {
    // A report sets both globals, so both are emptied; a flag left at 1 would make the next
    // request's first poll grant at once.
    isVideoRunning.store(false);
    isVideoFlag.store(0);
    unscheduleUpdate();
    HideOverlay();
    GrantReward();
  } else if (isVideoFlag.load() == 1) {
    unscheduleUpdate();
    HideOverlay();
    isVideoFlag.store(0);
    GrantReward();
  }
}

void VideoWaitPopup::Video_NotAvailable() {
  HideOverlay();
  isVideoFlag.store(0);
  isVideoRunning.store(false);
}

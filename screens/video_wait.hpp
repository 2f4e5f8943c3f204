#pragma once
// The rewarded-video wait shared by the gift popup and the theme picker: ask the host for a
// video, show the loading overlay, poll the reward mailbox every frame and grant on the
// first frame that finds a report; the overlay goes after 10.0 s, the poll goes on.
#include "screens/popup_frame.hpp"

class VideoWaitPopup : public PopupLayer {
 public:
  // The request: asks the host for a video, shows the overlay, starts the poll and (re)arms
  // the 10.0 s time-out.
  void Replace_Video();
  // The time-out: hides the overlay and empties the mailbox; the poll goes on.
  void Video_NotAvailable();
  // The per-frame poll of the reward mailbox.
  void update(float dt) override;

  eng::MenuItemImage* loadingDimmer = nullptr;
  eng::Menu* loadingMenu = nullptr;
  eng::Sprite* loadingSpinner = nullptr;

 protected:
  // Adds the hidden overlay to the popup root; call after all other content of the root.
  void BuildLoadingOverlay();
  // What the owner gives for an earned reward.
  virtual void GrantReward() = 0;

 private:
  void HideOverlay();
};

inline constexpr double kVideoTimeoutSeconds = 10.0;

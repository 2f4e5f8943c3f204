#pragma once
// The host bridge: the game's requests to the host application, and the host's report that
// a rewarded video has earned its reward.
#include <string>

class ObjClass {
 public:
  ObjClass() = delete;
  // Asks the host to play a rewarded video ("showReward").
  static void rewardAd();
  // Asks the host for its exit confirmation ("exitpopup").
  static void exitGame();
  // Opens the address in the system's browser or store; the result is ignored.
  static void MoreGameLink(std::string address);
};

// The host's reward report: fills the reward mailbox. Safe on any thread.
void AfterWatchAdsReward2();

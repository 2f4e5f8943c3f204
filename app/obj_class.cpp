/*
 * Passes the game's requests to the host and records its reward report in two atomics.
 */
#include "app/obj_class.hpp"

#include "app/game_application.hpp"
#include "app/globals.hpp"
#include "engine/services/host.hpp"

void ObjClass::rewardAd() { eng::host::callStaticVoid(AppActivityClassName, "showReward", "()V"); }

void ObjClass::exitGame() { eng::host::callStaticVoid(AppActivityClassName, "exitpopup", "()V"); }

void ObjClass::MoreGameLink(std::string address) {
  if (GameApplication* app = CurrentGameApplication()) app->engineApplication().openUrl(address);
}

void AfterWatchAdsReward2() {
  // Stored first, so a thread that sees isVideoRunning set by this call also sees the flag.
  isVideoFlag.store(1);
  isVideoRunning.store(true);
}

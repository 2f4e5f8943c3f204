// Continue after a rewarded video: room in the tray and new chances on the board.
#include "play/play_area.hpp"

namespace {

constexpr int kTilesReturned = 3;
constexpr double kCoverRefreshSeconds = 0.5;

}  // namespace

void PlayArea::AfterWatchVideo() {
  int returned = 0;
  for (int s = kTraySlots; s >= 1 && returned < kTilesReturned; --s) {
    if (trayKind[s] == 0) continue;
    SendTileHome(trayTile[s]);
    trayKind[s] = 0;
    trayTile[s] = 0;
    ++returned;
    scheduleOnce<&PlayArea::HideBlackImages>(kCoverRefreshSeconds);
  }
  ShuffleAllObject();
}

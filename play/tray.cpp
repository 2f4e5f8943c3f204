// The tray: taking a tile, packing, triples, win and loss.
#include "app/globals.hpp"
#include "engine/services/audio.hpp"
#include "engine/time/actions.hpp"
#include "play/play_area.hpp"
#include "screens/level_complete.hpp"
#include "screens/level_failed.hpp"
#include "screens/popup_frame.hpp"

namespace {

constexpr float kTrayTileScale = 0.7f;
constexpr double kReseatSeconds = 0.1;
constexpr double kTakeLockSeconds = 0.01;
constexpr double kVanishDelaySeconds = 0.1;
constexpr double kVanishSeconds = 0.1;
// Equals the delay plus the shrink, 0.1 + 0.1 s, so the packing after a triple starts once the
// removed tiles have shrunk away.
constexpr double kTripleLockSeconds = 0.2;
constexpr double kWinPopupDelaySeconds = 1.0;

}  // namespace

// The tile joins the right end of its own kind, so a triple shows up as three neighbouring slots.
// Slots count from 1, and 0 marks an empty one. With kinds 5, 5, 7 in slots 1 to 3, another 5
// takes slot 3 and the 7 shifts to slot 4. If target stays 0, the tile does not move and only the
// completion check is scheduled.
void PlayArea::TileGoPosition(int index) {
  const double d = moveDuration;
  const int kind = KindOf(index);

  int rightmost = 0;
  for (int s = kTraySlots - 1; s >= 1 && !rightmost; --s)
    if (trayKind[s] == kind) rightmost = s;

  int target = 0;
  if (rightmost) {
    if (trayKind[kTraySlots] == 0) {
      target = rightmost + 1;
      // Copies from the right so that no entry is overwritten before it has moved on; the last
      // slot is known to be empty here.
      for (int s = kTraySlots - 1; s >= target; --s) {
        trayKind[s + 1] = trayKind[s];
        trayTile[s + 1] = trayTile[s];
      }
    }
  } else {
    for (int s = 1; s <= kTraySlots && !target; ++s)
      if (trayKind[s] == 0) target = s;
  }

  if (target) {
    eng::Sprite* box = tileBox[index];
    box->setName(kTileTaken);
    const float sx = DesignScaleX(), sy = DesignScaleY();
    box->runAction(eng::sequence({
        eng::spawn({eng::scaleTo(d, kTrayTileScale * sx, kTrayTileScale * sy), eng::moveTo(d, trayPos[target])}),
        eng::call([this] { HideBlackImages(); }),
    }));
    trayKind[target] = kind;
    trayTile[target] = box->tag();

    // Tiles still in flight (this one included) land where their own move takes them; the
    // packing d later puts every tile in its final slot.
    int r = 0;
    for (int s = 1; s <= kTraySlots; ++s) {
      if (!trayTile[s]) continue;
      ++r;
      eng::Sprite* other = tileBox[trayTile[s]];
      if (other->runningActionCount() == 0) other->runAction(eng::moveTo(kReseatSeconds, trayPos[r]));
    }
    Touch_Disable();
    scheduleOnce<&PlayArea::Touch_Enable>(kTakeLockSeconds);
    scheduleOnce<&PlayArea::PanelArrange>(d);
  }
  scheduleOnce<&PlayArea::CheckLevelComplete>(d);
}

void PlayArea::PanelArrange() {
  int r = 0;
  for (int s = 1; s <= kTraySlots; ++s) {
    const int t = trayTile[s];
    if (!t) continue;
    // Cleared before the write below, because r + 1 can be this same slot. Since r + 1 never
    // exceeds s, no unread slot is overwritten: tiles in slots 1, 3 and 4 end up in 1, 2 and 3.
    trayKind[s] = 0;
    trayTile[s] = 0;
    tileBox[t]->runAction(eng::moveTo(kReseatSeconds, trayPos[r + 1]));
    trayKind[r + 1] = KindOf(t);
    trayTile[r + 1] = tileBox[t]->tag();
    ++r;
  }
  // Has to come before the loss test: a triple that fills the tray frees its three slots at once
  // and so averts the loss.
  TileCheckCondition();
  if (EmptyTraySlots() == 0) {
    Touch_Disable();
    CallLevelFailed();
  }
}

void PlayArea::TileCheckCondition() {
  // Relies on a packed tray, where nothing follows an empty slot. One call removes one triple; the
  // packing it schedules checks again for another.
  for (int s = 1; s <= kTraySlots - 2; ++s) {
    if (trayKind[s] != trayKind[s + 1] || trayKind[s] != trayKind[s + 2]) continue;
    if (trayKind[s] == 0) return;  // the first equal run is of empty slots: nothing to remove
    for (int k = s; k < s + 3; ++k) {
      tileBox[trayTile[k]]->runAction(
          eng::sequence({eng::delay(kVanishDelaySeconds), eng::scaleTo(kVanishSeconds, 0.0f), eng::hide()}));
      trayKind[k] = 0;
      trayTile[k] = 0;
    }
    Touch_Disable();
    scheduleOnce<&PlayArea::Touch_Enable>(kTripleLockSeconds);
    scheduleOnce<&PlayArea::PanelArrange>(kTripleLockSeconds);
    runAction(eng::sequence({eng::delay(kVanishDelaySeconds),
                             eng::call([] { eng::audio::playEffect("Tile_Cut.mp3", false, 1.0f, 0.0f, 1.0f); })}));
    return;
  }
}

void PlayArea::CheckLevelComplete() {
  for (int i = 1; i <= tileCount; ++i)
    if (IsOnBoard(i)) return;
  Touch_Disable();
  eng::audio::playEffect("Level Complete.mp3", false, 1.0f, 0.0f, 1.0f);
  scheduleOnce<&PlayArea::CallLevelComplete>(kWinPopupDelaySeconds);
}

void PlayArea::CallLevelFailed() {
  // Input comes on before the popup is built, because the popup's init sets its own input gate.
  Touch_Enable();
  addChild(BuildLayer<LevelFailed>(), kPopupZ);
}

void PlayArea::CallLevelComplete() {
  Touch_Enable();
  addChild(BuildLayer<LevelComplete>(), kPopupZ);
}

// The buttons of the play area: hint, undo, shuffle, settings and gift.
#include <cstdio>

#include "app/counters.hpp"
#include "app/globals.hpp"
#include "engine/time/actions.hpp"
#include "levels/tile_counts.hpp"
#include "play/permutation.hpp"
#include "play/play_area.hpp"
#include "screens/popup_frame.hpp"
#include "screens/reward_screen.hpp"
#include "screens/setting_screen.hpp"

namespace {

constexpr int kUnlockedOpacity = 255;
constexpr double kBoosterLockSeconds = 1.0;
constexpr double kPopupButtonLockSeconds = 0.5;
constexpr double kUndoCoverRefreshSeconds = 0.5;
constexpr double kReturnSeconds = 0.1;

bool Hit(const eng::Sprite* button, eng::Vec2 p) { return button->boundingBox().contains(p); }

}  // namespace

void PlayArea::onTouchEnded(const eng::Touch& touch) {
  // If the conversion yields no point, the hit tests below use the last stored touchPoint.
  if (auto p = toNodeSpace(touch.location)) touchPoint = *p;
  const float rx = ButtonRestX(), ry = ButtonRestY();
  // This reference goes along with the popup callbacks below, which capture this and need the
  // layer alive when they run.
  eng::RefPtr<eng::Ref> self(this);

  // A locked button fails the opacity test even when it is hit, and the touch then falls through
  // to the remaining buttons. At most one branch runs per touch.
  if (Hit(hintButton, touchPoint) && hintButton->opacity() == kUnlockedOpacity) {
    Tap_Sound();
    PressAnimation(*hintButton, rx, ry);
    if (TotalHint >= 1) {
      moveDuration = kHintFlightSeconds;
      CallHintMethod();
      // The lock follows whether or not a hint was found, since CallHintMethod reports nothing
      // back. Its 1.0 s outlasts the 0.3 s hint flight.
      Touch_Disable();
      scheduleOnce<&PlayArea::Touch_Enable>(kBoosterLockSeconds);
    }
  } else if (Hit(undoButton, touchPoint) && undoButton->opacity() == kUnlockedOpacity) {
    Tap_Sound();
    PressAnimation(*undoButton, rx, ry);
    if (TotalUndo >= 1) {
      // This refresh comes on top of the one SendTileHome runs when its 0.1 s flight ends.
      scheduleOnce<&PlayArea::HideBlackImages>(kUndoCoverRefreshSeconds);
      CallUndoMethod();
      Touch_Disable();
      scheduleOnce<&PlayArea::Touch_Enable>(kBoosterLockSeconds);
    }
  } else if (Hit(shuffleButton, touchPoint) && shuffleButton->opacity() == kUnlockedOpacity) {
    Tap_Sound();
    PressAnimation(*shuffleButton, rx, ry);
    if (TotalShuffle >= 1) {
      // The shuffle is paid for here and not inside ShuffleAllObject, because AfterWatchVideo
      // calls that method too and spends no booster.
      SpendBooster(TotalShuffle, key::TotalShuffle, shuffleCountLabel);
      ShuffleAllObject();
      Touch_Disable();
      scheduleOnce<&PlayArea::Touch_Enable>(kBoosterLockSeconds);
    }
  } else if (Hit(settingsButton, touchPoint)) {
    Tap_Sound();
    Touch_Disable();
    scheduleOnce<&PlayArea::Touch_Enable>(kPopupButtonLockSeconds);
    PressAnimation(
        *settingsButton, rx, ry, [this] { addChild(BuildLayer<Setting_Screen>(), kPopupZ); }, self);
  } else if (Hit(giftButton, touchPoint)) {
    Tap_Sound();
    Touch_Disable();
    scheduleOnce<&PlayArea::Touch_Enable>(kPopupButtonLockSeconds);
    PressAnimation(
        *giftButton, rx, ry, [this] { addChild(BuildLayer<RewardScreen>(), kPopupZ); }, self);
  }
}

void PlayArea::SpendBooster(int& counter, const char* storedKey, eng::Label* label) {
  // The count starts from the stored value, not from the counter passed in, which may be up to a
  // refresh old. With 3 in the counter and 5 in the store, the result is 4.
  counter = CounterAdd(StoredInt(storedKey), -1);
  StoreInt(storedKey, counter);
  char text[16];
  std::snprintf(text, sizeof text, "%d", counter);
  label->setText(text);
}

void PlayArea::SendTileHome(int t) {
  eng::Sprite* box = tileBox[t];
  box->setLocalZOrder(t);
  // The new name makes IsOnBoard true at once, before the flight ends. AfterWatchVideo relies on
  // this: its shuffle follows directly and includes the tiles still on their way home.
  box->setName(kTileReturned);
  const float scale = TileScaleOfLevel(SelectedPlayArea);
  const float sx = DesignScaleX(), sy = DesignScaleY();
  // Size and position change together, using the same scale and home position as PlaceTiles. The
  // shades are recomputed only after both have finished, when the tile is at rest.
  box->runAction(eng::sequence({
      eng::spawn({eng::scaleTo(kReturnSeconds, scale * sx, scale * sy), eng::moveTo(kReturnSeconds, TilePOS[t])}),
      eng::call([this] { HideBlackImages(); }),
  }));
}

void PlayArea::CallUndoMethod() {
  // The scan picks the last occupied slot, not the tile taken most recently. Emptying that slot
  // leaves no gap in a packed tray: with slots 1 to 4 filled, slot 4 is freed. An empty tray
  // returns before a booster is spent.
  int s = kTraySlots;
  while (s >= 1 && trayKind[s] == 0) --s;
  if (s < 1) return;
  SendTileHome(trayTile[s]);
  trayKind[s] = 0;
  trayTile[s] = 0;
  SpendBooster(TotalUndo, key::TotalUndo, undoCountLabel);
}

void PlayArea::CallHintMethod() {
  bool anyInFirstFive = false;
  for (int s = 1; s <= 5; ++s)
    if (trayKind[s] != 0) anyInFirstFive = true;

  if (anyInFirstFive) {
    // Phase A: complete a pair with one board tile, or a single with two.
    for (int s = 1; s <= 5; ++s) {
      // Stopping at slot 5 keeps the look at the right neighbour within slot 6.
      if (trayKind[s] == 0) continue;
      const int kind = KindOf(trayTile[s]);
      // Only the next slot is compared, so a pair counts as one when its tiles lie side by side.
      // An empty neighbour holds 0 and cannot match, as kinds start at 1.
      const bool pair = trayKind[s + 1] == kind;
      const int needed = pair ? 1 : 2;
      int found = 0;
      for (int j = tileCount; j >= 1 && found < needed; --j)
        if (IsOnBoard(j) && KindOf(j) == kind) ++found;
      // Counting comes before any move, so a hint never starts a triple it cannot finish. A single
      // tile in a tray with six slots filled needs two places but has one, so the search goes on
      // to the next slot.
      if (found < needed || EmptyTraySlots() < needed) continue;
      CallHint2Method(needed, trayTile[s], s);
      SpendBooster(TotalHint, key::TotalHint, hintCountLabel);
      return;
    }
    // The tray holds tiles but none can be completed, so no booster is spent.
    return;
  }

  // Phase B: an empty tray takes the highest board tile and the two highest of its kind.
  SpendBooster(TotalHint, key::TotalHint, hintCountLabel);
  for (int i = tileCount; i >= 1; --i) {
    if (!IsOnBoard(i)) continue;
    const int kind = KindOf(i);
    int matches = 0;
    for (int j = tileCount; j >= 1; --j) {
      if (j == i || !IsOnBoard(j) || KindOf(j) != kind) continue;
      ++matches;
      tileBox[j]->setLocalZOrder(kTakenTileZ);
      TileGoPosition(j);
      // Tile i flies last, once two partners are found. With tile 40 highest and its kind also on
      // 33 and 12, the order is 33, 12, 40.
      if (matches == 2) {
        TileGoPosition(i);
        tileBox[i]->setLocalZOrder(kTakenTileZ);
        return;
      }
    }
    if (matches == 0) return;
  }
}

void PlayArea::CallHint2Method(int count, int trayTileIndex, int slot) {
  // The kind is read once before the loop, because each tile taken can change what the slot holds.
  const int kind = KindOf(trayTile[slot]);
  int taken = 0;
  for (int j = tileCount; j >= 1 && taken < count; --j) {
    if (!IsOnBoard(j) || KindOf(j) != kind || j == trayTileIndex) continue;
    tileBox[j]->setLocalZOrder(kTakenTileZ);
    TileGoPosition(j);
    ++taken;
  }
}

void PlayArea::ShuffleAllObject() {
  int m = 0;
  // Only the kinds change hands, so the number of tiles of each kind on the board stays the same.
  // Kinds {4, 4, 7} with perm {3, 1, 2} become 7, 4, 4.
  for (int i = 1; i <= tileCount; ++i)
    if (tileBox[i]->isVisible() && IsOnBoard(i)) shuffleKinds[++m] = KindOf(i);
  // Check_Arry_DUP2 reads this field, so it must be set before that call.
  shuffleCount = m;
  for (int r = 1; r <= m; ++r) perm[r] = DrawRank(m);
  Check_Arry_DUP2();

  int r = 0;
  for (int i = 1; i <= tileCount; ++i) {
    // The filter must match the one in the first pass, so that r ends exactly at m.
    if (!tileBox[i]->isVisible() || !IsOnBoard(i)) continue;
    const int kind = shuffleKinds[perm[++r]];
    char image[32];
    std::snprintf(image, sizeof image, "QX_PA_Icon_%d.png", kind);
    tileIcon[i]->setImage(image);
    tileIcon[i]->setTag(kind);
  }
}

void PlayArea::Check_Arry_DUP2() { RedrawDuplicates(perm, shuffleCount); }

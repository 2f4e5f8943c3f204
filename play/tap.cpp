// Covering, the tile tap and the level-1 tutorial.
#include "app/globals.hpp"
#include "engine/services/audio.hpp"
#include "engine/time/actions.hpp"
#include "play/covering.hpp"
#include "play/play_area.hpp"

namespace {

// The tutorial's tiles are taken 9, 8, ..., 1; these ranks make 9-8-7, 6-5-4 and 3-2-1
// three triples (ranks 1-6 share the first kind, 7-9 the next).
constexpr int kTutorialTiles = 9;
// Indexed by tile, with entry 0 unused. Tiles 9, 8, 7 get ranks 6, 2, 3, all of the first kind;
// tiles 6, 5, 4 get 9, 7, 8, the next kind. The values are still 1 to 9 without repeats.
constexpr int kTutorialRanks[kTutorialTiles + 1] = {0, 4, 5, 1, 8, 7, 9, 3, 2, 6};
// Where the hand points, relative to its tile's position.
constexpr eng::Vec2 kHandOffset{10, -35};
constexpr float kHandGlobalZ = 3;
constexpr double kHandFrameSeconds = 0.5;

bool TutorialPending() { return SelectedPlayArea == 1 && !StoredBool(key::PlayAreaFirstIndication); }

}  // namespace

void PlayArea::HideBlackImages() {
  eng::Vec2 centre[kTileArraySize];
  eng::Rect box[kTileArraySize];
  bool covers[kTileArraySize], covered[kTileArraySize];
  for (int i = 1; i <= tileCount; ++i) {
    centre[i] = tileBox[i]->position();
    // Only a tile at rest on the board covers; a flying one covers nothing until it lands.
    covers[i] = IsOnBoard(i) && tileBox[i]->runningActionCount() == 0;
    // Boxes of tiles that do not cover are not filled in, because CoverTiles reads a box only
    // where covers is true.
    if (covers[i]) box[i] = tileBox[i]->boundingBox();
  }
  CoverTiles(tileCount, centre, box, covers, covered);
  for (int i = 1; i <= tileCount; ++i) tileShade[i]->setVisible(covered[i]);
}

bool PlayArea::onTouchBegan(const eng::Touch& touch) {
  const auto point = boardLayer->toNodeSpace(touch.location);
  if (!point) return true;
  touchPoint = *point;
  const bool tutorial = TutorialPending();
  int chosen = 0;
  // Stops at the lowest-numbered tile that is hit, visible, unshaded and still on the board, so
  // one touch takes at most one tile.
  for (int i = 1; i <= tileCount && !chosen; ++i) {
    eng::Sprite* box = tileBox[i];
    if (!box->boundingBox().contains(touchPoint) || !box->isVisible() || tileShade[i]->isVisible() || !IsOnBoard(i))
      continue;
    if (tutorial && i != handTarget) continue;
    chosen = i;
  }
  if (!chosen) return true;

  eng::audio::playEffect("Tap (2).mp3", false, 1.0f, 0.0f, 1.0f);
  tileBox[chosen]->setLocalZOrder(kTakenTileZ);
  moveDuration = kTapFlightSeconds;
  TileGoPosition(chosen);
  // Refreshed after the take, since a tile marked taken or in flight stops covering the ones below
  // it.
  HideBlackImages();

  if (tutorial) {
    // Taking tile 9 moves the hand to tile 8, and so on; after tile 1 the target is 0, the hand
    // stays hidden and the stored flag ends the tutorial.
    --handTarget;
    hand->setVisible(false);
    if (handTarget > 0) {
      hand->setVisible(true);
      hand->setPosition(tileBox[handTarget]->position() + kHandOffset);
    } else {
      StoreBool(key::PlayAreaFirstIndication, true);
    }
  }
  return true;
}

void PlayArea::CreateHand() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  eng::RefPtr<eng::Sprite> h = eng::Sprite::create("PA_Hand_1.png");
  h->setPosition(384 * sx, 512 * sy);
  h->setScale(sx, sy);
  h->setGlobalZOrder(kHandGlobalZ);
  h->setVisible(false);
  boardLayer->addChild(h);
  hand = h.get();

  if (!TutorialPending() || tileCount < kTutorialTiles) return;
  handTarget = kTutorialTiles;
  // Overwrites the first nine entries left by DrawPermutation, so this has to run before
  // ItemTextureChange deals the kinds.
  for (int i = 1; i <= kTutorialTiles; ++i) perm[i] = kTutorialRanks[i];
  hand->setVisible(true);
  hand->setPosition(tileBox[handTarget]->position() + kHandOffset);
}

void PlayArea::StartHandAnimation() {
  hand->runAction(eng::repeatForever(eng::frameAnimation({"PA_Hand_1.png", "PA_Hand_2.png"}, kHandFrameSeconds)));
}

// Board set-up: the tiles, the level layout layer, the permutation and the dealing of kinds.
#include <cstdio>

#include "app/globals.hpp"
#include "engine/core/random.hpp"
#include "levels/data_file_l1.hpp"
#include "levels/data_file_l2.hpp"
#include "levels/data_file_l3.hpp"
#include "levels/tile_counts.hpp"
#include "play/permutation.hpp"
#include "play/play_area.hpp"

namespace {

// Scale of a tile box before the level's tile scale is known.
constexpr float kBuildTileScale = 0.8f;
// Scale of a tile's picture relative to its box.
constexpr float kIconScale = 0.8f;
// The start kind is drawn from 1 to this.
constexpr int kHighestStartKind = 50;

// How many consecutive ranks share one kind.
int BlockSizeOfLevel(int level) {
  // Each length is a multiple of three, so a full block of ranks deals its kind in whole triples.
  // Level 12 gives 9, level 13 gives 6 and level 14 gives 9 again.
  switch (level) {
    case 10:
    case 17:
    case 19:
    case 22:
    case 35:
    case 36:
    case 58:
      return 12;
    default:
      return (level == 12 || level >= 14) ? 9 : 6;
  }
}

}  // namespace

void PlayArea::CreateTileBoxes() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  for (int i = 1; i <= tileCount; ++i) {
    eng::RefPtr<eng::Sprite> box = eng::Sprite::create("QX_PA_Box.png");
    box->setScale(kBuildTileScale * sx, kBuildTileScale * sy);
    boardLayer->addChild(box);
    // The array keeps a plain pointer, so the box must be a child of boardLayer before the local
    // reference goes out of scope.
    tileBox[i] = box.get();
  }
}

void PlayArea::BuildLayoutLayer() {
  const int level = SelectedPlayArea;
  eng::RefPtr<LevelLayoutLayer> layout;
  if (level <= 50) {
    layout = BuildLayer<DataFile_L1>();
  } else if (level <= 100) {
    layout = BuildLayer<DataFile_L2>();
  } else if (level <= 120) {
    layout = BuildLayer<DataFile_L3>();
  }
  if (layout) addChild(layout);
}

void PlayArea::PlaceTiles() {
  const float scale = TileScaleOfLevel(SelectedPlayArea);
  const float sx = DesignScaleX(), sy = DesignScaleY();
  for (int i = 1; i <= tileCount; ++i) {
    tileBox[i]->setScale(scale * sx, scale * sy);
    tileBox[i]->setPosition(TilePOS[i]);
  }
}

void PlayArea::DrawPermutation() {
  // Independent draws can repeat a rank, which the check below repairs. With 0 tiles the loop is
  // skipped, so DrawRank never divides by 0.
  for (int i = 1; i <= tileCount; ++i) perm[i] = DrawRank(tileCount);
  Check_Arry_DUP();
}

void PlayArea::Check_Arry_DUP() {
  DuplicateTracker duplicates(perm, tileCount);
  // With perm {2, 2, 3} the first equal pair is (1, 2), so entry 2 is redrawn. A 1 ends the loop;
  // a 3 makes entry 3 the next to change. The old value is saved first because the tracker must
  // take it out of its counts.
  while (const int j = duplicates.first()) {
    const int old = perm[j];
    Change_DUP_Val(j);
    duplicates.changed(j, old);
  }
}

void PlayArea::Change_DUP_Val(int index) { perm[index] = DrawRank(tileCount); }

void PlayArea::ItemTextureChange() {
  int kind = eng::rng::range(1, kHighestStartKind);
  const int block = BlockSizeOfLevel(SelectedPlayArea);
  for (int rank = 1; rank <= tileCount; ++rank) {
    kindByRank[rank] = kind;
    // A start of 10 with blocks of 6 gives ranks 1 to 6 kind 10 and ranks 7 to 12 kind 11, so
    // kinds can run past kHighestStartKind.
    if (rank % block == 0) ++kind;
  }
  for (int i = 1; i <= tileCount; ++i) {
    eng::Sprite* box = tileBox[i];
    box->setTag(i);
    // Higher-numbered tiles draw in front, in step with the rule that a tile covers only
    // lower-numbered ones.
    box->setLocalZOrder(i);
    const int k = kindByRank[perm[i]];
    const eng::Vec2 centre{box->contentSize().width / 2, box->contentSize().height / 2};

    char image[32];
    std::snprintf(image, sizeof image, "QX_PA_Icon_%d.png", k);
    eng::RefPtr<eng::Sprite> icon = eng::Sprite::create(image);
    icon->setPosition(centre);
    icon->setScale(kIconScale);
    // KindOf reads this tag, so it must agree with the picture.
    icon->setTag(k);
    box->addChild(icon);
    tileIcon[i] = icon.get();

    eng::RefPtr<eng::Sprite> shade = eng::Sprite::create("QX_PA_Black_Box.png");
    shade->setPosition(centre);
    box->addChild(shade);
    tileShade[i] = shade.get();
  }
}

// Prints every level's board as the game builds it: each tile's home position and the boxes
// of its tile and icon in drawing space, in hexadecimal floating point, so that two builds (a
// host and a cross target) can be compared bit for bit with diff.
//   layout_dump > layouts.txt
#include <cstdio>

#include "app/globals.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/services/store.hpp"
#include "levels/tile_counts.hpp"
#include "tests/app/shared_state.hpp"
#include "tests/levels/play_level.hpp"

namespace {

void printBox(const char* label, const eng::Node* n) {
  if (!n) {
    std::printf(" %s=none", label);
    return;
  }
  const eng::Rect b = eng::transformRect({{0, 0}, n->contentSize()}, n->nodeToWorld());
  std::printf(" %s=(%a,%a,%a,%a)", label, b.minX(), b.minY(), b.maxX(), b.maxY());
}

// Builds the level's play area as the game starts it and prints its board.
void dumpLevel(int level) {
  test::ResetSharedState();
  eng::headless::Harness h;
  const PlayArea* area = test::PlayLevel(h, level);
  const int n = TileCountOfLevel(level);
  std::printf("level %d tiles %d\n", level, n);
  if (!area) {
    std::printf("  no play area\n");
    return;
  }
  for (int i = 1; i <= n; ++i) {
    std::printf("  %d home=(%a,%a)", i, TilePOS[i].x, TilePOS[i].y);
    printBox("box", area->tileBox[i]);
    printBox("icon", area->tileIcon[i]);
    std::printf("\n");
  }
  h.stage().clear();
}

}  // namespace

int main() {
  for (int level = 1; level <= 120; ++level) dumpLevel(level);
  test::ResetSharedState();
  return 0;
}

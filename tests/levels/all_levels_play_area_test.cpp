#include <map>
#include <string>

#include "app/globals.hpp"
#include "engine/stage/stage.hpp"
#include "levels/tile_counts.hpp"
#include "play/play_area.hpp"
#include "tests/app/game_world.hpp"
#include "tests/levels/play_level.hpp"

namespace {

class EveryLevel : public test::GameWorld, public ::testing::WithParamInterface<int> {
 protected:
  PlayArea* Play(int level) { return test::PlayLevel(h, level); }
};

// Every level builds its board from its own layout: N tiles on the board at the positions its
// layout layer wrote, and every kind dealt a multiple of three times.
TEST_P(EveryLevel, BuildsItsBoardOfNTilesInTriples) {
  const int level = GetParam();
  const int n = TileCountOfLevel(level);
  PlayArea* area = Play(level);
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->boardLayer, nullptr);
  EXPECT_EQ(area->tileCount, n);

  std::map<int, int> kinds;
  for (int i = 1; i <= n; ++i) {
    const eng::Sprite* box = area->tileBox[i];
    ASSERT_NE(box, nullptr) << "tile " << i;
    EXPECT_EQ(box->parent(), area->boardLayer) << "tile " << i;
    EXPECT_EQ(box->position(), TilePOS[i]) << "tile " << i;
    EXPECT_NE(TilePOS[i], (eng::Vec2{0, 0})) << "tile " << i << " has no home";
    ASSERT_NE(area->tileIcon[i], nullptr) << "tile " << i;
    ++kinds[area->tileIcon[i]->tag()];
  }
  EXPECT_EQ(area->tileBox[n + 1], nullptr);
  for (const auto& [kind, count] : kinds) EXPECT_EQ(count % 3, 0) << "kind " << kind << " dealt " << count << " times";
}

INSTANTIATE_TEST_SUITE_P(Levels1To120, EveryLevel, ::testing::Range(1, 121),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace

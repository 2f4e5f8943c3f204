// Dealing: the permutation by redraw and the kinds in blocks of ranks.
#include <algorithm>
#include <map>
#include <set>

#include "levels/tile_counts.hpp"
#include "play/permutation.hpp"
#include "tests/play/play_world.hpp"

namespace {

std::map<int, int> KindCounts(const PlayArea& a) {
  std::map<int, int> counts;
  for (int i = 1; i <= a.tileCount; ++i) ++counts[a.tileIcon[i]->tag()];
  return counts;
}

class Dealing : public test::PlayWorld {};

class DealLevels1To10 : public Dealing, public ::testing::WithParamInterface<int> {};

TEST_P(DealLevels1To10, EveryKindComesInThreesForManySeeds) {
  const int level = GetParam();
  SkipTutorial();
  for (std::uint64_t seed = 1; seed <= 25; ++seed) {
    h.entropy.reseed(seed);
    SelectedPlayArea = level;
    eng::RefPtr<PlayArea> a = PlayArea::create();
    ASSERT_EQ(a->tileCount, TileCountOfLevel(level));
    std::set<int> ranks(a->perm + 1, a->perm + a->tileCount + 1);
    EXPECT_EQ(static_cast<int>(ranks.size()), a->tileCount) << "seed " << seed;
    for (const auto& [kind, count] : KindCounts(*a)) {
      EXPECT_EQ(count % 3, 0) << "seed " << seed << " kind " << kind;
      EXPECT_GE(kind, 1);
      EXPECT_LE(kind, 65);
    }
    for (int i = 1; i <= a->tileCount; ++i) {
      EXPECT_EQ(a->tileBox[i]->tag(), i);
      EXPECT_EQ(a->tileBox[i]->localZOrder(), i);
      EXPECT_EQ(a->tileIcon[i]->image(), "QX_PA_Icon_" + std::to_string(a->tileIcon[i]->tag()) + ".png");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, DealLevels1To10, ::testing::Range(1, 11));

// The block size shows in how many kinds a level has and how often the last one comes.
struct BlockCase {
  int level;
  int startKind;
  int kinds;
  int lastKindCount;
};

class Blocks : public Dealing, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(Blocks, ConsecutiveKindsFromTheStartKind) {
  const BlockCase& c = GetParam();
  SkipTutorial();
  h.entropy.rangeScript = {c.startKind};
  SelectedPlayArea = c.level;
  eng::RefPtr<PlayArea> a = PlayArea::create();
  const std::map<int, int> counts = KindCounts(*a);
  ASSERT_EQ(static_cast<int>(counts.size()), c.kinds);
  EXPECT_EQ(counts.begin()->first, c.startKind);
  EXPECT_EQ(counts.rbegin()->first, c.startKind + c.kinds - 1);
  EXPECT_EQ(counts.rbegin()->second, c.lastKindCount);
}

INSTANTIATE_TEST_SUITE_P(Levels, Blocks,
                         ::testing::Values(BlockCase{1, 7, 2, 3},      // 9 tiles: six and three
                                           BlockCase{10, 1, 7, 9},     // 81 tiles in blocks of 12
                                           BlockCase{12, 20, 13, 6},   // 114 tiles in blocks of 9
                                           BlockCase{13, 5, 15, 3},    // 87 tiles in blocks of 6
                                           BlockCase{49, 50, 16, 3}),  // 138 tiles: up to picture 65
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(Dealing, RedrawPermutesForEveryTileCount) {
  std::set<int> counts;
  for (int level = 1; level <= 120; ++level) counts.insert(TileCountOfLevel(level));
  int values[300];
  for (int n : counts) {
    for (int i = 1; i <= n; ++i) values[i] = DrawRank(n);
    RedrawDuplicates(values, n);
    std::vector<int> sorted(values + 1, values + n + 1);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 1; i <= n; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i - 1)], i) << "N = " << n;
  }
}

TEST_F(Dealing, CollisionKeepsTheEarlierEntryAndScansAgainFromTheStart) {
  // perm = 1, 1, 2 at first; perm[2] is redrawn (to 1 again, then to 3).
  h.entropy.arc4Script = {0, 3, 1, 3, 5};
  int values[4] = {};
  for (int i = 1; i <= 3; ++i) values[i] = DrawRank(3);
  RedrawDuplicates(values, 3);
  EXPECT_EQ((std::vector<int>{values[1], values[2], values[3]}), (std::vector<int>{1, 3, 2}));
  EXPECT_TRUE(h.entropy.arc4Script.empty());
}

TEST_F(Dealing, AMillionCollidingRedrawsNeedNoDeeperStack) {
  // A source that keeps answering the same value: every redraw collides again. The loop
  // gets through it; a recursion this deep would overflow the stack.
  h.entropy.arc4Script.assign(1'000'000, 0);
  h.entropy.arc4Script.push_back(1);
  int values[3] = {0, 1, 1};
  RedrawDuplicates(values, 2);
  EXPECT_EQ(values[2], 2);
  EXPECT_TRUE(h.entropy.arc4Script.empty());
}

TEST_F(Dealing, SameLevelTwiceSamePlacesOtherKinds) {
  SkipTutorial();
  SelectedPlayArea = 9;
  eng::RefPtr<PlayArea> first = PlayArea::create();
  eng::RefPtr<PlayArea> second = PlayArea::create();
  int differentKinds = 0;
  for (int i = 1; i <= first->tileCount; ++i) {
    EXPECT_EQ(first->tileBox[i]->position(), second->tileBox[i]->position());
    if (first->tileIcon[i]->tag() != second->tileIcon[i]->tag()) ++differentKinds;
  }
  EXPECT_GT(differentKinds, 0);
}

// A level the menus never start builds no board and does not crash.
class OutsideTheLevels : public Dealing, public ::testing::WithParamInterface<int> {};

TEST_P(OutsideTheLevels, SceneFallsBackToTheLevelSelection) {
  SelectedPlayArea = GetParam();
  eng::RefPtr<eng::Scene> s = PlayArea::createScene();
  ASSERT_EQ(s->children().size(), 1u);
  EXPECT_EQ(s->children()[0]->className(), "LevelScreen");

  eng::RefPtr<PlayArea> a = PlayArea::create();
  EXPECT_EQ(a->tileCount, 0);
  h.stage().runWithScene(eng::Scene::create());
  h.stage().runningScene()->addChild(a);
  h.runFor(1.5);
  h.tap({384, 512});
  h.step();
}

INSTANTIATE_TEST_SUITE_P(Levels, OutsideTheLevels, ::testing::Values(-3, 0, 121, 200));

}  // namespace

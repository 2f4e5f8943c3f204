// The level-1 tutorial: a fixed order of nine taps, shown by the hand, to the win.
#include "screens/level_complete.hpp"
#include "tests/play/play_world.hpp"

namespace {

class Tutorial : public test::PlayWorld {};

TEST_F(Tutorial, NineTapsInTheHandsOrderWinAndStoreTheKeyOnlyAtTheLast) {
  Play(1);
  ASSERT_EQ(area->handTarget, 9);
  ASSERT_TRUE(area->hand->isVisible());
  // Tiles 1-3 and 7-9 share one kind, 4-6 the other: the order makes three triples.
  for (int t : {2, 3, 7, 8, 9}) EXPECT_EQ(area->tileIcon[t]->tag(), area->tileIcon[1]->tag());
  for (int t : {5, 6}) EXPECT_EQ(area->tileIcon[t]->tag(), area->tileIcon[4]->tag());
  EXPECT_NE(area->tileIcon[1]->tag(), area->tileIcon[4]->tag());

  TapTile(8);  // uncovered, but not the hand's tile
  EXPECT_NE(area->tileBox[8]->name(), kTileTaken);
  EXPECT_TRUE(SoundFrames("Tap (2).mp3").empty());

  for (int t = 9; t >= 1; --t) {
    ASSERT_EQ(area->handTarget, t);
    EXPECT_EQ(area->hand->position(), (area->tileBox[t]->position() + eng::Vec2{10, -35}));
    EXPECT_FALSE(h.store().getBool(key::PlayAreaFirstIndication)) << "before tap " << 10 - t;
    TapTile(t);
    ASSERT_EQ(area->tileBox[t]->name(), kTileTaken) << "tile " << t;
    h.runFor(0.5);
  }
  EXPECT_TRUE(h.store().getBool(key::PlayAreaFirstIndication));
  EXPECT_FALSE(area->hand->isVisible());
  EXPECT_EQ(SoundFrames("Tile_Cut.mp3").size(), 3u);
  h.runFor(0.7);
  EXPECT_NE(ChildOf<LevelComplete>(), nullptr);
}

TEST_F(Tutorial, LeftBeforeTheNinthTapStartsAgainNextTime) {
  Play(1);
  for (int t = 9; t >= 5; --t) {
    TapTile(t);
    h.runFor(0.5);
  }
  EXPECT_FALSE(h.store().getBool(key::PlayAreaFirstIndication));
  Play(1);
  EXPECT_EQ(area->handTarget, 9);
  EXPECT_TRUE(area->hand->isVisible());
}

TEST_F(Tutorial, DoneTutorialShowsNoHand) {
  SkipTutorial();
  Play(1);
  EXPECT_EQ(area->handTarget, 0);
  EXPECT_FALSE(area->hand->isVisible());
  TapTile(8);
  EXPECT_EQ(area->tileBox[8]->name(), kTileTaken);
}

}  // namespace

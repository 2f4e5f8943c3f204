// The play area's scene: the board layer's transform, the HUD's counters, locks and
// background, and the input gate of the first second.
#include "screens/instruction_popup.hpp"
#include "tests/play/play_world.hpp"

namespace {

class PlayAreaScene : public test::PlayWorld {};

struct BoardCase {
  int level;
  eng::Vec2 scale;
  // Added after the scaling, so it shifts the drawn board by exactly this much and is not itself
  // scaled.
  float offsetX;
};

class BoardTransform : public PlayAreaScene, public ::testing::WithParamInterface<BoardCase> {};

// The point (384, 512) is the fixed point of the scaling. In level 14 a tile at (184, 300) would
// be drawn at x = 384 + 1.2 * (184 - 384) + 10 = 154 and y = 512 + 0.96 * (300 - 512) = 308.48.
TEST_P(BoardTransform, BoardIsDrawnScaledAboutTheWindowCentre) {
  const BoardCase& c = GetParam();
  SkipTutorial();
  Play(c.level, false);
  // TilePOS is global and refilled by each Play, so it must be read after the area is built; the
  // first and last tile stand for the board.
  for (int i : {1, area->tileCount}) {
    const eng::Vec2 p = TilePOS[i];
    const eng::Vec2 expected{384 + c.scale.x * (p.x - 384) + c.offsetX, 512 + c.scale.y * (p.y - 512)};
    const eng::Vec2 drawn = Drawn(i);
    EXPECT_NEAR(drawn.x, expected.x, 1e-3) << "tile " << i;
    EXPECT_NEAR(drawn.y, expected.y, 1e-3) << "tile " << i;
  }
  const eng::Vec2 hand = area->boardLayer->toDrawingSpace(area->hand->position());
  // No scale appears here because the hand's own x is expected to be 384, which scaling about the
  // centre leaves in place.
  EXPECT_NEAR(hand.x, 384 + c.offsetX, 1e-3) << "the hand moves with the board";
}

INSTANTIATE_TEST_SUITE_P(Levels, BoardTransform,
                         ::testing::Values(BoardCase{1, {1.2f, 0.96f}, 0}, BoardCase{14, {1.2f, 0.96f}, 10},
                                           BoardCase{17, {1.1f, 0.88f}, 0}, BoardCase{59, {1.1f, 0.88f}, 0}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(PlayAreaScene, FreshStoreShowsEveryBoosterLocked) {
  Play(3, false);
  EXPECT_EQ(area->levelLabel->text(), "LEVEL : 3");
  for (const eng::Sprite* b : {area->undoButton, area->hintButton, area->shuffleButton}) {
    EXPECT_EQ(b->image(), "QX_PA_Lock_Item.png");
    // Opacity 254 goes with the lock image, and the Unlock test below counts locked boosters by
    // this value alone.
    EXPECT_EQ(b->opacity(), 254);
  }
  for (const eng::Label* l : {area->undoCountLabel, area->hintCountLabel, area->shuffleCountLabel})
    EXPECT_FALSE(l->isVisible());
  EXPECT_EQ(ChildOf<Instruction_Popup>(), nullptr);
}

// The button is a pointer to member, so one test body can check whichever booster the level
// unlocks.
struct UnlockCase {
  int level;
  const char* storedKey;
  eng::Sprite* PlayArea::*button;
  const char* image;
  const char* page;
};

class Unlock : public PlayAreaScene, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(Unlock, FirstEntryUnlocksItsBoosterAndExplainsIt) {
  const UnlockCase& c = GetParam();
  Play(c.level, false);
  EXPECT_TRUE(h.store().getBool(c.storedKey));
  // The log holds writes in order as "key=value". With "flush" as its last entry, the unlock flag
  // was written before the store was flushed, and nothing was written after it.
  EXPECT_NE(std::find(storeLog.begin(), storeLog.end(), std::string(c.storedKey) + "=true"), storeLog.end());
  EXPECT_EQ(storeLog.back(), "flush");
  EXPECT_EQ((area->*c.button)->image(), c.image);
  EXPECT_EQ((area->*c.button)->opacity(), 255);
  int locked = 0;
  for (const eng::Sprite* b : {area->undoButton, area->hintButton, area->shuffleButton})
    if (b->opacity() == 254) ++locked;
  EXPECT_EQ(locked, 2) << "the other two stay locked";
  Instruction_Popup* popup = ChildOf<Instruction_Popup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->localZOrder(), 10000);
  EXPECT_EQ(popup->pageSprite->image(), c.page);

  // The store outlives the scene, so this entry finds the flag already set. Play replaces both
  // scene and area; popup belongs to the earlier scene and must not be used from here on.
  Play(c.level, false);
  h.step();
  EXPECT_EQ(ChildOf<Instruction_Popup>(), nullptr) << "a second entry opens no popup";
}

INSTANTIATE_TEST_SUITE_P(Levels, Unlock,
                         ::testing::Values(UnlockCase{6, key::UndoUnLock, &PlayArea::undoButton, "QX_PA_Undo.png",
                                                      "QX_PA_instruction_1.png"},
                                           UnlockCase{7, key::HintUnLock, &PlayArea::hintButton, "QX_PA_Hint.png",
                                                      "QX_PA_instruction_2.png"},
                                           UnlockCase{8, key::ShuffleUnLock, &PlayArea::shuffleButton,
                                                      "QX_PA_Replay.png", "QX_PA_instruction_3.png"}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(PlayAreaScene, BackgroundFollowsTheStoredThemeEveryFrame) {
  Play(2, false);
  h.step();
  EXPECT_EQ(area->background->image(), "QX_BG_1.png");
  h.store().setInt(key::SelectedTheme, 4);
  h.step();
  EXPECT_EQ(area->background->image(), "QX_BG_4.png");
  EXPECT_EQ(SelectedTheme, 4);
}

TEST_F(PlayAreaScene, StoredCountersShowWithinOneSecond) {
  UnlockBoosters();
  Play(2, false);
  // The new count is stored half a second after entry, so the label cannot have picked it up while
  // the area was being built. It replaces the 3 that the fixture stored.
  h.runFor(0.5);
  h.store().setInt(key::TotalHint, 9);
  h.runFor(0.5);
  EXPECT_EQ(area->hintCountLabel->text(), "9");
  EXPECT_EQ(TotalHint, 9);
}

TEST_F(PlayAreaScene, FirstSecondTakesNoInputThenTheBackKeyOnlySwitchesItselfOff) {
  SkipTutorial();
  Play(1, false);
  h.runFor(0.5);
  // Tile 9 has the highest number in this nine-tile level, so no other tile can cover it and only
  // the input gate can refuse the tap. The tap itself runs a frame, which puts the checks after
  // the next wait just past one second.
  TapTile(9);
  EXPECT_NE(area->tileBox[9]->name(), kTileTaken);
  h.runFor(0.5);
  EXPECT_TRUE(area->isBackKeyEnabled());
  h.key(eng::KeyCode::Back);
  h.step();
  EXPECT_FALSE(area->isBackKeyEnabled());
  EXPECT_EQ(h.stage().runningScene(), scene.get());
  // The same tap now succeeds, which shows that the back key turned off only its own handling and
  // left touches working.
  TapTile(9);
  EXPECT_EQ(area->tileBox[9]->name(), kTileTaken);
}

}  // namespace

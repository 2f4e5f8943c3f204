/*
 * Builds the screen of the selected level and keeps its HUD in step with the stored values.
 * createScene checks the level and wraps the layer, whose init loads the counters, builds the HUD
 * and the board, then lays out the tray, deals the kinds and sets the booster locks. The steps
 * share plain node pointers, so each one relies on the nodes made before it. Two scheduled
 * callbacks then refresh the background and the booster counts from the store. The small queries
 * at the end read a tile's state from its box's name and its icon's tag, which the booster code
 * uses as well.
 */
#include "play/play_area.hpp"

#include <cstdio>
#include <string>

#include "app/globals.hpp"
#include "engine/core/log.hpp"
#include "engine/time/actions.hpp"
#include "levels/tile_counts.hpp"
#include "screens/instruction_popup.hpp"
#include "screens/level_screen.hpp"
#include "screens/main_screen.hpp"
#include "screens/popup_frame.hpp"
#include "screens/theme_selection.hpp"

namespace {

constexpr float kLevelLabelSize = 30;
constexpr float kCounterLabelSize = 20;
// One step below full opacity is hardly visible, but the touch code compares with exactly 255 and
// so ignores the button.
constexpr int kLockedOpacity = 254;
constexpr int kBoardLayerOrder = 10;
constexpr float kOverlayGlobalZ = 3;
constexpr double kBoosterRefreshSeconds = 1.0;

// A product formed in double precision and rounded once to single precision.
float times(double a, double b) { return static_cast<float>(a * b); }

eng::Label* AddCounterLabel(eng::Sprite& button, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  eng::RefPtr<eng::Label> label = eng::Label::createTtf(text, kGameFont, kCounterLabelSize);
  label->setTextColor({0, 0, 0});
  // The position is in the button's own space, so the count moves and scales with the button
  // during press animations.
  label->setPosition(79, 72);
  button.addChild(label);
  return label.get();
}

void ShowCount(eng::Label* label, int value) {
  // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 is
  // enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  label->setText(text);
}

}  // namespace

eng::RefPtr<eng::Scene> PlayArea::createScene() {
  if (SelectedPlayArea < 1 || SelectedPlayArea > 120) {
    // The menus start only levels 1 to 120; anything else goes back to the level selection.
    eng::logMessage(eng::LogLevel::Error, "play",
                    "level " + std::to_string(SelectedPlayArea) + " is outside 1 to 120; showing the level selection");
    return LevelScreen::createScene();
  }
  eng::RefPtr<eng::Scene> scene = eng::Scene::create();
  // If no layer is created, the caller still gets a scene, but an empty one.
  if (eng::RefPtr<PlayArea> layer = create()) scene->addChild(layer);
  return scene;
}

eng::RefPtr<PlayArea> PlayArea::create() { return BuildLayer<PlayArea>(); }

float PlayArea::ButtonRestX() const { return DesignScaleX(); }
float PlayArea::ButtonRestY() const { return times(Scale_XY, DesignScaleY()); }

bool PlayArea::init() {
  const int level = SelectedPlayArea;
  const float sx = DesignScaleX(), sy = DesignScaleY();
  // The counters must be loaded before BuildHud, which prints them on the buttons.
  TotalHint = StoredInt(key::TotalHint);
  TotalShuffle = StoredInt(key::TotalShuffle);
  TotalUndo = StoredInt(key::TotalUndo);
  tileCount = TileCountOfLevel(level);  // 0 outside 1 to 120: an empty board
  moveDuration = kTapFlightSeconds;

  // The order is the rules': the layout layer writes TilePOS before the tiles are placed,
  // the tutorial fixes perm before the kinds are dealt, covering follows the dealing.
  BuildHud();
  // The boxes become children of boardLayer, which BuildHud has just created.
  CreateTileBoxes();
  // Shifting the whole layer moves the tiles and the tray panel together and leaves the TilePOS
  // values as they are.
  if (level == 14) boardLayer->setPositionX(10 * sx);
  BuildLayoutLayer();
  PlaceTiles();
  DrawPermutation();
  CreateHand();

  if (isIphon5) {
    const double k = (level == 17 || level == 59) ? 1.1 : 1.2;
    // This replaces the scale BuildHud gave the board. Levels 17 and 59 are enlarged by 1.1 in
    // place of 1.2.
    boardLayer->setScale(times(k, sx), times(k * Scale_XY, sy));
    MoveHudForIphon5();
  }

  // The panel's height is read only after MoveHudForIphon5 may have changed it, so the slots
  // follow the panel: 892 design units normally, 872 after the move.
  const float trayY = panel->position().y - 3 * sy;
  for (int s = 1; s <= kTraySlots; ++s) {
    trayKind[s] = 0;
    trayTile[s] = 0;
    // Slots are 70 design units apart: slot 1 lies at 172, slot 4 at 382 and slot 7 at 592.
    trayPos[s] = {static_cast<float>(102 + 70 * s) * sx, trayY};
  }

  ItemTextureChange();
  HideBlackImages();
  scheduleEvery<&PlayArea::ChangeBackGround>(0);

  eng::Sprite* overlay = AddSprite(*this, "Ad_BlackPart_120.png", 384 * sx, 512 * sy, sx, sy);
  overlay->setGlobalZOrder(kOverlayGlobalZ);

  // Unlocking must come before the locks are drawn. On the first visit to level 6 the undo flag is
  // stored here, so the undo button already appears unlocked.
  UnlockBoosterOfLevel();
  ShowLockedBoosters();
  StartHandAnimation();
  scheduleEvery<&PlayArea::BoosterUpdate>(kBoosterRefreshSeconds);
  CommonTail();
  return true;
}

void PlayArea::BuildHud() {
  const float sx = DesignScaleX(), sy = DesignScaleY();
  const float bx = ButtonRestX(), by = ButtonRestY();

  background = AddSprite(*this, "QX_BG_1.png", 384 * sx, 512 * sy, sx, sy);

  eng::RefPtr<eng::Layer> board = eng::Layer::create();
  board->setScale(sx, by);
  addChild(board, kBoardLayerOrder);
  boardLayer = board.get();

  {
    eng::RefPtr<eng::Sprite> bar = eng::Sprite::create("QX_PA_Title_1.png");
    bar->setAnchorPoint({0.5f, 1.0f});
    bar->setPosition(384 * sx, 1049 * sy);
    bar->setScale(sx, sy);
    addChild(bar);
    topBar = bar.get();
  }
  {
    char text[32];
    std::snprintf(text, sizeof text, "LEVEL : %d", SelectedPlayArea);
    eng::RefPtr<eng::Label> label = eng::Label::createTtf(text, kGameFont, kLevelLabelSize);
    label->setPosition(382, 307);
    topBar->addChild(label);
    levelLabel = label.get();
  }
  bottomBar = AddSprite(*this, "QX_PA_Title_2.png", 384 * sx, 37 * sy, sx, sy);
  panel = AddSprite(*boardLayer, "QX_PA_Panel_2.png", 384 * sx, 895 * sy, sx, sy);

  hintButton = AddSprite(*this, "QX_PA_Hint.png", 384 * sx, 160 * sy, bx, by);
  hintCountLabel = AddCounterLabel(*hintButton, TotalHint);
  undoButton = AddSprite(*this, "QX_PA_Undo.png", 65 * sx, 160 * sy, bx, by);
  undoCountLabel = AddCounterLabel(*undoButton, TotalUndo);
  shuffleButton = AddSprite(*this, "QX_PA_Replay.png", 703 * sx, 160 * sy, bx, by);
  shuffleCountLabel = AddCounterLabel(*shuffleButton, TotalShuffle);
  settingsButton = AddSprite(*this, "QX_PA_Setting.png", 60 * sx, 960 * sy, bx, by);

  giftRays = AddSprite(*this, "QX_PA_Ray.png", 703 * sx, 950 * sy, bx, by);
  TurnRays(*giftRays);

  giftButton = AddSprite(*this, "QX_PA_Gift.png", 703 * sx, 950 * sy, bx, by);
  // The button stretches in width, then in height, then returns to rest. The three steps of 0.2 s
  // and the pause of 1.0 s make a cycle of 1.6 s.
  giftButton->runAction(eng::repeatForever(eng::sequence({
      eng::scaleTo(0.2, times(1.2, sx), by),
      eng::scaleTo(0.2, bx, times(1.2 * Scale_XY, sy)),
      eng::scaleTo(0.2, bx, by),
      eng::delay(1.0),
  })));
}

void PlayArea::MoveHudForIphon5() {
  const float sy = DesignScaleY();
  // The panel gets a fixed height, 875 in place of 895, while the buttons move up by 10 from where
  // they stand. Rays and gift get the same shift, so they stay centred on each other.
  panel->setPositionY(875 * sy);
  settingsButton->setPositionY(settingsButton->position().y + 10 * sy);
  giftRays->setPositionY(giftRays->position().y + 10 * sy);
  giftButton->setPositionY(giftButton->position().y + 10 * sy);
}

void PlayArea::UnlockBoosterOfLevel() {
  const int level = SelectedPlayArea;
  const char* unlocked = nullptr;
  if (level == 6 && !StoredBool(key::UndoUnLock)) {
    unlocked = key::UndoUnLock;
  } else if (level == 7 && !StoredBool(key::HintUnLock)) {
    unlocked = key::HintUnLock;
  } else if (level == 8 && !StoredBool(key::ShuffleUnLock)) {
    unlocked = key::ShuffleUnLock;
  }
  if (!unlocked) return;
  // The flag is stored before the popup is made, so the instruction comes up once and a replay of
  // the level skips it.
  StoreBool(unlocked, true);
  if (eng::RefPtr<Instruction_Popup> popup = Instruction_Popup::create()) addChild(popup, kTopPopupZ);
}

void PlayArea::ShowLockedBoosters() {
  struct Booster {
    const char* key;
    eng::Sprite* button;
    eng::Label* label;
  };
  // Each row ties a stored flag to the button and count label it controls, so a new lockable
  // booster needs one more row.
  const Booster boosters[] = {{key::UndoUnLock, undoButton, undoCountLabel},
                              {key::HintUnLock, hintButton, hintCountLabel},
                              {key::ShuffleUnLock, shuffleButton, shuffleCountLabel}};
  for (const Booster& b : boosters) {
    // Flags are read only while the level is being built. A locked button therefore keeps its lock
    // picture and hidden count until another play area is created.
    if (StoredBool(b.key)) continue;
    b.button->setImage("QX_PA_Lock_Item.png");
    b.label->setVisible(false);
    b.button->setOpacity(kLockedOpacity);
  }
}

void PlayArea::BoosterUpdate() {
  // The store is the source for these counts, so a change saved elsewhere reaches the labels at
  // the next refresh without a call to this layer. Labels of locked boosters are updated too but
  // stay hidden.
  TotalHint = StoredInt(key::TotalHint);
  TotalUndo = StoredInt(key::TotalUndo);
  TotalShuffle = StoredInt(key::TotalShuffle);
  ShowCount(hintCountLabel, TotalHint);
  ShowCount(undoCountLabel, TotalUndo);
  ShowCount(shuffleCountLabel, TotalShuffle);
}

void PlayArea::ChangeBackGround() {
  // A stored value outside 1 to 6 shows theme 1 (no log here: this runs every frame).
  SelectedTheme = UsableTheme(StoredInt(key::SelectedTheme));
  char image[32];
  std::snprintf(image, sizeof image, "QX_BG_%d.png", SelectedTheme);
  background->setImage(image);
}

void PlayArea::onKeyReleased(eng::KeyCode key) {
  if (key == eng::KeyCode::Back) setBackKeyEnabled(false);
}

void PlayArea::onTouchMoved(const eng::Touch& touch) {
  if (auto p = toNodeSpace(touch.location)) touchPoint = *p;
}

// The test excludes only the taken name, so both a freshly dealt tile and one sent home count as
// on the board.
bool PlayArea::IsOnBoard(int index) const { return tileBox[index]->name() != kTileTaken; }

// The icon stays a child of its box, so this works for tiles in the tray as well as on the board.
// Dealing and shuffling both keep the tag current.
int PlayArea::KindOf(int index) const { return tileIcon[index]->tag(); }

int PlayArea::EmptyTraySlots() const {
  int empty = 0;
  // A slot is empty when its kind is 0, so code that frees a slot must clear trayKind as well as
  // trayTile.
  for (int s = 1; s <= kTraySlots; ++s)
    if (trayKind[s] == 0) ++empty;
  return empty;
}

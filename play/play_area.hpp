#pragma once
// The level scene's layer: the HUD, the board of tiles, the seven-slot tray, the boosters and
// the rules that play a level from its board to its win or loss.
#include "app/screen_template.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/layer.hpp"
#include "engine/scene/sprite.hpp"

// Tile arrays hold entries 1 to 299 (entry 0 is never used).
inline constexpr int kTileArraySize = 300;
// Tray arrays hold slots 1 to 7 of 15 entries.
inline constexpr int kTrayArraySize = 15;
inline constexpr int kTraySlots = 7;

// Tile state names carried by a tile box.
inline constexpr const char* kTileTaken = "Done";
inline constexpr const char* kTileReturned = "UnSet";

// Local drawing order of a taken tile, in front of every board tile.
inline constexpr int kTakenTileZ = 500;

// Flight times, seconds.
inline constexpr float kTapFlightSeconds = 0.1f;
inline constexpr float kHintFlightSeconds = 0.3f;

class PlayArea : public ScreenLayer {
 public:
  // A new scene holding a play area of the current level (the main menu for a level outside
  // 1 to 120, which the menus never start).
  static eng::RefPtr<eng::Scene> createScene();
  // A new play area of the current level.
  static eng::RefPtr<PlayArea> create();

  // Builds the whole level in its fixed order; always true.
  bool init() override;
  // The back key switches the play area's back-key handling off until the next Touch_Enable.
  void onKeyReleased(eng::KeyCode key) override;
  // Takes the touched tile into the tray (tiles are taken when a touch begins).
  bool onTouchBegan(const eng::Touch& touch) override;
  // Stores the touch point in the play area's space.
  void onTouchMoved(const eng::Touch& touch) override;
  // Serves the hint, undo, shuffle, settings and gift buttons.
  void onTouchEnded(const eng::Touch& touch) override;

  // Reloads the booster counters from the store and shows them (every 1.0 s).
  void BoosterUpdate();
  // Shows the background of the stored theme (every frame).
  void ChangeBackGround();

  // Deals the kinds by rank blocks and completes every tile (icon, shade, tag, order).
  void ItemTextureChange();
  // Turns perm[1..N] into a permutation of 1 to N by redrawing duplicates.
  void Check_Arry_DUP();
  // Redraws perm[index] from the system's random source.
  void Change_DUP_Val(int index);

  // Shows the shade of every tile that a higher, resting board tile reaches.
  void HideBlackImages();

  // Takes board tile index into the tray, next to the tiles of its kind.
  void TileGoPosition(int index);
  // Packs the tray to the left, removes the first triple, tests for loss.
  void PanelArrange();
  // Removes the first run of three equal kinds in the tray.
  void TileCheckCondition();
  // Wins the level when no tile is left on the board.
  void CheckLevelComplete();
  // Opens the loss popup.
  void CallLevelFailed();
  // Opens the win popup.
  void CallLevelComplete();

  // Undo: sends the rightmost tray tile back to its home.
  void CallUndoMethod();
  // Hint: flies the tiles that complete a triple into the tray.
  void CallHintMethod();
  // Flies count board tiles of the kind in tray slot `slot` into the tray, never trayTileIndex.
  void CallHint2Method(int count, int trayTileIndex, int slot);
  // Deals the kinds of the board tiles anew; nothing moves.
  void ShuffleAllObject();
  // Turns perm[1..shuffleCount] into a permutation of 1 to shuffleCount.
  void Check_Arry_DUP2();

  // Continue after a rewarded video: up to three tray tiles go home, the board is reshuffled.
  void AfterWatchVideo();

  // Fields (node fields are non-owning: the scene graph keeps the nodes alive).
  eng::Sprite* background = nullptr;
  eng::Sprite* shuffleButton = nullptr;
  eng::Sprite* settingsButton = nullptr;
  eng::Sprite* topBar = nullptr;
  eng::Sprite* bottomBar = nullptr;
  eng::Sprite* giftButton = nullptr;
  eng::Sprite* giftRays = nullptr;
  int tileCount = 0;
  int shuffleCount = 0;
  eng::Sprite* tileBox[kTileArraySize] = {};
  eng::Sprite* tileIcon[kTileArraySize] = {};
  eng::Sprite* tileShade[kTileArraySize] = {};
  int perm[kTileArraySize] = {};
  int kindByRank[kTileArraySize] = {};
  int trayKind[kTrayArraySize] = {};
  int trayTile[kTrayArraySize] = {};
  int shuffleKinds[kTileArraySize] = {};
  float moveDuration = 0;
  eng::Label* levelLabel = nullptr;
  eng::Sprite* hand = nullptr;
  int handTarget = 0;
  eng::Layer* boardLayer = nullptr;
  eng::Sprite* hintButton = nullptr;
  eng::Sprite* undoButton = nullptr;
  eng::Label* undoCountLabel = nullptr;
  eng::Label* hintCountLabel = nullptr;
  eng::Label* shuffleCountLabel = nullptr;
  eng::Vec2 trayPos[kTrayArraySize] = {};
  eng::Sprite* panel = nullptr;

 private:
  // Board set-up steps of the initialisation.
  void CreateTileBoxes();
  void BuildLayoutLayer();
  void PlaceTiles();
  void DrawPermutation();
  // Tutorial hand, and the level-1 tutorial while it is pending.
  void CreateHand();
  void StartHandAnimation();
  // HUD steps of the initialisation.
  void BuildHud();
  void MoveHudForIphon5();
  void UnlockBoosterOfLevel();
  void ShowLockedBoosters();

  // True while the tile's box does not carry the taken name.
  bool IsOnBoard(int index) const;
  int KindOf(int index) const;
  int EmptyTraySlots() const;
  // Flies tile t back to its home at the level's tile scale (undo and continue).
  void SendTileHome(int t);
  // Spends one booster from its stored counter and shows the new count.
  void SpendBooster(int& counter, const char* storedKey, eng::Label* label);
  // Rest scale of the HUD buttons: (1, Scale_XY) times the design scale.
  float ButtonRestX() const;
  float ButtonRestY() const;
};

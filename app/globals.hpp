#pragma once
// State that several screens share, and the keys it is stored under.
#include <atomic>

#include "engine/core/geometry.hpp"

// Current level: 1 to 120 while a level is played, 121 once level 120 has been won.
extern int SelectedPlayArea;
// Booster counters, mirrors of the stored keys of the same names.
extern int TotalHint;
extern int TotalUndo;
extern int TotalShuffle;
// Chosen background theme 1 to 6, mirror of "SelectedTheme".
extern int SelectedTheme;
// Reward mailbox: filled by the host's reward report (any thread), polled and cleared by the
// popup waiting for a video (game thread).
extern std::atomic<int> isVideoFlag;
extern std::atomic<bool> isVideoRunning;
// True while a gift earned on the win popup is being claimed.
extern bool RewardGet;
// Layout factors: 0.8 and 1 from start-up on.
extern float Scale_XY;
extern unsigned char isIphon5;
// The main menu's music and sound switches (not stored).
extern int isMusic;
extern int isVocal;
// Class path of the host activity whose static methods the host bridge calls.
extern const char* AppActivityClassName;
// Tile position table: entries 1 to N hold the current level's tile home positions.
inline constexpr int kTilePosCount = 300;
extern eng::Vec2 TilePOS[kTilePosCount];

// The game's TrueType font, for every label.
inline constexpr const char* kGameFont = "PellwinRounded-Bold.ttf";

// Stored keys.
namespace key {
inline constexpr const char* FirstTimeLaunch = "FirstTimeLaunchQX";
inline constexpr const char* LevelOpen = "LevelOpen";
inline constexpr const char* TotalHint = "TotalHint";
inline constexpr const char* TotalUndo = "TotalUndo";
inline constexpr const char* TotalShuffle = "TotalShuffle";
inline constexpr const char* SelectedTheme = "SelectedTheme";
inline constexpr const char* ThemeUnlockFormat = "Theme_UnLock_%d";
inline constexpr const char* UndoUnLock = "UndoUnLock";
inline constexpr const char* HintUnLock = "HintUnLock";
inline constexpr const char* ShuffleUnLock = "ShuffleUnLock";
inline constexpr const char* PlayAreaFirstIndication = "PlayAreaFirstIndication";
}  // namespace key

// Per-axis factor from design units to the window the engine reports (1 with the exact-fit
// 768 x 1024 design resolution).
float DesignScaleX();
float DesignScaleY();

// Store access for game code: every write is followed at once by a flush.
bool StoredBool(const char* key);
int StoredInt(const char* key);
void StoreBool(const char* key, bool value);
void StoreInt(const char* key, int value);

/*
 * Defines the variables that screens share, with thin wrappers over the runtime's store and window
 * size. The booster counters stay 0 until LoadSharedState fills them. Variable and stored key are
 * separate copies, so code that changes a counter must write both.
 */
#include "app/globals.hpp"

#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"

#ifndef CORVALEN_HOST_CLASS
#define CORVALEN_HOST_CLASS "org/corvalen/game/AppActivity"
#endif

int SelectedPlayArea = 1;
int TotalHint = 0;
int TotalUndo = 0;
int TotalShuffle = 0;
int SelectedTheme = 0;
std::atomic<int> isVideoFlag{0};
std::atomic<bool> isVideoRunning{false};
bool RewardGet = false;
float Scale_XY = 1.0f;
unsigned char isIphon5 = 0;
int isMusic = 1;
int isVocal = 1;
const char* AppActivityClassName = CORVALEN_HOST_CLASS;
eng::Vec2 TilePOS[kTilePosCount] = {};

float DesignScaleX() {
  const eng::Size w = eng::Runtime::get().stage().winSize();
  // The shorter side is measured against 768, the longer against 1024: 1024 x 768 gives 1024 /
  // 1024 = 1. A square window uses 1024 on both axes.
  return w.width / (w.width < w.height ? 768.0f : 1024.0f);
}

float DesignScaleY() {
  const eng::Size w = eng::Runtime::get().stage().winSize();
  return w.height / (w.width > w.height ? 768.0f : 1024.0f);
}

bool StoredBool(const char* key) { return eng::Runtime::get().store().getBool(key); }
int StoredInt(const char* key) { return eng::Runtime::get().store().getInt(key); }

void StoreBool(const char* key, bool value) {
  eng::Store& s = eng::Runtime::get().store();
  s.setBool(key, value);
  s.flush();
}

void StoreInt(const char* key, int value) {
  eng::Store& s = eng::Runtime::get().store();
  s.setInt(key, value);
  s.flush();
}

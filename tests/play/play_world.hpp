#pragma once
// A play area running in a fresh headless world, with helpers to lay out small boards, tap
// tiles and buttons as the player does, and read the tray, the sounds and the store.
#include <algorithm>
#include <string>
#include <vector>

#include "app/globals.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/scene.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "tests/app/game_world.hpp"

namespace test {

class PlayWorld : public GameWorld {
 protected:
  PlayWorld() {
    h.assets.overrideImage("QX_PA_Box.png", {100, 100});
    // The layout factors and stored defaults that start-up leaves behind.
    isIphon5 = 1;
    Scale_XY = 0.8f;
    eng::Store& s = h.store();
    s.setInt(key::TotalHint, 3);
    s.setInt(key::TotalUndo, 3);
    s.setInt(key::TotalShuffle, 3);
    s.setInt(key::SelectedTheme, 1);
    s.setInt(key::LevelOpen, 1);
    s.setObserver([this](const eng::StoreEvent& e) {
      storeLog.push_back(e.kind == eng::StoreEvent::Kind::Flush ? "flush"
                                                                : std::string(e.key) + "=" + std::string(e.value));
    });
  }
  ~PlayWorld() override { h.store().setObserver({}); }

  void UnlockBoosters() {
    h.store().setBool(key::UndoUnLock, true);
    h.store().setBool(key::HintUnLock, true);
    h.store().setBool(key::ShuffleUnLock, true);
  }
  void SkipTutorial() { h.store().setBool(key::PlayAreaFirstIndication, true); }

  // Builds and runs the play area of the level; waits out the first second without input
  // unless told otherwise.
  PlayArea* Play(int level, bool waitForInput = true) {
    SelectedPlayArea = level;
    scene = PlayArea::createScene();
    h.stage().runWithScene(scene);
    area = nullptr;
    for (const auto& child : scene->children())
      if (auto* a = dynamic_cast<PlayArea*>(child.get())) area = a;
    if (waitForInput) h.runFor(1.0);
    return area;
  }

  // Lays out a board of tiles 1..n with the given kinds, spread so that nothing covers
  // anything; the level's other tiles leave the board (taken and hidden).
  void Arrange(const std::vector<int>& kinds) {
    const int n = static_cast<int>(kinds.size());
    for (int i = 1; i <= area->tileCount; ++i) {
      eng::Sprite* box = area->tileBox[i];
      if (i > n) {
        box->setName(kTileTaken);
        box->setVisible(false);
        continue;
      }
      const eng::Vec2 p{184.0f + 100.0f * static_cast<float>((i - 1) % 5),
                        300.0f + 110.0f * static_cast<float>((i - 1) / 5)};
      Place(i, p);
      SetKind(i, kinds[static_cast<std::size_t>(i - 1)]);
    }
    area->HideBlackImages();
  }
  // Moves tile i's home and box to p.
  void Place(int i, eng::Vec2 p) {
    TilePOS[i] = p;
    area->tileBox[i]->setPosition(p);
  }
  void SetKind(int i, int kind) {
    area->tileIcon[i]->setTag(kind);
    area->tileIcon[i]->setImage("QX_PA_Icon_" + std::to_string(kind) + ".png");
  }

  // Where the player sees tile i, and touches it.
  eng::Vec2 Drawn(int i) const { return area->boardLayer->toDrawingSpace(area->tileBox[i]->position()); }
  // Taps tile i: its touch begins in the next frame, which this runs.
  void TapTile(int i) { h.tap(Drawn(i)); }
  // Taps a HUD button: it acts when the touch ends, in the frame after this one.
  void Press(const eng::Sprite* button) {
    h.tap(button->position());
    h.step();
  }

  std::vector<int> Tray() const {
    std::vector<int> kinds;
    for (int s = 1; s <= kTraySlots; ++s)
      if (area->trayKind[s]) kinds.push_back(area->trayKind[s]);
    return kinds;
  }
  std::vector<int> TraySlots() const { return {area->trayKind + 1, area->trayKind + kTraySlots + 1}; }

  // Frame numbers at which the effect was played.
  std::vector<std::uint64_t> SoundFrames(const std::string& file) const {
    std::vector<std::uint64_t> frames;
    for (const auto& c : h.audio.calls)
      if (c.kind == eng::headless::AudioCall::Kind::Effect && c.file == file) frames.push_back(c.frame);
    return frames;
  }
  std::uint64_t Frame() { return h.stage().frameCount(); }

  template <class T>
  T* ChildOf() const {
    for (const auto& child : area->children())
      if (auto* c = dynamic_cast<T*>(child.get())) return c;
    return nullptr;
  }

  eng::RefPtr<eng::Scene> scene;
  PlayArea* area = nullptr;
  std::vector<std::string> storeLog;
};

// Seconds as whole frames of 1/60 s.
inline long Frames(double seconds) { return std::lround(seconds * 60); }

}  // namespace test

#pragma once
// The rules a running game must keep after every frame, checked from outside: the tiles and
// the tray of every running play area, the booster counters and "LevelOpen" against the
// store, the scene stack, the input switch, and what is left on the screen layers that
// have left the scene graph.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/ref.hpp"

namespace eng {
class Node;
class Runtime;
class Scene;
}  // namespace eng
class PlayArea;
class ScreenLayer;

namespace monkey {

// What a run has seen, for its closing report.
struct Tally {
  std::uint64_t frames = 0;
  std::uint64_t checks = 0;
  std::set<std::string> screens;  // classes of the screen layers seen running
  std::set<int> levelsPlayed;
  int levelsWon = 0;
  int levelsLost = 0;
  int layersLeft = 0;  // screen layers seen leaving the graph, each checked for leftovers
};

// Tile and tray rules of one play area; empty when they hold, else the first one broken.
std::string CheckTilesAndTray(const PlayArea& area);

// The game's rules checked from outside after each frame, and what the checks have seen.
class Invariants {
 public:
  // Watches the game of this world.
  explicit Invariants(eng::Runtime& runtime);
  ~Invariants();
  Invariants(const Invariants&) = delete;
  Invariants& operator=(const Invariants&) = delete;

  // Every rule after one frame; empty when all hold, else the first one broken.
  std::string afterFrame();
  // A store write not yet followed by a flush (set by the store observer the caller installs).
  void noteStoreWrite() { ++unflushedWrites_; }
  // A flush of the store, saved or failed (the log says so): the game asked for every write before it to be saved.
  void noteStoreFlush() { unflushedWrites_ = 0; }
  // Whether the next screen layer to leave the graph is held for a while, to see that nothing
  // is armed on it again, or let go at once, so that AddressSanitizer sees any later use.
  void setHoldNextLeaver(bool hold) { holdNextLeaver_ = hold; }

  // Frames, checks, screens and levels seen so far.
  const Tally& tally() const { return tally_; }
  // The play area of the running scene, if one runs.
  PlayArea* runningPlayArea() const;

 private:
  struct Tracked {
    eng::RefPtr<ScreenLayer> layer;
    eng::Scene* scene = nullptr;
    std::string name;
  };
  struct Held {
    eng::RefPtr<ScreenLayer> layer;
    std::string name;
    int framesLeft = 0;
  };
  std::string checkScenes();
  std::string checkLayers();
  std::string checkStore();
  std::string checkCounters(PlayArea& area);
  std::string checkInput();
  void collectLayers(eng::Node& node, eng::Scene* scene, int depth);
  // How many of this checker's records hold the node.
  int recordsHolding(const eng::Node* node) const;
  // What is still armed on a node that has left the graph, or held by something other than
  // its parent, these records and `extraOwners` more; empty when nothing is.
  std::string leftovers(eng::Node& node, int extraOwners, const std::string& where) const;
  bool sceneIsLive(const eng::Scene* scene) const;

  eng::Runtime& runtime_;
  Tally tally_;
  // Scenes seen running, held so their end can be observed; the paused ones beneath a pushed one.
  std::vector<eng::RefPtr<eng::Scene>> scenes_;
  std::vector<eng::Scene*> paused_;
  eng::Scene* lastRunning_ = nullptr;
  std::size_t lastDepth_ = 0;
  std::map<ScreenLayer*, Tracked> layers_;
  std::vector<Held> held_;
  bool holdNextLeaver_ = false;
  int highestLevelOpen_ = 0;
  int unflushedWrites_ = 0;
  // Frames for which a counter or its label has disagreed with the store in a running play area.
  std::map<std::string, int> mismatchFrames_;
  int inputOffFrames_ = 0;
  std::uint64_t lastFrame_ = 0;
  bool frameRan_ = false;
};

}  // namespace monkey

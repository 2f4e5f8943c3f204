/*
 * Judges a running game from outside and returns the first broken rule as text, an empty string
 * meaning that all hold. afterFrame() drives the rest: it brings the scene records up to date,
 * then the layer records that depend on them, then looks at the store and the input switch, and
 * last at the tiles and counters of running play areas. Scenes and layers are held here by counted
 * references, so that what is still armed on them can be read after the game has let them go.
 * Their reference counts are then compared with the owners known here.
 */
#include "tests/monkey/invariants.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "app/globals.hpp"
#include "app/screen_template.hpp"
#include "engine/input/input_hub.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scroll_view.hpp"
#include "engine/services/runtime.hpp"
#include "engine/services/store.hpp"
#include "engine/stage/stage.hpp"
#include "play/play_area.hpp"
#include "screens/level_complete.hpp"
#include "screens/level_failed.hpp"

namespace monkey {
namespace {

// The play area reloads its counters every 1.0 s; one frame more covers the frame order.
constexpr int kCounterRefreshFrames = 61;
// No screen keeps every touch and key away for this long.
constexpr int kInputOffLimitFrames = 10 * 60;
// Frames a departed layer is held and watched before it is let go.
constexpr int kHoldFrames = 90;
// The largest "LevelOpen" that checkStore() accepts; 121 itself still passes.
constexpr int kHighestLevelOpen = 121;

std::string Tile(int i) { return "tile " + std::to_string(i); }

}  // namespace

// Works in two passes whose order matters: the slots are read first and leave in inTray how often
// each tile lies in the tray, then each tile is judged by its box's name and that count.
std::string CheckTilesAndTray(const PlayArea& area) {
  const int n = area.tileCount;
  // Tiles are numbered from 1, so index n itself must exist in the arrays. This bounds each tile
  // index used below.
  if (n < 0 || n >= kTileArraySize) return "tile count " + std::to_string(n) + " is out of range";

  // Tray arrays: slots 1 to 7 only, both halves agree, kinds match their tiles.
  for (int s = 0; s < kTrayArraySize; ++s) {
    const bool used = s >= 1 && s <= kTraySlots;
    if (!used && (area.trayKind[s] != 0 || area.trayTile[s] != 0))
      return "tray slot " + std::to_string(s) + " outside 1 to 7 holds a tile";
  }
  int inTray[kTileArraySize] = {};
  std::vector<int> sequence;  // kinds of the occupied slots, left to right
  int lastOccupied = 0, occupied = 0;
  for (int s = 1; s <= kTraySlots; ++s) {
    const int k = area.trayKind[s], t = area.trayTile[s];
    // Zero in both halves means an empty slot; one zero alone means the two arrays have drifted
    // apart.
    if ((k == 0) != (t == 0))
      return "tray slot " + std::to_string(s) + " has kind " + std::to_string(k) + " but tile " + std::to_string(t);
    if (t == 0) continue;
    // Must come before the tile number is used as an index on the next lines.
    if (t < 1 || t > n)
      return "tray slot " + std::to_string(s) + " holds tile " + std::to_string(t) + " of " + std::to_string(n);
    if (area.tileIcon[t]->tag() != k)
      return "tray slot " + std::to_string(s) + " says kind " + std::to_string(k) + " but " + Tile(t) + " has kind " +
             std::to_string(area.tileIcon[t]->tag());
    ++inTray[t];
    sequence.push_back(k);
    // With slots 1, 2 and 4 in use, lastOccupied ends at 4 and occupied at 3; the difference is
    // the gap tested below.
    lastOccupied = s;
    ++occupied;
  }
  // Finds two tiles of a kind with another kind right after the first: 1, 2, 1 is reported at a =
  // 0, b = 2, while 1, 1, 1 passes. Empty slots are not in the sequence, so a gap alone does not
  // separate a kind.
  for (std::size_t a = 0; a < sequence.size(); ++a)
    for (std::size_t b = a + 2; b < sequence.size(); ++b)
      if (sequence[a] == sequence[b] && sequence[a + 1] != sequence[a])
        return "tiles of kind " + std::to_string(sequence[a]) + " are not side by side in the tray";
  // Gaps close with the next packing pass; with none pending the tray is one run from slot 1.
  if (lastOccupied != occupied && !area.isScheduled<&PlayArea::PanelArrange>())
    return "the tray has a gap and no packing is pending";

  // Each tile is exactly one of: on the board, in the tray, removed.
  std::map<int, int> total, removed;
  for (int i = 1; i <= n; ++i) {
    const eng::Sprite* box = area.tileBox[i];
    if (!box || !area.tileIcon[i] || !area.tileShade[i]) return Tile(i) + " has no box, picture or shade";
    if (box->tag() != i) return Tile(i) + "'s box carries tag " + std::to_string(box->tag());
    // The name alone decides whether a tile counts as on the board; visibility is then checked
    // against it.
    const bool onBoard = box->name() != kTileTaken;
    const int kind = area.tileIcon[i]->tag();
    ++total[kind];
    if (inTray[i] > 1) return Tile(i) + " lies in " + std::to_string(inTray[i]) + " tray slots";
    if (onBoard && inTray[i]) return Tile(i) + " is on the board (named \"" + box->name() + "\") and in the tray";
    if (onBoard && !box->isVisible()) return Tile(i) + " is on the board but hidden";
    if (inTray[i] && !box->isVisible()) return Tile(i) + " is in the tray but hidden";
    if (!onBoard && !inTray[i]) {
      // Taken and out of the tray counts as removed at once, even while the box is still visible,
      // provided an action is running on it.
      ++removed[kind];
      if (box->isVisible() && box->runningActionCount() == 0)
        return Tile(i) + " was taken but is neither in the tray nor removed (visible, at rest)";
    }
  }
  // Kinds are dealt, shuffled and removed in threes.
  for (const auto& [kind, count] : total)
    if (count % 3 != 0) return "the level holds " + std::to_string(count) + " tiles of kind " + std::to_string(kind);
  // If two tiles of a kind have left the tray and the third has not, the count is 2 and is
  // reported, so a triple must leave the tray within one frame.
  for (const auto& [kind, count] : removed)
    if (count % 3 != 0) return std::to_string(count) + " tiles of kind " + std::to_string(kind) + " were removed";
  return {};
}

Invariants::Invariants(eng::Runtime& runtime) : runtime_(runtime) {}
// Defined here because the header only forward-declares the classes its counted references point
// to.
Invariants::~Invariants() = default;

PlayArea* Invariants::runningPlayArea() const {
  eng::Scene* scene = runtime_.stage().runningScene();
  if (!scene) return nullptr;
  for (const auto& child : scene->children())
    if (auto* area = dynamic_cast<PlayArea*>(child.get()); area && area->isRunning()) return area;
  return nullptr;
}

// A scene beneath a pushed one may not be running, so without paused_ it would be taken for ended
// and its timers and actions reported as leftovers.
bool Invariants::sceneIsLive(const eng::Scene* scene) const {
  return scene == runtime_.stage().runningScene() || scene->isRunning() ||
         std::find(paused_.begin(), paused_.end(), scene) != paused_.end();
}

std::string Invariants::afterFrame() {
  // Checks run after every step; the clock-based ones count only frames that really ran
  // (none run while the game is in the background).
  const std::uint64_t frame = runtime_.stage().frameCount();
  // A frame count that has not moved means this step ran no frame; the counter and input clocks
  // then stand still.
  frameRan_ = frame != lastFrame_;
  lastFrame_ = frame;
  if (frameRan_) ++tally_.frames;
  // checkScenes() goes first because checkLayers() and the loop below read the scenes_ it
  // maintains. A broken rule skips the remaining checks of this step.
  std::string e = checkScenes();
  if (e.empty()) e = checkLayers();
  if (e.empty()) e = checkStore();
  if (e.empty()) e = checkInput();
  if (e.empty()) {
    for (const auto& scene : scenes_) {
      if (!scene->isRunning()) continue;
      for (const auto& child : scene->children()) {
        auto* area = dynamic_cast<PlayArea*>(child.get());
        if (!area || !area->isRunning()) continue;
        ++tally_.checks;
        e = CheckTilesAndTray(*area);
        if (e.empty()) e = checkCounters(*area);
        if (!e.empty()) return "level " + std::to_string(SelectedPlayArea) + ": " + e;
      }
    }
  }
  return e;
}

std::string Invariants::checkScenes() {
  eng::Stage& stage = runtime_.stage();
  ++tally_.checks;
  // Requests made during a fade wait for its end and then replace the scene that faded in.
  if (stage.inTransition() && stage.hasPendingOperation())
    return "a second scene operation was requested while a fade was running";
  // A request made while the loop is stopped may stay pending.
  if (!stage.inTransition() && stage.hasPendingOperation() && stage.loopRunning())
    return "a scene operation is still pending after the frame";

  eng::Scene* running = stage.runningScene();
  const std::size_t depth = stage.depth();
  // A deeper stack with a new running scene means the former one was pushed under. Going from
  // depth 1 to 2 records it; back at depth 1 the loop below trims the list to 0 entries.
  if (running != lastRunning_ && depth > lastDepth_ && lastRunning_ && !stage.inTransition())
    paused_.push_back(lastRunning_);
  while (paused_.size() > (depth > 0 ? depth - 1 : 0)) paused_.pop_back();
  lastRunning_ = running;
  lastDepth_ = depth;
  // Each scene is recorded once, and the reference taken here keeps it alive past its end.
  if (running && std::none_of(scenes_.begin(), scenes_.end(), [running](const auto& s) { return s.get() == running; }))
    scenes_.emplace_back(running);

  // A scene that has ended: its whole graph must be free of timers, actions and listeners.
  for (std::size_t i = 0; i < scenes_.size();) {
    // This copy keeps the scene alive through the erase below, and is the one extra owner passed
    // to leftovers().
    eng::RefPtr<eng::Scene> scene = scenes_[i];
    if (sceneIsLive(scene.get())) {
      ++i;
      continue;
    }
    scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
    ++tally_.checks;
    // Owners now: this function's copy alone.
    if (std::string e = leftovers(*scene, 1, "the ended scene"); !e.empty()) return e;
  }
  return {};
}

// A layer can be in both records at once, for instance when it is shown again while still held.
// The const_cast only forms the map key; a node that is no ScreenLayer becomes a null key, which
// matches nothing.
int Invariants::recordsHolding(const eng::Node* node) const {
  int n = 0;
  if (auto it = layers_.find(const_cast<ScreenLayer*>(dynamic_cast<const ScreenLayer*>(node))); it != layers_.end())
    ++n;
  for (const Held& h : held_)
    if (h.layer.get() == node) ++n;
  return n;
}

// Walks the node and then its children depth first. Actions and the key listener are tested before
// the reference count, since they name the cause more exactly.
std::string Invariants::leftovers(eng::Node& node, int extraOwners, const std::string& where) const {
  // Owners that are not leftovers: the parent, this checker's own records, and the caller's;
  // a scroll view also keeps its content node as a member.
  const bool scrolled = node.parent() && dynamic_cast<const eng::VScrollView*>(node.parent());
  // A popup without parent that is in layers_ may have 0 + 0 + 1 + 0 = 1 owner; a pending timer
  // holding it makes 2, and one reference is reported.
  const int expected = (node.parent() ? 1 : 0) + (scrolled ? 1 : 0) + recordsHolding(&node) + extraOwners;
  // Named only when something is wrong: class names are demangled on each call.
  auto what = [&] {
    return where + " " + node.className() +
           (node.describe().empty() ? "" : " \"" + std::string(node.describe()) + "\"");
  };
  if (node.runningActionCount() > 0)
    return what() + " still has " + std::to_string(node.runningActionCount()) +
           " action(s) after leaving the scene graph";
  if (runtime_.input().hasKeyListener(&node))
    return what() + " still has its back-key listener after leaving the scene graph";
  if (node.refCount() > expected)
    return what() + " is still held by " + std::to_string(node.refCount() - expected) +
           " reference(s) (a timer, action, update or deferred call) after leaving the scene graph";
  for (const auto& child : node.children())
    if (std::string e = leftovers(*child, 0, where); !e.empty()) return e;
  return {};
}

// Descends only through screen layers, from depth 1 to 3. A layer that is not running is not
// recorded, but its children are still visited.
void Invariants::collectLayers(eng::Node& node, eng::Scene* scene, int depth) {
  for (const auto& child : node.children()) {
    auto* layer = dynamic_cast<ScreenLayer*>(child.get());
    if (!layer) continue;
    if (layer->isRunning()) {
      // This runs on each frame, so fresh is what makes a win or loss count once per layer. The
      // record's reference also keeps the address from being reused for another layer.
      auto [it, fresh] = layers_.try_emplace(layer);
      if (fresh) {
        it->second = {eng::RefPtr<ScreenLayer>(layer), scene, layer->className()};
        tally_.screens.insert(it->second.name);
        if (dynamic_cast<LevelComplete*>(layer)) ++tally_.levelsWon;
        if (dynamic_cast<LevelFailed*>(layer)) ++tally_.levelsLost;
        if (dynamic_cast<PlayArea*>(layer)) tally_.levelsPlayed.insert(SelectedPlayArea);
      }
    }
    if (depth < 3) collectLayers(*layer, scene, depth + 1);
  }
}

// Held layers are checked before new leavers are added, so a layer that leaves now is looked at
// again from the next call on.
std::string Invariants::checkLayers() {
  for (const auto& scene : scenes_)
    if (scene->isRunning()) collectLayers(*scene, scene.get(), 1);

  // Layers held after they left: nothing may be armed on them again.
  for (std::size_t i = 0; i < held_.size();) {
    ++tally_.checks;
    if (std::string e = leftovers(*held_[i].layer, 0, "the departed"); !e.empty()) return e;
    // Counts calls, not frames that ran: a layer pushed with 90 is checked 90 more times and then
    // let go.
    if (--held_[i].framesLeft <= 0) {
      held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  for (auto it = layers_.begin(); it != layers_.end();) {
    ScreenLayer* layer = it->first;
    // A layer nested in a removed one still has its parent, and is covered when leftovers() walks
    // down from that parent.
    const bool removed = layer->parent() == nullptr;
    // The scene pointer is only compared, not followed, because checkScenes() may already have let
    // the scene go.
    const bool sceneEnded =
        std::none_of(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == it->second.scene; });
    if (!removed && !sceneEnded) {
      ++it;
      continue;
    }
    ++tally_.layersLeft;
    ++tally_.checks;
    // Must run before the erase below: recordsHolding() counts this layer's entry as a known
    // owner.
    if (std::string e = leftovers(*layer, 0, "the departed"); !e.empty()) return e;
    if (holdNextLeaver_ && removed) held_.push_back({it->second.layer, it->second.name, kHoldFrames});
    it = layers_.erase(it);
  }
  return {};
}

std::string Invariants::checkStore() {
  ++tally_.checks;
  const eng::Store& store = runtime_.store();
  if (unflushedWrites_ > 0) return "a store write was not followed by a flush within its frame";
  const struct {
    const char* key;
    int global;
  } counters[] = {{key::TotalHint, TotalHint}, {key::TotalUndo, TotalUndo}, {key::TotalShuffle, TotalShuffle}};
  for (const auto& c : counters) {
    if (store.getInt(c.key) < 0) return std::string("stored ") + c.key + " is " + std::to_string(store.getInt(c.key));
    if (c.global < 0) return std::string(c.key) + " is " + std::to_string(c.global);
  }
  // Until the first launch is marked in the store, "LevelOpen" is not judged.
  if (store.getBool(key::FirstTimeLaunch)) {
    const int open = store.getInt(key::LevelOpen);
    // The bar starts at 0, so a first reading of 7 passes and sets it; a later 6 is then a drop.
    // Staying equal is fine.
    if (open < highestLevelOpen_)
      return "LevelOpen went down from " + std::to_string(highestLevelOpen_) + " to " + std::to_string(open);
    if (open < 1 || open > kHighestLevelOpen) return "LevelOpen is " + std::to_string(open);
    highestLevelOpen_ = open;
  }
  return {};
}

std::string Invariants::checkCounters(PlayArea& area) {
  const eng::Store& store = runtime_.store();
  const struct {
    const char* key;
    int global;
    const eng::Label* label;
  } counters[] = {{key::TotalHint, TotalHint, area.hintCountLabel},
                  {key::TotalUndo, TotalUndo, area.undoCountLabel},
                  {key::TotalShuffle, TotalShuffle, area.shuffleCountLabel}};
  for (const auto& c : counters) {
    const int stored = store.getInt(c.key);
    // A missing label counts as disagreement, so it is reported after the same delay as a wrong
    // one.
    const bool agree = c.global == stored && c.label && c.label->text() == std::to_string(stored);
    int& frames = mismatchFrames_[c.key];
    // One agreeing look resets the clock. The rule breaks on the 62nd frame in a row, and steps
    // that ran no frame leave the count as it is.
    frames = agree ? 0 : frames + (frameRan_ ? 1 : 0);
    if (frames > kCounterRefreshFrames)
      return std::string(c.key) + " is " + std::to_string(c.global) + ", its label shows \"" +
             (c.label ? c.label->text() : "") + "\" and the store holds " + std::to_string(stored) +
             " for more than a second";
  }
  return {};
}

std::string Invariants::checkInput() {
  eng::Stage& stage = runtime_.stage();
  if (!stage.loopRunning()) return {};
  // Enabled input or a running fade resets the count; otherwise it grows by each frame that ran,
  // and the 601st in a row is reported.
  inputOffFrames_ = runtime_.input().isEnabled() || stage.inTransition() ? 0 : inputOffFrames_ + (frameRan_ ? 1 : 0);
  if (inputOffFrames_ > kInputOffLimitFrames) return "input has been off for more than 10 s";
  return {};
}

}  // namespace monkey

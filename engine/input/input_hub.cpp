#include "engine/input/input_hub.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/memory_pool.hpp"
#include "engine/scene/scene.hpp"
#include "engine/stage/stage.hpp"

namespace eng {

// Listener records come and go with every screen and popup: their memory is pooled.
struct InputHub::TouchRec : pool::Pooled {
  Node* owner;
  TouchListener listener;
  bool alive = true;
  std::uint64_t order;
};

struct InputHub::KeyRec : pool::Pooled {
  Node* owner;
  std::function<void(KeyCode)> onReleased;
  bool alive = true;
};

InputHub::InputHub(Stage& stage) : stage_(stage) {}
InputHub::~InputHub() = default;

void InputHub::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (observer_) observer_(on);
}

void InputHub::addTouchListener(Node* owner, TouchListener listener) {
  static std::uint64_t counter = 0;
  touches_.push_back(std::make_unique<TouchRec>(TouchRec{{}, owner, std::move(listener), true, ++counter}));
}

void InputHub::setKeyListener(Node* owner, std::function<void(KeyCode)> onReleased) {
  if (hasKeyListener(owner)) return;
  keys_.push_back(std::make_unique<KeyRec>(KeyRec{{}, owner, std::move(onReleased), true}));
}

void InputHub::removeKeyListener(const Node* owner) {
  for (auto& k : keys_)
    if (k->owner == owner) k->alive = false;
  if (!dispatching_) compact();
}

bool InputHub::hasKeyListener(const Node* owner) const {
  return std::any_of(keys_.begin(), keys_.end(), [owner](const auto& k) { return k->alive && k->owner == owner; });
}

void InputHub::removeListenersOf(const Node* owner) {
  for (auto& t : touches_)
    if (t->owner == owner) t->alive = false;
  removeKeyListener(owner);
}

void InputHub::touchBegan(int id, Vec2 view) { queue_.push_back({Phase::Began, id, view, KeyCode::None}); }
void InputHub::touchMoved(int id, Vec2 view) { queue_.push_back({Phase::Moved, id, view, KeyCode::None}); }
void InputHub::touchEnded(int id, Vec2 view) { queue_.push_back({Phase::Ended, id, view, KeyCode::None}); }
void InputHub::touchCancelled(int id, Vec2 view) { queue_.push_back({Phase::Cancelled, id, view, KeyCode::None}); }
void InputHub::keyPressed(KeyCode key) { queue_.push_back({Phase::KeyDown, 0, {}, key}); }
void InputHub::keyReleased(KeyCode key) { queue_.push_back({Phase::KeyUp, 0, {}, key}); }

// The drawing order of the running scene (children below zero, the node, then the rest),
// then a stable order by global z, topmost first: the later of two equal global z first.
// Only listener owners need a place in it, so only they are kept and sorted.
void InputHub::rankOwners() {
  std::sort(owners_.begin(), owners_.end(), std::less<const Node*>());
  owners_.erase(std::unique(owners_.begin(), owners_.end()), owners_.end());
  ranked_.clear();
  walkBuffer_.clear();
  drawnCount_ = 0;
  if (Node* root = stage_.runningScene(); root && !owners_.empty()) walk(root);
  // Higher global z first, then drawn later first. A NaN global z ranks below every number and
  // level with other NaNs, so the order stays strict and weak (std::sort needs it).
  std::sort(ranked_.begin(), ranked_.end(), [](const Ranked& a, const Ranked& b) {
    const bool aNan = std::isnan(a.globalZ), bNan = std::isnan(b.globalZ);
    if (aNan != bNan) return bNan;
    if (!aNan && a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
    return a.drawn > b.drawn;
  });
}

void InputHub::walk(Node* n) {
  const std::size_t from = walkBuffer_.size();
  n->appendChildrenInDrawOrder(walkBuffer_);
  const std::size_t to = walkBuffer_.size();
  std::size_t i = from;
  // Indices, not iterators: the walk below appends to the same buffer.
  for (; i < to && walkBuffer_[i]->localZOrder() < 0; ++i) walk(walkBuffer_[i]);
  if (std::binary_search(owners_.begin(), owners_.end(), n, std::less<const Node*>()))
    ranked_.push_back({n, n->globalZOrder(), drawnCount_});
  ++drawnCount_;
  for (; i < to; ++i) walk(walkBuffer_[i]);
  walkBuffer_.resize(from);
}

InputHub::Claim* InputHub::findClaim(int id) {
  for (Claim& c : claims_)
    if (c.active && c.id == id) return &c;
  return nullptr;
}

void InputHub::dropClaim(int id) {
  if (Claim* c = findClaim(id)) {
    c->active = false;
    c->listeners.clear();
  }
}

void InputHub::dispatch() {
  delivering_.clear();
  delivering_.swap(queue_);  // events queued while these are delivered wait for the next frame
  dispatching_ = true;
  for (const Event& e : delivering_) {
    // While a scene transition runs, events go to neither scene.
    if (!enabled_ || stage_.inTransition() || !stage_.runningScene()) {
      if (e.phase == Phase::Ended || e.phase == Phase::Cancelled) dropClaim(e.id);  // its end is lost with it
      continue;
    }
    if (e.phase == Phase::KeyDown || e.phase == Phase::KeyUp) {
      deliverKey(e);
    } else {
      deliverTouch(e);
    }
  }
  delivering_.clear();
  dispatching_ = false;
  compact();
}

void InputHub::deliverTouch(const Event& e) {
  Touch touch{e.id, stage_.viewToDrawing(e.view), e.view};
  if (e.phase == Phase::Began) {
    dropClaim(e.id);  // a stale claim of a reused id
    owners_.clear();
    for (auto& t : touches_)
      if (t->alive && t->listener.began && t->owner->isRunning()) owners_.push_back(t->owner);
    rankOwners();
    // Topmost owner first; one owner's listeners in the order they were added.
    candidates_.clear();
    for (const Ranked& r : ranked_)
      for (auto& t : touches_)
        if (t->owner == r.node && t->alive && t->listener.began) candidates_.push_back(t.get());
    Claim* claim = nullptr;
    for (Claim& c : claims_)
      if (!c.active && !claim) claim = &c;
    if (!claim) claim = &claims_.emplace_back();
    claim->id = e.id;
    claim->active = true;
    claim->listeners.clear();
    for (TouchRec* t : candidates_) {
      if (!t->alive) continue;
      RefPtr<Node> keep(t->owner);
      if (t->listener.began(touch)) {
        claim->listeners.push_back(t);
        if (t->listener.swallow) break;
      }
    }
    if (claim->listeners.empty()) claim->active = false;
    return;
  }
  Claim* claim = findClaim(e.id);
  if (!claim) return;
  candidates_.assign(claim->listeners.begin(), claim->listeners.end());
  if (e.phase != Phase::Moved) {
    claim->active = false;
    claim->listeners.clear();
  }
  for (TouchRec* t : candidates_) {
    if (!t->alive) continue;
    RefPtr<Node> keep(t->owner);
    const auto& fn = e.phase == Phase::Moved   ? t->listener.moved
                     : e.phase == Phase::Ended ? t->listener.ended
                                               : t->listener.cancelled;
    if (fn) fn(touch);
  }
}

void InputHub::deliverKey(const Event& e) {
  if (e.phase != Phase::KeyUp) return;  // the game acts on release only
  owners_.clear();
  for (auto& k : keys_)
    if (k->alive && k->owner->isRunning()) owners_.push_back(k->owner);
  rankOwners();
  keyTargets_.clear();
  for (const Ranked& r : ranked_)
    for (auto& k : keys_)
      if (k->alive && k->owner == r.node) keyTargets_.push_back(k.get());
  for (KeyRec* k : keyTargets_) {
    if (!k->alive) continue;
    RefPtr<Node> keep(k->owner);
    k->onReleased(e.key);
  }
}

void InputHub::compact() {
  // Claims may still point at records; only drop records no claim holds.
  std::erase_if(touches_, [this](const std::unique_ptr<TouchRec>& t) {
    if (t->alive) return false;
    for (Claim& c : claims_) std::erase(c.listeners, t.get());
    return true;
  });
  std::erase_if(keys_, [](const std::unique_ptr<KeyRec>& k) { return !k->alive; });
}

void InputHub::clear() {
  queue_.clear();
  claims_.clear();
  touches_.clear();
  keys_.clear();
}

}  // namespace eng

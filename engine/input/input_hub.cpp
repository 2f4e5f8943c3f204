#include "engine/input/input_hub.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/scene.hpp"
#include "engine/stage/stage.hpp"

namespace eng {

struct InputHub::TouchRec {
  Node* owner;
  TouchListener listener;
  bool alive = true;
  std::uint64_t order;
};

struct InputHub::KeyRec {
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
  touches_.push_back(std::make_unique<TouchRec>(TouchRec{owner, std::move(listener), true, ++counter}));
}

void InputHub::setKeyListener(Node* owner, std::function<void(KeyCode)> onReleased) {
  if (hasKeyListener(owner)) return;
  keys_.push_back(std::make_unique<KeyRec>(KeyRec{owner, std::move(onReleased), true}));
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

std::vector<Node*> InputHub::priorityOrder() const {
  struct Item {
    Node* node;
    float globalZ;
  };
  std::vector<Item> items;
  // Drawing order of the running scene: children below zero, the node, then the rest.
  auto walk = [&items](auto&& self, Node* n) -> void {
    const std::vector<Node*> sorted = n->childrenInDrawOrder();
    std::size_t i = 0;
    for (; i < sorted.size() && sorted[i]->localZOrder() < 0; ++i) self(self, sorted[i]);
    items.push_back({n, n->globalZOrder()});
    for (; i < sorted.size(); ++i) self(self, sorted[i]);
  };
  if (Node* root = stage_.runningScene()) walk(walk, root);
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.globalZ < b.globalZ; });
  std::vector<Node*> order;
  order.reserve(items.size());
  for (auto it = items.rbegin(); it != items.rend(); ++it) order.push_back(it->node);
  return order;
}

void InputHub::dispatch() {
  std::vector<Event> events;
  events.swap(queue_);
  dispatching_ = true;
  for (const Event& e : events) {
    // While a scene transition runs, events go to neither scene.
    if (!enabled_ || stage_.inTransition() || !stage_.runningScene()) {
      if (e.phase == Phase::Began || e.phase == Phase::Moved) continue;
      if (e.phase == Phase::Ended || e.phase == Phase::Cancelled) {
        claims_.erase(e.id);  // its end is lost with it
        continue;
      }
      continue;
    }
    if (e.phase == Phase::KeyDown || e.phase == Phase::KeyUp) {
      deliverKey(e);
    } else {
      deliverTouch(e);
    }
  }
  dispatching_ = false;
  compact();
}

void InputHub::deliverTouch(const Event& e) {
  Touch touch{e.id, stage_.viewToDrawing(e.view), e.view};
  if (e.phase == Phase::Began) {
    claims_.erase(e.id);  // a stale claim of a reused id
    const std::vector<Node*> order = priorityOrder();
    std::unordered_map<const Node*, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) rank.emplace(order[i], i);
    std::vector<TouchRec*> candidates;
    for (auto& t : touches_)
      if (t->alive && t->listener.began && t->owner->isRunning() && rank.count(t->owner)) candidates.push_back(t.get());
    std::stable_sort(candidates.begin(), candidates.end(), [&rank](TouchRec* a, TouchRec* b) {
      const auto ra = rank[a->owner], rb = rank[b->owner];
      if (ra != rb) return ra < rb;
      return a->order < b->order;
    });
    std::vector<TouchRec*>& claimed = claims_[e.id];
    for (TouchRec* t : candidates) {
      if (!t->alive) continue;
      RefPtr<Node> keep(t->owner);
      if (t->listener.began(touch)) {
        claimed.push_back(t);
        if (t->listener.swallow) break;
      }
    }
    if (claimed.empty()) claims_.erase(e.id);
    return;
  }
  auto it = claims_.find(e.id);
  if (it == claims_.end()) return;
  std::vector<TouchRec*> claimed = it->second;
  if (e.phase != Phase::Moved) claims_.erase(it);
  for (TouchRec* t : claimed) {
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
  const std::vector<Node*> order = priorityOrder();
  std::vector<KeyRec*> targets;
  for (Node* n : order)
    for (auto& k : keys_)
      if (k->alive && k->owner == n && n->isRunning()) targets.push_back(k.get());
  for (KeyRec* k : targets) {
    if (!k->alive) continue;
    RefPtr<Node> keep(k->owner);
    k->onReleased(e.key);
  }
}

void InputHub::compact() {
  // Claims may still point at records; only drop records no claim holds.
  std::erase_if(touches_, [this](const std::unique_ptr<TouchRec>& t) {
    if (t->alive) return false;
    for (auto& [id, list] : claims_) std::erase(list, t.get());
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

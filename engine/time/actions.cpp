/*
 * Changes nodes over time: ActionManager steps the entries of running nodes, and an action turns
 * elapsed ticks into progress or hands them to the actions inside it. Time goes down as dt and
 * comes back as the leftover of step, so a sequence loses no ticks between its steps. Start must
 * come before step, since it binds the target and captures the values to blend from. The manager
 * ignores the leftover and judges completion by duration() alone, keeping the count of unfinished
 * actions on the node.
 */
#include "engine/time/actions.hpp"

#include <algorithm>

#include "engine/scene/node.hpp"
#include "engine/scene/progress_bar.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/time/easing.hpp"

namespace eng {

void IntervalAction::start(Node* target) {
  Action::start(target);
  elapsed_ = 0;
}

// Hands back the surplus: at 250 of 300 ticks, a dt of 100 applies progress 1 and returns 50. A
// zero duration finishes on the first step, before the division is reached.
Ticks IntervalAction::step(Ticks dt) {
  elapsed_ += dt;
  if (elapsed_ >= duration_) {
    update(1.0f);
    return elapsed_ - duration_;
  }
  update(static_cast<float>(static_cast<double>(elapsed_) / static_cast<double>(duration_)));
  return -1;
}

namespace {

// Gives b itself at t = 1, where the formula could miss it by a rounding error. A t above 1 goes
// past b, which the back-out easing relies on.
float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }

class MoveTo final : public IntervalAction {
 public:
  MoveTo(Ticks d, Vec2 to) : IntervalAction(d), to_(to) {}
  void start(Node* target) override {
    IntervalAction::start(target);
    from_ = target->position();
  }
  void update(float t) override {
    if (from_ == to_) return;
    target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
  }

 private:
  Vec2 from_, to_;
};

class ScaleTo final : public IntervalAction {
 public:
  ScaleTo(Ticks d, float kx, float ky) : IntervalAction(d), toX_(kx), toY_(ky) {}
  void start(Node* target) override {
    IntervalAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
  }
  void update(float t) override { target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t)); }

 private:
  float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class RotateBy final : public IntervalAction {
 public:
  RotateBy(Ticks d, float deg) : IntervalAction(d), by_(deg) {}
  void start(Node* target) override {
    IntervalAction::start(target);
    // Read anew on each start, so a repeated turn adds up: rounds of 90 degrees from 0 begin at 0,
    // 90 and 180.
    from_ = target->rotation();
  }
  void update(float t) override { target_->setRotation(from_ + by_ * t); }

 private:
  float from_ = 0, by_;
};

class Delay final : public IntervalAction {
 public:
  using IntervalAction::IntervalAction;
  void update(float) override {}
};

// Hides or shows its target.
class Visibility final : public Action {
 public:
  explicit Visibility(bool visible) : visible_(visible) {}
  Ticks duration() const override { return 0; }
  Ticks step(Ticks dt) override {
    target_->setVisible(visible_);
    return dt;
  }

 private:
  bool visible_;
};

// Runs game code.
class Call final : public Action {
 public:
  Call(std::function<void()> fn, RefPtr<Ref> keep) : fn_(std::move(fn)), keep_(std::move(keep)) {}
  Ticks duration() const override { return 0; }
  Ticks step(Ticks dt) override {
    auto fn = fn_;
    RefPtr<Ref> keep = keep_;  // the call may stop this action
    fn();
    return dt;
  }

 private:
  std::function<void()> fn_;
  RefPtr<Ref> keep_;
};

// Steps and parts live in pooled memory, like the actions themselves.
using ActionList = std::vector<RefPtr<Action>, pool::Allocator<RefPtr<Action>>>;

// Drops null entries, so Sequence and Spawn use their members without checks and a caller may pass
// null for an unwanted step.
template <class List>
ActionList withoutEmpty(const List& list) {
  ActionList kept;
  kept.reserve(list.size());
  for (const auto& a : list)
    if (a) kept.push_back(a);
  return kept;
}

class Sequence final : public Action {
 public:
  explicit Sequence(ActionList steps) : steps_(std::move(steps)) {}
  Ticks duration() const override {
    Ticks sum = 0;
    for (const auto& s : steps_) {
      if (s->duration() == kForever) return kForever;
      sum += s->duration();
    }
    return sum;
  }
  void start(Node* target) override {
    Action::start(target);
    index_ = 0;
    if (!steps_.empty()) steps_[0]->start(target);
  }
  // Feeds each step the time its predecessor left. With a delay of 300 and a move of 500, a first
  // dt of 400 ends the delay and puts the move at 100 / 500 = 0.2. A step starts only when its
  // turn comes, so it captures what earlier steps produced. An empty sequence returns dt whole.
  Ticks step(Ticks dt) override {
    while (index_ < steps_.size()) {
      const Ticks left = steps_[index_]->step(dt);
      if (left < 0) return -1;
      dt = left;
      if (++index_ < steps_.size()) steps_[index_]->start(target_);
    }
    return dt;
  }

 private:
  ActionList steps_;
  std::size_t index_ = 0;
};

class Spawn final : public Action {
 public:
  explicit Spawn(ActionList parts) : parts_(std::move(parts)) {}
  Ticks duration() const override {
    Ticks longest = 0;
    for (const auto& p : parts_) {
      if (p->duration() == kForever) return kForever;
      longest = std::max(longest, p->duration());
    }
    return longest;
  }
  void start(Node* target) override {
    Action::start(target);
    done_.assign(parts_.size(), false);
    for (auto& p : parts_) p->start(target);
  }
  // Gives every unfinished part the full dt and returns the smallest leftover: parts of 100 and
  // 300 ticks given 400 leave 300 and 100, so 100 is returned. done_ keeps a part that ended in an
  // earlier frame from being applied again.
  Ticks step(Ticks dt) override {
    Ticks leftover = dt;
    bool all = true;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (done_[i]) continue;
      const Ticks left = parts_[i]->step(dt);
      if (left < 0) {
        all = false;
      } else {
        done_[i] = true;
        leftover = std::min(leftover, left);
      }
    }
    return all ? leftover : -1;
  }

 private:
  ActionList parts_;
  std::vector<bool, pool::Allocator<bool>> done_;
};

class RepeatForever final : public Action {
 public:
  explicit RepeatForever(RefPtr<Action> inner) : inner_(std::move(inner)) {}
  Ticks duration() const override { return kForever; }
  void start(Node* target) override {
    Action::start(target);
    inner_->start(target);
  }
  // Carries the surplus into new rounds: a fresh inner action of 100 ticks given 250 finishes
  // twice and is 50 into the third. After 1000 restarts in one step, the time still left is
  // dropped.
  Ticks step(Ticks dt) override {
    Ticks left = inner_->step(dt);
    // A cycle of zero length restarts once per frame rather than spinning.
    for (int guard = 0; left >= 0 && guard < 1000; ++guard) {
      inner_->start(target_);
      if (inner_->duration() == 0) break;
      left = inner_->step(left);
    }
    return -1;
  }

 private:
  RefPtr<Action> inner_;
};

class EaseBackOut final : public IntervalAction {
 public:
  explicit EaseBackOut(RefPtr<Action> inner)
      : IntervalAction(inner->duration()), inner_(static_cast<IntervalAction*>(inner.get())) {}
  void start(Node* target) override {
    IntervalAction::start(target);
    inner_->start(target);
  }
  // Drives the inner action's update and never its step, so only this object counts time. At t =
  // 0.5 the curve gives about 1.088, putting a move from 0 to 100 near 108.8.
  void update(float t) override { inner_->update(t >= 1.0f ? 1.0f : easing::backOut(t)); }

 private:
  RefPtr<IntervalAction> inner_;
};

class FrameAnimation final : public IntervalAction {
 public:
  FrameAnimation(Ticks d, std::vector<std::string> images) : IntervalAction(d), images_(std::move(images)) {}
  void update(float t) override {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || images_.empty()) return;
    const auto n = images_.size();
    // Four images at t = 0.5 give index 2; t = 1 gives 4, one past the end, which the min below
    // brings back to 3.
    auto index = static_cast<std::size_t>(t * static_cast<float>(n));
    sprite->setImage(images_[std::min(index, n - 1)]);
  }

 private:
  std::vector<std::string> images_;
};

class ProgressFromTo final : public IntervalAction {
 public:
  ProgressFromTo(Ticks d, float from, float to) : IntervalAction(d), from_(from), to_(to) {}
  void update(float t) override {
    if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercent(lerp(from_, to_, t));
  }

 private:
  float from_, to_;
};

}  // namespace

RefPtr<Action> moveTo(double s, Vec2 to) { return make<MoveTo>(toTicks(s), to); }
RefPtr<Action> scaleTo(double s, float k) { return make<ScaleTo>(toTicks(s), k, k); }
RefPtr<Action> scaleTo(double s, float kx, float ky) { return make<ScaleTo>(toTicks(s), kx, ky); }
RefPtr<Action> rotateBy(double s, float deg) { return make<RotateBy>(toTicks(s), deg); }
RefPtr<Action> delay(double s) { return make<Delay>(toTicks(s)); }
RefPtr<Action> hide() { return make<Visibility>(false); }
RefPtr<Action> show() { return make<Visibility>(true); }
RefPtr<Action> call(std::function<void()> fn, RefPtr<Ref> keep) { return make<Call>(std::move(fn), std::move(keep)); }
RefPtr<Action> sequence(std::vector<RefPtr<Action>> steps) { return make<Sequence>(withoutEmpty(steps)); }
RefPtr<Action> spawn(std::vector<RefPtr<Action>> parts) { return make<Spawn>(withoutEmpty(parts)); }
RefPtr<Action> sequence(std::initializer_list<RefPtr<Action>> steps) { return make<Sequence>(withoutEmpty(steps)); }
RefPtr<Action> spawn(std::initializer_list<RefPtr<Action>> parts) { return make<Spawn>(withoutEmpty(parts)); }
RefPtr<Action> repeatForever(RefPtr<Action> inner) { return make<RepeatForever>(std::move(inner)); }
RefPtr<Action> easeBackOut(RefPtr<Action> inner) {
  // Null, or an action without progress such as a sequence, comes back unchanged; the
  // constructor's static_cast depends on this check.
  if (!dynamic_cast<IntervalAction*>(inner.get())) return inner;
  return make<EaseBackOut>(std::move(inner));
}
RefPtr<Action> frameAnimation(std::vector<std::string> images, double secondsPerFrame) {
  const Ticks d = toTicks(secondsPerFrame) * static_cast<Ticks>(images.size());
  return make<FrameAnimation>(d, std::move(images));
}
RefPtr<Action> progressFromTo(double s, float from, float to) { return make<ProgressFromTo>(toTicks(s), from, to); }

// ---------------------------------------------------------------------------------------------

struct ActionManager::Entry : pool::Pooled {
  RefPtr<Node> target;
  RefPtr<Action> action;
  Ticks elapsed = 0;
  bool finished = false;  // set before the step that completes it, so its closing call sees it done
  bool removed = false;
};

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

// Starts the action at once, so it captures the values at the time of this call. An action added
// during a step is first advanced by the next one.
void ActionManager::add(Node* target, RefPtr<Action> action) {
  auto e = std::make_unique<Entry>();
  e->target = target;
  e->action = std::move(action);
  ++target->unfinishedActions_;
  entries_.push_back(std::move(e));
  entries_.back()->action->start(target);
}

void ActionManager::remove(const Node* target, const Action* action) {
  for (auto& e : entries_)
    if (e->target.get() == target && e->action.get() == action) {
      // Must precede the mark: retire skips marked entries, and the node's count would stay too
      // high.
      retire(*e);
      e->removed = true;
    }
  // During a step the entry stays in place, because erasing would shift the indexes that loop
  // still uses.
  if (!stepping_) compact();
}

void ActionManager::removeAll(const Node* target) {
  for (auto& e : entries_)
    if (e->target.get() == target) {
      retire(*e);
      e->removed = true;
    }
  if (!stepping_) compact();
}

int ActionManager::runningCount(const Node* target) const { return target->unfinishedActions_; }

// Lowers the count at most once per entry, even when a closing call removes the action that is
// just finishing.
void ActionManager::retire(Entry& e) {
  if (!e.finished && !e.removed) --e.target->unfinishedActions_;
}

void ActionManager::step(Ticks dt) {
  stepping_ = true;
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (e->removed || e->finished || !e->target->isRunning()) continue;
    const Ticks d = e->action->duration();
    // Foresees the end of the action: a 300-tick delay followed by a call, at 250 with dt 100, is
    // retired first, so that call reads a runningCount without its own sequence.
    if (d != kForever && e->elapsed + dt >= d) {
      retire(*e);
      e->finished = true;
    }
    e->elapsed += dt;
    RefPtr<Action> keep = e->action;
    RefPtr<Node> keepTarget = e->target;
    keep->step(dt);
  }
  stepping_ = false;
  compact();
}

void ActionManager::compact() {
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->removed || e->finished; });
}

void ActionManager::clear() {
  for (auto& e : entries_) retire(*e);
  entries_.clear();
}

}  // namespace eng

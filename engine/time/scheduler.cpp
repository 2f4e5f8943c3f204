/*
 * Keeps timers and per-frame updates for nodes, plus a queue of tasks posted under a mutex.
 * Cancelling only clears a record's alive flag; while a pass runs, running_ holds back compact(),
 * so the loops' raw pointers and indices survive callbacks that cancel things. The pass erases the
 * dead records when it ends. Timers run in two steps, first counting down and collecting the due
 * ones, then sorting and firing them.
 */
#include "engine/time/scheduler.hpp"

#include <algorithm>

#include "engine/core/memory_pool.hpp"
#include "engine/scene/node.hpp"

namespace eng {

// Timers and update records come and go with taps and popups: their memory is pooled.
struct Scheduler::Timer : pool::Pooled {
  RefPtr<Node> target;
  const void* key = nullptr;
  std::function<void(float)> fn;
  Ticks interval = 0;
  Ticks remaining = 0;
  bool repeat = false;
  bool fresh = false;  // armed after this frame's timers began counting
  bool alive = true;
  std::uint64_t seq = 0;
};

struct Scheduler::Update : pool::Pooled {
  RefPtr<Node> target;
  bool alive = true;
};

Scheduler::Scheduler() = default;
// Defined here because destroying the vectors needs the complete Timer and Update, which the
// header only declares.
Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::find(const Node* target, const void* key) const {
  for (const auto& t : timers_)
    if (t->alive && t->target.get() == target && t->key == key) return t.get();
  return nullptr;
}

void Scheduler::schedule(Node* target, const void* key, std::function<void(float)> fn, Ticks delay, bool repeat) {
  Timer* t = find(target, key);
  if (!t) {
    timers_.push_back(std::make_unique<Timer>());
    t = timers_.back().get();
    t->target = target;
    t->key = key;
  }
  t->fn = std::move(fn);
  // A negative delay counts as zero, which falls due at the first pass that counts the timer.
  t->interval = std::max<Ticks>(delay, 0);
  t->remaining = t->interval;
  t->repeat = repeat;
  t->fresh = latePhase_;
  t->seq = ++armSeq_;
}

void Scheduler::unschedule(const Node* target, const void* key) {
  if (Timer* t = find(target, key)) t->alive = false;
  if (!running_) compact();
}

bool Scheduler::pending(const Node* target, const void* key) const { return find(target, key) != nullptr; }

void Scheduler::unscheduleAll(const Node* target) {
  for (auto& t : timers_)
    if (t->target.get() == target) t->alive = false;
  if (!running_) compact();
}

void Scheduler::scheduleUpdate(Node* target) {
  // An enabled target keeps its place; one disabled earlier in the same pass gets a new record at
  // the end.
  for (auto& u : updates_)
    if (u->alive && u->target.get() == target) return;
  updates_.push_back(std::make_unique<Update>());
  updates_.back()->target = target;
}

void Scheduler::unscheduleUpdate(const Node* target) {
  for (auto& u : updates_)
    if (u->target.get() == target) u->alive = false;
  if (!running_) compact();
}

void Scheduler::post(std::function<void()> task) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(task));
}

void Scheduler::runPosted() {
  std::vector<std::function<void()>> tasks;
  {
    // The lock covers only the swap, so a task may call post() without deadlock; what it posts
    // waits for the next call.
    std::lock_guard lock(postMutex_);
    tasks.swap(posted_);
  }
  for (auto& task : tasks) task();
}

void Scheduler::runUpdates(Ticks dt) {
  running_ = true;
  const float seconds = static_cast<float>(toSeconds(dt));
  const std::size_t count = updates_.size();  // updates enabled now first run next frame
  for (std::size_t i = 0; i < count; ++i) {
    Update* u = updates_[i].get();
    if (!u->alive || !u->target->isRunning()) continue;
    RefPtr<Node> keep = u->target;
    keep->update(seconds);
  }
  running_ = false;
  compact();
}

void Scheduler::runTimers(Ticks dt) {
  running_ = true;
  due_.clear();
  for (auto& t : timers_) {
    // A target that is not running keeps its remaining time, so its timer resumes where it
    // stopped.
    if (!t->alive || !t->target->isRunning()) continue;
    if (t->fresh) continue;
    t->remaining -= dt;
    if (t->remaining <= 0) due_.push_back({t.get(), t->remaining, t->seq});
  }
  // Earliest due first; equal due times in order of arming. Every arming has its own seq,
  // so the order is total and a plain (non-allocating) sort gives it.
  std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
    if (a.remaining != b.remaining) return a.remaining < b.remaining;
    return a.seq < b.seq;
  });
  for (const Due& d : due_) {
    Timer* t = d.timer;
    // Skip timers cancelled or re-armed by an earlier callback of this frame.
    if (!t->alive || t->seq != d.seq || !t->target->isRunning()) continue;
    RefPtr<Node> keep = t->target;
    // A copy, since the callback may re-arm its own key and so replace t->fn while it is
    // executing.
    std::function<void(float)> fn = t->fn;
    const float seconds = static_cast<float>(toSeconds(t->interval > 0 ? t->interval : dt));
    if (t->repeat) {
      // Carries the overshoot over: interval 100 at -30 leaves 70. At -150 the sum is -50, raised
      // to 0, so missed periods are dropped rather than fired in a burst.
      t->remaining = std::max<Ticks>(t->remaining + t->interval, 0);
    } else {
      // Cleared before the call, so a callback that schedules the same key gets a new record that
      // survives compact().
      t->alive = false;
    }
    fn(seconds);
  }
  running_ = false;
  compact();
}

void Scheduler::endFrame() {
  for (auto& t : timers_) t->fresh = false;
  latePhase_ = false;
}

void Scheduler::compact() {
  // Erasing keeps the order of the survivors, on which the order of updates rests.
  std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return !t->alive; });
  std::erase_if(updates_, [](const std::unique_ptr<Update>& u) { return !u->alive; });
}

void Scheduler::clear() {
  timers_.clear();
  updates_.clear();
  std::lock_guard lock(postMutex_);
  posted_.clear();
}

std::size_t Scheduler::timerCount() const {
  // Cancelled records can linger until the pass ends, so the vector's size would count too many.
  return static_cast<std::size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->alive; }));
}

}  // namespace eng

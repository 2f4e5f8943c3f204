#pragma once
// Timers, per-frame updates and tasks handed over from other threads.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/time.hpp"

namespace eng {

class Node;

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();

  // Arms the timer keyed by (target, key); a pending one restarts with the new delay.
  void schedule(Node* target, const void* key, std::function<void(float)> fn, Ticks delay, bool repeat);
  void unschedule(const Node* target, const void* key);
  bool pending(const Node* target, const void* key) const;
  void unscheduleAll(const Node* target);

  // Per-frame updates run in the order they were enabled.
  void scheduleUpdate(Node* target);
  void unscheduleUpdate(const Node* target);

  // Queues a task for the game thread; safe from any thread.
  void post(std::function<void()> task);

  // Frame steps, called by the stage in the frame's order.
  void runPosted();
  void runUpdates(Ticks dt);
  void runTimers(Ticks dt);
  // From here to the frame's end, newly armed timers first count in the next frame.
  void beginLatePhase() { latePhase_ = true; }
  void endFrame();
  void clear();

  std::size_t timerCount() const;

 private:
  struct Timer;
  struct Update;
  // A timer found due in this frame, with its arming when found.
  struct Due {
    Timer* timer;
    Ticks remaining;
    std::uint64_t seq;
  };
  Timer* find(const Node* target, const void* key) const;
  void compact();

  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<Update>> updates_;
  std::vector<Due> due_;  // reused every frame, so a steady frame allocates nothing
  std::uint64_t armSeq_ = 0;
  bool latePhase_ = false;
  bool running_ = false;
  mutable std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace eng

#pragma once
// Actions: timed changes of a node, composed into sequences, spawns and endless repeats.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/core/memory_pool.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/time.hpp"

namespace eng {

class Node;

inline constexpr Ticks kForever = -1;

// Actions take their memory from the engine's memory pool: a tap starts several of them.
class Action : public Ref, public pool::Pooled {
 public:
  // Length in ticks; kForever for endless actions.
  virtual Ticks duration() const = 0;
  // Binds the action to its target and captures start values.
  virtual void start(Node* target) { target_ = target; }
  // Advances by dt; returns the time left over once finished, or -1 while still running.
  virtual Ticks step(Ticks dt) = 0;

 protected:
  Node* target_ = nullptr;
};

// An action of fixed length whose effect is a function of progress t in [0, 1].
class IntervalAction : public Action {
 public:
  explicit IntervalAction(Ticks duration) : duration_(duration) {}
  Ticks duration() const override { return duration_; }
  void start(Node* target) override;
  Ticks step(Ticks dt) override;
  // Applies progress t; the final call gets exactly 1.
  virtual void update(float t) = 0;

 protected:
  Ticks duration_;
  Ticks elapsed_ = 0;
};

// Absolute move; a move whose start equals its target writes nothing.
RefPtr<Action> moveTo(double seconds, Vec2 to);
RefPtr<Action> scaleTo(double seconds, float k);
RefPtr<Action> scaleTo(double seconds, float kx, float ky);
// Turns by the given degrees (positive = clockwise) relative to the start.
RefPtr<Action> rotateBy(double seconds, float degrees);
RefPtr<Action> delay(double seconds);
RefPtr<Action> hide();
RefPtr<Action> show();
// Runs game code; keep holds an object alive until the call has run or been stopped.
RefPtr<Action> call(std::function<void()> fn, RefPtr<Ref> keep = nullptr);
RefPtr<Action> sequence(std::vector<RefPtr<Action>> steps);
RefPtr<Action> spawn(std::vector<RefPtr<Action>> parts);
// The same from a list written in place (sequence({a, b})), without a vector on the heap.
RefPtr<Action> sequence(std::initializer_list<RefPtr<Action>> steps);
RefPtr<Action> spawn(std::initializer_list<RefPtr<Action>> parts);
RefPtr<Action> repeatForever(RefPtr<Action> inner);
// Back-out easing of a timed action (a move or a scale).
RefPtr<Action> easeBackOut(RefPtr<Action> inner);
// Shows the images in turn on a sprite, secondsPerFrame each.
RefPtr<Action> frameAnimation(std::vector<std::string> images, double secondsPerFrame);
// Animates a progress bar's percentage.
RefPtr<Action> progressFromTo(double seconds, float fromPercent, float toPercent);

// Runs every node's actions, in start order, each frame.
class ActionManager {
 public:
  ActionManager();
  ~ActionManager();
  void add(Node* target, RefPtr<Action> action);
  void remove(const Node* target, const Action* action);
  void removeAll(const Node* target);
  // Actions of the node that have not finished.
  int runningCount(const Node* target) const;
  // Frame step: advances the actions started before this step.
  void step(Ticks dt);
  void clear();

 private:
  struct Entry;
  void compact();
  static void retire(Entry& e);
  std::vector<std::unique_ptr<Entry>> entries_;
  bool stepping_ = false;
};

}  // namespace eng

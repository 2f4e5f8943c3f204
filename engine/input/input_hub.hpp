#pragma once
// The shared input dispatcher: one on/off switch for every touch and key of the game,
// listeners ordered by the scene graph (topmost first), touch claims and the back key.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/input/keys.hpp"
#include "engine/input/touch.hpp"

namespace eng {

class Node;
class Stage;

class InputHub {
 public:
  explicit InputHub(Stage& stage);
  ~InputHub();

  // The shared switch; while off, every event is dropped (not queued).
  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }
  // Called with the new state whenever the switch changes.
  void setSwitchObserver(std::function<void(bool)> observer) { observer_ = std::move(observer); }

  // Listeners live until their owner is cleaned up.
  void addTouchListener(Node* owner, TouchListener listener);
  // Registers (once) or removes the owner's key-released handler.
  void setKeyListener(Node* owner, std::function<void(KeyCode)> onReleased);
  void removeKeyListener(const Node* owner);
  bool hasKeyListener(const Node* owner) const;
  void removeListenersOf(const Node* owner);

  // Backend entry points (game thread): queued until the frame's input step.
  void touchBegan(int id, Vec2 view);
  void touchMoved(int id, Vec2 view);
  void touchEnded(int id, Vec2 view);
  void touchCancelled(int id, Vec2 view);
  void keyPressed(KeyCode key);
  void keyReleased(KeyCode key);

  // Frame step: delivers the queued events in arrival order.
  void dispatch();
  void clear();

 private:
  enum class Phase { Began, Moved, Ended, Cancelled, KeyDown, KeyUp };
  struct Event {
    Phase phase;
    int id;
    Vec2 view;
    KeyCode key;
  };
  struct TouchRec;
  struct KeyRec;
  void deliverTouch(const Event& e);
  void deliverKey(const Event& e);
  // Owners of the running scene, topmost first.
  std::vector<Node*> priorityOrder() const;
  void compact();

  Stage& stage_;
  bool enabled_ = true;
  bool dispatching_ = false;
  std::function<void(bool)> observer_;
  std::vector<Event> queue_;
  std::vector<std::unique_ptr<TouchRec>> touches_;
  std::vector<std::unique_ptr<KeyRec>> keys_;
  std::map<int, std::vector<TouchRec*>> claims_;
};

}  // namespace eng

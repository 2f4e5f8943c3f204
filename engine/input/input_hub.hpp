#pragma once
// The shared input dispatcher: one on/off switch for every touch and key of the game,
// listeners ordered by the scene graph (topmost first), touch claims and the back key.
#include <functional>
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
  // The listeners claiming one touch, in the order they took it.
  struct Claim {
    int id = 0;
    bool active = false;
    std::vector<TouchRec*> listeners;
  };
  void deliverTouch(const Event& e);
  void deliverKey(const Event& e);
  // Puts the listener owners gathered in owners_ that belong to the running scene into
  // ranked_, topmost first.
  void rankOwners();
  void walk(Node* n);
  Claim* findClaim(int id);
  void dropClaim(int id);
  void compact();

  Stage& stage_;
  bool enabled_ = true;
  bool dispatching_ = false;
  std::function<void(bool)> observer_;
  std::vector<Event> queue_;
  std::vector<std::unique_ptr<TouchRec>> touches_;
  std::vector<std::unique_ptr<KeyRec>> keys_;
  std::vector<Claim> claims_;
  // Buffers reused by every dispatch, so that a touch allocates nothing once they have grown.
  struct Ranked {
    Node* node;
    float globalZ;
    std::size_t drawn;  // place in the drawing order of the scene
  };
  std::vector<Event> delivering_;
  std::vector<const Node*> owners_;
  std::vector<Node*> walkBuffer_;
  std::vector<Ranked> ranked_;
  std::size_t drawnCount_ = 0;
  std::vector<TouchRec*> candidates_;
  std::vector<KeyRec*> keyTargets_;
};

}  // namespace eng

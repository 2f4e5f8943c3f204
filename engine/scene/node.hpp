#pragma once
// The scene-graph node: transform, tree, drawing order, state, and the timers and actions
// that live as long as the node stays in the graph.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/core/ref.hpp"

namespace eng {

class Action;
class DrawContext;

namespace detail {
// One distinct address per member function, used as the key of its timer.
template <auto Member>
const void* memberKey() {
  static const char key = 0;
  return &key;
}
}  // namespace detail

class Node : public Ref {
 public:
  static RefPtr<Node> create();

  // Tree. A parent keeps its children alive; removal always cleans up the removed subtree
  // (actions stopped, timers and updates cancelled, listeners removed).
  void addChild(RefPtr<Node> child, int localZ = 0);
  void removeFromParent();
  void removeChild(Node* child);
  void removeAllChildren();
  Node* parent() const { return parent_; }
  const std::vector<RefPtr<Node>>& children() const { return children_; }
  // Children in drawing order: local z, then order of arrival.
  std::vector<Node*> childrenInDrawOrder() const;
  // The same, appended to out (a buffer kept by the caller, so that it allocates nothing).
  void appendChildrenInDrawOrder(std::vector<Node*>& out) const;
  // True while the node belongs to a running scene.
  bool isRunning() const { return running_; }

  // Transform. Sprites, labels and buttons are placed by their anchor point; layers, scenes
  // and menus by their lower-left corner (their pivot still is the anchor point).
  void setPosition(Vec2 p) { moved(position_ = p); }
  void setPosition(float x, float y) { moved(position_ = {x, y}); }
  void setPositionX(float x) { moved(position_.x = x); }
  void setPositionY(float y) { moved(position_.y = y); }
  Vec2 position() const { return position_; }
  void setScale(float s) { moved(scaleX_ = scaleY_ = s); }
  void setScale(float sx, float sy) { moved(scaleX_ = sx, scaleY_ = sy); }
  void setScaleX(float sx) { moved(scaleX_ = sx); }
  void setScaleY(float sy) { moved(scaleY_ = sy); }
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  // Degrees, positive turns clockwise.
  void setRotation(float degrees) { moved(rotation_ = degrees); }
  float rotation() const { return rotation_; }
  void setAnchorPoint(Vec2 a) { moved(anchor_ = a); }
  Vec2 anchorPoint() const { return anchor_; }
  void setContentSize(Size s) { moved(contentSize_ = s); }
  Size contentSize() const { return contentSize_; }
  // Whether the position names the lower-left corner (layers, scenes, menus).
  bool positionIsCorner() const { return positionIsCorner_; }

  // Drawing order: local z among siblings (equal z in order of arrival), then a stable sort
  // of the whole frame by global z.
  void setLocalZOrder(int z);
  int localZOrder() const { return localZ_; }
  void setGlobalZOrder(float z) { globalZ_ = z; }
  float globalZOrder() const { return globalZ_; }

  // State read back exactly as written.
  void setName(std::string_view name) { name_ = name; }
  const std::string& name() const { return name_; }
  void setTag(int tag) { tag_ = tag; }
  int tag() const { return tag_; }
  void setOpacity(std::uint8_t o) { opacity_ = o; }
  std::uint8_t opacity() const { return opacity_; }
  void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  // True when this node and all its ancestors are visible.
  bool isVisibleInTree() const;

  // Maps this node's content space to its parent's space.
  Affine nodeToParent() const;
  // Maps this node's content space to drawing space.
  Affine nodeToWorld() const;
  // Axis-aligned box of the content rectangle in the parent's space, with the current
  // position, anchor, scale and rotation.
  Rect boundingBox() const;
  // Drawing space -> content space; empty when a scale of 0 makes the map singular.
  std::optional<Vec2> toNodeSpace(Vec2 drawingPoint) const;
  Vec2 toDrawingSpace(Vec2 nodePoint) const;

  // Actions: several may run at once, advanced in start order each frame.
  void runAction(RefPtr<Action> action);
  void stopAllActions();
  void stopAction(Action* action);
  int runningActionCount() const;

  // One-shot timer keyed by (node, member): arming it again while pending restarts it with
  // the new delay; armed again from inside its own run it is a new timer.
  template <auto Member>
  void scheduleOnce(double seconds) {
    scheduleTimer(detail::memberKey<Member>(), bind<Member>(), seconds, false);
  }
  // Repeating timer; the first run comes one interval after the node starts running;
  // an interval of 0 runs every frame.
  template <auto Member>
  void scheduleEvery(double seconds) {
    scheduleTimer(detail::memberKey<Member>(), bind<Member>(), seconds, true);
  }
  template <auto Member>
  void unschedule() {
    unscheduleTimer(detail::memberKey<Member>());
  }
  template <auto Member>
  bool isScheduled() const {
    return timerPending(detail::memberKey<Member>());
  }
  // Keyed timers for code that has no member function to name.
  void scheduleTimer(const void* key, std::function<void(float)> fn, double seconds, bool repeat);
  void unscheduleTimer(const void* key);
  bool timerPending(const void* key) const;
  void unscheduleAllTimers();

  // Per-frame update: calls update(dt) every frame; enabling it again changes nothing.
  void scheduleUpdate();
  void unscheduleUpdate();
  virtual void update(float dt);

  // Class name as the trace and dumps print it ("Sprite", "PlayArea").
  std::string className() const;
  // File or text a dump shows for this node ("" for plain nodes).
  virtual std::string_view describe() const { return {}; }

  // Called when the node starts or stops belonging to a running scene.
  virtual void onEnter();
  virtual void onExit();
  // Stops everything the node has running; called when it leaves the graph for good.
  virtual void cleanup();

  // Builds this node's draw items and its children's, in drawing order.
  virtual void visit(DrawContext& ctx, const Affine& parentToWorld, bool parentVisible);

  std::uint64_t arrival() const { return arrival_; }

 protected:
  Node();
  ~Node() override;
  // Adds this node's own content to the frame (nothing for plain nodes).
  virtual void draw(DrawContext& ctx, const Affine& world);
  void setPositionIsCorner(bool corner) { moved(positionIsCorner_ = corner); }
  void sortChildren();

 private:
  template <auto Member>
  std::function<void(float)> bind() {
    using Fn = decltype(Member);
    return [this](float dt) {
      auto* self = static_cast<typename MemberClass<Fn>::type*>(this);
      if constexpr (std::is_invocable_v<Fn, decltype(self), float>) {
        (self->*Member)(dt);
      } else {
        (void)dt;
        (self->*Member)();
      }
    };
  }
  template <class F>
  struct MemberClass;
  template <class R, class C, class... A>
  struct MemberClass<R (C::*)(A...)> {
    using type = C;
  };

  void detachChild(std::size_t index);
  // Every transform setter ends here: the map to the parent is computed again when next asked.
  template <class... Written>
  void moved(const Written&...) {
    toParentValid_ = false;
  }
  Affine computeNodeToParent() const;

  Node* parent_ = nullptr;
  std::vector<RefPtr<Node>> children_;
  bool childrenSorted_ = true;
  Vec2 position_;
  float scaleX_ = 1, scaleY_ = 1;
  float rotation_ = 0;
  Vec2 anchor_{0.5f, 0.5f};
  Size contentSize_;
  bool positionIsCorner_ = false;
  // nodeToParent() as last computed, while toParentValid_.
  mutable bool toParentValid_ = false;
  mutable Affine toParent_;
  int localZ_ = 0;
  float globalZ_ = 0;
  std::uint64_t arrival_ = 0;
  std::string name_;
  int tag_ = -1;
  std::uint8_t opacity_ = 255;
  bool visible_ = true;
  bool running_ = false;
  int unfinishedActions_ = 0;  // kept by the action manager
  friend class ActionManager;
};

}  // namespace eng

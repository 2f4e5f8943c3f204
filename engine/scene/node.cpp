/*
 * Keeps the tree of nodes, works out where and in what order each is drawn, and starts and stops
 * what belongs to it. addChild and detachChild pass onEnter, onExit and cleanup down a subtree,
 * while visit passes the world transform down and calls draw. Sorting and the map to the parent
 * are both put off until needed, each with a flag that setters clear. Actions, timers and
 * listeners live in the Runtime's managers; the calls that remove them do nothing when there is no
 * current Runtime, so nodes can be destroyed without one.
 */
#include "engine/scene/node.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <typeinfo>

#include "engine/input/input_hub.hpp"
#include "engine/scene/draw_context.hpp"
#include "engine/services/runtime.hpp"
#include "engine/time/actions.hpp"
#include "engine/time/scheduler.hpp"

namespace eng {
namespace {
// Taken anew on construction, on addChild and on setLocalZOrder; the latest of these settles the
// order among siblings of equal local z.
std::uint64_t gArrival = 0;
}

RefPtr<Node> Node::create() { return RefPtr<Node>(new Node()); }

Node::Node() : arrival_(++gArrival) {}

Node::~Node() {
  // A child may outlive this node through another reference, and nodeToWorld or removeFromParent
  // would then follow a dangling parent_.
  for (auto& child : children_) child->parent_ = nullptr;
  // A node dropped without ever joining the graph may still have listeners registered.
  if (auto* rt = Runtime::current()) rt->input().removeListenersOf(this);
}

void Node::addChild(RefPtr<Node> child, int localZ) {
  // A child that already has a parent stays where it is; it must be removed there before it can be
  // added here.
  if (!child || child->parent_) return;
  child->parent_ = this;
  child->localZ_ = localZ;
  child->arrival_ = ++gArrival;
  children_.push_back(child);
  childrenSorted_ = false;
  // Entering comes last, when the child is linked, so its onEnter can walk up to its ancestors, as
  // ImageButton does to look for a scroll view.
  if (running_) child->onEnter();
}

void Node::setLocalZOrder(int z) {
  localZ_ = z;
  // Renewed even when z is unchanged: with siblings a and b both at 0, a->setLocalZOrder(0) moves
  // a after b, so it is drawn on top.
  arrival_ = ++gArrival;
  if (parent_) parent_->childrenSorted_ = false;
}

void Node::detachChild(std::size_t index) {
  RefPtr<Node> child = children_[index];  // keeps it alive through clean-up
  // parent_ stays set through exit and clean-up, so overrides of either can still reach the
  // parent.
  if (child->running_) child->onExit();
  child->cleanup();
  child->parent_ = nullptr;
  // Clean-up may have changed the list; find the child again.
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

void Node::removeChild(Node* child) {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      detachChild(i);
      return;
    }
  }
}

void Node::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
  while (!children_.empty()) detachChild(children_.size() - 1);
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

Affine Node::nodeToParent() const {
  // Most nodes stand still: their map is kept until a setter changes what it is made of.
  if (!toParentValid_) {
    toParent_ = computeNodeToParent();
    toParentValid_ = true;
  }
  return toParent_;
}

Affine Node::computeNodeToParent() const {
  const double pivotX = static_cast<double>(anchor_.x) * contentSize_.width;
  const double pivotY = static_cast<double>(anchor_.y) * contentSize_.height;
  const double rad = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;  // clockwise
  // Nearly every node is unturned: cos(±0) is 1 and sin(±0) is that same zero, sign included.
  const bool turned = rotation_ != 0;
  const double cs = turned ? std::cos(rad) : 1.0, sn = turned ? std::sin(rad) : rad;
  const double sx = scaleX_, sy = scaleY_;
  Affine m{cs * sx, sn * sx, -sn * sy, cs * sy, 0, 0};
  double tx = position_.x, ty = position_.y;
  if (positionIsCorner_) {
    tx += pivotX;
    ty += pivotY;
  }
  // The shift that brings the scaled and turned pivot onto the position. For size 100 x 50, anchor
  // (0.5, 0.5), scale 2 and position (10, 20), the pivot is (50, 25) and the shift (10 - 100, 20 -
  // 50) = (-90, -30). With positionIsCorner_ it is (60 - 100, 45 - 50) = (-40, -5): the corner
  // lies on the position only at scale 1 without rotation.
  m.tx = tx - (m.a * pivotX + m.c * pivotY);
  m.ty = ty - (m.b * pivotX + m.d * pivotY);
  return m;
}

Affine Node::nodeToWorld() const {
  Affine m = nodeToParent();
  // Ancestors multiply from the left, so a point goes through this node's own map first and the
  // root's last.
  for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParent() * m;
  return m;
}

Rect Node::boundingBox() const { return transformRect({{0, 0}, contentSize_}, nodeToParent()); }

std::optional<Vec2> Node::toNodeSpace(Vec2 drawingPoint) const {
  auto inv = nodeToWorld().inverse();
  if (!inv) return std::nullopt;
  return inv->apply(drawingPoint);
}

Vec2 Node::toDrawingSpace(Vec2 nodePoint) const { return nodeToWorld().apply(nodePoint); }

void Node::runAction(RefPtr<Action> action) {
  if (action) Runtime::get().actions().add(this, std::move(action));
}

void Node::stopAllActions() {
  if (auto* rt = Runtime::current()) rt->actions().removeAll(this);
}

void Node::stopAction(Action* action) {
  if (auto* rt = Runtime::current()) rt->actions().remove(this, action);
}

int Node::runningActionCount() const { return unfinishedActions_; }

void Node::scheduleTimer(const void* key, std::function<void(float)> fn, double seconds, bool repeat) {
  Runtime::get().scheduler().schedule(this, key, std::move(fn), toTicks(seconds), repeat);
}

void Node::unscheduleTimer(const void* key) {
  if (auto* rt = Runtime::current()) rt->scheduler().unschedule(this, key);
}

bool Node::timerPending(const void* key) const {
  auto* rt = Runtime::current();
  return rt && rt->scheduler().pending(this, key);
}

void Node::unscheduleAllTimers() {
  if (auto* rt = Runtime::current()) rt->scheduler().unscheduleAll(this);
}

void Node::scheduleUpdate() { Runtime::get().scheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() {
  if (auto* rt = Runtime::current()) rt->scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

std::string Node::className() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
  // mangled name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  if (auto pos = name.rfind("::"); pos != std::string::npos) name.erase(0, pos + 2);
  return name;
}

void Node::onEnter() {
  running_ = true;
  // Children added by an onEnter stay in the list; iterate by index.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    RefPtr<Node> child = children_[i];
    // running_ is already set here, so a child added by an onEnter has entered through addChild;
    // the check keeps it from entering twice.
    if (!child->running_) child->onEnter();
  }
}

void Node::onExit() {
  running_ = false;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    RefPtr<Node> child = children_[i];
    if (child->running_) child->onExit();
  }
}

void Node::cleanup() {
  // Runs on the whole subtree whether or not it ever entered a scene, since timers and actions can
  // be started on a node that is not running.
  stopAllActions();
  unscheduleAllTimers();
  unscheduleUpdate();
  if (auto* rt = Runtime::current()) rt->input().removeListenersOf(this);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    RefPtr<Node> child = children_[i];
    child->cleanup();
  }
}

namespace {
// Local z, then arrival: every node's arrival differs, so the order is total and any sort
// gives the one a stable sort would.
bool drawnBefore(const Node* a, const Node* b) {
  if (a->localZOrder() != b->localZOrder()) return a->localZOrder() < b->localZOrder();
  return a->arrival() < b->arrival();
}
}  // namespace

std::vector<Node*> Node::childrenInDrawOrder() const {
  std::vector<Node*> order;
  order.reserve(children_.size());
  appendChildrenInDrawOrder(order);
  return order;
}

void Node::appendChildrenInDrawOrder(std::vector<Node*>& out) const {
  const auto from = static_cast<std::ptrdiff_t>(out.size());
  for (const auto& c : children_) out.push_back(c.get());
  // Sorts only the part just appended, leaving what the caller already had in out. children_
  // itself stays unsorted, as this method is const; sortChildren puts it in order during a visit.
  if (!childrenSorted_) std::sort(out.begin() + from, out.end(), drawnBefore);
}

void Node::sortChildren() {
  if (childrenSorted_) return;
  // A plain sort: a stable one would allocate a buffer, and the order is total anyway.
  std::sort(children_.begin(), children_.end(),
            [](const RefPtr<Node>& a, const RefPtr<Node>& b) { return drawnBefore(a.get(), b.get()); });
  childrenSorted_ = true;
}

void Node::visit(DrawContext& ctx, const Affine& parentToWorld, bool parentVisible) {
  if (!parentVisible || !visible_) return;
  const Affine world = parentToWorld * nodeToParent();
  sortChildren();
  std::size_t i = 0;
  // Children of negative local z come before the node's own content and so lie behind it: with z
  // of -1, 0 and 2 the order is -1, the node, 0, 2. The loop stops at the first z that is not
  // negative, which is why the children must be sorted first.
  for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) children_[i]->visit(ctx, world, true);
  draw(ctx, world);
  for (; i < children_.size(); ++i) children_[i]->visit(ctx, world, true);
}

void Node::draw(DrawContext&, const Affine&) {}

}  // namespace eng

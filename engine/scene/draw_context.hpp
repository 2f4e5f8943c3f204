#pragma once
// Collects a frame's draw items while the scene graph is visited.
#include "engine/backend/backend.hpp"

namespace eng {

class DrawContext {
 public:
  explicit DrawContext(backend::DrawList& list) : list_(list) {}
  backend::DrawList& list() { return list_; }
  // Adds an item with the clip rectangle in force.
  backend::DrawItem& add(backend::DrawItem item) {
    item.clip = clip_;
    list_.items.push_back(item);
    return list_.items.back();
  }
  // Adds a default item with the clip in force, to be filled in place.
  backend::DrawItem& add() {
    static constexpr backend::DrawItem kBlank{};  // copied: cheaper than zeroing the item first
    backend::DrawItem& item = list_.items.emplace_back(kBlank);
    item.clip = clip_;
    return item;
  }
  // Clips everything added until popClip to r (intersected with the clip in force).
  int pushClip(Rect r);
  void popClip(int previous) { clip_ = previous; }
  // Orders the frame by global z, keeping the visit order among equals.
  void finish();

 private:
  backend::DrawList& list_;
  int clip_ = -1;
};

// The four corners of a w x h content rectangle under t, as DrawItem::quad wants them.
inline void quadOf(const Affine& t, Size size, Vec2 out[4]) {
  out[0] = t.apply({0, 0});
  out[1] = t.apply({size.width, 0});
  out[2] = t.apply({size.width, size.height});
  out[3] = t.apply({0, size.height});
}

}  // namespace eng

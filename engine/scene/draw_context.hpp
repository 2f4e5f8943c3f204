#pragma once
// Collects a frame's draw items while the scene graph is visited.
#include <cstdint>
#include <vector>

#include "engine/backend/backend.hpp"

namespace eng {

// Kept from frame to frame (the stage holds one), so that its buffers and the list's are
// reused and a frame allocates nothing once they have grown.
class DrawContext {
 public:
  explicit DrawContext(backend::DrawList& list) : list_(list) {}
  backend::DrawList& list() { return list_; }
  // Starts a frame: the list emptied, nothing held apart, no clip in force.
  void begin(Size design) {
    list_.clear();
    list_.design = design;
    apart_.clear();
    apartAt_.clear();
    clip_ = -1;
  }
  // Adds an item with the clip rectangle in force. Until finish, items of a global z other
  // than 0 (NaN too) are held apart, so that finish need not move the rest.
  backend::DrawItem& add(const backend::DrawItem& item) {
    if (item.globalZ != 0) return addApart(item);
    backend::DrawItem& added = list_.items.emplace_back(item);
    added.clip = clip_;
    return added;
  }
  // Adds a default item of the given global z with the clip in force, to be filled in place.
  backend::DrawItem& add(float globalZ) {
    static constexpr backend::DrawItem kBlank{};  // copied: cheaper than zeroing the item first
    if (globalZ != 0) return addApart(kBlank, globalZ);
    backend::DrawItem& item = list_.items.emplace_back(kBlank);
    item.clip = clip_;
    item.globalZ = globalZ;  // 0 or -0
    return item;
  }
  // Clips everything added until popClip to r (intersected with the clip in force).
  int pushClip(Rect r);
  void popClip(int previous) { clip_ = previous; }
  // Puts the frame in the list's items, ordered by global z, keeping the visit order among
  // equals.
  void finish();

 private:
  // Holds the item apart, with its global z (or the one given), until finish.
  backend::DrawItem& addApart(const backend::DrawItem& item);
  backend::DrawItem& addApart(const backend::DrawItem& item, float globalZ);

  backend::DrawList& list_;
  int clip_ = -1;
  // While a frame is collected: its items of a global z other than 0 (above or below), in
  // visit order, and for each the count of items already in the list when it came.
  std::vector<backend::DrawItem> apart_;
  std::vector<std::uint32_t> apartAt_;
  std::vector<backend::DrawItem> scratch_;  // reused while ordering by global z
};

// The four corners of a w x h content rectangle under t, as DrawItem::quad wants them.
inline void quadOf(const Affine& t, Size size, Vec2 out[4]) {
  out[0] = t.apply({0, 0});
  out[1] = t.apply({size.width, 0});
  out[2] = t.apply({size.width, size.height});
  out[3] = t.apply({0, size.height});
}

}  // namespace eng

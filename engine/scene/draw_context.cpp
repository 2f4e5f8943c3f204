#include "engine/scene/draw_context.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

int DrawContext::pushClip(Rect r) {
  const int previous = clip_;
  if (previous >= 0) {
    const Rect& p = list_.clips[static_cast<std::size_t>(previous)];
    const float x0 = std::max(r.minX(), p.minX()), y0 = std::max(r.minY(), p.minY());
    const float x1 = std::min(r.maxX(), p.maxX()), y1 = std::min(r.maxY(), p.maxY());
    r = {{x0, y0}, {std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)}};
  }
  list_.clips.push_back(r);
  clip_ = static_cast<int>(list_.clips.size()) - 1;
  return previous;
}

backend::DrawItem& DrawContext::addApart(const backend::DrawItem& item) {
  apartAt_.push_back(static_cast<std::uint32_t>(list_.items.size()));
  backend::DrawItem& added = apart_.emplace_back(item);
  added.clip = clip_;
  return added;
}

backend::DrawItem& DrawContext::addApart(const backend::DrawItem& item, float globalZ) {
  backend::DrawItem& added = addApart(item);
  added.globalZ = globalZ;
  return added;
}

namespace {
using backend::DrawItem;

// A frame holds few distinct global z values (the game uses a handful) and a few hundred
// items; beyond these counts the ordering takes the z values in turn.
constexpr std::size_t kMaxCountedZValues = 16;
constexpr std::size_t kMaxCountedItems = 4096;

// Writes items[from..] to out ordered by global z, keeping the visit order among equals;
// false, and out untouched, when they are in order already.
bool orderByZ(const std::vector<DrawItem>& all, std::size_t from, std::vector<DrawItem>& out) {
  const DrawItem* items = all.data() + from;
  const std::size_t n = all.size() - from;
  // One pass: whether the items are in order already, and which z values they hold in order
  // of appearance, with each item's.
  float zValues[kMaxCountedZValues];
  std::uint8_t zIndexOf[kMaxCountedItems];
  std::size_t zCount = 0;
  bool sorted = true, few = n <= kMaxCountedItems;
  for (std::size_t i = 0; i < n; ++i) {
    const float z = items[i].globalZ;
    if (i > 0 && z < items[i - 1].globalZ) sorted = false;
    if (!few) continue;
    std::size_t l = 0;
    while (l < zCount && zValues[l] != z) ++l;
    if (l == zCount) {
      if (zCount == kMaxCountedZValues || z != z) {  // too many, or not a number
        few = false;
        continue;
      }
      zValues[zCount++] = z;
    }
    zIndexOf[i] = static_cast<std::uint8_t>(l);
  }
  if (sorted) return false;
  if (few) {
    // A stable order by global z without the temporary buffer a stable sort would allocate:
    // each item is copied once, to the place its z value's count gives it.
    std::size_t rank[kMaxCountedZValues], start[kMaxCountedZValues] = {};
    for (std::size_t l = 0; l < zCount; ++l) {
      rank[l] = 0;
      for (std::size_t m = 0; m < zCount; ++m) rank[l] += zValues[m] < zValues[l] ? 1 : 0;
    }
    std::size_t counts[kMaxCountedZValues] = {};
    for (std::size_t i = 0; i < n; ++i) ++counts[rank[zIndexOf[i]]];
    for (std::size_t r = 1; r < zCount; ++r) start[r] = start[r - 1] + counts[r - 1];
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) out[start[rank[zIndexOf[i]]]++] = items[i];
    return true;
  }
  auto byZ = [](const DrawItem& a, const DrawItem& b) { return a.globalZ < b.globalZ; };
  // The distinct z values taken in turn, each keeping the visit order.
  out.clear();
  float z = std::min_element(items, items + n, byZ)->globalZ;
  while (true) {
    float next = z;
    bool more = false;
    for (std::size_t i = 0; i < n; ++i) {
      const DrawItem& item = items[i];
      if (item.globalZ == z) {
        out.push_back(item);
      } else if (item.globalZ > z && (!more || item.globalZ < next)) {
        next = item.globalZ;
        more = true;
      }
    }
    if (!more) break;
    z = next;
  }
  return true;
}
}  // namespace

void DrawContext::finish() {
  auto& items = list_.items;
  if (apart_.empty()) return;  // every item has global z 0: the visit order stands
  auto& out = scratch_;
  if (std::all_of(apart_.begin(), apart_.end(), [](const DrawItem& item) { return item.globalZ > 0; })) {
    // The held items all go after the others: only they are ordered.
    const std::size_t base = items.size();
    items.insert(items.end(), apart_.begin(), apart_.end());
    if (orderByZ(items, base, out))
      std::copy(out.begin(), out.end(), items.begin() + static_cast<std::ptrdiff_t>(base));
  } else {
    // Some go before the others, or are not numbers: the frame in visit order, ordered whole.
    out.clear();
    std::size_t next = 0;
    for (std::size_t k = 0; k < apart_.size(); ++k) {
      out.insert(out.end(), items.begin() + static_cast<std::ptrdiff_t>(next),
                 items.begin() + static_cast<std::ptrdiff_t>(apartAt_[k]));
      next = apartAt_[k];
      out.push_back(apart_[k]);
    }
    out.insert(out.end(), items.begin() + static_cast<std::ptrdiff_t>(next), items.end());
    items.swap(out);
    if (orderByZ(items, 0, out)) items.swap(out);
  }
  apart_.clear();
  apartAt_.clear();
}

}  // namespace eng

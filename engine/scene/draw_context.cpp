#include "engine/scene/draw_context.hpp"

#include <algorithm>
#include <cstdint>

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

namespace {
// A frame holds few distinct global z values and a few hundred items; beyond these the
// ordering takes the z values in turn.
constexpr std::size_t kFewLevels = 16;
constexpr std::size_t kManyItems = 4096;
}  // namespace

void DrawContext::finish() {
  auto& items = list_.items;
  const std::size_t n = items.size();
  // One pass: whether the frame is in order already (most are), and which z values it holds
  // in order of appearance, with each item's.
  float levels[kFewLevels];
  std::uint8_t levelOf[kManyItems];
  std::size_t levelCount = 0;
  bool sorted = true, few = n <= kManyItems;
  for (std::size_t i = 0; i < n; ++i) {
    const float z = items[i].globalZ;
    if (i > 0 && z < items[i - 1].globalZ) sorted = false;
    if (!few) continue;
    std::size_t l = 0;
    while (l < levelCount && levels[l] != z) ++l;
    if (l == levelCount) {
      if (levelCount == kFewLevels || z != z) {  // too many, or not a number
        few = false;
        continue;
      }
      levels[levelCount++] = z;
    }
    levelOf[i] = static_cast<std::uint8_t>(l);
  }
  if (sorted) return;
  if (few) {
    // A stable order by global z without the temporary buffer a stable sort would allocate:
    // each item is copied once, to the place its z value's count gives it.
    std::size_t rank[kFewLevels], start[kFewLevels] = {};
    for (std::size_t l = 0; l < levelCount; ++l) {
      rank[l] = 0;
      for (std::size_t m = 0; m < levelCount; ++m) rank[l] += levels[m] < levels[l] ? 1 : 0;
    }
    std::size_t counts[kFewLevels] = {};
    for (std::size_t i = 0; i < n; ++i) ++counts[rank[levelOf[i]]];
    for (std::size_t r = 1; r < levelCount; ++r) start[r] = start[r - 1] + counts[r - 1];
    auto& out = list_.scratch;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) out[start[rank[levelOf[i]]]++] = items[i];
    items.swap(out);
    return;
  }
  auto byZ = [](const backend::DrawItem& a, const backend::DrawItem& b) { return a.globalZ < b.globalZ; };
  // The distinct z values taken in turn, each keeping the visit order.
  auto& out = list_.scratch;
  out.clear();
  float z = std::min_element(items.begin(), items.end(), byZ)->globalZ;
  while (true) {
    float next = z;
    bool more = false;
    for (const auto& item : items) {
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
  items.swap(out);
}

}  // namespace eng

#include "engine/scene/draw_context.hpp"

#include <algorithm>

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

void DrawContext::finish() {
  auto& items = list_.items;
  auto byZ = [](const backend::DrawItem& a, const backend::DrawItem& b) { return a.globalZ < b.globalZ; };
  if (std::is_sorted(items.begin(), items.end(), byZ)) return;
  // A stable order by global z without the temporary buffer a stable sort would allocate:
  // the few distinct z values are taken in turn, each keeping the visit order.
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

void quadOf(const Affine& t, Size size, Vec2 out[4]) {
  out[0] = t.apply({0, 0});
  out[1] = t.apply({size.width, 0});
  out[2] = t.apply({size.width, size.height});
  out[3] = t.apply({0, size.height});
}

}  // namespace eng

/*
 * Inverts affine maps and finds the box around a transformed rectangle.
 */
#include "engine/core/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

std::optional<Affine> Affine::inverse() const {
  const double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The old translation goes through the inverted matrix, negated: scale 2 with tx 6 gives ia 0.5
  // and tx -3.
  return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect transformRect(const Rect& r, const Affine& t) {
  const Vec2 p[4] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}), t.apply({r.minX(), r.maxY()}),
                     t.apply({r.maxX(), r.maxY()})};
  // Starts from a real corner, not 0, which would stretch the box to the origin.
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace eng

#pragma once
// Points, sizes, rectangles, affine transforms and colours in design units.
#include <algorithm>
#include <cstdint>
#include <optional>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float k) { return {a.x * k, a.y * k}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Size {
  float width = 0, height = 0;
  friend bool operator==(Size a, Size b) = default;
};

struct Rect {
  Vec2 origin;
  Size size;
  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  // True when p lies inside or on any of the four edges.
  bool contains(Vec2 p) const { return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY(); }
  // True when the rectangle's closest point to c lies at most r away from c.
  bool intersectsCircle(Vec2 c, float r) const {
    const float dx = c.x - std::clamp(c.x, minX(), maxX());
    const float dy = c.y - std::clamp(c.y, minY(), maxY());
    return dx * dx + dy * dy <= r * r;
  }
  friend bool operator==(const Rect& a, const Rect& b) = default;
};

// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const {
    return {static_cast<float>(a * p.x + c * p.y + tx), static_cast<float>(b * p.x + d * p.y + ty)};
  }
  // this after other: (this * other)(p) = this(other(p)).
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // Empty when the map is singular (a scale of 0 on the way).
  std::optional<Affine> inverse() const;
  static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
};

// Axis-aligned box around the image of r under t.
Rect transformRect(const Rect& r, const Affine& t);

struct Color3B {
  std::uint8_t r = 255, g = 255, b = 255;
  friend bool operator==(Color3B, Color3B) = default;
};
struct Color4B {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(Color4B, Color4B) = default;
};

}  // namespace eng

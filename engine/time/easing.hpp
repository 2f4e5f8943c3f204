#pragma once
// Easing curves over progress t in [0, 1].

namespace eng::easing {

// Overshoots past the target, then settles exactly on it at t = 1.
inline float backOut(float t) {
  constexpr float k = 1.70158f;
  const float u = t - 1;
  return u * u * ((k + 1) * u + k) + 1;
}

}  // namespace eng::easing

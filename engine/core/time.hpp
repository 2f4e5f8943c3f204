#pragma once
// Virtual time in integer ticks so that every game duration is exact.
#include <cmath>
#include <cstdint>

namespace eng {

using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 60000;  // a 1/60 s frame is exactly 1000 ticks
// The longest time the clock holds (2^62 ticks, about 2.4 million years): a quarter of the
// tick range, so that a frame or two added to any time still fits.
inline constexpr Ticks kMaxTicks = Ticks{1} << 62;

// Whether a time in seconds lies within the clock's range (never for NaN or infinities).
inline bool fitsTicks(double seconds) {
  return std::fabs(seconds) * static_cast<double>(kTicksPerSecond) <= static_cast<double>(kMaxTicks);
}

// Rounds a duration in seconds once to the nearest tick; beyond the clock's range it gives
// the range's end, NaN gives 0.
inline Ticks toTicks(double seconds) {
  if (!fitsTicks(seconds)) return std::isnan(seconds) ? 0 : seconds < 0 ? -kMaxTicks : kMaxTicks;
  return static_cast<Ticks>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}
inline double toSeconds(Ticks t) { return static_cast<double>(t) / kTicksPerSecond; }

}  // namespace eng

#pragma once
// Virtual time in integer ticks so that every game duration is exact.
#include <cmath>
#include <cstdint>

namespace eng {

using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 60000;  // a 1/60 s frame is exactly 1000 ticks

// Rounds a duration in seconds once to the nearest tick.
inline Ticks toTicks(double seconds) { return static_cast<Ticks>(std::llround(seconds * kTicksPerSecond)); }
inline double toSeconds(Ticks t) { return static_cast<double>(t) / kTicksPerSecond; }

}  // namespace eng

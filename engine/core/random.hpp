#pragma once
// The game's two random sources, provided by the backend so tests and replays can seed them.
#include <cstdint>

namespace eng::rng {

// The system's unsigned 32-bit source.
std::uint32_t arc4();
// The engine's uniform integer from the closed range [lo, hi].
int range(int lo, int hi);

}  // namespace eng::rng

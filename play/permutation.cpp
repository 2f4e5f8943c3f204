#include "play/permutation.hpp"

#include <cstdint>

#include "engine/core/random.hpp"

int DrawRank(int n) { return static_cast<int>(eng::rng::arc4() % static_cast<std::uint32_t>(n)) + 1; }

int FirstDuplicate(const int* values, int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (values[i] == values[j]) return j;
  return 0;
}

void RedrawDuplicates(int* values, int n) {
  while (const int j = FirstDuplicate(values, n)) values[j] = DrawRank(n);
}

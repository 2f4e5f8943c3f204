#pragma once
// Stored counters (the boosters) that gifts raise and play spends: a step that would pass
// the end of int stops at it instead of wrapping round, so a hand-edited store holding
// 2147483647 keeps its count when a gift comes.
#include <algorithm>
#include <climits>

// The counter moved by amount, held within INT_MIN..INT_MAX.
inline int CounterAdd(int counter, int amount) {
  const long long sum = static_cast<long long>(counter) + amount;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

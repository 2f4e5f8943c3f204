#include "play/permutation.hpp"

#include <bit>
#include <cstdint>

#include "engine/core/random.hpp"

namespace {

int PairwiseFirstDuplicate(const int* values, int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (values[i] == values[j]) return j;
  return 0;
}

}  // namespace

int DrawRank(int n) { return static_cast<int>(eng::rng::arc4() % static_cast<std::uint32_t>(n)) + 1; }

int FirstDuplicate(const int* values, int n) { return DuplicateTracker(values, n).first(); }

// The first equal pair (i, j) in scan order has as i the lowest index whose value occurs
// more than once (that index is the value's first), and as j the value's second index.
// Rewriting one entry changes the count of two values only, so the first and second index
// of each value and the set of "first indices of repeated values" stay current in a few
// steps; only removing the second of three or more equal entries looks for the third.
DuplicateTracker::DuplicateTracker(const int* values, int n) : values_(values), n_(n > 0 ? n : 0) {
  for (int k = 1; k <= n_; ++k) inRange_ = inRange_ && values[k] >= 1 && values[k] <= n_;
  if (!inRange_) return;
  const auto size = static_cast<std::size_t>(n_) + 1;
  count_.assign(size, 0);
  first_.assign(size, 0);
  second_.assign(size, 0);
  repeatedFirst_.assign(size / 64 + 1, 0);
  for (int k = 1; k <= n_; ++k) add(k, values[k]);
}

int DuplicateTracker::first() const {
  if (!inRange_) return PairwiseFirstDuplicate(values_, n_);
  for (std::size_t w = 0; w < repeatedFirst_.size(); ++w) {
    if (const std::uint64_t bits = repeatedFirst_[w]) {
      const auto i = static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      return second_[static_cast<std::size_t>(values_[i])];
    }
  }
  return 0;
}

void DuplicateTracker::changed(int j, int old) {
  const int now = values_[j];
  if (!inRange_ || now == old) return;
  if (now < 1 || now > n_) {
    inRange_ = false;
    return;
  }
  remove(j, old);
  add(j, now);
}

void DuplicateTracker::mark(int i, bool repeated) {
  const std::uint64_t bit = std::uint64_t{1} << (i % 64);
  std::uint64_t& word = repeatedFirst_[static_cast<std::size_t>(i / 64)];
  word = repeated ? (word | bit) : (word & ~bit);
}

int DuplicateTracker::nextOf(int v, int after) const {
  for (int k = after + 1; k <= n_; ++k)
    if (values_[k] == v) return k;
  return 0;
}

void DuplicateTracker::add(int j, int v) {
  const auto x = static_cast<std::size_t>(v);
  const int before = count_[x]++;
  if (before == 0) {
    first_[x] = j;
    return;
  }
  if (j < first_[x]) {
    if (before >= 2) mark(first_[x], false);
    second_[x] = first_[x];
    first_[x] = j;
  } else if (before == 1 || j < second_[x]) {
    second_[x] = j;
  }
  mark(first_[x], true);
}

void DuplicateTracker::remove(int j, int v) {
  const auto x = static_cast<std::size_t>(v);
  const int left = --count_[x];
  if (j != first_[x] && j != second_[x]) return;  // a third or later entry
  if (left >= 1) mark(first_[x], false);
  if (j == first_[x]) first_[x] = second_[x];
  if (left >= 2) {
    second_[x] = nextOf(v, first_[x]);
    mark(first_[x], true);
  }
}

void RedrawDuplicates(int* values, int n) {
  DuplicateTracker duplicates(values, n);
  while (const int j = duplicates.first()) {
    const int old = values[j];
    values[j] = DrawRank(n);
    duplicates.changed(j, old);
  }
}

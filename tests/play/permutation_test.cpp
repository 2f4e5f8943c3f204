// The duplicate search behind the redraw permutation: the tracked answer must be the scan of
// all pairs' answer after every rewrite, so that the redraws, and the draws they take, stay
// the same.
#include "play/permutation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/backend/headless/harness.hpp"
#include "engine/services/store.hpp"

namespace {

// The rule as written: the later index of the first equal pair, pairs taken i = 1..n-1,
// j = i+1..n.
int ScanAllPairs(const std::vector<int>& v) {
  const int n = static_cast<int>(v.size()) - 1;
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (v[static_cast<std::size_t>(i)] == v[static_cast<std::size_t>(j)]) return j;
  return 0;
}

struct Case {
  const char* name;
  std::vector<int> values;  // entry 0 unused
  int expected;
};

class FirstDuplicateCases : public ::testing::TestWithParam<Case> {};

TEST_P(FirstDuplicateCases, AnswersAsTheScanOfAllPairs) {
  const Case& c = GetParam();
  const int n = static_cast<int>(c.values.size()) - 1;
  EXPECT_EQ(ScanAllPairs(c.values), c.expected);
  EXPECT_EQ(FirstDuplicate(c.values.data(), n), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FirstDuplicateCases,
    ::testing::Values(Case{"Empty", {0}, 0}, Case{"One", {0, 1}, 0}, Case{"AllDiffer", {0, 3, 1, 4, 2}, 0},
                      // The pair of the earlier first index wins, though another pair closes sooner.
                      Case{"EarlierFirstWins", {0, 1, 2, 2, 1}, 4}, Case{"SecondOfATriple", {0, 2, 1, 2, 3, 2}, 3},
                      Case{"PairAtTheEnd", {0, 1, 2, 3, 4, 4}, 5}, Case{"AllEqual", {0, 2, 2, 2}, 2},
                      // Entries outside 1..n (never drawn) still get the scan's answer.
                      Case{"OutsideTheRange", {0, 9, 0, 9, -1}, 3}, Case{"NegativeAndRepeated", {0, -4, 1, 1, -4}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Random arrays, then random rewrites anywhere (not only where the redraw loop writes),
// from values in a narrow or the full range, now and then outside it.
TEST(DuplicateTracker, FollowsTheScanOfAllPairsThroughRandomRewrites) {
  std::mt19937 gen(12345);
  for (int round = 0; round < 400; ++round) {
    const int n = round < 300 ? 1 + round % 40 : 100 + round;
    const int spread = (round % 3 == 0) ? std::max(1, n / 4) : n;
    std::uniform_int_distribution<int> value(1, spread), index(1, n);
    std::vector<int> v(static_cast<std::size_t>(n) + 1, 0);
    for (int k = 1; k <= n; ++k) v[static_cast<std::size_t>(k)] = value(gen);
    DuplicateTracker tracker(v.data(), n);
    ASSERT_EQ(tracker.first(), ScanAllPairs(v)) << "n " << n;
    for (int step = 0; step < 3 * n; ++step) {
      const int j = (step % 2 == 0 && tracker.first()) ? tracker.first() : index(gen);
      const int old = v[static_cast<std::size_t>(j)];
      v[static_cast<std::size_t>(j)] = (round == 7 && step == n) ? n + 5 : value(gen);
      tracker.changed(j, old);
      ASSERT_EQ(tracker.first(), ScanAllPairs(v)) << "n " << n << " step " << step;
    }
  }
}

// The redraw loop takes exactly the draws of the loop that rescans every pair: same values,
// and the next draw of both sources is the same.
TEST(DuplicateTracker, RedrawLoopTakesTheSameDraws) {
  for (int n : {1, 2, 9, 36, 138, 299}) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      eng::headless::Harness h(seed);
      eng::headless::ScriptedEntropy reference(seed);
      auto rank = [&reference, n] { return static_cast<int>(reference.arc4() % static_cast<std::uint32_t>(n)) + 1; };
      std::vector<int> expected(static_cast<std::size_t>(n) + 1, 0), got(expected);
      for (int k = 1; k <= n; ++k) {
        expected[static_cast<std::size_t>(k)] = rank();
        got[static_cast<std::size_t>(k)] = DrawRank(n);
      }
      while (const int j = ScanAllPairs(expected)) expected[static_cast<std::size_t>(j)] = rank();
      RedrawDuplicates(got.data(), n);
      EXPECT_EQ(got, expected) << "n " << n << " seed " << seed;
      EXPECT_EQ(h.entropy.arc4(), reference.arc4()) << "n " << n << " seed " << seed;
    }
  }
}

}  // namespace

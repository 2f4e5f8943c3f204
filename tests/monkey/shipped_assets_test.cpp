// Every picture, sound and particle list the player can reach is shipped: seeded runs
// across every screen log no missing file.
#include <gtest/gtest.h>

#include "tests/monkey/monkey.hpp"

namespace {

TEST(ShippedAssets, RunsAcrossEveryScreenFindEveryFileTheyLoad) {
  for (std::uint64_t seed : {11u, 12u, 13u}) {
    monkey::Options options;
    options.seed = seed;
    options.events = 3000;
    const monkey::Report r = monkey::Run(options);
    EXPECT_TRUE(r.passed) << r.failure;
    EXPECT_GE(r.tally.screens.size(), 6u) << "seed " << seed;
    for (const auto& [line, count] : r.warnings) {
      EXPECT_EQ(line.find("missing"), std::string::npos) << "seed " << seed << ": " << line;
    }
  }
}

}  // namespace

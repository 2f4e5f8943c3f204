#pragma once
// The monkey: from a seed, plays the headless game with a stream of random events (taps,
// drags, long presses, taps on buttons and tiles, back keys, background and foreground,
// rewarded-video reports from another thread) across every screen the player can reach, and
// checks the game's invariants after every frame. The same seed and event count replay the
// same run exactly.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/monkey/invariants.hpp"

namespace monkey {

struct Options {
  std::uint64_t seed = 1;
  std::uint64_t events = 1000;
  // Events from this index on are printed as they are played (for a replay).
  std::uint64_t printFrom = UINT64_MAX;
  std::FILE* out = stdout;
  // A store file to play on, as it is (no starting profile is written); empty: in memory.
  std::filesystem::path storeFile;
  // The folder the game's images, sounds and particle lists come from.
  std::string assetFolder = CORVALEN_RESOURCES;
  // Called after every flush that saved the store, with the value of "LevelOpen".
  std::function<void(int levelOpen)> afterFlush;
};

struct Report {
  bool passed = true;
  std::string failure;            // the first rule broken
  std::uint64_t failedEvent = 0;  // index of the event during which it broke
  std::uint64_t events = 0;       // events played
  std::string profile;            // the store the run started from
  Tally tally;
  int rewardsReported = 0;
  int videosRequested = 0;
  // Distinct warning and error lines of the game's log, with their counts.
  std::map<std::string, int> warnings;
};

// Plays one seeded run in a fresh headless world.
Report Run(const Options& options);

// One line for the run: seed, events, screens, levels won and lost, checks, and the outcome.
std::string Summary(std::uint64_t seed, const Report& report);

}  // namespace monkey

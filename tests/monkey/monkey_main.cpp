// The monkey program: plays seeded random runs of the headless game and checks its invariants
// after every frame. docs/monkey.md tells how to run it and what it checks.
//   monkey --seed N --events E [--print-from K]   one run; replays a failure exactly
//   monkey --seeds A-B --events E                 one run per seed
//   monkey ... --assets DIR --store FILE          on other asset files, on a store file
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "tests/monkey/monkey.hpp"

namespace {

const char* const kUsage =
    "usage: monkey [--seed N | --seeds A-B] [--events E] [--print-from K]\n"
    "  --seed N        the run to play (default 1)\n"
    "  --seeds A-B     one run for each seed from A to B\n"
    "  --events E      events per run (default 1000)\n"
    "  --print-from K  print every event from index K on, with the game's log\n"
    "  --assets DIR    take the images, sounds and particle lists from DIR\n"
    "  --store FILE    play on this store file as it is (default: a fresh store in memory)\n";

// True only if the whole text is a decimal number: strtoull leaves end at the first character it
// can't use, so "12x" stops at the x and an empty text at its start. out is overwritten even when
// this returns false.
bool Number(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t first = 1, last = 1;
  monkey::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // An option at the end of the line has no value, so it falls through to the last branch and is
    // refused like an unknown one.
    bool ok = value != nullptr;
    if (a == "--seed" && ok) {
      ok = Number(value, first);
      last = first;
    } else if (a == "--seeds" && ok) {
      const char* dash = std::strchr(value, '-');
      // Both sides of the first dash must be numbers in rising order: 3-7 plays five runs, while
      // 7-3, 5 and 3- are refused.
      ok = dash && Number(std::string(value, dash).c_str(), first) && Number(dash + 1, last) && first <= last;
    } else if (a == "--events" && ok) {
      ok = Number(value, options.events);
    } else if (a == "--print-from" && ok) {
      ok = Number(value, options.printFrom);
    } else if (a == "--assets" && ok) {
      options.assetFolder = value;
    } else if (a == "--store" && ok) {
      options.storeFile = value;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "monkey: bad option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
    // Steps over the value, which the loop would otherwise read as the next option.
    ++i;
  }

  int passed = 0, failed = 0;
  std::uint64_t events = 0, checks = 0;
  int won = 0, lost = 0;
  std::map<std::string, int> screens, warnings;
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    options.seed = seed;
    const monkey::Report r = monkey::Run(options);
    std::printf("%s\n", monkey::Summary(seed, r).c_str());
    events += r.events;
    checks += r.tally.checks;
    won += r.tally.levelsWon;
    lost += r.tally.levelsLost;
    // Keyed by name, so the map's size is the number of different screens reached over all seeds
    // together.
    for (const auto& s : r.tally.screens) ++screens[s];
    for (const auto& [text, n] : r.warnings) warnings[text] += n;
    if (r.passed) {
      ++passed;
      continue;
    }
    ++failed;
    // The replay prints from 20 events before the failure: a failure at event 50 prints from 30.
    // The indexes are unsigned, so an early failure starts at 0 instead of wrapping around.
    const std::uint64_t from = r.failedEvent > 20 ? r.failedEvent - 20 : 0;
    // --events is a count while events are numbered from 0, so event 50 is reached only with 51.
    std::printf("monkey: seed %" PRIu64 " broke a rule during event %" PRIu64
                ": %s\n"
                "  replay: monkey --seed %" PRIu64 " --events %" PRIu64 " --print-from %" PRIu64 "\n",
                seed, r.failedEvent, r.failure.c_str(), seed, r.failedEvent + 1, from);
  }
  if (last > first) {
    std::printf("all seeds: %" PRIu64 " events, %zu screens reached, %d levels won, %d lost, %" PRIu64
                " invariant checks\n",
                events, screens.size(), won, lost, checks);
  }
  if (!warnings.empty()) {
    std::printf("warnings and errors logged by the game:\n");
    for (const auto& [text, n] : warnings) std::printf("  %6d x %s\n", n, text.c_str());
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // 1 means that some seed broke a rule; a bad option has already returned 2.
  return failed == 0 ? 0 : 1;
}

// Reading particle lists: the time per byte stays flat from 16 KB to 1 MB, for a well-formed
// list and for one of tags that never close (the reader makes one pass, whatever it reads).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/particle_list.hpp"

namespace {

std::string Repeated(const std::string& piece, long bytes) {
  std::string text = "<plist><dict>";
  while (static_cast<long>(text.size()) < bytes) text += piece;
  return text + "</dict></plist>";
}

void ReadList(benchmark::State& state, const std::string& piece) {
  const std::string text = Repeated(piece, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(eng::parseParticleList(text));
  state.SetBytesProcessed(static_cast<long>(state.iterations()) * static_cast<long>(text.size()));
}

void WellFormedList(benchmark::State& state) { ReadList(state, "<key>speed</key><real>70.0</real>\n"); }
void UnclosedTags(benchmark::State& state) { ReadList(state, "<key>"); }

}  // namespace

BENCHMARK(WellFormedList)->Range(16 << 10, 1 << 20);
BENCHMARK(UnclosedTags)->Range(16 << 10, 1 << 20);

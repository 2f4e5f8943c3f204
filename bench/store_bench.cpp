// Store reads (which must not allocate) and flushes to a real file.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "bench/alloc_counter.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"
#include "engine/services/store.hpp"
#include "engine/services/store_format.hpp"
#include "tests/helpers/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

// Long enough to live outside std::string's inline buffer, as the game's keys do.
constexpr std::string_view kIntKey = "LevelBestScore_Stage_042";
constexpr std::string_view kBoolKey = "LevelUnlocked_Stage_042";

// A store shaped like a save game: a bool and an int per level.
void fill(eng::Store& store, int levels) {
  for (int i = 0; i < levels; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "%03d", i);
    store.setInt(std::string("LevelBestScore_Stage_") + n, i * 1000);
    store.setBool(std::string("LevelUnlocked_Stage_") + n, i % 3 != 0);
  }
}

// Fails the benchmark if reading the key allocates at all.
template <class Read>
bool readsWithoutAllocating(benchmark::State& state, Read read) {
  const long before = AllocationCount();
  for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(read());
  if (AllocationCount() == before) return true;
  state.SkipWithError("reading a present key allocated");
  return false;
}

void BM_StoreGetInt(benchmark::State& state) {
  eng::Store store;
  fill(store, static_cast<int>(state.range(0)));
  auto read = [&] { return store.getInt(kIntKey, -1); };
  if (!readsWithoutAllocating(state, read)) return;
  for (auto _ : state) benchmark::DoNotOptimize(read());
}
BENCHMARK(BM_StoreGetInt)->Arg(64)->Arg(1024);

void BM_StoreGetBool(benchmark::State& state) {
  eng::Store store;
  fill(store, static_cast<int>(state.range(0)));
  auto read = [&] { return store.getBool(kBoolKey, false); };
  if (!readsWithoutAllocating(state, read)) return;
  for (auto _ : state) benchmark::DoNotOptimize(read());
}
BENCHMARK(BM_StoreGetBool)->Arg(64)->Arg(1024);

void BM_StoreFlush(benchmark::State& state) {
  const test::ScratchFolder dir("store_bench");
  if (!dir.ok()) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  {
    eng::Store store(dir / "save.json");
    fill(store, static_cast<int>(state.range(0)));
    int seq = 0;
    for (auto _ : state) {
      store.setInt("Seq", ++seq);
      if (!store.flush()) {
        state.SkipWithError("flush failed");
        break;
      }
    }
  }
}
BENCHMARK(BM_StoreFlush)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Loading a store file: a save game of range(0) levels, and with range(1) > 0 beside it a value the
// game does not read, range(1) arrays deep around 100,000 numbers, which the reader keeps as text.
void BM_StoreLoad(benchmark::State& state) {
  const test::ScratchFolder dir("store_bench");
  if (!dir.ok()) {
    state.SkipWithError("cannot create a temporary folder");
    return;
  }
  const fs::path file = dir / "save.json";
  {
    eng::Store store(file);
    fill(store, static_cast<int>(state.range(0)));
    if (!store.flush()) state.SkipWithError("flush failed");
  }
  if (const auto depth = static_cast<std::size_t>(state.range(1)); depth > 0) {
    std::string text = eng::readRegularFile(file.string(), eng::kMaxStoreFileBytes).bytes;
    std::string value(depth, '[');
    for (int i = 0; i < 100000; ++i) value += i ? ",1.5" : "1.5";
    value += std::string(depth, ']');
    text.insert(1, "\"Foreign\": " + value + ",");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out) {
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
  }
  struct Quiet final : eng::LogSink {
    void line(eng::LogLevel, std::string_view, std::string_view) override {}
  } quiet;
  eng::setLogSink(&quiet);  // the skipped value's line, at every load
  for (auto _ : state) {
    eng::Store store(file);
    benchmark::DoNotOptimize(store.entries().size());
  }
  eng::setLogSink(nullptr);
}
BENCHMARK(BM_StoreLoad)->Args({64, 0})->Args({1024, 0})->Args({64, 250})->Unit(benchmark::kMicrosecond);

}  // namespace

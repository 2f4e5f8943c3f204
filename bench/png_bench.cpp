// Reading a shipped picture into the surface the painter uploads: the quick PNG reader beside
// SDL_image and, for a three-channel picture, the widening to ARGB8888 the painter did after
// it (the way before). The file is in memory for both. After the first iterations the
// allocator hands out memory already touched, so these are warm figures: a decode at start-up
// also pays for first touching its memory (docs/performance.md).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/sdl/png_reader.hpp"

namespace {

const char* const kPictures[] = {"QX_BG_1.png", "Ad_BlackPart_120.png", "QX_PA_Icon_40.png"};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void BM_QuickPngReader(benchmark::State& state) {
  const std::string file = readFile(std::string(CORVALEN_RESOURCES) + "/" + kPictures[state.range(0)]);
  for (auto _ : state) {
    eng::sdl::ShippedPng png = eng::sdl::decodeShippedPng(file);
    if (!png.surface) {
      state.SkipWithError("not read");
      break;
    }
    benchmark::DoNotOptimize(png.surface);
  }
  state.SetLabel(kPictures[state.range(0)]);
}
BENCHMARK(BM_QuickPngReader)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_SdlImageThenWiden(benchmark::State& state) {
  IMG_Init(IMG_INIT_PNG);
  const std::string file = readFile(std::string(CORVALEN_RESOURCES) + "/" + kPictures[state.range(0)]);
  for (auto _ : state) {
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
    if (!s) {
      state.SkipWithError("not read");
      break;
    }
    if (s->format->format == SDL_PIXELFORMAT_RGB24) {  // widened as the painter did
      SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
      for (int y = 0; y < s->h; ++y) {
        const auto* in = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        auto* px =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(wide->pixels) + static_cast<std::ptrdiff_t>(y) * wide->pitch);
        for (int x = 0; x < s->w; ++x, in += 3)
          px[x] = 0xFF000000u | (Uint32{in[0]} << 16) | (Uint32{in[1]} << 8) | Uint32{in[2]};
      }
      SDL_FreeSurface(s);
      s = wide;
    }
    benchmark::DoNotOptimize(s);
    SDL_FreeSurface(s);
  }
  state.SetLabel(kPictures[state.range(0)]);
}
BENCHMARK(BM_SdlImageThenWiden)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

// Drawing speed beside a plain memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "builder/picture_encoder.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/expand.h"
#include "display/planar.h"

namespace {

// A picture with flat areas, gradients, repeated rows and noise.
std::vector<uint8_t> Scene(int w, int h) {
  const int stride = PlanarStride(w);
  std::vector<uint8_t> b(static_cast<size_t>(stride * h));
  std::mt19937 rng(5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < stride * 2; ++x) {
      int c;
      if (y < h / 4) c = 3;
      else if (y < h / 2) c = (x / 9 + y / 7) % 16;
      else if (y % 8 < 4) c = (x * x / 31 + y) % 16;
      else c = static_cast<int>(rng() % 16);
      builder::SetPlanarPixel(b.data(), stride, x, y, c);
    }
  return b;
}

void BM_ExpandFullScreen(benchmark::State& state) {
  const auto screen = Scene(320, 200);
  const auto picture = builder::EncodePicture(screen.data(), 320, 200);
  std::vector<uint8_t> out(kScreenBytes);
  for (auto _ : state) {
    ExpandGraphic(picture.data(), picture.size(), out.data(), 0, 0, 999999);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
  state.counters["pictureBytes"] = static_cast<double>(picture.size());
}
BENCHMARK(BM_ExpandFullScreen);

void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kScreenBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
}
BENCHMARK(BM_MemcpyScreen);

// The whole viewport into the screen at row 33 with transparent colour 10;
// arg 0 in phase, arg 3 three pixels out of phase.
void BM_BlitViewportTransparent(benchmark::State& state) {
  const auto view = Scene(kViewportWidth, kViewportHeight);
  std::vector<uint8_t> screen(kScreenBytes);
  const int16_t x = static_cast<int16_t>(state.range(0));
  const ScreenRect r = {x, static_cast<int16_t>(x + kViewportWidth - 1), 33, 33 + kViewportHeight - 1};
  d.byteRects = 0;
  for (auto _ : state) {
    BlitBitmap(view.data(), screen.data(), r, 0, 0, kViewportStride, kScreenStride, 10);
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetBytesProcessed(state.iterations() * kViewportBytes);
}
BENCHMARK(BM_BlitViewportTransparent)->Arg(0)->Arg(3);

void BM_MemcpyViewport(benchmark::State& state) {
  std::vector<uint8_t> a(kViewportBytes, 1), b(kScreenBytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kViewportBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kViewportBytes);
}
BENCHMARK(BM_MemcpyViewport);

// A viewport-sized picture scaled by 20/32 (the middle distance), through a
// colour map.
void BM_ScaleViewport(benchmark::State& state) {
  const auto view = Scene(kViewportWidth, kViewportHeight);
  const int dw = (kViewportWidth * 20 + 10) >> 5, dh = (kViewportHeight * 20 + 10) >> 5;
  std::vector<uint8_t> out(static_cast<size_t>(PlanarStride(dw) * dh));
  uint8_t map[16];
  for (int k = 0; k < 16; ++k) map[k] = static_cast<uint8_t>(10 * (15 - k));
  for (auto _ : state) {
    ScaleBitmap(view.data(), out.data(), kViewportWidth, kViewportHeight, static_cast<int16_t>(dw),
                static_cast<int16_t>(dh), map);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kViewportBytes);
}
BENCHMARK(BM_ScaleViewport);

}  // namespace

BENCHMARK_MAIN();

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
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "display/slow_forms.h"

#if VYR_BENCH_ZLIB
#include <zlib.h>
#endif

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

// Arg 1: the fast expander; arg 0: the first, slow form.
void BM_ExpandFullScreen(benchmark::State& state) {
  const auto screen = Scene(320, 200);
  const auto picture = builder::EncodePicture(screen.data(), 320, 200);
  std::vector<uint8_t> out(kScreenBytes);
  const auto expand = state.range(0) ? ExpandGraphic : slow::ExpandGraphic;
  for (auto _ : state) {
    expand(picture.data(), picture.size(), out.data(), 0, 0, 999999);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != screen) state.SkipWithError("the expanded screen differs");
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
  state.counters["pictureBytes"] = static_cast<double>(picture.size());
}
BENCHMARK(BM_ExpandFullScreen)->Arg(1)->Arg(0);

#if VYR_BENCH_ZLIB
// zlib's inflate producing the same 32,000 bytes, deflated at level 6.
void BM_ZlibInflateFullScreen(benchmark::State& state) {
  const auto screen = Scene(320, 200);
  uLongf packedSize = compressBound(kScreenBytes);
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, screen.data(), kScreenBytes, 6) != Z_OK) {
    state.SkipWithError("deflate failed");
    return;
  }
  std::vector<uint8_t> out(kScreenBytes);
  for (auto _ : state) {
    uLongf outSize = kScreenBytes;
    uncompress(out.data(), &outSize, packed.data(), packedSize);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != screen) state.SkipWithError("the inflated screen differs");
  state.SetBytesProcessed(state.iterations() * kScreenBytes);
  state.counters["packedBytes"] = static_cast<double>(packedSize);
}
BENCHMARK(BM_ZlibInflateFullScreen);
#endif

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
// first arg 0 in phase, 3 three pixels out of phase; second arg 1 the fast
// blit, 0 the first, slow form.
void BM_BlitViewportTransparent(benchmark::State& state) {
  const auto view = Scene(kViewportWidth, kViewportHeight);
  std::vector<uint8_t> screen(kScreenBytes);
  const int16_t x = static_cast<int16_t>(state.range(0));
  const ScreenRect r = {x, static_cast<int16_t>(x + kViewportWidth - 1), 33, 33 + kViewportHeight - 1};
  d.byteRects = 0;
  const auto blit = state.range(1) ? BlitBitmap : slow::BlitBitmap;
  for (auto _ : state) {
    blit(view.data(), screen.data(), r, 0, 0, kViewportStride, kScreenStride, 10);
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetBytesProcessed(state.iterations() * kViewportBytes);
}
BENCHMARK(BM_BlitViewportTransparent)->Args({0, 1})->Args({3, 1})->Args({0, 0})->Args({3, 0});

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

// The viewport's rectangle of the screen filled with colour 6, from pixel 3;
// first arg 1 stippled, 0 plain; second arg 1 the fast fill, 0 the first,
// slow form.
void BM_FillViewport(benchmark::State& state) {
  std::vector<uint8_t> screen(kScreenBytes);
  const ScreenRect r = {3, 3 + kViewportWidth - 1, 33, 33 + kViewportHeight - 1};
  d.byteRects = 0;
  const uint16_t colour = static_cast<uint16_t>(6 | (state.range(0) ? 0x8000 : 0));
  const auto fill = state.range(1) ? FillRectangle : slow::FillRectangle;
  for (auto _ : state) {
    fill(screen.data(), r, colour, kScreenStride);
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetBytesProcessed(state.iterations() * kViewportBytes);
}
BENCHMARK(BM_FillViewport)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0});

// A viewport-sized picture scaled by 20/32 (the middle distance), through a
// colour map; arg 1 the fast scaling, 0 the first, slow form.
void BM_ScaleViewport(benchmark::State& state) {
  const auto view = Scene(kViewportWidth, kViewportHeight);
  const int dw = (kViewportWidth * 20 + 10) >> 5, dh = (kViewportHeight * 20 + 10) >> 5;
  std::vector<uint8_t> out(static_cast<size_t>(PlanarStride(dw) * dh));
  uint8_t map[16];
  for (int k = 0; k < 16; ++k) map[k] = static_cast<uint8_t>(10 * (15 - k));
  const auto scale = state.range(0) ? ScaleBitmap : slow::ScaleBitmap;
  for (auto _ : state) {
    scale(view.data(), out.data(), kViewportWidth, kViewportHeight, static_cast<int16_t>(dw),
                static_cast<int16_t>(dh), map);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kViewportBytes);
}
BENCHMARK(BM_ScaleViewport)->Arg(1)->Arg(0);

// One blank of the vertical-blank task with a finished view to copy and the
// object pointer moving over it (erased, drawn and rebuilt every blank),
// beside the memcpy of the view above.
void BM_VBLTaskWithViewCopy(benchmark::State& state) {
  std::vector<uint8_t> screen(kScreenBytes), view = Scene(kViewportWidth, kViewportHeight);
  d.screen = screen.data();
  d.viewportBuffer = view.data();
  std::vector<uint8_t> icon(kIconBytes, 0x5A);
  ShowObjectPointer(icon.data());
  int16_t x = 20;
  for (auto _ : state) {
    d.mouseX = x;
    d.mouseY = 80;
    x = static_cast<int16_t>(x == 200 ? 20 : x + 1);
    PresentViewport(1);
    benchmark::DoNotOptimize(screen.data());
  }
  d.screen = nullptr;
  d.viewportBuffer = nullptr;
}
BENCHMARK(BM_VBLTaskWithViewCopy);

}  // namespace

BENCHMARK_MAIN();

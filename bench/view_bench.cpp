// A full view of the demo dungeon drawn from the demo graphics, beside its
// first step alone (the floor and ceiling copied in).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "common/game_record.h"
#include "display/viewport.h"
#include "display/view_service.h"
#include "support/view_capture.h"

namespace {

// The capture fixture outside a test run: set up once for the program.
class Demo : public vyrtest::ViewCaptureTest {
 public:
  bool Start() {
    SetUp();
    const std::string error = StartDungeon("demo.dungeon");
    if (error.empty()) Capture(3, Square{13, 2}, 3, "bench-open-room.png");
    if (!error.empty()) std::fprintf(stderr, "view_bench: %s\n", error.c_str());
    return error.empty();
  }
  void TestBody() override {}
};

Demo* demo = nullptr;

bool Ready(benchmark::State& state) {
  if (!demo) {
    demo = new Demo;
    if (!demo->Start()) {
      state.SkipWithError("the demo does not start");
      return false;
    }
    view.PresentViewport = [](int16_t) {};
  }
  return true;
}

void BM_DemoViewOpenRoom(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) DrawViewport(3, Square{13, 2});
}
BENCHMARK(BM_DemoViewOpenRoom);

void BM_DemoViewCorridor(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) DrawViewport(1, Square{2, 1});
}
BENCHMARK(BM_DemoViewCorridor);

void BM_FloorAndCeilingOnly(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    DrawFloorAndCeiling();
    benchmark::DoNotOptimize(d.viewportBuffer[0]);
  }
}
BENCHMARK(BM_FloorAndCeilingOnly);

}  // namespace

BENCHMARK_MAIN();

// A full view of the demo dungeon drawn from the demo graphics, beside its
// first step alone (the floor and ceiling copied in).
#include "view_bench_fixture.h"

namespace {

class Demo : public vyrbench::ViewBenchFixture {
 protected:
  std::string Load() override {
    const std::string error = StartDungeon("demo.dungeon");
    if (error.empty()) Capture(3, Square{13, 2}, 3, "bench-open-room.png");
    return error;
  }
};

bool Ready(benchmark::State& state) {
  return vyrbench::ReadyOnce<Demo>(state, "view_bench", "the demo does not start");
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
  if (Ready(state)) vyrbench::TimeFloorAndCeiling(state);
}
BENCHMARK(BM_FloorAndCeilingOnly);

}  // namespace

BENCHMARK_MAIN();

// The busiest view of the view's things (data/view_things.dungeon: a group
// of four creatures ahead, a pair and a lone creature beside it, floor and
// wall pictures around), beside a plain corridor view of the same level and
// the floor and ceiling copied in alone.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "common/game_record.h"
#include "display/view_service.h"
#include "display/viewport.h"
#include "dungeon/active_groups.h"
#include "dungeon/levels.h"
#include "support/view_capture.h"

namespace {

class Things : public vyrtest::ViewCaptureTest {
 public:
  bool Start() {
    SetUp();
    std::string error = StartDungeon("view_things.dungeon");
    if (error.empty()) {
      DeactivateAllMonsterGroups();
      SetPartyLevel(1);
      ActivateLevelMonsterGroups();
      error = Capture(1, Square{12, 8}, 0, "bench-busiest.png");
    }
    if (!error.empty()) std::fprintf(stderr, "view_things_bench: %s\n", error.c_str());
    return error.empty();
  }
  void TestBody() override {}
};

Things* things = nullptr;

bool Ready(benchmark::State& state) {
  if (!things) {
    things = new Things;
    if (!things->Start()) {
      state.SkipWithError("the dungeon does not start");
      return false;
    }
    view.PresentViewport = [](int16_t) {};
  }
  return true;
}

void BM_BusiestThingsView(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) DrawViewport(0, Square{12, 8});
}
BENCHMARK(BM_BusiestThingsView);

void BM_EmptyCorridorView(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) DrawViewport(1, Square{1, 3});
}
BENCHMARK(BM_EmptyCorridorView);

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

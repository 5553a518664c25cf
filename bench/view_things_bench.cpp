// The busiest view of the view's things (data/view_things.dungeon: a group
// of four creatures ahead, a pair and a lone creature beside it, floor and
// wall pictures around), beside a plain corridor view of the same level and
// the floor and ceiling copied in alone.
#include "dungeon/active_groups.h"
#include "dungeon/levels.h"
#include "view_bench_fixture.h"

namespace {

class Things : public vyrbench::ViewBenchFixture {
 protected:
  std::string Load() override {
    std::string error = StartDungeon("view_things.dungeon");
    if (error.empty()) {
      DeactivateAllMonsterGroups();
      SetPartyLevel(1);
      ActivateLevelMonsterGroups();
      error = Capture(1, Square{12, 8}, 0, "bench-busiest.png");
    }
    return error;
  }
};

bool Ready(benchmark::State& state) {
  return vyrbench::ReadyOnce<Things>(state, "view_things_bench", "the dungeon does not start");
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
  if (Ready(state)) vyrbench::TimeFloorAndCeiling(state);
}
BENCHMARK(BM_FloorAndCeilingOnly);

}  // namespace

BENCHMARK_MAIN();

// One SmartDiscard step on a dungeon of 7001 weapons (about seven a cell on
// a 32 by 32 level, two levels from the party), by the kind of step:
// counting 50 records, scanning about 50 objects with their pushes, and a
// discard pass over a full heap of 1050 candidates (a pop, the two fresh
// priorities and the push back of a refused candidate).
#include <benchmark/benchmark.h>

#include <cstring>

#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/discard_service.h"
#include "dungeon/smart_discard.h"
#include "frame/config.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace {

struct Dungeon {
  vyrtest::DungeonBuilder b;
  Dungeon() {
    vyrtest::ResetHeadlessFrame();
    ResetSmartDiscard();
    for (int i = 0; i < 3; ++i) b.AddLevel(32, 32);
    b.Party(0, 0, 0);
    for (int32_t i = 0; i < 7001; ++i) b.Weapon(2, i % 32, i / 32 % 32);
    b.Build();
    discard.AddDiscardParameters = AddDiscardParameters;
    FeedBuiltInDiscardLines();
    ApplySmartDiscardParameters();
    d.RandomNumber = 1;
  }
};

// Runs the cycle until it reaches the mode.
void RunTo(SmartDiscardMode mode) {
  for (int i = 0; i < 100000 && smartDiscard.mode != static_cast<int32_t>(mode); ++i) SmartDiscard(false);
}

void BM_CountStep(benchmark::State& state) {
  Dungeon g;
  RunTo(SmartDiscardMode::ModeCount);
  for (auto _ : state) {
    smartDiscard.mode = static_cast<int32_t>(SmartDiscardMode::ModeCount);
    smartDiscard.recordIndex = 3000;
    SmartDiscard(false);
  }
}

void BM_ScanStep(benchmark::State& state) {
  Dungeon g;
  RunTo(SmartDiscardMode::ModeScan);
  for (auto _ : state) {
    smartDiscard.mode = static_cast<int32_t>(SmartDiscardMode::ModeScan);
    smartDiscard.level = 2;
    smartDiscard.x = 10;
    smartDiscard.y = 0;
    smartDiscard.heapCount = 500;  // pushes into a heap of some depth
    SmartDiscard(false);
  }
}

void BM_DiscardStep(benchmark::State& state) {
  Dungeon g;
  RunTo(SmartDiscardMode::ModeDiscard);
  // Every candidate refused: the kind is held at its threshold.
  const int32_t kind = 23;
  smartDiscard.counts[kind] = smartDiscard.parameters[kind].threshold;
  static DiscardCandidate heap[kDiscardHeapCapacity];
  std::memcpy(heap, smartDiscard.heap, sizeof heap);
  const int32_t count = smartDiscard.heapCount;
  for (auto _ : state) {
    smartDiscard.mode = static_cast<int32_t>(SmartDiscardMode::ModeDiscard);
    smartDiscard.refusals = 0;
    smartDiscard.total = 7001;
    if (smartDiscard.heapCount != count) {
      std::memcpy(smartDiscard.heap, heap, sizeof heap);
      smartDiscard.heapCount = count;
    }
    SmartDiscard(false);
  }
  state.counters["heap"] = count;
}

BENCHMARK(BM_CountStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiscardStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The monsters' cost: 200 active groups on the party's level (a 32 by 32
// hall with pillars; lone members of four types that wander, hunt and
// crowd around the party) for 10,000 ticks of the timer queue, headless;
// beside it the empty hall's ticks.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/records.h"
#include "game/registration.h"
#include "game/simulation_service.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace {

constexpr int kGroups = 200;
constexpr int kTicks = 10000;

void SetType(int type, uint16_t flags, int timePerMove, int range, int sight, int smell) {
  uint8_t* t = d.tablesItem559.monsterTypes[type].bytes;
  StoreWord(t + 2, flags);
  t[6] = static_cast<uint8_t>(timePerMove);
  t[7] = 4;
  t[8] = 10;
  t[9] = 40;
  t[12] = 20;
  StoreWord(t + 14, static_cast<uint16_t>(range << 12 | smell << 8 | sight));
  StoreWord(t + 16, 8 << 4);
  StoreWord(t + 20, 0x0231);
}

struct Hall {
  std::unique_ptr<vyrtest::DungeonBuilder> b;
  explicit Hall(int groups) {
    vyrtest::ResetHeadlessFrame();
    RegisterGameSubsystem();
    gameTables.MonsterTypeFlags = [](int32_t type) -> uint16_t { return LoadWord(GetMonsterType(type).bytes + 2); };
    gameTables.GetObjectType = [](RN) -> int32_t { return 0; };
    // The groups' timers dropped as the monster-damage part does it.
    simulation.ResetGroupTimers = [](ActiveGroup* g, int32_t x, int32_t y) {
      for (uint8_t& s : g->memberState) s = static_cast<uint8_t>(s & 0x7f);
      DeleteMonsterTimersAt(x, y);
    };
    b = std::make_unique<vyrtest::DungeonBuilder>();
    b->AddLevel(32, 32);
    for (int x = 3; x < 32; x += 4)
      for (int y = 3; y < 32; y += 4) b->SetCell(0, x, y, MakeCell(ROOM_STONE));
    b->Level(0).monsterTypes = {1, 2, 3, 4};
    b->Party(0, 16, 16);
    int placed = 0;
    for (int i = 0; placed < groups; ++i) {
      const int x = (i * 7) % 32, y = (i * 13 + i / 32) % 32;
      if ((x % 4 == 3 && y % 4 == 3) || (x == 16 && y == 16)) continue;
      b->Group(0, x, y, 1 + placed % 4, 1, placed % 4);
      ++placed;
    }
    b->Build();
    SetType(1, 0x0000, 6, 1, 5, 4);
    SetType(2, 0x0010, 4, 1, 4, 6);
    SetType(3, 0x1001, 8, 1, 6, 2);
    SetType(4, 0x0004, 10, 1, 3, 0);
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 600);
    d.characterCount = 0;
    d.gameTime = 0;
    d.RandomNumber = 1;
    ActivateLevelMonsterGroups();
  }
};

void BM_MonsterTicks(benchmark::State& state) {
  int64_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Hall hall(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    for (int t = 0; t < kTicks; ++t) {
      ++d.gameTime;
      ProcessTimers();
    }
    ticks += kTicks;
    benchmark::DoNotOptimize(d.RandomNumber);
    state.PauseTiming();
    state.counters["active"] = d.activeMonsterCount;
    state.counters["timers"] = timerQueue.count;
    state.ResumeTiming();
  }
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}

// Beside it, the same hall and ticks without a group.
BENCHMARK(BM_MonsterTicks)->Arg(kGroups)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

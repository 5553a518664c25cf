// The view benchmarks' shared set-up: the capture fixture used outside a
// test run, set up once for the program, and the floor-and-ceiling step
// every view benchmark times beside its full views.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "common/game_record.h"
#include "display/view_service.h"
#include "display/viewport.h"
#include "support/view_capture.h"

namespace vyrbench {

// A capture fixture whose Load starts the dungeon and puts the party where
// the benchmarks want it; "" on success, else what failed.
class ViewBenchFixture : public vyrtest::ViewCaptureTest {
 public:
  bool Start(const char* program) {
    SetUp();
    const std::string error = Load();
    if (!error.empty()) std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return error.empty();
  }
  void TestBody() override {}

 protected:
  virtual std::string Load() = 0;
};

// Starts the program's one fixture on the first call, with the viewport's
// presenting silenced; false (and the benchmark skipped with `failure`) when
// it does not start.
template <class Fixture>
bool ReadyOnce(benchmark::State& state, const char* program, const char* failure) {
  static Fixture* fixture = nullptr;
  static bool started = false;
  if (!fixture) {
    fixture = new Fixture;
    started = fixture->Start(program);
    if (started) view.PresentViewport = [](int16_t) {};
  }
  if (!started) state.SkipWithError(failure);
  return started;
}

// The floor and ceiling copied into the viewport alone.
inline void TimeFloorAndCeiling(benchmark::State& state) {
  for (auto _ : state) {
    DrawFloorAndCeiling();
    benchmark::DoNotOptimize(d.viewportBuffer[0]);
  }
}

}  // namespace vyrbench

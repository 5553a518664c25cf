// Saved timers from a hostile file: the load either fails with a reason or
// leaves a queue that every operation can use without going out of bounds.
#include <cstddef>
#include <cstdint>

#include "common/game_record.h"
#include "frame/messages.h"
#include "game/timer_image.h"
#include "game/timer_queue.h"
#include "program_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The program's own reset, once, as at start-up: no table is used before
  // it is set up. (Each input then sets up only the part it tests.)
  static const bool started = (ResetProgramState(), true);
  (void)started;
  static TimerQueue q;
  TimerQueueCheck check;
  const bool loaded = vyrtest::LoadTimerQueueImage(&q, data, size, vyrtest::SampleTimerLimits(), &check);
  if (loaded) {
    const auto& limits = vyrtest::SampleTimerLimits();
    // Use the queue the way the game does: a search, deletions, additions, the due timers.
    TimerSearchCursor c;
    if (BeginTimerSearch(&q) >= 0) {
      while (NextTimerSearch(&q, &c)) {
        const uint16_t i = SearchedTimerIndex(&q, c);
        if (i % 3 == 0) DeleteSearchedTimer(&q, c);
        else ResiftSearchedTimer(&q, c);
      }
      EndTimerSearch(&q);
    }
    DeleteTimer(&q, size < 0x10000 ? static_cast<uint16_t>(size) : 0);
    TimerRecord r;
    InitTimerRecord(&r);
    r.type = TT_DOOR_STEP;
    SetTimerTimeAndLevel(&r, 5, 0);
    r.x = r.y = 1;
    r.action = MSG_CLEAR;
    if (q.capacity < 4990) AddTimer(&q, r);
    d.gameTime = 0xFFFFFF;
    TimerRecord out;
    uint16_t index;
    uint32_t taken = 0;
    while (IsTimerDue(&q) && TakeNextTimer(&q, &out, &index)) {
      if (TimerLevel(out) >= limits.levelCount) __builtin_trap();
      ++taken;
    }
    (void)taken;
    d.gameTime = 0;
  } else if (check.fault == TQF_NONE || check.text[0] == 0) {
    __builtin_trap();  // a failure must say why
  }
  FreeTimerQueue(&q);
  ClearFatalError();
  return 0;
}

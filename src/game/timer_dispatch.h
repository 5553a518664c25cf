// The dispatch of due timers: ProcessTimers takes every timer that is due,
// makes its level current, hands it to the handler registered for its type
// and makes the party's level current again.
#pragma once

#include <cstdint>

#include "game/timer_queue.h"

// A timer handler; true when the timer ended the game in victory.
using TimerHandler = bool (*)(const TimerRecord& record, uint16_t index);
// The registry by type (filled at start-up, see ResetTimerHandlers).
extern TimerHandler timerHandlers[256];

// The handler of a type; later parts of the game register theirs at
// start-up. A known type without a handler is the missing-service failure
// naming its handler.
void RegisterTimerHandler(uint8_t type, TimerHandler handler);
TimerHandler GetTimerHandler(uint8_t type);
// The handler name of a known type ("StepDoor" for 1), else null.
const char* TimerHandlerName(uint8_t type);
// Empties the registry and puts the game loop's own handlers back: 20, 22,
// 24, 53, 71 to 75 and 77 to 79 (the monster AI registers 29 to 41).
void ResetTimerHandlers();

// Deletes every queued monster timer (types 29 to 41) of square (x, y) of
// the current level.
void DeleteMonsterTimersAt(int32_t x, int32_t y);

constexpr int32_t kMaxTimersPerCall = 50000;

// Runs every due timer; 1 when a timer ended the game in victory, else 0.
int32_t ProcessTimers();

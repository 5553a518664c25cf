#include "game/registration.h"

#include "dungeon/game_memory.h"
#include "game/timer_queue.h"

namespace {
void ReleaseTimerQueue() { FreeTimerQueue(&timerQueue); }
}  // namespace

void RegisterGameSubsystem() { SetGameMemoryRelease(RELEASE_TIMER_QUEUE, ReleaseTimerQueue); }

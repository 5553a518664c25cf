#include "game/registration.h"

#include "dungeon/game_memory.h"
#include "dungeon/services.h"
#include "game/timer_queue.h"

namespace {

void ReleaseTimerQueue() { FreeTimerQueue(&timerQueue); }
void QueueGameTimer(const TimerRecord& r) { AddTimer(&timerQueue, r); }

}  // namespace

void RegisterGameSubsystem() {
  SetGameMemoryRelease(RELEASE_TIMER_QUEUE, ReleaseTimerQueue);
  // The dungeon's monster groups queue their timers in the game's queue.
  dungeonServices.QueueTimer = QueueGameTimer;
}

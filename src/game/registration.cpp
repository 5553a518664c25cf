#include "game/registration.h"

#include "dungeon/game_memory.h"
#include "dungeon/services.h"
#include "game/timer_queue.h"

namespace {

void ReleaseTimerQueue() { FreeTimerQueue(&timerQueue); }
void QueueGameTimer(const TimerRecord& r) { AddTimer(&timerQueue, r); }
void GrowGameTimers(int32_t n) { GrowTimerQueue(&timerQueue, static_cast<uint16_t>(n > 0xffff ? 0xffff : n)); }
int32_t GameTimerCapacity() { return timerQueue.capacity; }
void ResetGameTimers() { ResetTimerQueue(&timerQueue); }

}  // namespace

void RegisterGameSubsystem() {
  SetGameMemoryRelease(RELEASE_TIMER_QUEUE, ReleaseTimerQueue);
  // The dungeon's monster groups queue their timers in the game's queue.
  dungeonServices.QueueTimer = QueueGameTimer;
  // The dungeon reader sizes and resets the queue for a new game.
  dungeonServices.GrowTimerQueue = GrowGameTimers;
  dungeonServices.TimerQueueCapacity = GameTimerCapacity;
  dungeonServices.ResetTimerQueue = ResetGameTimers;
}

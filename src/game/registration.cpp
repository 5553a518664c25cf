#include "game/registration.h"

#include "dungeon/services.h"
#include "game/timer_queue.h"

namespace {

void QueueGameTimer(const TimerRecord& r) { AddTimer(&timerQueue, r); }

}  // namespace

void RegisterGameSubsystem() {
  // The dungeon's monster groups queue their timers in the game's queue.
  dungeonServices.QueueTimer = QueueGameTimer;
}

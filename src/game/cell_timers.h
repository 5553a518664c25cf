// The timers that change squares: doors step open and shut, pits open and
// close, teleporters switch on and off, false walls appear and vanish.
#pragma once

#include <cstdint>

#include "dungeon/timer_record.h"

bool StepDoor(const TimerRecord& r, uint16_t index);
bool BreakDoorNow(const TimerRecord& r, uint16_t index);
bool SendDoorMessage(const TimerRecord& r, uint16_t index);
bool SetCellFlag4(const TimerRecord& r, uint16_t index);
bool SetCellFlag8(const TimerRecord& r, uint16_t index);
bool SetCellFlag8Once(const TimerRecord& r, uint16_t index);
// Moves everything on a square of the current level in place, so that the
// square acts on it again.
void RetriggerCell(int32_t x, int32_t y);

// Registers the handlers above in the timer registry.
void RegisterCellTimers();

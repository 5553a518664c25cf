// Messages to squares: a Set, Clear or Toggle that reaches an open square or
// one side of a wall lets each thing there react by its kind (texts appear,
// counters count, bit-set actuators combine the sides, generators make
// groups, launchers shoot, portraits change, the end-game actuator wins).
#pragma once

#include <cstdint>

#include "common/location.h"
#include "dungeon/timer_record.h"

struct ActuatorRecord;

bool ProcessCellMessage(const TimerRecord& r, uint16_t index);
// Types 6 and 101; true when the game was won.
bool ProcessWallMessage(const TimerRecord& r, uint16_t index);
bool EnableGenerator(const TimerRecord& r, uint16_t index);
void StepCounterActuator(const TimerRecord& r, ActuatorRecord* a);
// The bit-set actuator (one bit a wall side) receiving a message for a side.
void StepBitSetActuator(const TimerRecord& r, ActuatorRecord* a, int32_t position);
void UpdatePortraitState(ActuatorRecord* a, const TimerRecord& r);
// A wall launcher of type 7-10, 14 or 15 shoots from its wall, side s being
// the timer's position, onto the square beyond that side: spells (8, 10), new
// objects of its kind (7, 9) or the items lying at side s or s + 1 of its
// wall (14, 15); 9, 10 and 15 shoot two when they can.
void FireWallLauncher(ActuatorRecord* a, const TimerRecord& r);
// A script's launch from a place: kind 0 the first item at the object
// place's position, taken off its square; kinds -128 to -124, -122, -121 and
// -88 a spell; any other kind, or a place not in the dungeon, nothing.
void LaunchFromLocation(int32_t kind, const Location& source, int32_t direction, const Location& object,
                        int32_t energy, int32_t damage, int32_t step);
// 0 keep, 1 clear, 2 set, 3 flip bit `shift` of value by the two bits of ops there.
int32_t ApplyMaskOp(int32_t value, int32_t ops, int32_t shift);

// Registers 5, 6, 65 and 101 in the timer registry.
void RegisterActuatorMessages();

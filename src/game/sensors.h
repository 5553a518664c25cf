// Floor sensors and pressure pads: the actuators of a square react when a
// thing arrives or leaves, and send their message as a timer to their target
// square, whose room type picks the timer type.
#pragma once

#include <cstdint>

#include "common/rn.h"
#include "dungeon/levels.h"

struct ActuatorRecord;

// A dungeon text shown to the party goes to the message area in this colour,
// decoded into a buffer of this size.
constexpr int32_t kPrintedTextColour = 15;
constexpr int32_t kPrintedTextSize = 990;

// On the current level. For the party `staying` tells that it ends its move
// where it began; for any other mover that the party stands on the square.
// A mover other than the party leaves the chain when stepping off and joins
// it when stepping on.
void UpdateFloorSensors(int32_t x, int32_t y, RN mover, bool staying, bool on, MonsterAIState* ai);
// The simulation table's form, for a turn in place: the party's own square,
// the party staying.
void UpdatePartyFloorSensors(bool arriving);

void TriggerActuatorTarget(ActuatorRecord* a, int32_t action, int32_t x, int32_t y, int32_t position);
// The first call of a run only, and never in a playback: the warning box.
void WarnIllegalActuatorTarget(int32_t sourceX, int32_t sourceY, int32_t targetX, int32_t targetY);
bool PartyHasObjectType(int32_t objectType);
void RotateActuatorChain();

// A timer of priority 0 for a square of the current level.
void QueueCellTimer(int32_t type, int32_t x, int32_t y, int32_t position, int32_t action, uint32_t time);
// The same on a level of its own.
void QueueCellTimerOnLevel(int32_t level, int32_t type, int32_t x, int32_t y, int32_t position, int32_t action,
                           uint32_t time);
// Kind 10 gives experience; any other asks for a rotation of the square's actuators.
void RunActuatorSpecial(int32_t kind, int32_t x, int32_t y, int32_t position);
void AwardPartyExperience(int32_t skill, int32_t amount, bool leaderOnly);

// Whether the warning has been shown (or passed over in a playback) in this run.
bool IllegalTargetWarned();

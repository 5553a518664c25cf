// The three choices for a champion shown at a mirror: resurrected as the
// mirror describes it, reincarnated with a new name and a changed record,
// or sent back.
#pragma once

#include <cstdint>

#include "champions/roster.h"
#include "frame/routines.h"

struct ActuatorRecord;

enum MirrorChoice : int32_t { kResurrect = 160, kReincarnate = 161, kSendBack = 162 };

// Routine: one argument, the choice's zone code.
void ResurrectOrReincarnate(const RoutineFrame& frame, const EngineEvent& event);
// The portrait actuator's message to its own wall side, sent at once (none
// while its word 2 bit 9 is set or its action is 0).
void SendActuatorMessage(const ActuatorRecord& a, int32_t level, int32_t x, int32_t y, int32_t cell);
// The losses and twelve points of a reincarnation (the skills' experience
// is gone; attributes, health, stamina and mana shrink unless under the
// sibling game's rules).
void ReincarnateCharacter(Character& ch, const ReincarnationFactors& factors, bool siblingRules);

// The monsters' own state: the AI's filter cache and blocked directions, the
// trace name of an unnamed timer, the attack record and the one-time warning
// of a trimmed group. Defined in simulation_state.cpp with the simulation's
// other state, and reset there.
#pragma once

#include <cstdint>

#include "game/monster_ai.h"

extern MonsterAIFilterEntry monsterAIFilterCache[kMonsterAIFilterEntries];
extern uint8_t monsterBlockedDirections[4];
extern char monsterTimerNameText[16];
// The 20 words of the last monster attack (word 18 keeps its value).
extern int32_t monsterAttackRecord[20];
// A generated group had to be trimmed to its size class (the box once a run).
extern bool tooManyMonstersWarned;

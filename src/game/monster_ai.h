// The monster AI: every monster group acts through timers 29 to 41 and the
// direct calls -1 (the party), -2 (a missile hit) and -3 (door or cloud
// damage). MonsterAI is the one entry for all of them.
#pragma once

#include <cstdint>

#include "common/location.h"
#include "common/rn.h"

// One decision for the group on square (x, y) of the current level. timeFunc
// is the timer type 29-41 or -1, -2, -3; tuau the timer's byte 8 (0 for a
// direct call).
void MonsterAI(int32_t x, int32_t y, int32_t timeFunc, int32_t tuau);

// The trace name of a timeFunc ("TT_MONSTER_B0", ...; other values as a
// number, valid until the next call).
const char* MonsterTimerName(int32_t timeFunc);

// One cached monster-AI filter: entries 0-63 for the levels, 64 for the
// whole dungeon.
struct MonsterAIFilterEntry {
  Location location;
  uint16_t range;
  uint16_t state;  // 0xfffe not looked up, 0xffff none, else 1 when it runs only on the party's level
  RN actuator;
};
constexpr int32_t kMonsterAIFilterEntries = 65;
constexpr uint16_t kFilterNotLookedUp = 0xfffe;
constexpr uint16_t kFilterNone = 0xffff;
// The entry of a level (levels outside 0-63 take the whole dungeon's).
const MonsterAIFilterEntry& GetMonsterAIFilter(int32_t level);
// Every entry back to "not looked up": at start-up and whenever a game is read.
void ResetMonsterAIFilterCache();

// The directions a filter forbade for the rest of this call (the script
// word MONBLK sets them from the low four bits of a value).
void SetMonsterBlockedDirections(int32_t bits);

// The timer handlers of types 29 to 41.
void RegisterMonsterAI();

// Missiles: a thrown or shot object, or a spell, carried through the dungeon
// one cell a tick by its missile timer. Each step tests what the missile
// meets (the party, a group, a wall, a closed false wall, stairs, a door),
// moves it through MoveObject (so teleporters act on it) and queues the next
// step. An impact bursts a spell into an explosion or lets an object fall.
#pragma once

#include <cstdint>

#include "common/location.h"
#include "common/rn.h"

struct MissileRecord;
struct MonsterAIState;
struct TimerRecord;

// What a missile hits: the party, the group on the square, or the room type
// of the square ahead.
enum MissileTarget : int32_t {
  kHitParty = -2,
  kHitGroup = -1,
  kHitWall = 0,
  kHitStairs = 3,
  kHitDoor = 4,
  kHitFalseWall = 6,
};

// The missile filter's impact kinds.
enum MissileFilterKind : int32_t {
  kFilterGroup = 1,
  kFilterDoor = 2,
  kFilterFalseWall = 3,
  kFilterWall = 4,
  kFilterDiedOut = 5,
};

// The handler of the missile timers (48 the first step, 49 the others).
bool ProcessMissile(const TimerRecord& timer, uint16_t index);
// 1 when the missile ended, 0 when it flies on. x of 256 or more carries two
// squares: the hit square (x & 0xff, y & 0xff) and the end square
// ((x >> 8) - 1, y >> 8).
int32_t MissileImpact(int32_t target, int32_t x, int32_t y, int32_t cell, RN missile, MonsterAIState* ai);
// Leaves the damage type and extra damage in d.missileDamageType and
// d.missileExtraDamage.
int32_t MissileHitStrength(MissileRecord* missile, RN thing);
// True when the designer's missile filter cancelled the impact.
bool FilterMissileImpact(int32_t kind, const Location& where, RN missile, RN thing);
// The carried object lands on (x, y) of the current level, or joins the chain
// (none: RNeof or RNnul); the missile record is freed.
void EndMissile(RN missile, RN chain, int32_t x, int32_t y);
// Deletes the missile's flight timer (only a missile timer of this missile).
void DeleteMissileTimer(RN missile);

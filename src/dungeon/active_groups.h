// Active monster groups: every monster group on the party's level has an
// entry in a growable table (d.activeMonsters, d.activeMonsterCount,
// d.activeMonsterCapacity) with its members' facings, animation states and
// the monster AI's working values, while byte 5 of its MonsterRecord holds
// the entry's number. Groups elsewhere keep their cells in byte 5 and their
// facing in the record.
//
// Byte 5 is one byte, and its value 255 also means "a lone member in the
// middle of the square": so the table never has more than 255 entries and
// every entry number fits the byte below 255.
#pragma once

#include <cstdint>

#include "common/rn.h"

struct MonsterRecord;
struct MonsterType;

struct ActiveGroup {
  uint16_t record;       // record number in DB_MONSTER; 0xffff (bit 15 set): free
  uint8_t facings;       // member i's Direction in bits 2i..2i+1
  uint8_t cells;         // the record's byte 5 before activation
  uint8_t moveStamp;     // low byte of the game time at the last move
  uint8_t fleeCount;
  uint8_t targetX;
  uint8_t targetY;
  uint8_t lastX;
  uint8_t lastY;
  uint8_t homeX;
  uint8_t homeY;
  uint8_t memberState[4];  // bits 0-2, 3-5 animation offsets, 6 a random flag, 7 attacking
};
static_assert(sizeof(ActiveGroup) == 16, "active-group entries are 16 bytes in saved games");

constexpr uint16_t kFreeActiveGroup = 0xffff;
constexpr int32_t kNewGameActiveGroups = 60;
constexpr int32_t kActiveGroupGrowth = 50;
constexpr int32_t kActiveGroupLimit = 255;  // entries 0 .. 254

ActiveGroup* ActiveGroups();
// Entry n, null outside the table.
ActiveGroup* GetActiveGroup(int32_t n);

// The table for a game: 60 entries for a new game (d.newGame set), else
// d.activeMonsterCapacity entries (as loaded); every entry free and the count
// 0. false (nothing allocated) for a loaded capacity outside 1 .. 255.
bool AllocateActiveGroups();
void FreeActiveGroups();

// Activates the group on square (x, y) of the party's level: its entry number,
// or -1 when r is no monster group or the table is full (after "I give up" /
// "Cannot reallocate monster data" and SystemError 0).
int32_t ActivateMonsterGroup(RN r, int32_t x, int32_t y);
void DeactivateMonsterGroup(int32_t index);
// Grows the table by 50 free entries (never beyond 255): false when it
// cannot grow.
bool GrowActiveGroups();
void DeactivateAllMonsterGroups();
// The first group of every cell of the current level with objects, in column
// order: its monster timers deleted, activated, its move timer queued.
void ActivateLevelMonsterGroups();
// A play file's discard lines: every group deactivated, the current level's
// activated again, one discard pass; with reset the acting champion is
// cleared and the action hands shown again.
void RunPlaybackDiscardPass(bool reset);
// A type-37 timer for the group on (x, y) of the current level, due next tick.
void QueueMonsterMoveTimer(int32_t x, int32_t y);
// New animation states for one member (member >= 0) or all; the time of the
// group's next animation update.
uint32_t AnimateMonsterGroup(ActiveGroup* entry, int32_t member, bool attacking);

// value with bits 2n..2n+1 replaced by the low two bits of bits.
int32_t SetTwoBitField(int32_t value, int32_t n, int32_t bits);
inline int32_t ReplaceTwoBitField(int32_t value, int32_t n, int32_t bits) { return SetTwoBitField(value, n, bits); }

// Cells and facings wherever they are kept: in the record when fromRecord is
// set or the level is not the party's, else in the group's entry (0 when its
// number is not below the capacity).
int32_t GetMonsterPositions(const MonsterRecord* m, int32_t level, bool fromRecord);
void SetMonsterPositions(MonsterRecord* m, int32_t cells, int32_t level, bool fromRecord);
int32_t GetMonsterFacings(const MonsterRecord* m, int32_t level, bool fromRecord);
void SetMonsterFacings(MonsterRecord* m, int32_t facings, int32_t level, bool fromRecord);

// Whether the monster type of group r (type itself when r is 0xffff; 99 when
// r has no record) is allowed on the level.
bool IsMonsterTypeAllowed(RN r, int32_t level, int32_t type);
// The first direction from (x, y) whose neighbour inside the level is neither
// stone, nor stairs, nor a closed false wall; d.partyFacing when none is.
int32_t FindOpenDirection(int32_t x, int32_t y, int32_t level);

// The MonsterType of a type number (a zero entry outside the table).
const MonsterType& GetMonsterType(int32_t type);

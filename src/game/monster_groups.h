// Monster groups made, enlarged, thinned and robbed: generators and the
// scripts' group words, and the thief.
#pragma once

#include <cstdint>

#include "common/location.h"
#include "common/rn.h"

struct ActiveGroup;
struct MonsterRecord;

// Grows the active-group table by 50 entries when fewer than 6 are free, the
// current level is the party's and it holds fewer than 240.
void GrowActiveGroupTable();
// A new group of members + 1 monsters of a type on (x, y) of the current
// level; its RN, RNnul when none could be made. A group that must wait for
// its square (the party or a group stands there) counts as made.
RN GenerateMonsterGroup(int32_t type, int32_t multiplier, int32_t members, int32_t facing, int32_t x, int32_t y,
                        bool flag11, bool flag12);
// The generator's slot: the same without the result.
void GenerateMonsterGroupSlot(int32_t type, int32_t multiplier, int32_t members, int32_t facing, int32_t x,
                              int32_t y, bool flag11, bool flag12);
// The thief of the group takes possessions from champion chIdx and may flee.
void StealFromCharacter(MonsterRecord* group, ActiveGroup* entry, int32_t chIdx);
// The scripts' group words: member m of the first group at a location goes;
// a member joins it in the lowest free cell of the mask.
void RemoveGroupMember(const Location& where, int32_t m);
void AddGroupMember(const Location& where, int32_t cellMask);
void SetMonsterPossessions(MonsterRecord* group, RN first);

// Damage to champions and their deaths: what a hit really does, the pending
// damage it becomes, a champion's death with his possessions and bones, the
// one writer of possession slots and the removal of poison timers.
#pragma once

#include <cstdint>

#include "common/game_codes.h"
#include "common/rn.h"

struct Character;

// The damage added to the champion's pending damage, 0 when none.
int32_t DamageCharacter(int32_t champion, int32_t damage, WoundMask wounds, DamageKind kind);
void KillChampion(int32_t champion);
// The slots in d.dropOrder's order, each object put on the party's square.
void DropAllPossessions(int32_t champion);
void ClearPossessionSlots(Character& ch);
// Writes the slot (the possession filter sees the object that leaves, then
// the one that arrives) and returns what it wrote.
RN SetPossessionSlot(Character& ch, int32_t slot, RN object);
// Deletes the champion's poison timers (-1: none) and clears his count.
void CancelPoison(int32_t champion);

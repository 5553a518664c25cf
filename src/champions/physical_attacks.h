// Blows with a weapon or the bare hand, their result on the monster and the
// champion, the war cry and its kin that frighten a group away, and the cage.
#pragma once

#include <cstdint>

#include "champions/attack_record.h"

// Word 24 := 2, the filter, then the result: stamina, experience and the blow
// on the member of word 28 (only on a group of the target square, a member
// below its count; a kill asks for the monsters' reaction).
void ApplyAttackResult(AttackRecord& r, const char* trace);
// 1 when a blow was made, 0 when no monster could be struck.
int32_t AttackWithPhysicalForce(AttackRecord& r, const char* trace);
// 1 + the member to strike on (tx, ty), 0 none.
int32_t FindAttackableMember(int32_t tx, int32_t ty, int32_t px, int32_t py, int32_t position);
// The order of the target square's places to try.
const uint8_t* GetPositionOrder(int32_t tx, int32_t ty, int32_t px, int32_t py, int32_t position);
// The damage dealt (word 25 after the last filter run).
int32_t DeterminePhysicalAttackDamage(AttackRecord& r, int32_t member, int32_t hit, int32_t factor, bool special,
                                      const char* trace);
// 1 when the group on (x, y) flees.
int32_t WarCryEtc(AttackRecord& r, int32_t x, int32_t y, const char* trace);
void CageAction(int32_t x, int32_t y, AttackRecord& r);

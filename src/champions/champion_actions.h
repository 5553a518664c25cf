// What a champion's chosen action does: the blow, the war cry, a spell cast
// from the object, a shot, a throw, a shield, healing, light, the coin, the
// climb down, the freeze, the cage and the fuse; and what the action costs.
#pragma once

#include <cstdint>

#include "champions/attack_record.h"
#include "frame/routines.h"

struct Character;

// Routine 71 (chIdx, AttackType): 1 when the action was carried out, else 0.
void ExecuteAttack(const RoutineFrame& frame, const EngineEvent& event);
// 1 when the mana was paid in full (or not asked), else 0.
int32_t AddPartyShield(Character& ch, bool spellShield, int32_t amount, bool payMana);
void UseObjectCharge(Character& ch);
void TurnChampionForward(Character& ch);
// 1 when the spell's missile flew.
int32_t CastAttackSpell(AttackRecord& r, int32_t power, int32_t spell, int32_t manaNeeded);

// The steps of ExecuteAttack.
enum class ExecuteAttackStep : int16_t { kStart = 0, kAfterFuse = 8 };

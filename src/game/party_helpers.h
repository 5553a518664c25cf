// Party-wide helpers shared by the moves, the timers and the fights: turning the party, the load a champion can carry,
// damage to every champion, stamina spent, the two group flag tests.
#pragma once

#include <cstdint>

#include "common/game_codes.h"

struct Character;
struct MonsterRecord;

void TurnPartyTo(int32_t facing);
int32_t ScaleByStamina(const Character& ch, int32_t value);
// Tenths of a kilogram, a multiple of 10.
int32_t GetMaxLoad(int32_t champion);
// One random draw a champion; the number of champions hurt.
int32_t DamageAllCharacters(int32_t damage, WoundMask woundMask, DamageKind damageType);
void DecrementStamina(int32_t champion, int32_t amount);
bool TestGroupFlag10(const MonsterRecord& m);
bool TestGroupFlag20(const MonsterRecord& m);

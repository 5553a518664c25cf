// Monster attacks on the party (the blow, the champion a blow may reach).
#pragma once

#include <cstdint>

#include "common/table_images.h"

// The index of a random living champion, -1 when none lives.
int32_t RandomLivingCharacter();
// A blow of a monster of this type on champion chIdx: the damage dealt (0
// for a miss, a dodge, or a dead or absent champion). noPoison keeps the
// blow from poisoning.
int32_t MonsterHitsCharacter(const MonsterType& type, int32_t chIdx, bool noPoison);

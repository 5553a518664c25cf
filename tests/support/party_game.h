// A party for the games the tests save and resume: champions with the
// statistics of a fresh party, what they carry, an object in hand and their
// timers, put into the running game so that the game's own SaveGame writes
// them (SaveTest::RunSave) and its LoadGame brings them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/rn.h"

namespace vyrtest {

struct PartyMember {
  std::string name;              // at most 7 characters
  int16_t health = 100, stamina = 1000, mana = 20;
  int16_t food = 1500, water = 1500;
  std::vector<std::pair<int, RN>> possessions;  // slot 0-29, object in no chain
};

// Replaces the party of the running game with these champions (at most four,
// at the places 0, 1, 2, 3 in order, facing the party's way): health, stamina
// and mana at the given values of maxima 100, 2000 and 50, attributes 42,
// the first one leading and no caster. The object in hand stays.
void PutPartyInGame(const std::vector<PartyMember>& members);
// A new weapon of the type in no chain (RNnul when the database is full).
RN NewLooseWeapon(int32_t type, int32_t charges = 0);

}  // namespace vyrtest

/*
 * Overwrites the four champion records in d with ready-made champions, sets the party fields to
 * match, and makes weapons in no chain that such champions can be given to carry.
 */
#include "support/party_game.h"

#include <cstring>

#include "common/champion_fields.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/records.h"

namespace vyrtest {

void PutPartyInGame(const std::vector<PartyMember>& members) {
  const size_t count = members.size() < 4 ? members.size() : 4;
  for (size_t c = 0; c < 4; ++c) {
    Character& ch = d.characters[c];
    std::memset(&ch, 0, sizeof ch);
    for (int s = 0; s < kPossessionCount; ++s) SetPossession(ch, s, RNnul);
    // Places beyond the given members are cleared as well, so no earlier champion stays behind.
    if (c >= count) continue;
    const PartyMember& m = members[c];
    // At most size - 1 characters are copied, and the memset above supplies the ending zero.
    std::strncpy(ch.name, m.name.c_str(), sizeof ch.name - 1);
    // The facing is read from d, so the party's facing must be set before this call.
    ch.facing = ch.restoreFacing = static_cast<uint8_t>(d.partyFacing);
    ch.position = static_cast<uint8_t>(c);
    ch.byte30 = 1;
    ch.byte31 = 2;
    ch.currentAction = 255;
    ch.actionTimer = ch.damageTimer = 0xFFFF;
    ch.health = m.health;
    ch.maxHealth = 100;
    ch.stamina = m.stamina;
    ch.maxStamina = 2000;
    ch.mana = m.mana;
    ch.maxMana = 50;
    ch.food = m.food;
    ch.water = m.water;
    ch.flags = CF_REDRAW_FACING;
    ch.id = static_cast<uint16_t>(0x4000 + c);
    for (int a = 0; a < kAttributeCount; ++a) {
      SetAttributeMaximum(ch, a, 42);
      SetAttributeCurrent(ch, a, 42);
      SetAttributeMinimum(ch, a, 20);
    }
    for (const auto& [slot, object] : m.possessions) SetPossession(ch, slot, object);
  }
  d.characterCount = static_cast<int16_t>(count);
  // With no members there is nobody to lead, hence -1.
  d.leader = count > 0 ? 0 : -1;
  d.spellCaster = -1;
}

RN NewLooseWeapon(int32_t type, int32_t charges) {
  RN r = RNnul;
  if (NewWeapon(r) == RNnul) return RNnul;
  WeaponRecord* w = GetWeaponRecord(r);
  w->SetType(type);
  w->SetCharges(charges);
  return r;
}

}  // namespace vyrtest

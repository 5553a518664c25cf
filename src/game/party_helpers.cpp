/*
 * Turns the party's formation, works out what a champion can carry, and spends stamina or deals
 * damage. Weakness feeds back into load: GetMaxLoad runs strength through ScaleByStamina, so
 * stamina spent in DecrementStamina lowers the next load limit. All of it works directly on the
 * shared game record d.
 */
#include "game/party_helpers.h"

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"

namespace {
int32_t ChampionCount() { return d.characterCount < 4 ? d.characterCount : 4; }
}  // namespace

// Position and facing turn by the same amount, so the formation keeps its shape as seen from the
// party. The mask wraps negative turns: from facing 3 to 0 the turn is -3, and position 1 becomes
// -2 & 3 = 2.
void TurnPartyTo(int32_t facing) {
  facing &= 3;
  const int32_t turn = facing - d.partyFacing;
  if (turn != 0) {
    for (int32_t c = 0; c < ChampionCount(); ++c) {
      Character& ch = d.characters[c];
      ch.position = static_cast<uint8_t>((ch.position + turn) & 3);
      ch.facing = static_cast<uint8_t>((ch.facing + turn) & 3);
    }
  }
  d.partyFacing = static_cast<int16_t>(facing);
}

// From half the maximum stamina up the value is whole; below that one half stays and the other
// shrinks in proportion. With maximum 200, stamina 50 and value 100 the result is 50 + 50 * 50 /
// 100 = 75.
int32_t ScaleByStamina(const Character& ch, int32_t value) {
  const int32_t half = ch.maxStamina / 2;
  if (ch.stamina >= half || half == 0) return value;
  return value / 2 + ch.stamina * (value / 2) / half;
}

int32_t GetMaxLoad(int32_t champion) {
  if (champion < 0 || champion >= ChampionCount()) return 0;
  const Character& ch = d.characters[champion];
  int32_t load = ScaleByStamina(ch, GetAttributeCurrent(ch, ATTR_STRENGTH) * 8 + 100);
  // At a load of 500, wound bit 0x10 takes a quarter and leaves 375; other wounds alone take an
  // eighth. Type 119 in slot 5 then adds 23, and 398 is rounded up to 400.
  if (ch.wounds != 0) load -= (ch.wounds & 0x10) ? load >> 2 : load >> 3;
  if (GetDisplayedObjectType(GetPossession(ch, 5)) == 119) load += load >> 4;
  return (load + 9) / 10 * 10;
}

int32_t DamageAllCharacters(int32_t damage, WoundMask woundMask, DamageKind damageType) {
  if (IsTimerTraceOn()) WriteTraceF("DamageAllCharacters basic damage = %d\n", static_cast<int>(damage));
  if (damage == 0) return 0;
  int32_t hurt = 0;
  for (int32_t c = 0; c < ChampionCount(); ++c) {
    // Damage 16 gives the modulus 6, so a champion takes at most 13 + 5 = 18 before
    // DamageCharacter has its say.
    const int32_t r = NextRandom() % (2 * (damage / 8) + 2);
    int32_t amount = damage - damage / 8 - 1 + r;
    if (amount < 1) amount = 1;
    if (champions.DamageCharacter(c, amount, woundMask, damageType) != 0) ++hurt;
  }
  return hurt;
}

void DecrementStamina(int32_t champion, int32_t amount) {
  if (champion < 0 || champion >= ChampionCount()) return;
  Character& ch = d.characters[champion];
  // A negative amount gives stamina back, up to the maximum. Overspending turns into damage at
  // half the shortfall: stamina 3 less 10 is -7, which costs 3.
  const int32_t s = ch.stamina - amount;
  if (s > 0) {
    ch.stamina = static_cast<int16_t>(s < ch.maxStamina ? s : ch.maxStamina);
  } else {
    ch.stamina = 0;
    champions.DamageCharacter(champion, -s / 2, WoundMask::kNone, DamageKind::kDirect);
  }
  ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_BARS | CF_REDRAW_LOAD);
}

bool TestGroupFlag10(const MonsterRecord& m) { return fileSettings.extendedGroupFlags && (m.Word(7) & 0x1000); }
bool TestGroupFlag20(const MonsterRecord& m) { return fileSettings.extendedGroupFlags && (m.Word(7) & 0x2000); }

/*
 * Works out what a champion's attack does and carries it out, with the AttackRecord's words as the
 * shared state. For a blow, AttackWithPhysicalForce picks the member to strike,
 * DeterminePhysicalAttackDamage rolls for the hit and the damage, and ApplyAttackResult runs the
 * party's attack filter before it spends stamina, gives experience and wounds the monster. The
 * words are read again after the filter, so its changes count. War cries and cages have paths of
 * their own, which do not pass through ApplyAttackResult.
 */
#include "champions/physical_attacks.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "champions/champion_defence.h"
#include "champions/champion_service.h"
#include "champions/skills.h"
#include "champions/square_tests.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/explosions.h"
#include "game/monster_damage.h"
#include "game/moving_things.h"
#include "game/party_helpers.h"
#include "game/champion_position.h"
#include "game/simulation_service.h"

namespace {

// Needs a variable named trace in scope. The arguments are evaluated only while tracing, so they
// must not draw random numbers or change anything.
#define TRACE(...)                                  \
  do {                                              \
    if (trace != nullptr) WriteTraceF(__VA_ARGS__); \
  } while (0)

// Compared with the displayed type of possession 1. The first can strike non-material monsters;
// the other two lessen the armour.
constexpr int32_t kVorpalType = 40;
constexpr int32_t kDiamondEdgeType = 39;
constexpr int32_t kExecutionerType = 43;

// Null for the two empty marks, for a thing that is no monster and for a type outside the table;
// callers must test for it.
const MonsterType* TypeOfGroup(RN group) {
  if (group == RNeof || group == RNnul || GetDBNumber(group) != DB_MONSTER) return nullptr;
  const MonsterRecord* m = GetMonsterRecord(group);
  if (m == nullptr || m->MonsterType() >= static_cast<int32_t>(std::size(d.tablesItem559.monsterTypes))) return nullptr;
  return &d.tablesItem559.monsterTypes[m->MonsterType()];
}

// Puts the word together low byte first, whatever the byte order of the machine.
uint16_t TypeWord(const MonsterType& t, int32_t offset) { return static_cast<uint16_t>(t.bytes[offset] | t.bytes[offset + 1] << 8); }

// Bits 12-15 of the descriptor's word at byte 12 (memory order).
int32_t LevelDifficulty() {
  const uint8_t* level = LevelDescriptor(d.currentLevel);
  return level != nullptr ? level[13] >> 4 : 0;
}

void RedrawChampion(int32_t c) {
  if (c >= 0 && c < d.characterCount) champions.DrawChampionState(static_cast<int16_t>(c));
}

// The prefix of an operation called from one traced with `trace`: two
// spaces deeper.
const char* Nested(const char* trace) {
  // A null trace stays null, which keeps the called operation silent too. Otherwise the result
  // points into the tail of the fixed run of spaces: a prefix of 4 characters gives 6 spaces, and
  // a very long one stops at the full run.
  if (trace == nullptr) return nullptr;
  static constexpr char kSpaces[] = "                                                                ";
  constexpr size_t kMost = sizeof kSpaces - 1;
  const size_t n = std::min(kMost, std::strlen(trace) + 2);
  return kSpaces + (kMost - n);
}

// Costs 2 or 3 stamina. The damage and experience words are left alone; AttackWithPhysicalForce
// has set them to 0 beforehand.
int32_t Miss(AttackRecord& r, const char* trace) {
  r.w[AW_V26] = 2 + RandomBool();
  TRACE("%sDecrement Stamina by random(2)+2 = %d\n", trace, r.w[AW_V26]);
  ApplyAttackResult(r, Nested(trace));
  RedrawChampion(r.w[AW_CHAMPION]);
  TRACE("%sPhysicalAttack Returning 0\n", trace);
  return 0;
}

}  // namespace

void ApplyAttackResult(AttackRecord& r, const char* trace) {
  r.w[AW_PHASE] = AP_RESULT;
  RunPartyAttackFilter(r, MSG_CLEAR);
  // A group word of 0 after the filter calls off the whole result, stamina and experience
  // included.
  if (r.w[AW_GROUP] == 0) return;
  const int32_t c = r.w[AW_CHAMPION];
  if (r.w[AW_V26] != 0) DecrementStamina(c, r.w[AW_V26]);
  if (r.w[AW_V27] != 0 && r.w[AW_SKILL] >= 0 && r.w[AW_SKILL] < kSkillCount)
    AdjustSkills(c, r.w[AW_SKILL], r.w[AW_V27], 1);
  // Members count from 1 here, with 0 for none, while DamageMonster takes them from 0.
  const int32_t member = r.w[AW_V28];
  if (member < 1 || member > 4) return;
  // The blow lands only on the group that stands on the target square, on a
  // member it has; a script's word 4 that names no such group strikes nothing.
  const int32_t x = r.w[AW_X], y = r.w[AW_Y];
  if (!IsInsideLevel(x, y)) return;
  const RN group = static_cast<RN>(r.w[AW_GROUP]);
  if (r.w[AW_GROUP] < 0 || r.w[AW_GROUP] > 0xffff || FindMonsterGroup(x, y) != group) return;
  const MonsterRecord* m = GetMonsterRecord(group);
  if (m == nullptr || member - 1 > m->IndexOfLastMonster()) return;
  const int32_t damage = std::clamp(r.w[AW_V25], 0, 32767);
  const int32_t died = DamageMonster(group, member - 1, x, y, damage, true, false, nullptr);
  TRACE("%sw_2 = DamageMonster() --> %d\n", trace, died);
  if (died != 0) r.w[AW_REACT] = 1;
}

// The table has two rows for each direction from the target to the party; b picks one by the half
// of the party's square the champion stands in. For an even direction positions 1 and 2 give b =
// 1, for an odd one 2 and 3 do: position 2 uses row 1 in direction 0 and row 3 in direction 1.
const uint8_t* GetPositionOrder(int32_t tx, int32_t ty, int32_t px, int32_t py, int32_t position) {
  const int32_t dir = DirectionTowards(tx, ty, px, py) & 3;
  const int32_t b = (dir % 2 == 0) ? ((position + 1) >> 1) & 1 : (position >> 1) & 1;
  return d.tablesItem562.positionOrders[2 * dir + b];
}

// Tries the four places of the target square in the table's order and returns the first member
// found, counted from 1; 0 means that there is no one to strike.
int32_t FindAttackableMember(int32_t tx, int32_t ty, int32_t px, int32_t py, int32_t position) {
  if (!IsInsideLevel(tx, ty)) return 0;
  const RN group = FindMonsterGroup(tx, ty);
  if (group == RNeof) return 0;
  const uint8_t* order = GetPositionOrder(tx, ty, px, py, position);
  for (int i = 0; i < 4; ++i) {
    const int32_t m = GetMemberAtPosition(group, order[i] & 3);
    if (m != 0) return m;
  }
  return 0;
}

int32_t AttackWithPhysicalForce(AttackRecord& r, const char* trace) {
  const int32_t c = r.w[AW_CHAMPION];
  const int32_t type = r.w[AW_TYPE];
  TRACE("%sEnter AttackWithPhysicalForce (attackType=%d, skillNumber=%d)\n", trace, type, r.w[AW_SKILL]);
  sound.RequestSound(SoundId::kAttack, Square{d.partyX, d.partyY}, SoundMode::kPartyLevel);
  if (d.attackTarget == RNeof) {
    TRACE("%sNo monster in attacked square.  Return 0\n", trace);
    ApplyAttackResult(r, Nested(trace));
    return 0;
  }
  const Character& ch = d.characters[c];
  // Cleared first, so that the early returns below hand ApplyAttackResult no cost, experience or
  // damage. Those after the next line still name a member, who may thus reach DamageMonster with
  // damage 0.
  r.w[AW_V25] = r.w[AW_V26] = r.w[AW_V27] = 0;
  r.w[AW_V28] = FindAttackableMember(r.w[AW_X], r.w[AW_Y], d.partyX, d.partyY, ch.position);
  if (r.w[AW_V28] == 0) {
    TRACE("%sNo monster can be attacked. Return 0.\n", trace);
    ApplyAttackResult(r, Nested(trace));
    return 0;
  }
  // A champion at the back reaches past no living champion in front of him.
  const int32_t back = (ch.position - ch.facing + 4) & 3;
  if (back == 2 || back == 3) {
    const int32_t front = back == 2 ? (ch.position + 3) & 3 : (ch.position + 1) & 3;
    if (GetChampionAtPosition(static_cast<int16_t>(front)) >= 0) {
      d.attackDamageShown = -1;
      TRACE("%sAttempt to attack through party member.  Return 0\n", trace);
      ApplyAttackResult(r, Nested(trace));
      return 0;
    }
  }
  const MonsterType* mt = TypeOfGroup(d.attackTarget);
  // Attack type 24 works on non-material monsters alone; for them it later counts as special, like
  // the Vorpal Blade.
  if (type == 24 && (mt == nullptr || !(TypeWord(*mt, 2) & kMonsterNonMaterial))) {
    TRACE("%sDISRUPT but monsterDesc bit 6 word2 = 0. Return 0\n", trace);
    ApplyAttackResult(r, Nested(trace));
    return 0;
  }
  // Clamped for the table lookups only; the record keeps the type as given.
  const int32_t t = std::clamp(type, 0, kAttackTypeCount - 1);
  const int32_t hit = d.tablesItem560.Byte20002[t], factor = d.tablesItem560.Byte19958[t];
  TRACE("%sD6W=Byte20002[attackType=%d]=%d\n", trace, type, hit);
  TRACE("%sD7W=Byte19958[attackType=%d]=%d\n", trace, type, factor);
  const RN hand = ch.possessions[1];
  const bool special = (hand != RNnul && GetDisplayedObjectType(hand) == kVorpalType) || type == 24;
  if (special) TRACE("%sVorpalBlade or DISRUPT.\n", trace);
  d.attackDamageShown =
      static_cast<int16_t>(DeterminePhysicalAttackDamage(r, r.w[AW_V28] - 1, hit, factor, special, Nested(trace)));
  // 1 says that a blow was tried, even if it missed and the damage is 0.
  return 1;
}

// First decides whether the blow hits, then rolls the damage and fills in damage, experience and
// stamina for ApplyAttackResult. The member argument serves the trace alone: the one struck is
// named by AW_V28. The return value is read after the filter has run, so it can differ from the
// damage rolled.
int32_t DeterminePhysicalAttackDamage(AttackRecord& r, int32_t member, int32_t hit, int32_t factor, bool special,
                                      const char* trace) {
  const int32_t c = r.w[AW_CHAMPION];
  TRACE("%sEntering DeterminePhysicalAttackDamage(char=%d,monster,P4=%d,P7=%d,P8=%d,skillNumber=%d)\n", trace, c,
        member, hit, factor, r.w[AW_SKILL]);
  if (c < 0 || c >= d.characterCount) {
    ApplyAttackResult(r, Nested(trace));
    return 0;
  }
  Character& ch = d.characters[c];
  if (ch.health == 0) {
    TRACE("%sCharacter is dead.  Return 0\n", trace);
    ApplyAttackResult(r, Nested(trace));
    return 0;
  }
  const MonsterType* mt = TypeOfGroup(static_cast<RN>(r.w[AW_GROUP]));
  if (mt == nullptr) {
    ApplyAttackResult(r, Nested(trace));
    return 0;
  }
  const int32_t level = LevelDifficulty();
  TRACE("%slevelDifficulty = %d\n", trace, level);
  const bool nonMaterial = (TypeWord(*mt, 2) & kMonsterNonMaterial) != 0;
  const RN hand = ch.possessions[1];
  const int32_t shown = hand == RNnul ? -1 : GetDisplayedObjectType(hand);
  // Without a special attack a non-material monster takes nothing, but the swing still costs 2 or
  // 3 stamina.
  if (nonMaterial && !special) {
    r.w[AW_V25] = 0;
    TRACE("%spi26 word2 &0x40 != 0  and  w_4 == 0\n", trace);
    TRACE("%sD7W = 0\n+++w_2 = 0\n", trace);
    r.w[AW_V26] = 2 + RandomBool();
    ApplyAttackResult(r, Nested(trace));
    RedrawChampion(c);
    return r.w[AW_V25];
  }
  const int32_t quickness = DetermineQuickness(ch, nullptr);
  const int32_t draw32 = RandomBelow(32);
  // With byte 12 at 50, a draw of 10 and level difficulty 3 the need is 47, so a quickness of 48
  // hits outright. A slower champion has a chance in four, then a luck test to which a higher hit
  // value passes a smaller number.
  const int32_t need = mt->bytes[12] + draw32 + level - 16;
  TRACE("%scharacter's quickenss = %d\n", trace, quickness);
  TRACE("%srequired quickness = (pi26.uByte8[4]=%d) + (random(32)=%d) + (levelDifficulty=%d) - 16 = %d\n", trace,
        mt->bytes[12], draw32, level, need);
  if (quickness > need) {
    TRACE("%sCharacter's quickness is great enough\n", trace);
  } else if (Random() == 0) {
    TRACE("%sLucky Hit (1 chance in 4)\n", trace);
  } else if (IsCharacterLucky(ch, 75 - hit, nullptr)) {
    TRACE("%sIsCharacterLucky returned true\n", trace);
  } else {
    TRACE("%sAttack failed.  Quickness too small. Luck(1/4) failed.  TAG16476(75-(P7=%d) returned false.  Return 0\n",
          trace, hit);
    return Miss(r, trace);
  }
  // Damage in 32 bits: a strong weapon's product does not wrap.
  int32_t dmg = 0;
  const int32_t distance = ThrowingDistance(c, 1);
  TRACE("%sD7W = Throwing distance=%d\n", trace, distance);
  // Example: distance 20 and a draw of 4 make 24; factor 48 makes that 24 * 48 / 32 = 36. Armour
  // of 10 drawn + 20 + level 2 = 32, and a last draw of 12, leave 36 + 12 - 32 = 16. The result
  // can be negative.
  if (distance != 0) {
    dmg = distance + RandomBelow(distance / 2 + 1);
    TRACE("%sD7W = D7W+random(D7W/2+1) = %d\n", trace, dmg);
    dmg = dmg * factor / 32;
    TRACE("%sD7W = D7W*(P8=%d)/32 = %d\n", trace, factor, dmg);
    const int32_t armourDraw = RandomBelow(32);
    int32_t armour = armourDraw + mt->bytes[8] + level;
    TRACE("%sD4W = (i26->uByte8[0]=%d) + (levelDifficulty=%d) + (random(32)=%d) = %d\n", trace, mt->bytes[8], level,
          armourDraw, armour);
    if (shown == kDiamondEdgeType) {
      // Whole-number division: armour 30 becomes 23 here, and 27 with the eighth taken off below.
      armour -= armour / 4;
      TRACE("%sDiamond Edge so subtract 25%% from D4W --> %d\n", trace, armour);
    }
    if (shown == kExecutionerType) {
      armour -= armour / 8;
      TRACE("%sExecutioner so subtract 12.5%% from D4W --> %d\n", trace, armour);
    }
    const int32_t draw = RandomBelow(32);
    dmg = dmg + draw - armour;
    TRACE("%sD7W = D7W + (random(32)=%d) - (D4W=%d) = %d\n", trace, draw, armour, dmg);
    TRACE("%sD6W = D7W = %d\n", trace, dmg);
  }
  // A blow too weak for the armour gets a second chance: one in four misses, the others start from
  // 1 to 3. With dmg -6 and a draw of 9, e is 3; first = 2 and a draw of 1 make 3, and one time in
  // four e plus a further draw is added. The coin is tossed only if e is not above 0.
  if (distance == 0 || dmg < 2) {
    TRACE("%sAttack may fail because %s", trace, distance == 0 ? "throwingDistance = 0.\n" : "D6W < 2.\n");
    const int32_t first = Random();
    TRACE("%sD7W = random(4) = %d\n", trace, first);
    if (first == 0) {
      TRACE("%sAttack failed because  we were not Lucky (D7W==0)\n", trace);
      return Miss(r, trace);
    }
    const int32_t e = dmg + RandomBelow(16);
    TRACE("%sD6W += (random(16)=%d) --> %d\n", trace, e - dmg, e);
    if (e > 0 || RandomBool() != 0) {
      dmg = first + Random();
      TRACE("%sD7W += (random(3)=%d) --> %d\n", trace, dmg - first, dmg);
      if (Random() == 0) {
        const int32_t extra = e + RandomBelow(16);
        dmg += std::max(0, extra);
        TRACE("%sD7W += max((D6W=%d),(random(16)=%d))-->%d\n", trace, e, extra - e, dmg);
      }
    } else {
      dmg = first;
    }
  }
  // Example: 16 is halved to 8; draws of 5 and 2 make 15, a further 9 makes 24, a quarter of that
  // is 6, and a last draw of 1 plus 1 gives 8. The 1 added at the end keeps the damage above 0 up
  // to this point.
  dmg /= 2;
  TRACE("%sDivide D7W by 2 --> %d\n", trace, dmg);
  // A damage of 1 has just been halved to 0, which leaves no range to draw from.
  const int32_t f = dmg != 0 ? RandomBelow(dmg) : 0;
  TRACE("%sD0W=random(D7W) --> %d\n", trace, f);
  const int32_t two = Random();
  dmg = dmg + two + f;
  TRACE("%sD7W += (random(4)=%d) + (D0W=%d) --> %d\n", trace, two, f, dmg);
  if (dmg != 0) {
    const int32_t more = RandomBelow(dmg);
    dmg += more;
    TRACE("%sD7W += (random(D7W)=%d)--> %d\n", trace, more, dmg);
  }
  dmg /= 4;
  TRACE("%sDivide D7W by 4 --> %d\n", trace, dmg);
  const int32_t last = Random();
  dmg = dmg + last + 1;
  TRACE("%sD7W += (random(4)=%d) + 1 --> %d\n", trace, last, dmg);
  // The Vorpal Blade does half damage to material monsters, so a damage of 1 falls to 0 and counts
  // as a miss.
  if (shown == kVorpalType && !nonMaterial) {
    dmg /= 2;
    TRACE("%sDivide D7W by 2 because VorpalBlade and i26 Word2 bit 6 = 0 --> %d\n", trace, dmg);
    if (dmg == 0) {
      TRACE("%sAttack failed because Vorpal, i26 word 2 bit 6=0, and D7W=0\n", trace);
      return Miss(r, trace);
    }
  }
  const int32_t draw64 = RandomBelow(64);
  // An unknown skill is clamped just for this test; ApplyAttackResult gives no experience for it.
  const int32_t skill = std::clamp(r.w[AW_SKILL], 0, kSkillCount - 1);
  const int32_t mastery = DetermineMastery(c, skill, nullptr);
  // The chance of the extra 10 is mastery in 64: a mastery of 16 succeeds one time in four.
  if (draw64 < mastery) {
    dmg += 10;
    TRACE("%sAdd 10 to D7W because (Mastery(skill=%d)=%d) > (random(64)=%d) --> %d\n", trace, skill, mastery, draw64,
          dmg);
  }
  dmg = std::clamp(dmg, 0, 32767);
  r.w[AW_V25] = dmg;
  // Bits 8-11 of the type's word 16 scale the experience: damage 40 and worth 6 give 240 / 16 + 3
  // = 18. A hit earns at least 3.
  const int32_t worth = (TypeWord(*mt, 16) >> 8) & 15;
  r.w[AW_V27] = dmg * worth / 16 + 3;
  TRACE("%sD0W = ((D7W=%d) * (Bits8_11(i26.word16)=%d)/16) + 3 --> %d\n", trace, dmg, worth, r.w[AW_V27]);
  TRACE("%sAdjustSkills((skill=%d), (D0W=%d))\n", trace, skill, r.w[AW_V27]);
  r.w[AW_V26] = Random() + 4;
  TRACE("%sDecrement Stamina by random(4)+4 = %d\n", trace, r.w[AW_V26]);
  ApplyAttackResult(r, Nested(trace));
  RedrawChampion(c);
  TRACE("%sPhysicalAttack returning D7W = %d\n", trace, r.w[AW_V25]);
  return r.w[AW_V25];
}

// Here the words mean other things than for a blow: AW_V25 is the strength, AW_V26 the experience,
// AW_V27 the strength drawn and AW_V28 the monster's bravery. AW_PHASE tells the filter which kind
// it sees, and the filter runs once on either path. Without a monster there is no experience.
int32_t WarCryEtc(AttackRecord& r, int32_t x, int32_t y, const char* trace) {
  r.w[AW_PHASE] = AP_WAR_CRY;
  TRACE("%sEntering 'WarCryEtc' for skill 14(WARCRY, CALM, BRANDISH, BLOWHORN).  Setting D4W = %d\n", trace, 0);
  const MonsterType* mt = d.attackTarget == RNeof ? nullptr : TypeOfGroup(d.attackTarget);
  if (mt == nullptr || !IsInsideLevel(x, y)) {
    RunPartyAttackFilter(r, MSG_CLEAR);
    return 0;
  }
  int32_t base = 6, increment = 30;
  switch (r.w[AW_TYPE]) {
    case 4:
      base = 6, increment = 20;
      TRACE("%sAttack = BlowHorn....Set Mastery = %d, Set skillIncrement = %d\n", trace, base, increment);
      break;
    case 8:
      base = 3, increment = 12;
      TRACE("%sAttack = Warcry....Set Mastery = %d, Set skillIncrement = %d\n", trace, base, increment);
      break;
    case 22: base = 12, increment = 45; break;
    case 37: base = 7, increment = 35; break;
    default: break;
  }
  const int32_t c = r.w[AW_CHAMPION];
  const int32_t mastery = DetermineMastery(c, 14, nullptr);
  r.w[AW_V25] = base + mastery;
  TRACE("%sIncrement Mastery by (DetermineMastery(14)=%d) --> %d\n", trace, mastery, r.w[AW_V25]);
  r.w[AW_V26] = increment;
  // The draw stays below the strength: type 8 with mastery 5 gives 3 + 5 = 8, so 0 to 7 is drawn,
  // and a bravery of 4 resists a draw of 0 to 3.
  r.w[AW_V27] = RandomBelow(std::max(0, r.w[AW_V25]));
  TRACE("%seffectiveMastery = Random(Mastery) --> %d\n", trace, r.w[AW_V27]);
  r.w[AW_V28] = (TypeWord(*mt, 16) >> 4) & 15;
  TRACE("%srequiredMastery = i26.bravery() --> %d\n", trace, r.w[AW_V28]);
  RunPartyAttackFilter(r, MSG_CLEAR);
  // The filter may have changed the bravery, and the flee count below needs it within 0 to 15. At
  // 15 no cry works; a failure still earns half the experience.
  const int32_t bravery = std::clamp(r.w[AW_V28], 0, 15);
  int32_t result = 0;
  if (bravery > r.w[AW_V27] || bravery == 15) {
    r.w[AW_V26] /= 2;
    TRACE("%sAttack Failed and Divide skillIncrement by 2 because %s", trace,
          bravery == 15 ? "requiredMastery == 15\n" : "requiredMastery > effectiveMastery\n");
  } else {
    result = 1;
    MonsterRecord* m = GetMonsterRecord(d.attackTarget);
    if (m != nullptr) {
      ActiveGroup* entry = d.currentLevel == d.partyLevel ? GetActiveGroup(m->GroupIndex()) : nullptr;
      // Must come before the next line, which overwrites the value tested here.
      if (m->FearFactor() == 6 && entry != nullptr) ResetGroupTimers(entry, x, y);
      // Sets the low four bits to 5 and keeps those above: 6 becomes 5.
      m->SetFearFactor((m->FearFactor() & ~0x0a) | 0x05);
      if (entry != nullptr) {
        // At least 1, as it is the divisor: bravery 4 and a byte of 8 give (16 - 4) * 4 / 8 = 6.
        // The largest count, 64, fits the byte.
        const int32_t perMove = std::max<int32_t>(1, mt->bytes[6]);
        entry->fleeCount = static_cast<uint8_t>((16 - bravery) * 4 / perMove);
      }
    }
  }
  const int32_t who = std::clamp(r.w[AW_CHAMPION], 0, std::max<int32_t>(0, d.characterCount - 1));
  AdjustSkills(who, 14, r.w[AW_V26], 2);
  return result;
}

// Puts a cage on the square, then looks for the lord on the four squares beside it. If exactly
// three of the lord's own four neighbours now hold cages, the record's target becomes his square
// and AW_REACT is set. With the lord at (5, 5), a cage placed at (5, 6) finds him in the first
// direction tried and is itself one of the squares counted.
void CageAction(int32_t x, int32_t y, AttackRecord& r) {
  if (!IsInsideLevel(x, y)) return;
  const int32_t room = RoomTypeOf(GetCellFlags(x, y));
  if (room == ROOM_STONE || room == ROOM_STAIRS) return;
  // No cage could be made, so the lord's surroundings have not changed.
  if (CreateCage(x, y) == RNnul) return;
  static constexpr int kDX[4] = {0, 1, 0, -1}, kDY[4] = {-1, 0, 1, 0};
  int32_t lx = -1, ly = -1;
  for (int i = 0; i < 4 && lx < 0; ++i)
    if (FindLordOnSquare(x + kDX[i], y + kDY[i]) != 0) lx = x + kDX[i], ly = y + kDY[i];
  if (lx < 0) return;
  int32_t cages = 0;
  for (int i = 0; i < 4; ++i) cages += CageOnSquare(lx + kDX[i], ly + kDY[i]) ? 1 : 0;
  if (cages == 3) {
    r.w[AW_X] = lx;
    r.w[AW_Y] = ly;
    r.w[AW_REACT] = 1;
  }
}

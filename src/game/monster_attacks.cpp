// A member's attack on the party: the 20-word attack record, the designer's
// attack filter, then a missile or spell, a theft or a blow.
#include "game/monster_attacks.h"

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "dungeon/keyed_store.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/filters.h"
#include "game/monster_groups.h"
#include "game/monster_names.h"
#include "game/monster_state.h"
#include "game/monster_work.h"
#include "game/simulation_service.h"
#include "game/timer_queue.h"

namespace {

// Takes the high four bits of descriptor byte 13, so the range is 0 to 15. A level without a
// descriptor counts as 0.
int32_t LevelExperienceMultiplier() {
  const uint8_t* level = LevelDescriptor(d.currentLevel);
  return level != nullptr ? level[13] >> 4 : 0;
}

// The index is tested before the health is read, so callers may pass -1 or any number a filter
// left behind.
bool IsLivingChampion(int32_t c) { return c >= 0 && c < d.characterCount && c < 4 && d.characters[c].health != 0; }

// Random() must give 0 to 3 here, as it indexes a table of four. Type 3 gets spell 4 on one draw
// in eight and spell 2 otherwise; types not listed get RNnul.
RN SpellFor(int32_t type) {
  switch (type) {
    case 1: return SpellRN(1);
    case 3: return RandomBelow(8) != 0 ? SpellRN(2) : SpellRN(4);
    case 14:
    case 23: {
      if (RandomBool()) return SpellRN(0);
      static constexpr int kByRandom[4] = {3, 2, 7, 4};
      return SpellRN(kByRandom[Random()]);
    }
    case 19: return RandomBool() ? SpellRN(7) : SpellRN(0);
    case 22:
    case 24: return SpellRN(0);
    default: return RNnul;
  }
}

// Tested at launch because the filter may have replaced the thing. Spell offsets 0 to 4, 6 and 7
// pass and 5 does not; every offset SpellFor hands out is among them.
bool Launchable(int32_t thing) {
  if (thing < RNspell || thing >= RNeof) return false;
  const int32_t n = thing - RNspell;
  return n <= 4 || n == 6 || n == 7;
}

}  // namespace

// Counts the living first, then walks to the k-th of them, so the dead take no share of the draw.
// With only champions 0 and 2 alive, k = 1 skips champion 1 and returns 2.
int32_t RandomLivingCharacter() {
  int32_t living = 0;
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c)
    if (d.characters[c].health != 0) ++living;
  if (living == 0) return -1;
  int32_t k = RandomBelow(living);
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c) {
    if (d.characters[c].health == 0) continue;
    if (k-- == 0) return c;
  }
  return -1;
}

int32_t MonsterHitsCharacter(const MonsterType& type, int32_t chIdx, bool noPoison) {
  if (!IsLivingChampion(chIdx)) return 0;
  if (d.partyResting) simulation.WakeUpParty();
  const uint8_t* t = type.bytes;
  const int32_t level = LevelExperienceMultiplier();
  const MonsterTypeView view{&type};
  // Experience is given before the dodge and luck tests, so a blow that misses still trains the
  // champion.
  champions.AdjustSkills(chIdx, 7, view.AttackExperience(), 6);
  const int32_t quickness = champions.DetermineQuickness(d.characters[chIdx], nullptr);
  // With byte 12 at 40 and level 2 the threshold lies between 28 and 59. Quickness that reaches it
  // dodges only when Random() is not 0; lower quickness must rely on luck.
  if (quickness >= t[12] + RandomBelow(32) + 2 * level - 16 && Random() != 0) return 0;
  if (champions.IsCharacterLucky(d.characters[chIdx], 60, nullptr)) return 0;
  const int32_t r = NextRandom();
  uint16_t mask;
  // Bits 4-6 choose between the zone walk and a mask of only bit 0. In the walk each nibble is a
  // threshold, lowest first: for zones 0x0fa5 and a low nibble of 7, 5 is passed, 10 is not, and z
  // is 1. Four passed thresholds leave z at 4, so the mask table needs five entries.
  if (r & 0x70) {
    int16_t zones = static_cast<int16_t>(t[22] << 8 | t[23]);
    int32_t z = 0;
    // The walk ends at the last zone whatever the thresholds hold.
    while (z < 4 && (zones & 15) < (r & 15)) {
      zones = static_cast<int16_t>(zones >> 4);
      ++z;
    }
    mask = d.tablesItem562.woundZoneMasks[z];
  } else {
    mask = static_cast<uint16_t>(r & 1);
  }
  int32_t f = RandomBelow(16) + t[10] + 2 * level - 2 * champions.DetermineMastery(chIdx, 7, nullptr);
  // A hopeless blow misses half the time. Otherwise f becomes at least 2, which keeps f / 2 at 1
  // or more for the draw below.
  if (f <= 1) {
    if (RandomBool()) return 0;
    f = Random() + 2;
  }
  // For f = 20, g is 0 to 9, h is 10 to 22 and the damage comes to 3 to 14 before the last
  // adjustment.
  const int32_t g = RandomBelow(f / 2);
  const int32_t h = f / 2 + Random() + g;
  const int32_t l = RandomBelow(h);
  const int32_t m = Random();
  const int32_t o = RandomBool();
  int32_t damage = (h + l) / 4 + m + 1;
  // Takes off up to half and adds 1: a damage of 10 becomes 6 to 11.
  if (o) damage = damage - RandomBelow(damage / 2 + 1) + 1;
  const int32_t result =
      champions.DamageCharacter(chIdx, damage, static_cast<WoundMask>(mask), static_cast<DamageKind>(t[24]));
  // The cry and the poison hang on what DamageCharacter returned, not on the damage rolled above.
  if (result != 0) {
    sound.RequestSound(ChampionHitSound(chIdx), Square{d.partyX, d.partyY}, DelayedSound(1));
    if (t[11] != 0 && RandomBool()) {
      const int32_t poison = champions.Tag016426(d.characters[chIdx], 4, t[11]);
      if (!noPoison) champions.PoisonCharacter(static_cast<int16_t>(chIdx), static_cast<int16_t>(poison));
    }
  }
  return result;
}

// Fills the shared attack record, lets the filter edit it, then acts on the edited words. Returns
// 0 when no champion can be struck and 1 otherwise. With random targeting and nobody alive it
// returns before the filter runs.
int32_t TAG00c9c0(MonsterWork& w, int32_t member) {
  int32_t* rec = monsterAttackRecord;
  const int32_t x = w.timer.x, y = w.timer.y;
  d.lastMonsterAttackTime = static_cast<int32_t>(d.gameTime);
  // A filter that sets this word to 1 makes the blow unable to poison.
  rec[19] = -1;
  rec[1] = w.typeNumber;
  rec[2] = member;
  rec[3] = d.currentLevel;
  if (aiTrace)
    WriteTraceF("Monster AI Entering TAG00c9c0 %d(%02d,%02d) %s \n", d.partyLevel, x, y,
                MonsterTypeName(w.typeNumber));
  const int32_t direction = d.aiPartyDirection & 3;
  const int32_t cells = w.entry->cells;
  // A lone member's cell is read from field 0 whatever its number is.
  const int32_t c = cells == 255 ? 3 : w.indexOfLastMonster == 0 ? cells & 3 : (cells >> (2 * member)) & 3;
  rec[0] = w.group;
  rec[11] = direction;
  rec[12] = d.aiPartyDistance;
  rec[6] = c;
  if (cells == 255)
    rec[7] = (RandomBool() + direction) & 3;
  else
    rec[7] = (direction + (((c - direction + 1) >> 1) & 1)) & 3;
  // Gives the direction or the one after it. For direction 0, cells 0 and 3 give 0, while cells 1
  // and 2 give 1.
  rec[4] = x;
  rec[5] = y;
  // An attacker with range 2 or more always shoots at a distant party, and shoots on a coin toss
  // when the party is at distance 1 or less.
  rec[14] = w.Type().AttackRange() >= 2 && (d.aiPartyDistance > 1 || RandomBool()) ? 1 : 0;
  rec[13] = SpellFor(w.typeNumber);
  rec[15] = w.typeNumber == 2 ? 1 : 0;
  if (w.Type().Has(MTF_RANDOM_TARGET)) {
    const int32_t t = Random();
    int32_t found = -1;
    // Starts at a random slot and wraps round, so a start of 2 tries 2, 3, 0, 1.
    for (int32_t k = 0; k < 4 && found < 0; ++k)
      if (IsLivingChampion((t + k) & 3)) found = (t + k) & 3;
    if (found < 0) return 0;
    rec[16] = found;
  } else {
    // An empty party has no champion nearest to anything.
    rec[16] = d.characterCount > 0 ? champions.FindChampionNearestCell(x, y, rec[7]) : -1;
  }
  rec[17] = w.typeCopy.bytes[1];
  const int32_t a = w.typeCopy.bytes[12] / 4 + 1;
  const int32_t r = RandomBelow(a);
  // With byte 12 at 40, a is 11, a + r is 11 to 21 and the word ends between 11 and 41.
  rec[8] = a + r + RandomBelow(a + r);
  rec[9] = w.typeCopy.bytes[12];
  rec[10] = 8;

  // The designer's filter may change any word; what it leaves outside the
  // game's ranges is not used.
  const int32_t before[20] = {rec[0], rec[1], rec[2], rec[3], rec[4], rec[5], rec[6], rec[7], rec[8], rec[9],
                              rec[10], rec[11], rec[12], rec[13], rec[14], rec[15], rec[16], rec[17], rec[18],
                              rec[19]};
  RunScriptFilter(KEY_MONSTER_ATTACK_FILTER, rec, 20);
  // Both coordinates go back together, since one edited and one old value would name a third
  // square.
  if (rec[4] < 0 || rec[5] < 0 || rec[4] >= LevelWidth(d.currentLevel) || rec[5] >= LevelHeight(d.currentLevel)) {
    rec[4] = before[4];
    rec[5] = before[5];
  }
  if (rec[7] < 0 || rec[7] > 3) rec[7] = before[7];
  if (rec[11] < 0 || rec[11] > 3) rec[11] = before[11];
  if (rec[2] < 0 || rec[2] > w.indexOfLastMonster) rec[2] = before[2];

  if (rec[14] != 0) {
    if (Launchable(rec[13]))
      champions.LaunchProjectile(static_cast<RN>(rec[13]), rec[4], rec[5], rec[7], rec[11],
                                 LimitValue(20, rec[8], 255), rec[9], rec[10], 0);
  } else {
    int32_t target = rec[16];
    // Targets 0 to 3 name a champion directly; 4 is the leader, 5 a random living one and 6 the
    // nearest. The last two may yield -1, which the range test further down turns into a return of
    // 0.
    if (target < 0 || target > 6) return 0;
    if (target == 4) target = d.leader;
    if (target == 5) target = RandomLivingCharacter();
    if (target == 6) target = d.characterCount > 0 ? champions.FindChampionNearestCell(x, y, rec[7]) : -1;
    if (target < 0 || target >= d.characterCount || target > 3) return 0;
    if (rec[15] != 0) {
      StealFromCharacter(w.record, w.entry, target);
    } else {
      const int32_t damage = MonsterHitsCharacter(w.typeCopy, target, rec[19] == 1);
      Character& ch = d.characters[target];
      // Keeps the strongest blow, and the facing that goes with it. The 1 added lets even a miss
      // register against a zero. The facing is opposite to the attack direction: 1 gives 3.
      if (ch.turnPending < damage + 1) {
        ch.turnPending = static_cast<uint8_t>(damage + 1);
        ch.restoreFacing = static_cast<uint8_t>((rec[11] + 2) & 3);
      }
    }
  }
  // Runs after a missile, a theft or a blow alike. Word 17 at 0 keeps the attack silent.
  if (rec[17] > 0 && rec[17] < 24) {
    const int32_t s = d.tablesItem559.monsterSoundList[rec[17]];
    if (s >= 0 && s < kSoundCount)
      sound.RequestSound(static_cast<SoundId>(s), Square{static_cast<int16_t>(rec[4]), static_cast<int16_t>(rec[5])}, SoundMode::kPartyLevel);
  }
  return 1;
}

// Strikes the missiles standing at this position of the square and returns how many took effect.
int32_t ThingsInTheWay(int32_t kind, int32_t x, int32_t y, int32_t position, MonsterAIState* ai) {
  d.lastGroupDamageResult = 0;
  int32_t count = 0;
  const int32_t limit = ChainStepLimit();
  RN r = GetFirstObject(x, y);
  for (int32_t steps = 0; r != RNeof && r != RNnul && steps < limit; ++steps) {
    if (GetDBNumber(r) == DB_MISSILE && GetObjectPosition(r) == position) {
      const MissileRecord* m = GetMissileRecord(r);
      // Read before the impact, because the missile's record may no longer be valid after it.
      const int32_t timer = m != nullptr ? m->TimerIndex() : -1;
      if (simulation.MissileImpact(kind, x, y, position, r, ai) != 0) {
        if (timer >= 0) DeleteTimer(&timerQueue, static_cast<uint16_t>(timer));
        ++count;
        if (kind == -1 && d.lastGroupDamageResult == 2) break;
        // An impact may change the square's chain, so the walk starts again from its head. The
        // step count is not reset, which still bounds the loop.
        r = GetFirstObject(x, y);
        continue;
      }
    }
    r = NextObject(r);
  }
  return count;
}

/*
 * Adds experience to skills and turns it into mastery levels and better statistics. AdjustSkills
 * (scaled and filtered) and AddToSkill (plain) share one pattern: read the class mastery, add the
 * experience, read the mastery again and call LevelUp once if it rose. Both readings use
 * kMasteryBase, so temporary experience and carried items cannot cause a level-up. The reading
 * before must come ahead of the addition, and both must concern the same champion and class.
 */
#include "champions/skills.h"

#include <cstdio>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/message_area.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/filters.h"

namespace {

constexpr uint32_t kExperienceLimit = 0xFFFFFFFFu;

bool IsPartyIndex(int32_t champion) { return champion >= 0 && champion < d.characterCount && champion < 4; }
bool IsSkill(int32_t skill) { return skill >= 0 && skill < kSkillCount; }

// Each format takes the prefix first, then up to two numbers; a format with one number ignores b.
// A null prefix writes nothing, so callers need no test of their own.
void Trace(const char* prefix, const char* format, int32_t a, int32_t b = 0) {
  if (prefix == nullptr) return;
  char line[160];
  std::snprintf(line, sizeof line, format, prefix, static_cast<int>(a), static_cast<int>(b));
  WriteTrace(line);
}

// The whole positive amount, saturating at the largest experience.
void AddExperience(Character& ch, int32_t skill, int64_t amount) {
  if (amount <= 0) return;
  // Summed in 64 bits, because two 32-bit values could wrap and turn a large award into a loss.
  const uint64_t sum = static_cast<uint64_t>(GetSkillExperience(ch, skill)) + static_cast<uint64_t>(amount);
  SetSkillExperience(ch, skill, sum > kExperienceLimit ? kExperienceLimit : static_cast<uint32_t>(sum));
}

// The level's experience multiplier (also its difficulty): the high nibble
// of byte 13 of the current level's descriptor.
int32_t LevelMultiplier() {
  // A byte of 0x35 gives 3. Without a descriptor the result is 0, which AdjustSkills takes as "do
  // not scale".
  const uint8_t* level = LevelDescriptor(d.currentLevel);
  return level != nullptr ? level[13] >> 4 : 0;
}

// Signed 64-bit arithmetic lets the limit go below zero early in a game: at time 10 with 25 ticks
// it is -15, so an attack time of 0 counts as recent. An attack exactly `ticks` ago does not.
bool MonsterAttackedWithin(int64_t ticks) {
  return static_cast<int64_t>(d.lastMonsterAttackTime) > static_cast<int64_t>(d.gameTime) - ticks;
}

void TraceSkills(const Character& ch, int32_t skill, int32_t skillClass) {
  if (!IsTimerTraceOn()) return;
  WriteTraceF("skill[%02x]=%08x ", static_cast<unsigned>(skill), static_cast<unsigned>(GetSkillExperience(ch, skill)));
  WriteTraceF("skill[%02x]=%08x", static_cast<unsigned>(skillClass),
              static_cast<unsigned>(GetSkillExperience(ch, skillClass)));
}

// A raise of the maximum mana that passes 900 stops at 900.
void RaiseMaxMana(Character& ch, int32_t amount) {
  // Added and capped at full width, before the value is narrowed to 16 bits.
  const int32_t v = ch.maxMana + amount;
  SetMaxMana(ch, static_cast<int16_t>(v > 900 ? 900 : v));
}

}  // namespace

// Mastery is 1 plus the number of halvings that bring the experience below 500, so each level
// needs twice the experience of the one before: 499 gives 1, 500 gives 2, 1000 gives 3, 2000 gives
// 4.
int32_t DetermineMastery(int32_t champion, int32_t skillArgument, const char* prefix) {
  const bool noTemporary = (skillArgument & kMasteryNoTemporary) != 0;
  const bool noItems = (skillArgument & kMasteryNoItems) != 0;
  const int32_t skill = skillArgument & 0x3FFF;
  if (!IsPartyIndex(champion) || !IsSkill(skill)) return 1;
  const Character& ch = d.characters[champion];
  if (prefix != nullptr) {
    // The stored name may fill its field without a terminating zero, so it is copied into a zeroed
    // buffer one byte longer.
    char name[sizeof ch.name + 1] = {};
    for (size_t i = 0; i < sizeof ch.name && ch.name[i] != 0; ++i) name[i] = ch.name[i];
    WriteTraceF("%sEnter DetermineMastery(hero=%s, skill=%d)\n", prefix, name, static_cast<int>(skillArgument));
    WriteTraceF("%sExtract two flags from skill number.\n", prefix);
    Trace(prefix, "%sflag8000 = skill&0x8000 --> %d\n", skillArgument & 0x8000);
    Trace(prefix, "%sflag4000 = skill&0x4000 --> %d\n", skillArgument & 0x4000);
    Trace(prefix, "%sSkillNumber = %d\n", skill);
  }
  // Flags make no difference here: while the party rests the before and after readings are both 1,
  // and experience added then brings no level-up.
  if (d.partyResting != 0) {
    if (prefix != nullptr) WriteTraceF("%sParty sleeping. Report mastery=1.\n", prefix);
    return 1;
  }
  auto experience = [&](int32_t s) {
    return static_cast<uint64_t>(GetSkillExperience(ch, s)) +
           (noTemporary ? 0u : GetSkillTemporaryExperience(ch, s));
  };
  uint64_t e = experience(skill);
  // A sub-skill counts as the average of itself and its class. Skill 7 with 3000 and class 0 with
  // 1000 average 2000, which is mastery 4.
  if (skill >= 4) e = (e + experience(ClassOfSkill(skill))) / 2;
  int32_t mastery = 1;
  while (e >= 500) {
    ++mastery;
    e /= 2;
  }
  Trace(prefix, "%sMastery = log2(Experience=%d) --> %d\n", static_cast<int32_t>(e), mastery);
  // The two hand bonuses help every skill, the others only their own, and they add up. Skill 13
  // with hand 28 and neck 120 gains 3, but with hand 66 and neck 120 only 1, since that test is a
  // single "or".
  if (!noItems) {
    const int32_t hand = GetDisplayedObjectType(GetPossession(ch, SLOT_ACTION_HAND));
    const int32_t neck = GetDisplayedObjectType(GetPossession(ch, SLOT_NECK));
    if (hand == 27) {
      ++mastery;
      Trace(prefix, "%sflag4000==0 and Flamestaff_a so increment mastery->%d\n", mastery);
    } else if (hand == 28) {
      mastery += 2;
      Trace(prefix, "%sflag4000==0 and Flamestaff_b so add 2 to mastery -->%d\n", mastery);
    }
    if (skill == 3 && neck == 124) {
      ++mastery;
      Trace(prefix, "%sflag4000==0 and skill==3 and wearing PendantFeral so Increment mastery -->%d\n", mastery);
    }
    if (skill == 13 && (neck == 120 || hand == 66)) {
      Trace(prefix,
            "%sflag4000==0 and skill==13 and wearing GemOfAges or using SceptreOfLyf so increment mastery --> %d\n",
            mastery);
      ++mastery;
    }
    if (skill == 14 && neck == 122) {
      ++mastery;
      Trace(prefix, "%sflag4000==0 and skill==14 and wearing Moonstone so increment mastery --> %d\n", mastery);
    }
    if (skill == 15 && neck == 121) {
      ++mastery;
      Trace(prefix, "%sflag4000==0 and skill=15 and wearing EkkhardCross so increment mastery --> %d\n", mastery);
    }
  }
  Trace(prefix, "%sMastery of skill %d is %d\n", skill, mastery);
  return mastery;
}

// The amount passes through in a fixed order: halving, level multiplier, doubling, clamping,
// filter. The halving comes first and rounds, so 5 on a level with multiplier 3 becomes 2 and then
// 6, not 7.
void AdjustSkills(int32_t champion, int32_t skill, int32_t amount, int32_t source) {
  if (!IsPartyIndex(champion) || !IsSkill(skill)) return;
  if (IsTimerTraceOn())
    WriteTraceF(" AdjustSkills chidx=%02x skill=%02x by %02x ", static_cast<unsigned>(champion),
                static_cast<unsigned>(skill), static_cast<unsigned>(amount));
  // Sub-skills of classes 0 and 1 earn half when no monster has attacked for over 150 ticks. This
  // can never meet the doubling below, which needs an attack within 25.
  if (skill >= 4 && skill <= 11 &&
      static_cast<int64_t>(d.lastMonsterAttackTime) < static_cast<int64_t>(d.gameTime) - 150)
    amount /= 2;
  int64_t scaled = amount;
  if (const int32_t m = LevelMultiplier(); m != 0) scaled *= m;
  int32_t skillClass = ClassOfSkill(skill);
  int32_t before = DetermineMastery(champion, skillClass | kMasteryBase, nullptr);
  if (skill >= 4 && MonsterAttackedWithin(25)) scaled *= 2;
  // The filter words are 32 bits wide, so the 64-bit product is clamped before it is stored in
  // them.
  if (scaled > 0x7FFFFFFF) scaled = 0x7FFFFFFF;
  if (scaled < -0x7FFFFFFF) scaled = -0x7FFFFFFF;

  int32_t words[9] = {champion, skill, static_cast<int32_t>(scaled), source, adjustSkillsParameters[0],
                      adjustSkillsParameters[1], adjustSkillsParameters[2], adjustSkillsParameters[3],
                      adjustSkillsParameters[4]};
  if (RunScriptFilter(KEY_SKILL_FILTER, words, 9)) {
    // The filter may send the experience elsewhere: the champion and skill
    // it gives back receive it, and their class decides the level-up, as
    // long as they name a champion of the party and a skill.
    const int32_t newChampion = words[0] & 3;
    // The second remainder brings negative values into range: -1 becomes 19.
    const int32_t newSkill = ((words[1] % kSkillCount) + kSkillCount) % kSkillCount;
    // Keeps the low 20 bits, so the amount is 0 to 1048575 afterwards, even when champion and
    // skill stay the same.
    scaled = words[2] & 0xFFFFF;
    if (IsPartyIndex(newChampion) && (newChampion != champion || newSkill != skill)) {
      champion = newChampion;
      skill = newSkill;
      skillClass = ClassOfSkill(skill);
      // The first reading belongs to the old champion and class; compared with the new one's
      // mastery it could report a level-up that never happened.
      before = DetermineMastery(champion, skillClass | kMasteryBase, nullptr);
    }
  }
  Character& ch = d.characters[champion];
  if (scaled > 0) {
    AddExperience(ch, skill, scaled);
    // The test allows one last addition of at most 100, so the value ends at 32099 or less and
    // fits 16 bits. The gain is an eighth of the experience, held to 1-100: 5 gives 1, 400 gives
    // 50, 4000 gives 100.
    if (GetSkillTemporaryExperience(ch, skill) < 32000) {
      const int64_t t = scaled / 8;
      const int32_t add = t < 1 ? 1 : t > 100 ? 100 : static_cast<int32_t>(t);
      SetSkillTemporaryExperience(ch, skill, static_cast<uint16_t>(GetSkillTemporaryExperience(ch, skill) + add));
    }
    // The class receives the full amount too, which is how work on a sub-skill raises the class
    // level. Classes themselves are left out, or they would be credited twice.
    if (skill >= 4) AddExperience(ch, skillClass, scaled);
  }
  TraceSkills(ch, skill, skillClass);
  const int32_t after = DetermineMastery(champion, skillClass | kMasteryBase, nullptr);
  if (before < after) {
    if (IsTimerTraceOn()) WriteTrace(" LevelUp\n");
    LevelUp(champion, skillClass);
  } else if (IsTimerTraceOn()) {
    WriteTrace("\n");
  }
}

// Goes past the scaling and the skill filter of AdjustSkills and leaves temporary experience
// alone, but credits the class and checks for a level-up in the same way.
void AddToSkill(int32_t champion, int32_t skill, int32_t amount) {
  if (!IsPartyIndex(champion) || !IsSkill(skill)) return;
  if (IsTimerTraceOn())
    WriteTraceF(" AddToSkill chidx=%02x skill=%02x by %02x ", static_cast<unsigned>(champion),
                static_cast<unsigned>(skill), static_cast<unsigned>(amount));
  const int32_t skillClass = ClassOfSkill(skill);
  const int32_t before = DetermineMastery(champion, skillClass | kMasteryBase, nullptr);
  Character& ch = d.characters[champion];
  if (amount >= 1) {
    AddExperience(ch, skill, amount);
    if (skill >= 4) AddExperience(ch, skillClass, amount);
  }
  TraceSkills(ch, skill, skillClass);
  const int32_t after = DetermineMastery(champion, skillClass | kMasteryBase, nullptr);
  if (IsTimerTraceOn()) WriteTrace(before < after ? " LevelUp\n" : "\n");
  if (before < after) LevelUp(champion, skillClass);
}

void LevelUp(int32_t champion, int32_t skillClass) {
  if (!IsPartyIndex(champion) || skillClass < 0 || skillClass > 3) return;
  Character& ch = d.characters[champion];
  // The experience is already added, so this is the level just reached; the gains below grow with
  // it.
  const int32_t a = DetermineMastery(champion, skillClass | kMasteryBase, nullptr);
  const int32_t b = RandomBool();
  const int32_t c = RandomBool();
  const int32_t dd = RandomBool();
  // Class 2 has a chance of vitality at every level, the other classes only at odd ones. Anti-fire
  // has its chance at even levels.
  AddToAttributeMaximum(ch, ATTR_VITALITY, skillClass == 2 ? dd : (a & 1) ? dd : 0);
  AddToAttributeMaximum(ch, ATTR_ANTI_FIRE, (a & 1) == 0 ? RandomBool() : 0);
  int32_t health = 0, stamina = 0;
  switch (skillClass) {
    case 0:
      AddToAttributeMaximum(ch, ATTR_STRENGTH, c + 1);
      AddToAttributeMaximum(ch, ATTR_DEXTERITY, b);
      health = 3 * a;
      stamina = ch.maxStamina / 16;
      break;
    case 1:
      AddToAttributeMaximum(ch, ATTR_STRENGTH, b);
      AddToAttributeMaximum(ch, ATTR_DEXTERITY, c + 1);
      health = 2 * a;
      stamina = ch.maxStamina / 21;
      break;
    case 2:
      AddToMaxMana(ch, static_cast<int16_t>(a));
      AddToAttributeMaximum(ch, ATTR_WISDOM, b);
      // The random extra is at most the level less one: at level 5 the class gains 5 mana and up
      // to 4 more.
      RaiseMaxMana(ch, Min(Random(), a - 1));
      AddToAttributeMaximum(ch, ATTR_ANTI_MAGIC, RandomBelow(3));
      health = a + (a + 1) / 2;
      stamina = ch.maxStamina / 25;
      break;
    default:
      RaiseMaxMana(ch, a + a / 2);
      AddToAttributeMaximum(ch, ATTR_WISDOM, c + 1);
      RaiseMaxMana(ch, Min(Random(), a - 1));
      AddToAttributeMaximum(ch, ATTR_ANTI_MAGIC, RandomBelow(3));
      health = a;
      stamina = ch.maxStamina / 32;
      break;
  }
  // Up to half the base gain is added at random: class 0 at level 4 has a base of 12 and gains 12
  // to 18.
  const int32_t maxHealth = ch.maxHealth + health + RandomBelow(health / 2 + 1);
  SetMaxHealth(ch, static_cast<int16_t>(maxHealth >= 1000 ? 999 : maxHealth));
  // A champion with little stamina has a share of 0 (31 / 32 in class 3) and still gains 1.
  stamina = stamina != 0 ? stamina + RandomBelow(stamina / 2) + 1 : 1;
  const int32_t maxStamina = ch.maxStamina + stamina;
  SetMaxStamina(ch, static_cast<int16_t>(maxStamina >= 10000 ? 9999 : maxStamina));
  // Set before the draw call, which takes its cue from the flags.
  ch.flags = static_cast<uint16_t>(ch.flags | CF_REDRAW_BARS);
  champions.DrawChampionState(static_cast<int16_t>(champion));
  char name[sizeof ch.name + 1] = {};
  for (size_t i = 0; i < sizeof ch.name && ch.name[i] != 0; ++i) name[i] = ch.name[i];
  const int32_t colour = d.tablesItem562.championColours[champion];
  char text[64];
  // A missing class name prints as nothing, because a null pointer must not reach %s.
  std::snprintf(text, sizeof text, "%s JUST GAINED A %s LEVEL", name,
                d.classNames[skillClass] != nullptr ? d.classNames[skillClass] : "");
  QueueNewLine();
  QueuePrintline(colour, text);
}

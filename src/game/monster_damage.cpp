/*
 * Takes hit points from monsters and carries a death through to its end: the kill count, the death
 * filter, the drops, the closing of the gap and the cloud. DamageMonster does this for one member,
 * and DamageAllMembers calls it for each from the highest down. A kill is reported while the group
 * still stands on its square, since the report looks it up there and the filter's answers decide
 * on drops and cloud. With deleteNow false the last member's death is only returned as 2, and
 * drops of earlier members wait in a shared list for DropCollectedItems.
 */
#include "game/monster_damage.h"

#include <cstring>

#include "common/game_record.h"
#include "display/sound_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/explosions.h"
#include "game/filters.h"
#include "game/moving_things.h"
#include "game/party_helpers.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"

namespace {

uint16_t TypeWord(const MonsterType& t, int32_t offset) { return LoadWord(t.bytes + offset); }

// The group's record, or null when the name is no monster group.
MonsterRecord* GroupRecord(RN group) {
  // The two end marks are tested first, as they name no record whose database could be asked for.
  // Callers come back here after a filter or an allocation instead of keeping an old pointer.
  if (group == RNeof || group == RNnul || GetDBNumber(group) != DB_MONSTER) return nullptr;
  return GetMonsterRecord(group);
}

// The cells of a group: one 2-bit field a member, or 255 for one member that
// fills the square.
int32_t MemberCell(int32_t cells, int32_t member) { return cells == 255 ? 255 : (cells >> (2 * member)) & 3; }

// The 2-bit field of `member` taken out; the fields above move down.
int32_t RemoveTwoBitField(int32_t value, int32_t member) {
  // For value 0xe4 (fields 0, 1, 2, 3) and member 1, low is 0 and high is 0x38, which reads as
  // fields 0, 2, 3, 0.
  const int32_t low = value & ((1 << (2 * member)) - 1);
  const int32_t high = (value >> (2 * member + 2)) << (2 * member);
  return (low | high) & 0xff;
}

// Member timers of a group that fights as individuals: A timers 33-36 and B
// timers 38-41 belong to members 0-3. The dying member's go; those of the
// members above move down one.
void RenumberMemberTimers(int32_t x, int32_t y, int32_t member) {
  if (BeginTimerSearch(&timerQueue) < 0) return;
  TimerSearchCursor c;
  while (NextTimerSearch(&timerQueue, &c)) {
    TimerRecord& r = timerQueue.timers[SearchedTimerIndex(&timerQueue, c)];
    // The queue holds timers of every square, so level and both coordinates must match.
    if (TimerLevel(r) != d.currentLevel || r.x != x || r.y != y) continue;
    int32_t owner = -1;
    if (r.type >= TT_MONSTER_A0 && r.type <= TT_MONSTER_A3) owner = r.type - TT_MONSTER_A0;
    if (r.type >= TT_MONSTER_B0 && r.type <= TT_MONSTER_B3) owner = r.type - TT_MONSTER_B0;
    if (owner < 0 || owner < member) continue;
    if (owner == member) {
      DeleteSearchedTimer(&timerQueue, c);
    } else {
      // When member 1 dies, a B timer of type 40 (member 2) becomes 39. The owner is above the
      // dying member here, so the type cannot slip below its range. The changed record is then put
      // back in its place in the queue.
      r.type = static_cast<uint8_t>(r.type - 1);
      ResiftSearchedTimer(&timerQueue, c);
    }
  }
  EndTimerSearch(&timerQueue);
}

// The drop list's place in the game tables, by monster type.
struct DropListPlace {
  // Offsets count bytes from the start of the item 559 image.
  int32_t type;
  int32_t offset;
};
constexpr DropListPlace kDropLists[] = {{4, 624},  {6, 618},  {7, 630},  {9, 658},  {12, 662},
                                        {15, 610}, {16, 654}, {18, 640}, {24, 588}};
// All lists share one run, so a length measured to this end may cover later lists too; a zero word
// closes each list earlier.
constexpr int32_t kDropListsEnd = static_cast<int32_t>(kItem559DropLists) + 80;  // the 40-word run

}  // namespace

// The low two bits of word 2, so 0 to 3. Class 1 makes GetMemberAtPosition treat a member as
// covering two places.
int32_t MonsterSizeClass(const MonsterType& t) { return TypeWord(t, 2) & 3; }
uint16_t MonsterFlags(const MonsterType& t) { return TypeWord(t, 2); }
// A stored 0 is raised to 1, so the result is never 0.
int32_t MonsterDefence(const MonsterType& t) { return t.bytes[8] == 0 ? 1 : t.bytes[8]; }
// Bits 0-3 of the word that also holds the fire resistance in bits 4-7. ScaleDamageByResistance
// takes 15 as full immunity.
int32_t MonsterResistance(const MonsterType& t) { return TypeWord(t, 18) & 0x0f; }
int32_t MonsterFireResistance(const MonsterType& t) { return (TypeWord(t, 18) >> 4) & 0x0f; }
// At 15 the death of a companion never starts a flight in DamageMonster.
int32_t MonsterFleeThreshold(const MonsterType& t) { return (TypeWord(t, 16) >> 4) & 0x0f; }

// A type without a list gives null and length 0, which CreateMonsterDrop accepts as nothing to
// drop.
const uint16_t* MonsterDropList(int32_t monsterType, int32_t* length) {
  for (const DropListPlace& p : kDropLists) {
    if (p.type != monsterType) continue;
    const uint8_t* at = ImageBytes(d.tablesItem559) + p.offset;
    *length = (kDropListsEnd - p.offset) / 2;
    return reinterpret_cast<const uint16_t*>(at);
  }
  *length = 0;
  return nullptr;
}

// Words 5 and 6 start at 0 and carry the filter's answers back: one can forbid the drops, the
// other the death cloud. Words 0 to 3 are left for ReportMonsterKill to fill.
void InitKillInfo(KillInfo* k, KillCause cause, int32_t member) {
  k->words[4] = static_cast<int32_t>(cause);
  k->words[5] = 0;
  k->words[6] = 0;
  k->words[7] = member;
}

// Finds the group by its square, so it must be called before the group is moved or deleted. A
// negative level means the current one. The parameter block opened here is closed on every path.
void ReportMonsterKill(int32_t x, int32_t y, KillInfo* k, int32_t level) {
  FilterParameterBlock own{};
  FilterParameterBlock* previous = BeginFilterParameters(&own, 0);
  const int32_t where = level < 0 ? d.currentLevel : level;
  const RN group = FindMonsterGroupOnLevel(where, x, y);
  const MonsterRecord* m = GroupRecord(group);
  if (m != nullptr) {
    // A script may set the counter to 4-7: the record has four, so such a
    // kill is not counted.
    const int32_t counter = m->KillCounter();
    if (counter < 4) {
      // Each pair of cause and monster type has its own key: cause 2 and type 18 add 2 * 256 + 18
      // = 530 to the base.
      const uint32_t key = KEY_KILL_COUNT + static_cast<uint32_t>(k->words[4] & 0xff) * 256 +
                           static_cast<uint32_t>(m->MonsterType());
      int32_t* counts = nullptr;
      // A record of at least four words is raised in place; otherwise a new one is stored with
      // this kill as its first.
      if (FindKeyedRecord(key, &counts) >= 4 && counts != nullptr) {
        ++counts[counter];
      } else {
        int32_t fresh[4] = {0, 0, 0, 0};
        fresh[counter] = 1;
        StoreKeyedRecord(key, fresh, 4);
      }
    }
    k->words[0] = group;
    k->words[1] = where;
    k->words[2] = x;
    k->words[3] = y;
    // The filter runs even for a kill that was not counted.
    RunScriptFilter(KEY_MONSTER_DEATH_FILTER, k->words, 8);
  }
  EndFilterParameters(previous);
}

void DeleteMonsterGroup(int32_t x, int32_t y, MonsterAIState* ai) {
  const RN group = FindMonsterGroup(x, y);
  MonsterRecord* m = GroupRecord(group);
  if (m == nullptr) return;
  if (IsTimerTraceOn())
    WriteTraceF("Deleting monster %04x %02x(%02x,%02x)\n", group, static_cast<int>(d.currentLevel), static_cast<int>(x),
                static_cast<int>(y));
  for (int32_t i = 0; i < 4; ++i) m->SetHitPoints(i, 0);
  // Read now, because the record must not be used once it is freed.
  const int32_t entry = m->GroupIndex();
  // The target x of -1 takes the group off the square without placing it elsewhere; the record may
  // be freed only after that.
  MoveObject(group, x, y, -1, 0, nullptr, ai);
  FreeRecord(GetRecordAddress(group));
  if (d.currentLevel == d.partyLevel) {
    // An entry number outside the table (a damaged save) frees nothing.
    ActiveGroup* a = GetActiveGroup(entry);
    // An entry already free is passed over, so the count of active monsters cannot drop twice for
    // one group.
    if (a != nullptr && a->record != kFreeActiveGroup) {
      a->record = kFreeActiveGroup;
      --d.activeMonsterCount;
    }
  }
  DeleteMonsterTimersAt(x, y);
}

// Walks the type's drop list and places one new object for each code that passes its draw. Cell
// 255 stands for a monster that fills the square.
void CreateMonsterDrop(int32_t monsterType, int32_t x, int32_t y, int32_t cell, int32_t soundMode) {
  int32_t length = 0;
  const uint16_t* list = MonsterDropList(monsterType, &length);
  bool weapon = false;
  for (int32_t i = 0; i < length && list != nullptr; ++i) {
    const uint16_t code = LoadWord(reinterpret_cast<const uint8_t*>(list + i));
    if (code == 0) break;
    // The top bit marks an optional item that is left out half the time. Code 0x8045 is optional
    // and has c = 69, which makes it clothing of type 0.
    if ((code & 0x8000) && RandomBool()) continue;
    const int32_t c = code & 0x7fff;
    RN o = RNnul;
    int32_t type = 0;
    // The tests run from the highest range down: 127 and up is misc, 69 to 126 clothing, 23 to 68
    // weapons. Codes 1 to 22 make nothing.
    if (c >= 127) {
      NewMisc(o);
      type = c - 127;
    } else if (c >= 69) {
      NewClothing(o);
      type = c - 69;
    } else if (c >= 23) {
      weapon = true;
      NewWeapon(o);
      type = c - 23;
    } else {
      continue;
    }
    uint8_t* record = GetRecordAddress(o);
    // When no record could be had, this item is skipped and the list goes on.
    if (o == RNnul || record == nullptr) continue;
    // Weapons, clothing and misc objects keep their type in word 1 bits 0-6.
    uint16_t w = LoadWord(record + 2);
    w = static_cast<uint16_t>((w & ~0x7f) | (type & 0x7f));
    // Only objects left by type 18 carry bit 8; it is cleared on all others, whatever the new
    // record held.
    w = static_cast<uint16_t>(monsterType == 18 ? w | 0x100 : w & ~0x100);
    StoreWord(record + 2, w);
    int32_t position = cell;
    // Objects mostly land in the monster's own cell, but a draw of 0 scatters one to a random
    // corner.
    if (cell == 255 || Random() == 0) position = Random();
    SetObjectPosition(o, position & 3);
    MoveObject(o, -1, 0, x, y, nullptr, nullptr);
  }
  if (soundMode >= 0)
    sound.RequestSound(weapon ? SoundId::kWeaponFall : SoundId::kObjectFall,
                       Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}, static_cast<SoundMode>(soundMode));
}

// Drops what DamageMonster put aside while deleteNow was false. The group must still exist, as its
// type selects the list; without it the waiting drops are discarded.
void DropCollectedItems(RN group, int32_t x, int32_t y) {
  const MonsterRecord* m = GroupRecord(group);
  if (m == nullptr) {
    d.collectedDropCount = 0;
    return;
  }
  const int32_t type = m->MonsterType();
  // The list holds four cells, so a larger count is cut before it is used as an index.
  if (d.collectedDropCount > 4) d.collectedDropCount = 4;
  while (d.collectedDropCount > 0) {
    // Lowering the count first makes it the index of the last entry and leaves it at 0 when the
    // loop ends.
    --d.collectedDropCount;
    CreateMonsterDrop(type, x, y, d.collectedDropCells[d.collectedDropCount], 2);
  }
}

// Sets down two kinds of things: the type's fixed drops, once for each remaining member, and the
// objects the group carried. Only the fixed drops depend on dropsAllowed.
void DropGroupPossessions(int32_t x, int32_t y, RN group, int32_t soundMode, int32_t level, bool dropsAllowed) {
  MonsterRecord* m = GroupRecord(group);
  if (m == nullptr) return;
  const int32_t type = m->MonsterType();
  // A negative soundMode suppresses the fixed drops as well as the sound.
  if (soundMode >= 0 && dropsAllowed && (MonsterFlags(GetMonsterType(type)) & kMonsterLeavesDrops)) {
    const int32_t cells = GetMonsterPositions(m, level < 0 ? d.currentLevel : level, level < 0);
    for (int32_t i = m->IndexOfLastMonster(); i >= 0; --i) CreateMonsterDrop(type, x, y, MemberCell(cells, i), soundMode);
    // Creating objects allocates records, so the group is looked up again before its possessions
    // are touched.
    m = GroupRecord(group);
    if (m == nullptr) return;
  }
  RN p = m->Possessions();
  m->SetPossessions(RNeof);  // they are on the floor now
  bool any = false;
  bool weapon = false;
  const int32_t limit = ChainStepLimit();
  for (int32_t steps = 0; p != RNeof && p != RNnul && steps < limit; ++steps) {
    // Read before the move, which puts the object into the square's chain and so changes its link.
    const RN next = NextObject(p);
    any = true;
    weapon = weapon || GetDBNumber(p) == DB_WEAPON;
    SetObjectPosition(p, Random());
    MoveObject(p, -1, 0, x, y, nullptr, nullptr);
    p = next;
  }
  if (soundMode >= 0 && any)
    sound.RequestSound(weapon ? SoundId::kWeaponFall : SoundId::kObjectFall,
                       Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}, static_cast<SoundMode>(soundMode));
}

void ResetGroupTimers(ActiveGroup* entry, int32_t x, int32_t y) {
  if (entry != nullptr)
    for (uint8_t& s : entry->memberState) s = static_cast<uint8_t>(s & 0x7f);
  DeleteMonsterTimersAt(x, y);
}

// Returns 0 when nobody died, 1 when a member died and others remain, and 2 when the last one
// died. notActive says the group's positions and facings are not to be taken from the active
// table.
int32_t DamageMonster(RN group, int32_t member, int32_t x, int32_t y, int32_t damage, bool deleteNow, bool notActive,
                      MonsterAIState* ai) {
  MonsterRecord* m = GroupRecord(group);
  if (m == nullptr) return 0;
  const int32_t type = m->MonsterType();
  const MonsterType& mt = GetMonsterType(type);
  if (MonsterFlags(mt) & kMonsterInvincible) return 0;
  const int32_t last = m->IndexOfLastMonster();
  if (member < 0 || member > last) return 0;
  const int32_t hp = m->HitPoints(member);
  // Hit points of 0xffff mark a member that no damage can hurt.
  if (hp == 0xffff) return 0;
  if (IsTimerTraceOn())
    WriteTraceF("Monster[%x] at %02x(%02x,%02x) {HP=%x} loses %02x hitpoints\n", static_cast<int>(member),
                static_cast<int>(d.currentLevel), static_cast<int>(x), static_cast<int>(y), static_cast<int>(hp),
                static_cast<int>(damage));
  // Damage equal to the hit points kills: 30 against 30 goes on below. Zero or negative damage
  // changes nothing, so it cannot heal.
  if (damage < hp) {
    if (damage > 0) m->SetHitPoints(member, hp - damage);
    return 0;
  }
  const int32_t level = d.currentLevel;
  const bool onPartyLevel = level == d.partyLevel;
  // Cells, cell and flag10 are read now because the cloud at the end needs them after the group
  // may have been deleted or closed up.
  const int32_t cells = GetMonsterPositions(m, level, notActive);
  const int32_t cell = MemberCell(cells, member);
  const bool flag10 = TestGroupFlag10(*m);
  KillInfo k{};
  bool killReported = false;
  int32_t result = 0;
  if (last == 0) {
    // Without deleteNow the last member keeps its hit points and no kill is reported; the caller
    // learns of the death from the 2 and has to finish the group.
    if (deleteNow) {
      InitKillInfo(&k, KillCause::kDamage, -1);
      killReported = true;
      ReportMonsterKill(x, y, &k, -1);
      DropGroupPossessions(x, y, FindMonsterGroup(x, y), 2, level, k.words[5] < kNoDrops);
      DeleteMonsterGroup(x, y, ai);
    }
    result = 2;
  } else {
    InitKillInfo(&k, KillCause::kDamage, member);
    killReported = true;
    ReportMonsterKill(x, y, &k, -1);
    // The death filter may have changed the group: read it again.
    m = GroupRecord(group);
    // If the filter altered the member count, the member number may point at someone else, so
    // nothing more is removed.
    if (m == nullptr || m->IndexOfLastMonster() != last) return 1;
    if ((MonsterFlags(mt) & kMonsterLeavesDrops) && !flag10) {
      if (!deleteNow) {
        // The cell is kept for DropCollectedItems; a full list of four takes no more.
        if (d.collectedDropCount >= 0 && d.collectedDropCount < 4)
          d.collectedDropCells[d.collectedDropCount++] = static_cast<uint8_t>(cell);
      } else if (k.words[5] != kNoDrops) {
        CreateMonsterDrop(type, x, y, cell, 2);
        m = GroupRecord(group);
        if (m == nullptr) return 1;
      }
    }
    ActiveGroup* entry = onPartyLevel && !notActive ? GetActiveGroup(m->GroupIndex()) : nullptr;
    // Fear factor 6 is the state in which each member has its own timers, so these must follow the
    // new numbering.
    if (m->FearFactor() == 6) {
      RenumberMemberTimers(x, y, member);
      const int32_t t = MonsterFleeThreshold(mt);
      if (onPartyLevel && t != 15) {
        // Fewer members make flight likelier. With threshold 4 and three members before this
        // death, kk is 5, so draws of 6 to 15 out of 0 to 15 start a flight, lasting 20 to 99.
        const int32_t kk = t + (last + 1) - 2;
        if (kk < RandomBelow(16)) {
          const int32_t countdown = 20 + RandomBelow((25 - kk) * 4);
          if (entry != nullptr) entry->fleeCount = static_cast<uint8_t>(countdown);
          // Turns 6 into 5: the mask leaves 4 and the OR adds bit 0.
          m->SetFearFactor((m->FearFactor() & ~0x0a) | 0x05);
        }
      }
    }
    // The gap closes.
    int32_t facings = GetMonsterFacings(m, level, notActive);
    // Copies upwards from the dead member's slot, so each value is read before it is overwritten.
    // The old last slot keeps its contents but falls outside the group once the last index is
    // lowered.
    for (int32_t i = member; i < last; ++i) {
      m->SetHitPoints(i, m->HitPoints(i + 1));
      if (entry != nullptr) entry->memberState[i] = entry->memberState[i + 1];
    }
    facings = RemoveTwoBitField(facings, member);
    SetMonsterFacings(m, facings, level, notActive);
    // A group stored as 255 has no fields to close up.
    if (cells != 255) SetMonsterPositions(m, RemoveTwoBitField(cells, member), level, notActive);
    m->SetIndexOfLastMonster(last - 1);
    result = 1;
  }
  if (killReported && k.words[6] == kNoDrops) return result;
  if (flag10) {
    // With flag10 set, single deaths make no cloud; the last one makes a full-sized cloud over the
    // whole square.
    if (result == 2) CreateExplosion(SpellRN(kCloudMonsterDeath), 255, x, y, 255, ai);
  } else {
    static const int32_t kDeathCloud[3] = {110, 190, 255};
    // Size class 3 shares the largest cloud with class 2.
    const int32_t size = MonsterSizeClass(mt);
    CreateExplosion(SpellRN(kCloudMonsterDeath), kDeathCloud[size > 2 ? 2 : size], x, y, cell, ai);
  }
  return result;
}

// Returns 2 when every member died, 1 when some did and 0 when none did. Each member gets its own
// draw around the given damage.
int32_t DamageAllMembers(RN group, int32_t x, int32_t y, int32_t damage, bool deleteNow, bool notActive,
                         MonsterAIState* ai) {
  // Starts a fresh collection, so cells left by an earlier call are not dropped again.
  d.collectedDropCount = 0;
  if (damage <= 0) return 0;
  const MonsterRecord* m = GroupRecord(group);
  if (m == nullptr) return 0;
  const int32_t q = damage / 8;
  bool every = true;
  bool any = false;
  // A death moves the higher members down one, so going from the top keeps the numbers still to
  // come valid.
  for (int32_t i = m->IndexOfLastMonster(); i >= 0; --i) {
    // Damage 40 gives q = 5 and an amount of 34 to 45. Below 8, q is 0 and the amount is the
    // damage or one less.
    const int32_t amount = damage - q - 1 + RandomBelow(2 * q + 2);
    const int32_t r = DamageMonster(group, i, x, y, amount, deleteNow, notActive, ai);
    if (r != 0) {
      any = true;
    } else {
      every = false;
    }
    // The group may have been deleted by now, so its name must not be used again.
    if (r == 2) break;
  }
  return every ? 2 : any ? 1 : 0;
}

int32_t ScaleDamageByResistance(int32_t monsterType, int32_t damage) {
  if (damage == 0) return 0;
  const int32_t resistance = MonsterResistance(GetMonsterType(monsterType));
  if (resistance == 15) return 0;
  // Resistance 7 leaves the sum as it is and lower values raise it: damage 20 against resistance 3
  // gives 40 to 46.
  return (damage + Random()) * 8 / (resistance + 1);
}

// Returns the member's number plus 1, so that 0 can mean nobody stands there.
int32_t GetMemberAtPosition(RN group, int32_t position) {
  const MonsterRecord* m = GroupRecord(group);
  if (m == nullptr) return 0;
  const int32_t cells = GetMonsterPositions(m, d.currentLevel, false);
  if (cells == 255) return 1;
  const int32_t last = m->IndexOfLastMonster();
  if (MonsterSizeClass(GetMonsterType(m->MonsterType())) == 1) {
    // Two to a square: a member covers two neighbouring places.
    const int32_t facings = GetMonsterFacings(m, d.currentLevel, false);
    // h is the first of the two neighbouring places that hold the position, chosen by the lowest
    // facing bit. For an even facing, positions 1 and 2 both give h = 1, and positions 3 and 0
    // both give 3.
    const int32_t h = ((position ^ facings) & 1) ? position & 3 : (position - 1) & 3;
    for (int32_t i = last; i >= 0; --i) {
      const int32_t c = MemberCell(cells, i);
      if (c == h || c == ((h + 1) & 3)) return i + 1;
    }
    return 0;
  }
  for (int32_t i = last; i >= 0; --i)
    if (MemberCell(cells, i) == (position & 3)) return i + 1;
  return 0;
}

// Removes a group to get its record back. The report needs the group in place, and the possessions
// must reach the floor before the record is freed. The sound mode of -1 makes them fall silently
// and without fixed drops.
void DiscardMonsterGroup(RN group, int32_t x, int32_t y) {
  KillInfo k{};
  InitKillInfo(&k, KillCause::kReclaimed, -1);
  ReportMonsterKill(x, y, &k, -1);
  DropGroupPossessions(x, y, group, -1, d.currentLevel, true);
  DeleteMonsterGroup(x, y, nullptr);
}

/*
 * Creates a monster group on a square, adds or removes single members, and moves a champion's
 * possessions into a thief's group. Hit points, cells, facings and member timers are numbered by
 * member, from 0 to the index of the last monster, so a change of membership has to keep them in
 * step. Creation works on the current level; the two member functions take a location and find
 * their group through GroupAt. On the party's level a group can also have an active entry with a
 * state for each member, and EntryOf gives null when there is none.
 */
#include "game/monster_groups.h"

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/trace.h"
#include "game/monster_state.h"
#include "game/monster_work.h"
#include "game/moving_things.h"
#include "game/timer_queue.h"

namespace {

constexpr int32_t kActiveGroupGrowthLimit = 240;

bool OnSquare(RN group, int32_t x, int32_t y) {
  // The step limit ends the walk even if the chain of things loops back on itself.
  const int32_t limit = ChainStepLimit();
  RN r = GetFirstObject(x, y);
  for (int32_t steps = 0; r != RNeof && r != RNnul && steps < limit; ++steps, r = NextObject(r))
    if (r == group) return true;
  return false;
}

// Looks through the timer queue for a group move that carries this RN. Once a search has begun,
// EndTimerSearch is reached on both outcomes; when the begin fails there is nothing to end.
bool WaitsForSquare(RN group) {
  if (BeginTimerSearch(&timerQueue) < 0) return false;
  bool found = false;
  TimerSearchCursor c;
  while (!found && NextTimerSearch(&timerQueue, &c)) {
    const TimerRecord& r = timerQueue.timers[SearchedTimerIndex(&timerQueue, c)];
    found = (r.type == TT_MOVE_GROUP || r.type == TT_MOVE_GROUP_AUDIBLE) && TimerParam(r) == group;
  }
  EndTimerSearch(&timerQueue);
  return found;
}

// Shows one trimming warning for as long as the flag stays set. During playback no box appears and
// the flag is left alone.
void WarnTrimmed(const char* text) {
  if (tooManyMonstersWarned || IsPlayingBack()) return;
  tooManyMonstersWarned = true;
  ShowMessageBox(text, "Fixing...");
}

// The group at a location, with the location's level made current (the
// caller's is given back by the returned level).
MonsterRecord* GroupAt(const Location& where, RN* group) {
  // Null covers a bad location, an empty square and an RN that is not a monster; on a bad location
  // *group keeps the caller's value.
  if (!IsLocationValid(where)) return nullptr;
  *group = FindMonsterGroupOnLevel(where.level, where.x, where.y);
  if (*group == RNeof || GetDBNumber(*group) != DB_MONSTER) return nullptr;
  return GetMonsterRecord(*group);
}

// Off the party's level the group index is not used to look up the active table. The entry's
// record is compared with m, so an index that leads to another group's entry gives null.
ActiveGroup* EntryOf(const MonsterRecord* m, int32_t level) {
  if (level != d.partyLevel) return nullptr;
  ActiveGroup* g = GetActiveGroup(m->GroupIndex());
  return g != nullptr && GetMonsterRecordByNumber(g->record) == m ? g : nullptr;
}

bool IsMemberTimer(uint8_t type) {
  return (type >= TT_MONSTER_A0 && type <= TT_MONSTER_A3) || (type >= TT_MONSTER_B0 && type <= TT_MONSTER_B3);
}

// Valid only after IsMemberTimer: the offset within either run of four types is the member number,
// so B2 gives 2.
int32_t MemberOfTimer(uint8_t type) { return type >= TT_MONSTER_B0 ? type - TT_MONSTER_B0 : type - TT_MONSTER_A0; }

}  // namespace

void GrowActiveGroupTable() {
  if (d.activeMonsterCount >= d.activeMonsterCapacity - 5 && d.currentLevel == d.partyLevel &&
      d.activeMonsterCapacity < kActiveGroupGrowthLimit)
    GrowActiveGroups();
}

void SetMonsterPossessions(MonsterRecord* group, RN first) { group->SetPossessions(first); }

RN GenerateMonsterGroup(int32_t type, int32_t multiplier, int32_t members, int32_t facing, int32_t x, int32_t y,
                        bool flag11, bool flag12) {
  if (!IsMonsterTypeAllowed(0xffff, d.currentLevel, type & 0x1f)) return RNnul;
  GrowActiveGroupTable();
  // On the party's level more than 5 entries must be free after the attempt to grow: 54 used of 60
  // passes, 55 does not. On other levels the table's room does not matter.
  if (!(d.activeMonsterCapacity - d.activeMonsterCount > 5 || d.partyLevel != d.currentLevel)) return RNnul;
  RN r = RNnul;
  if (NewMonsterGroup(r) == RNnul || r == RNnul) return RNnul;
  MonsterRecord* m = GetMonsterRecord(r);
  if (m == nullptr) return RNnul;
  m->b[4] = static_cast<uint8_t>(type & 0x7f);
  const MonsterTypeView t = TypeOf(type & 0x1f);
  // This is the index of the last member, not a count: 0 makes one monster and 3 makes four.
  members = members < 0 ? 0 : members > 3 ? 3 : members;
  // A size 2 monster has the square to itself and size 1 allows two, so a larger request is cut
  // down rather than refused.
  if (t.HorizSize() == 2 && members > 0) {
    members = 0;
    WarnTrimmed("Too many monsters of size 4");
  } else if (t.HorizSize() == 1 && members > 1) {
    members = 1;
    WarnTrimmed("Too many monsters of size 2");
  }
  SetMonsterPossessions(m, RNeof);
  m->SetFearFactor(0);
  m->SetIndexOfLastMonster(members);
  m->SetFacing(facing & 3);
  m->SetNeverReclaimed(false);
  m->SetBit(7, 11, flag11);
  m->SetBit(7, 12, flag12);
  const int32_t base = t.t->bytes[9];
  const int32_t step = t.HorizSize() == 0 ? 1 : 2;
  int32_t cells = 0;
  int32_t cell = 0;
  // Runs from the last member down. The last one draws a cell and the others follow by the step:
  // with four small members and a first draw of 2, members 3, 2, 1, 0 stand at 2, 3, 0, 1. A pair
  // of size 1 stands two cells apart.
  for (int32_t n = members; n >= 0; --n) {
    // The extra is at most a quarter of the base: base 40 and multiplier 3 give 120 to 130. The +
    // 1 keeps the divisor above zero when the base is below 4.
    const int32_t extra = NextRandom() % (base / 4 + 1);
    m->SetHitPoints(n, multiplier * base + extra);
    if (members > 0) {
      cell = n == members ? Random() : (cell + step) & 3;
      cells = SetTwoBitField(cells, n, cell);
    }
  }
  // 255 puts a lone monster in the middle of its square; AddGroupMember tests for this value.
  SetGroupIndex(m, members > 0 ? cells : 255);
  MoveObject(r, -1, 0, x, y, nullptr, nullptr);
  // Made means placed on its square or waiting for it.
  if (!OnSquare(r, x, y) && !WaitsForSquare(r)) return RNnul;
  sound.RequestSound(SoundId::kTeleport, Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}, SoundMode::kPartyLevel);
  return r;
}

void GenerateMonsterGroupSlot(int32_t type, int32_t multiplier, int32_t members, int32_t facing, int32_t x,
                              int32_t y, bool flag11, bool flag12) {
  GenerateMonsterGroup(type, multiplier, members, facing, x, y, flag11, flag12);
}

// Tries the champion's slots from a random start in the steal order, going round its eight
// entries. The entry may be null; then just the group's fear changes when the thief flees.
void StealFromCharacter(MonsterRecord* group, ActiveGroup* entry, int32_t chIdx) {
  if (chIdx < 0 || chIdx >= d.characterCount || chIdx > 3) return;
  // The need falls by 20 a round, so quickness 30 allows at most four rounds (70, 50, 30, 10) and
  // 100 or more allows none. A lucky champion ends the theft in any round.
  int32_t need = 100 - champions.DetermineQuickness(d.characters[chIdx], nullptr);
  int32_t i = RandomBelow(8);
  bool stolen = false;
  while (need > 0 && !champions.IsCharacterLucky(d.characters[chIdx], need, nullptr)) {
    int32_t slot = d.tablesItem562.stealOrder[i];
    // Slot 13 in the order stands for a random slot from 13 to 29.
    if (slot == 13) slot = 13 + RandomBelow(17);
    if (slot >= 0 && slot < kPossessionCount && d.characters[chIdx].possessions[slot] != RNnul) {
      const RN o = champions.RemoveCharacterPossession(static_cast<int16_t>(chIdx), static_cast<int16_t>(slot));
      if (o != RNnul) {
        const RN first = group->Possessions();
        // With no possessions yet, the stolen thing becomes the head of the chain. Its link word
        // is set to the end mark first, or the chain would run on into whatever it was linked to
        // before.
        if (first == RNeof || first == RNnul) {
          if (uint8_t* p = GetRecordAddress(o)) StoreWord(p, RNeof);
          SetMonsterPossessions(group, o);
        } else {
          AddObjectToCell(o, first, -1, 0, nullptr);
        }
        champions.DrawChampionState(static_cast<int16_t>(chIdx));
        stolen = true;
      }
    }
    need -= 20;
    i = (i + 1) & 7;
  }
  RandomBelow(8);
  // Flight follows one time in eight regardless of success, and otherwise on a coin toss after a
  // theft. It lasts a count of 20 to 83.
  if (RandomBelow(8) == 0 || (stolen && RandomBool())) {
    const int32_t flee = RandomBelow(64) + 20;
    if (entry != nullptr) entry->fleeCount = static_cast<uint8_t>(flee);
    group->SetFearFactor(5);
  }
}

void RemoveGroupMember(const Location& where, int32_t m) {
  RN r = RNeof;
  MonsterRecord* g = GroupAt(where, &r);
  if (g == nullptr) return;
  const int32_t last = g->IndexOfLastMonster();
  // The sole member is never removed here; the function returns without a change.
  if (last == 0 || m < 0 || m > last) return;
  if (aiTrace)
    WriteTraceF("      Delete Individual monster in group. Index=%d lodation=%d(%d,%d)\n", m, where.level, where.x,
                where.y);
  // Entry, cells and facings are read before anything is written, while they still agree with the
  // old member count.
  ActiveGroup* entry = EntryOf(g, where.level);
  int32_t cells = GetMonsterPositions(g, where.level, false);
  int32_t facings = GetMonsterFacings(g, where.level, false);
  if (g->FearFactor() == 6) {
    // Only the members' own timers are renumbered; the others stay as they are.
    if (BeginTimerSearch(&timerQueue) >= 0) {
      TimerSearchCursor c;
      // With member 1 of four removed, A1 is deleted, A2 becomes A1 and A3 becomes A2, and
      // likewise for B. A renumbered timer is resifted because its type has changed while it sits
      // in the queue.
      while (NextTimerSearch(&timerQueue, &c)) {
        TimerRecord& t = timerQueue.timers[SearchedTimerIndex(&timerQueue, c)];
        if (TimerLevel(t) != where.level || t.x != where.x || t.y != where.y || !IsMemberTimer(t.type)) continue;
        const int32_t n = MemberOfTimer(t.type);
        if (n == m) {
          DeleteSearchedTimer(&timerQueue, c);
        } else if (n > m) {
          t.type = static_cast<uint8_t>(t.type - 1);
          ResiftSearchedTimer(&timerQueue, c);
        }
      }
      EndTimerSearch(&timerQueue);
    }
    if (where.level == d.partyLevel) {
      const int32_t b = TypeOf(g->MonsterType()).Bravery();
      // Fewer and less brave survivors flee more readily and for longer. With last 2 and bravery
      // 5, rolls of 7 to 15 out of 0 to 15 start a flight of 20 to 95. Bravery 15 never flees
      // here.
      if (b != 15 && last + b - 1 < RandomBelow(16)) {
        int32_t span = 104 - 4 * (last + b);
        if (span < 1) span = 1;
        const int32_t flee = RandomBelow(span) + 20;
        if (entry != nullptr) entry->fleeCount = static_cast<uint8_t>(flee);
        g->SetFearFactor(5);
      }
    }
  }
  // Closes the gap in rising order, so each member is copied from a neighbour that has not been
  // overwritten yet.
  for (int32_t n = m; n < last; ++n) {
    g->SetHitPoints(n, g->HitPoints(n + 1));
    cells = SetTwoBitField(cells, n, (cells >> (2 * (n + 1))) & 3);
    facings = SetTwoBitField(facings, n, (facings >> (2 * (n + 1))) & 3);
    if (entry != nullptr) entry->memberState[n] = entry->memberState[n + 1];
  }
  // A lone member keeps its cell as a plain position 0-3.
  SetMonsterPositions(g, last == 1 ? cells & 3 : cells & 0x3f, where.level, false);
  SetMonsterFacings(g, facings, where.level, false);
  g->SetIndexOfLastMonster(last - 1);
}

// Returns without a change when the group is full or the mask offers no free cell.
void AddGroupMember(const Location& where, int32_t cellMask) {
  RN r = RNeof;
  MonsterRecord* g = GroupAt(where, &r);
  if (g == nullptr) return;
  const int32_t size = TypeOf(g->MonsterType()).HorizSize();
  if (size == 2) return;
  const int32_t most = size == 1 ? 2 : 4;
  // Two monsters of size 1 may use cells 0 and 2 only, hence mask 5; small ones may use all four.
  const int32_t mask = cellMask & (size == 1 ? 5 : 15);
  const int32_t last = g->IndexOfLastMonster();
  if (last + 1 >= most) return;
  int32_t cells = GetMonsterPositions(g, where.level, false);
  int32_t facings = GetMonsterFacings(g, where.level, false);
  int32_t taken = 0;
  int32_t first = cells & 3;
  if (last == 0 && cells == 255) {
    // A lone member in the middle of its square steps onto the first cell
    // of the mask to make room.
    first = -1;
    for (int32_t c = 0; c < 4 && first < 0; ++c)
      if ((mask >> c) & 1) first = c;
    if (first < 0) return;
    taken = 1 << first;
  } else if (last == 0) {
    taken = 1 << first;
  } else {
    for (int32_t n = 0; n <= last; ++n) taken |= 1 << ((cells >> (2 * n)) & 3);
  }
  int32_t cell = -1;
  // With mask 15 and cells 0 and 2 taken, the new member gets cell 1.
  for (int32_t c = 0; c < 4 && cell < 0; ++c)
    if ((mask >> c) & 1 && !((taken >> c) & 1)) cell = c;
  if (cell < 0) return;
  const int32_t added = last + 1;
  // Drops the 255 of a centred monster, whose set bits would otherwise read as cells of members
  // that do not exist.
  if (last == 0) cells = first;
  cells = SetTwoBitField(cells, added, cell);
  // The members keep their facings; the new one takes the group's.
  facings = SetTwoBitField(facings, added, g->Facing());
  // Off the party's level the value stored is the group's single facing, not two bits a member.
  if (where.level != d.partyLevel) facings = g->Facing();
  ActiveGroup* entry = EntryOf(g, where.level);
  // Members with timers of their own need one for the newcomer: member 0's is copied and its type
  // raised by the new index, so B0 becomes B2 for member 2. It is added after the search has
  // ended, so the queue does not change under the cursor.
  if (g->FearFactor() == 6) {
    TimerRecord copy{};
    bool found = false;
    if (BeginTimerSearch(&timerQueue) >= 0) {
      TimerSearchCursor c;
      while (!found && NextTimerSearch(&timerQueue, &c)) {
        const TimerRecord& t = timerQueue.timers[SearchedTimerIndex(&timerQueue, c)];
        if (TimerLevel(t) == where.level && t.x == where.x && t.y == where.y &&
            (t.type == TT_MONSTER_A0 || t.type == TT_MONSTER_B0)) {
          copy = t;
          found = true;
        }
      }
      EndTimerSearch(&timerQueue);
    }
    if (found) {
      copy.type = static_cast<uint8_t>(copy.type + added);
      AddTimer(&timerQueue, copy);
    }
  }
  if (entry != nullptr) entry->memberState[added] = 0;
  SetMonsterPositions(g, cells, where.level, false);
  SetMonsterFacings(g, facings, where.level, false);
  // The newcomer starts with member 0's present hit points, wounds included.
  g->SetHitPoints(added, g->HitPoints(0));
  g->SetIndexOfLastMonster(added);
}

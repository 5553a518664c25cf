// The reclaim of an old object when a database is full and may not grow.

#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "game/simulation_service.h"

namespace {

// The party's 11 by 11 box on its own level is never searched.
constexpr int32_t kPartyBoxReach = 5;

bool IsImportantItem(RN r, int32_t db) {
  const uint8_t* p = GetRecordAddress(r);
  if (!p) return true;
  const uint16_t w1 = LoadWord(p + 2);
  switch (db) {
    case DB_WEAPON:
    case DB_CLOTHING:
    case DB_MISC:
      return (w1 & 0x0080) != 0;
    case DB_POTION:
      return (w1 & 0x8000) != 0;
    default:
      return true;  // no other kind of object is ever reclaimed
  }
}

enum class Verdict { Next, LeaveSquare, Take };

Verdict Judge(RN r, int32_t db) {
  const DatabaseNumber n = GetDBNumber(r);
  if (n == DB_ACTUATOR) {
    const ActuatorRecord* a = GetActuatorRecord(r);
    return a && a->Type() == ACTUATOR_DISABLED ? Verdict::Next : Verdict::LeaveSquare;
  }
  if (n != db) return Verdict::Next;
  switch (db) {
    case DB_MONSTER: {
      const MonsterRecord* m = GetMonsterRecord(r);
      return m && !m->NeverReclaimed() ? Verdict::Take : Verdict::Next;
    }
    case DB_MISSILE:
      return Verdict::Take;
    default:
      return IsImportantItem(r, db) ? Verdict::Next : Verdict::Take;
  }
}

// Takes object r of database db off square (x, y) of the current level by
// the rules of its kind.
void TakeOffMap(RN r, int32_t db, int32_t x, int32_t y) {
  switch (db) {
    case DB_MONSTER:
      simulation.DiscardMonsterGroup(r, x, y);
      break;
    case DB_MISSILE:
      simulation.DeleteMissileTimer(r);
      RemoveObjectFromCell(r, x, y, nullptr);
      simulation.EndMissile(r, RNeof, x, y);
      break;
    default:
      simulation.MoveObjectOffMap(r, x, y);
      break;
  }
}

// After the removal the name must still stand for a record of the database,
// set up as in use: a group's deletion and a missile's end free the record
// and its index entry, so the entry is made again for the same record; when
// either has been taken for something else meanwhile, a fresh record is
// asked for instead.
RN Reestablish(RN r, int32_t db, int32_t record) {
  ObjectIndexArrays& x = ObjectIndirectIndex;
  uint8_t* p = RecordAddress(DatabaseTable, db, record);
  const bool entryOurs = x.objectIndexRecord[r] == record && (x.objectIndexDB[r] & kIndexDatabaseMask) == db &&
                         x.objectIndexDB[r] != kIndexFreeByte;
  const bool entryFree = x.objectIndexRecord[r] == kIndexFreeRecord;
  if (p && (entryOurs || entryFree)) {
    bool recordNamedElsewhere = false;
    if (entryFree) {
      for (int32_t e = 1; e < x.objectIndexCount && !recordNamedElsewhere; ++e)
        recordNamedElsewhere = e != r && x.objectIndexRecord[e] == record &&
                               (x.objectIndexDB[e] & kIndexDatabaseMask) == db && x.objectIndexDB[e] != kIndexFreeByte;
    }
    if (!recordNamedElsewhere && (entryOurs || LoadWord(p) == RNnul)) {
      x.objectIndexDB[r] = static_cast<uint8_t>(db);  // position 0, keep clear
      x.objectIndexRecord[r] = static_cast<uint16_t>(record);
      StoreWord(p, RNeof);
      return r;
    }
  }
  RN fresh;
  return NewRecord(DatabaseTable, fresh, db, false);
}

// Searches one level for an object to take; RNnul when there is none.
RN ScanLevel(int32_t level, int32_t db) {
  const bool partyLevel = level == d.partyLevel;
  const int32_t width = LevelWidth(level), height = LevelHeight(level);
  for (int32_t x = 0; x < width; ++x) {
    for (int32_t y = 0; y < height; ++y) {
      if (!(GetCellFlagsOnLevel(level, x, y) & CF_OBJECTS)) continue;
      if (partyLevel && x - d.partyX <= kPartyBoxReach && d.partyX - x <= kPartyBoxReach &&
          y - d.partyY <= kPartyBoxReach && d.partyY - y <= kPartyBoxReach)
        continue;
      RN r = GetFirstObjectOnLevel(level, x, y);
      for (int32_t steps = ChainStepLimit(); r != RNeof && r != RNnul && steps > 0; --steps) {
        const Verdict v = Judge(r, db);
        if (v == Verdict::LeaveSquare) break;
        if (v == Verdict::Take) {
          const int32_t record = ObjectIndirectIndex.objectIndexRecord[r];
          SetCurrentLevel(level);
          TakeOffMap(r, db, x, y);
          return Reestablish(r, db, record);
        }
        r = NextObject(r);
      }
    }
  }
  return RNnul;
}

void RestoreCurrentLevel(int32_t previous) {
  if (previous >= 0)
    SetCurrentLevel(previous);
  else
    d.currentLevel = -1;  // none was current: the next SetCurrentLevel sets every field
}

}  // namespace

RN AllocateRecordOrDiscard(RN& r, int32_t db) {
  r = RNnul;
  // The database grows only while the index may take an unforced name, as
  // NewRecord allows: the reclaim is no way round the index limit.
  const ObjectIndexArrays& x = ObjectIndirectIndex;
  if (x.objectIndexCount < kObjectIndexLimit && x.objectIndexCount <= kUnforcedIndexLimit) {
    const int32_t grown = EnlargeDatabase(DatabaseTable, db);
    if (grown >= 0) return FindOrAddIndexEntry(r, db, grown);
  }
  if (db == DB_CLOUD || db < 0 || db >= kDatabaseCount) return RNnul;
  const int32_t levels = LevelCount();
  if (levels <= 0) return RNnul;
  const int32_t party = d.partyLevel;
  int32_t start = d.discardLevels[db] < levels ? d.discardLevels[db] : 0;
  if (start == party && levels > 1) start = (start + 1) % levels;
  const int32_t previous = d.currentLevel;

  // The start level, then the others in turn without the party's level, and
  // the party's level last.
  int32_t order[256];
  int32_t count = 0;
  for (int32_t i = 0; i < levels; ++i) {
    const int32_t level = (start + i) % levels;
    if (level != party) order[count++] = level;
  }
  if (party >= 0 && party < levels) order[count++] = party;

  int32_t stopped = start;
  for (int32_t i = 0; i < count; ++i) {
    stopped = order[i];
    const RN taken = ScanLevel(stopped, db);
    if (taken == RNnul && !FatalErrorPending()) continue;
    RestoreCurrentLevel(previous);
    d.discardLevels[db] = static_cast<uint8_t>(stopped);
    if (taken == RNnul) return RNnul;
    ObjectIndirectIndex.objectIndexDB[taken] &= static_cast<uint8_t>(~kIndexPositionMask);
    r = taken;
    return r;
  }
  d.discardLevels[db] = static_cast<uint8_t>(stopped);
  return RNnul;
}

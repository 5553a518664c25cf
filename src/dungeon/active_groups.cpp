/*
 * Keeps the table of monster groups that are live on the party's level and moves their state
 * between that table and the monster records. Activation saves the record's cells byte in an entry
 * and puts the entry number in its place, and deactivation reverses this, so the two must stay
 * paired. The position and facing accessors hide which of the two places holds the data. The table
 * can be reallocated while a group is activated, so entry pointers must not be kept across that
 * call. Activation of a whole level also queues the timers that drive the groups.
 */
#include "dungeon/active_groups.h"

#include <cstring>

#include "common/game_codes.h"
#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "dungeon/timer_record.h"
#include "game/simulation_service.h"
#include "champions/champion_service.h"
#include "display/sound_service.h"
#include "dungeon/smart_discard.h"

namespace {

constexpr int32_t kMonsterMoveTimerType = TT_MONSTER_Bgroup;

// Gives 0 while there is no table, even if d.activeMonsterCapacity already holds a loaded count,
// so loops and GetActiveGroup never index through a null pointer.
int32_t Capacity() { return d.activeMonsters ? d.activeMonsterCapacity : 0; }

void MarkFree(ActiveGroup* first, int32_t n) {
  std::memset(first, 0, sizeof(ActiveGroup) * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) first[i].record = kFreeActiveGroup;
}

bool IsFree(const ActiveGroup& g) { return (g.record & 0x8000) != 0; }

// Grows a full table by 50 entries, up to the limit; the first new entry, or
// -1 when the table cannot grow.
int32_t GrowTable() {
  const int32_t old = Capacity();
  if (old >= kActiveGroupLimit) return -1;
  // From 60 entries the table grows to 110, 160 and 210, and the next step of 260 is cut to 255.
  const int32_t grown = old + kActiveGroupGrowth > kActiveGroupLimit ? kActiveGroupLimit : old + kActiveGroupGrowth;
  auto* p = static_cast<uint8_t*>(ReallocateMemory(d.activeMonsters, sizeof(ActiveGroup) * static_cast<size_t>(grown)));
  if (!p) return -1;  // the allocation wrapper has shown its fatal box
  d.activeMonsters = p;
  // Only the added entries are marked, because the entries below old are still in use. The
  // capacity is raised afterwards, so it never covers entries that are not yet initialised.
  MarkFree(ActiveGroups() + old, grown - old);
  d.activeMonsterCapacity = static_cast<int16_t>(grown);
  return old;
}

uint16_t TypeWord(const MonsterType& t, int32_t offset) { return LoadWord(t.bytes + offset); }

}  // namespace

ActiveGroup* ActiveGroups() { return reinterpret_cast<ActiveGroup*>(d.activeMonsters); }

ActiveGroup* GetActiveGroup(int32_t n) { return n >= 0 && n < Capacity() ? ActiveGroups() + n : nullptr; }

const MonsterType& GetMonsterType(int32_t type) {
  static const MonsterType none = {};
  constexpr int32_t count = sizeof d.tablesItem559.monsterTypes / sizeof d.tablesItem559.monsterTypes[0];
  return type >= 0 && type < count ? d.tablesItem559.monsterTypes[type] : none;
}

bool AllocateActiveGroups() {
  // The count is copied to n here because FreeActiveGroups below sets d.activeMonsterCapacity to
  // 0.
  const int32_t n = d.newGame ? kNewGameActiveGroups : d.activeMonsterCapacity;
  if (n < 1 || n > kActiveGroupLimit) return false;
  auto* p = static_cast<uint8_t*>(AllocateMemory(sizeof(ActiveGroup) * static_cast<size_t>(n)));
  if (!p) return false;
  // The old table goes only after the new allocation has succeeded, so a failure leaves the
  // existing groups untouched.
  FreeActiveGroups();
  d.activeMonsters = p;
  d.activeMonsterCapacity = static_cast<int16_t>(n);
  MarkFree(ActiveGroups(), n);
  return true;
}

void FreeActiveGroups() {
  FreeMemory(d.activeMonsters);
  d.activeMonsters = nullptr;
  d.activeMonsterCapacity = 0;
  d.activeMonsterCount = 0;
}

// Takes the lowest free entry, or the first one added by GrowTable. The record must not be active
// already, since its byte 5 would then be an entry number and would be saved as if it were cells.
int32_t ActivateMonsterGroup(RN r, int32_t x, int32_t y) {
  if (GetDBNumber(r) != DB_MONSTER || !GetMonsterRecord(r)) return -1;
  int32_t index = -1;
  for (int32_t i = 0; i < Capacity(); ++i) {
    if (IsFree(ActiveGroups()[i])) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    index = GrowTable();
    if (index < 0) {
      // A failed allocation has already raised its own fatal error, so the box appears only when
      // the table is at its limit.
      if (!FatalErrorPending()) {
        ShowMessageBox("I give up", "Cannot reallocate monster data", 1);
        SystemError(0, nullptr);
      }
      return -1;
    }
  }
  MonsterRecord* m = GetMonsterRecord(r);
  // The entry address is taken after the growth above, which may have moved the table.
  ActiveGroup& g = ActiveGroups()[index];
  ++d.activeMonsterCount;
  g.record = ObjectIndirectIndex.objectIndexRecord[r];
  // This must come before SetGroupIndex, which overwrites the same byte of the record.
  g.cells = static_cast<uint8_t>(m->GroupIndex());
  SetGroupIndex(m, index);
  g.lastX = g.homeX = static_cast<uint8_t>(x);
  g.lastY = g.homeY = static_cast<uint8_t>(y);
  // Places the last move 127 ticks back, modulo 256. With a low time byte of 52 the result is -75,
  // stored as 181.
  g.moveStamp = static_cast<uint8_t>((d.gameTime & 0xff) - 127);
  // The record has one facing for the whole group, so every member starts with it. Four members
  // facing 2 give the facings byte 0xAA.
  for (int32_t i = m->IndexOfLastMonster(); i >= 0; --i) {
    g.facings = static_cast<uint8_t>(SetTwoBitField(g.facings, i, m->Facing()));
    g.memberState[i] = 0;
  }
  AnimateMonsterGroup(&g, -1, false);
  return index;
}

bool GrowActiveGroups() { return GrowTable() >= 0; }

void DeactivateMonsterGroup(int32_t index) {
  ActiveGroup* g = GetActiveGroup(index);
  // Turning away free entries keeps the active count from being lowered twice for one group.
  if (!g || IsFree(*g)) return;
  --d.activeMonsterCount;
  if (MonsterRecord* m = GetMonsterRecordByNumber(g->record)) {
    // Byte 5 gets its cells back, and only member 0's facing survives, since the record has room
    // for one.
    SetGroupIndex(m, g->cells);
    m->SetFacing(g->facings & 3);
    if (m->FearFactor() >= 4) m->SetFearFactor(0);
  }
  g->record = kFreeActiveGroup;
}

void DeactivateAllMonsterGroups() {
  // The count may come from a file: the walk never leaves the table.
  for (int32_t i = 0; i < Capacity() && d.activeMonsterCount > 0; ++i) DeactivateMonsterGroup(i);
}

void ActivateLevelMonsterGroups() {
  for (int32_t x = 0; x < d.levelWidth; ++x) {
    for (int32_t y = 0; y < d.levelHeight; ++y) {
      if (!(GetCellFlags(x, y) & CF_OBJECTS)) continue;
      const RN group = FindMonsterGroup(x, y);
      if (group == RNeof) continue;
      // Removes monster timers already waiting for this square, so that they do not run beside the
      // one queued below.
      simulation.DeleteMonsterTimersAt(x, y);
      ActivateMonsterGroup(group, x, y);
      QueueMonsterMoveTimer(x, y);
      if (FatalErrorPending()) return;
    }
  }
}

void RunPlaybackDiscardPass(bool reset) {
  // Deactivation has to come first: it puts the cells back into byte 5, where the activation that
  // follows reads them.
  DeactivateAllMonsterGroups();
  ActivateLevelMonsterGroups();
  if (FatalErrorPending()) return;
  SmartDiscard(true);
  if (reset && d.actingChampion != 0) {
    d.actingChampion = 0;
    d.showActionHands = 1;
    champions.DrawActionArea();
  }
}

void QueueMonsterMoveTimer(int32_t x, int32_t y) {
  TimerRecord t;
  // Gives fields that are not assigned below a fixed content instead of leftover stack bytes.
  std::memset(&t, 0xCD, sizeof t);
  t.sequence = 0;
  SetTimerTimeAndLevel(&t, d.gameTime + 1, static_cast<uint8_t>(d.currentLevel));
  t.type = kMonsterMoveTimerType;
  t.priority = 255;
  t.x = static_cast<uint8_t>(x);
  t.y = static_cast<uint8_t>(y);
  t.action = 0;
  t.position = 0;  // no alternate update pending yet
  const RN group = FindMonsterGroup(x, y);
  if (MonsterRecord* m = group == RNeof ? nullptr : GetMonsterRecord(group)) {
    if (m->FearFactor() >= 4) m->SetFearFactor(0);
    // A larger byte 6 in the monster type lowers the timer's priority value: 20 gives 235. Without
    // a group on the square the value stays 255.
    t.priority = static_cast<uint8_t>(255 - GetMonsterType(m->MonsterType()).bytes[6]);
  }
  simulation.QueueTimer(t);
}

// Redraws the random animation bits of the chosen members, then works out the next update time
// from the type's period word. Without a record for the entry it changes nothing and returns the
// current time.
uint32_t AnimateMonsterGroup(ActiveGroup* entry, int32_t member, bool attacking) {
  const MonsterRecord* m = entry ? GetMonsterRecordByNumber(entry->record) : nullptr;
  if (!m) return d.gameTime;
  const int32_t type = m->MonsterType();
  const MonsterType& t = GetMonsterType(type);
  const uint16_t w = TypeWord(t, 4);
  const int32_t first = member < 0 ? m->IndexOfLastMonster() : member & 3;
  const int32_t last = member < 0 ? 0 : member & 3;
  for (int32_t i = first; i >= last; --i) {
    // Clears the two three-bit offsets but keeps bits 6 and 7, which the attack branch still has
    // to read.
    int32_t s = entry->memberState[i] & ~0x3f;
    if (const int32_t k = (w >> 12) & 3) {
      int32_t r = RandomBelow(k);
      if (RandomBool()) r = -r;
      // The offset is kept as three-bit two's complement, so -1 is stored as 7.
      s |= r & 7;
    }
    if (const int32_t k = (w >> 14) & 3) {
      int32_t r = RandomBelow(k);
      if (RandomBool()) r = -r;
      s |= (r & 7) << 3;
    }
    if (attacking) {
      if (!(w & 0x0200)) {
        s &= ~0x40;
      } else {
        // A type 18 member that is already attacking flips its flag on a random draw, with a sound
        // at the AI's current square. d.aiMonsterX and d.aiMonsterY must therefore refer to this
        // group.
        if ((s & 0x80) && type == 18) {
          if (RandomBool()) {
            s ^= 0x40;
            sound.RequestSound(SoundId::kAttack, {d.aiMonsterX, d.aiMonsterY}, SoundMode::kPartyLevel);
          }
        } else if (!(s & 0x80) || !(w & 0x0400)) {
          // The flag is drawn at the start of an attack. Later attack updates draw it again only
          // for types without bit 0x0400, and the others keep their first draw.
          s = (s & ~0x40) | (RandomBool() ? 0x40 : 0);
        }
        // Set last, because the tests above use bit 7 to tell whether the previous update was
        // already an attack.
        s |= 0x80;
      }
    } else {
      s = (s & ~0x40) | ((w & 0x0004) && RandomBool() ? 0x40 : 0);
      s &= ~0x80;
    }
    entry->memberState[i] = static_cast<uint8_t>(s);
  }
  const uint16_t period = TypeWord(t, 20);
  // Bits 8-11 hold the attack delay and bits 4-7 the normal one. A period of 0x0350 gives 3 or 5
  // ticks, plus a random 0 or 1.
  return d.gameTime + (attacking ? (period >> 8) & 15 : (period >> 4) & 15) + static_cast<uint32_t>(RandomBool());
}

int32_t SetTwoBitField(int32_t value, int32_t n, int32_t bits) {
  // Member 2 uses shift 4, so bits 3 written into value 0 give 0x30.
  const int32_t shift = 2 * (n & 3);
  return (value & ~(3 << shift)) | ((bits & 3) << shift);
}

namespace {

// Only on the party's level is byte 5 an entry number. Elsewhere, or when the caller asks for the
// record, it is the cells value itself.
bool KeptInRecord(int32_t level, bool fromRecord) { return fromRecord || level != d.partyLevel; }

}  // namespace

int32_t GetMonsterPositions(const MonsterRecord* m, int32_t level, bool fromRecord) {
  if (KeptInRecord(level, fromRecord)) return m->GroupIndex();
  const ActiveGroup* g = GetActiveGroup(m->GroupIndex());
  return g ? g->cells : 0;
}

void SetMonsterPositions(MonsterRecord* m, int32_t cells, int32_t level, bool fromRecord) {
  if (KeptInRecord(level, fromRecord)) {
    SetGroupIndex(m, cells);
    return;
  }
  if (ActiveGroup* g = GetActiveGroup(m->GroupIndex())) g->cells = static_cast<uint8_t>(cells);
}

int32_t GetMonsterFacings(const MonsterRecord* m, int32_t level, bool fromRecord) {
  if (KeptInRecord(level, fromRecord)) return d.tablesItem559.groupFacings[m->Facing()];
  const ActiveGroup* g = GetActiveGroup(m->GroupIndex());
  return g ? g->facings : 0;
}

void SetMonsterFacings(MonsterRecord* m, int32_t facings, int32_t level, bool fromRecord) {
  if (KeptInRecord(level, fromRecord)) {
    // The record keeps one facing, so members 1 to 3 lose theirs here.
    m->SetFacing(facings & 3);
    return;
  }
  if (ActiveGroup* g = GetActiveGroup(m->GroupIndex())) g->facings = static_cast<uint8_t>(facings);
}

bool IsMonsterTypeAllowed(RN r, int32_t level, int32_t type) {
  if (r != 0xffff) {
    const MonsterRecord* m = GetDBNumber(r) == DB_MONSTER ? GetMonsterRecord(r) : nullptr;
    // A name that is not a monster group becomes type 99, which then goes through the same search
    // of the level's list.
    type = m ? m->MonsterType() : 99;
  }
  const uint8_t* allowed = LevelTrailer(level);
  if (!allowed) return false;
  for (int32_t i = 0; i < LevelMonsterTypeCount(level); ++i)
    if (allowed[i] == type) return true;
  return false;
}

int32_t FindOpenDirection(int32_t x, int32_t y, int32_t level) {
  for (int32_t dir = 0; dir < 4; ++dir) {
    const int32_t nx = x + d.tablesItem559.directionDX[dir];
    const int32_t ny = y + d.tablesItem559.directionDY[dir];
    const uint8_t* cell = GetCellAddress(level, nx, ny);
    // A neighbour without a cell address counts as blocked.
    if (!cell) continue;
    const int32_t room = RoomTypeOf(*cell);
    if (room == ROOM_STONE || room == ROOM_STAIRS) continue;
    if (room == ROOM_FALSEWALL && !IsFalseWallPassable(*cell)) continue;
    return dir;
  }
  return d.partyFacing;
}

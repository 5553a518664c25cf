/*
 * Reads and changes the dungeon's map: level geometry from 16-byte descriptors, cells by column,
 * and the chains of objects lying on cells. A cell flagged CF_OBJECTS owns one entry of the object
 * list, the first name of its chain. Entries stand in column order and then row order, so an entry
 * is found by counting, and adding or removing one moves the entries and column starts after it.
 * AddObjectToCell and RemoveObjectFromCell keep flag, entries and starts in step on the current
 * level, which SetCurrentLevel chooses. The finders walk these chains under a step limit, so a
 * looped chain cannot hold them.
 */
#include "dungeon/levels.h"

#include <cstdio>
#include <cstring>

#include "common/game_record.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "frame/trace.h"

namespace {

// The object list grows by this many entries when fewer than kObjectListReserve
// free entries remain at its end; its size is a 16-bit word of the header.
constexpr int32_t kObjectListGrowth = 50;
constexpr int32_t kObjectListReserve = 5;
constexpr int32_t kObjectListLimit = 0xffff;

uint16_t Word(const uint8_t* p, int32_t i) { return LoadWord(p + 2 * i); }
void SetWord(uint8_t* p, int32_t i, uint16_t v) { StoreWord(p + 2 * i, v); }

bool LevelExists(int32_t level) { return level >= 0 && level < LevelCount() && d.levelDescriptors; }

// Bits 0-5 hold the depth, 6-10 the width less one and 11-15 the height less one: 0x7FC2 is depth
// 2, width 32 and height 16. The level must exist; the callers check it first.
uint16_t GeometryWord(int32_t level) { return LoadWord(d.levelDescriptors + 16 * level + 8); }

bool InsideLevel(int32_t level, int32_t x, int32_t y) {
  return LevelExists(level) && x >= 0 && y >= 0 && x < LevelWidth(level) && y < LevelHeight(level);
}

// Word 5 is bytes 10 and 11 of the header, apart from byte 5, which holds the number of levels.
void SetObjectListSize(int32_t n) {
  if (d.dungeonHeader) SetWord(d.dungeonHeader, 5, static_cast<uint16_t>(n));
}

// The number of cells with objects in rows 0 .. y - 1 of a column.
int32_t ObjectCellsAbove(const uint8_t* column, int32_t y) {
  int32_t n = 0;
  for (int32_t i = 0; i < y; ++i)
    if (column[i] & CF_OBJECTS) ++n;
  return n;
}

// Adds delta to the start of every column after `column` (of all levels).
void ShiftLaterColumns(int32_t column, int32_t delta) {
  // Columns are numbered through all levels and their starts are running totals, so one entry more
  // or less shifts the later levels too.
  for (int32_t c = column + 1; c < d.columnCount; ++c)
    SetWord(d.columnFirstObject, c, static_cast<uint16_t>(Word(d.columnFirstObject, c) + delta));
}

int32_t FreeEntriesAtEnd() {
  const int32_t size = ObjectListSize();
  int32_t n = 0;
  while (n < size && Word(d.objectList, size - 1 - n) == RNnul) ++n;
  return n;
}

// Keeps at least kObjectListReserve free entries at the end of the list while
// its size word allows. false when the list has no free entry at all.
bool ReserveObjectListEntries() {
  const int32_t size = ObjectListSize();
  const int32_t free = FreeEntriesAtEnd();
  if (free >= kObjectListReserve) return true;
  // Near the limit the step is cut: 65500 + 50 would be 65550, so the list grows to 65535.
  const int32_t grown = size + kObjectListGrowth > kObjectListLimit ? kObjectListLimit : size + kObjectListGrowth;
  if (grown > size) {
    auto* p = static_cast<uint8_t*>(ReallocateMemory(d.objectList, 2 * static_cast<size_t>(grown)));
    if (p) {
      d.objectList = p;
      for (int32_t i = size; i < grown; ++i) SetWord(d.objectList, i, RNnul);
      SetObjectListSize(grown);
      return true;
    }
  }
  // Failed growth is no obstacle while one free entry is left, since an insertion uses just one.
  return free > 0;
}

void ReportDamagedChain() { ShowMessageBox("Damaged object chain", "Error", 0); }

// The last object of the chain that begins with `first`; RNnul when the
// chain loops or meets a name without a record.
RN LastOfChain(RN first) {
  RN r = first;
  // A chain with more links than the object index has entries must pass some object twice.
  for (int32_t steps = ChainStepLimit(); steps > 0; --steps) {
    const uint8_t* p = GetRecordAddress(r);
    if (!p) return RNnul;
    const RN next = LoadWord(p);
    if (next == RNeof) return r;
    r = next;
  }
  return RNnul;
}

void Append(RN chain, RN r, uint8_t* object) {
  const RN last = LastOfChain(chain);
  if (last == RNnul) {
    ReportDamagedChain();
    return;
  }
  // AddObjectToCell has already set r's link to RNeof, so a chain that held r now ends at it;
  // linking r to itself would make a loop.
  if (last == r) return;  // already its own end
  StoreWord(GetRecordAddress(last), r);
  StoreWord(object, RNeof);
}

void NoteAIState(MonsterAIState* ai, RN r, int32_t level, int32_t x, int32_t y) {
  if (ai && ai->group == r) ai->current = Location{level, x, y, 0};
}

void Trace(const char* text) {
  if (IsTimerTraceOn()) WriteTrace(text);
}

// The first object of database db in the chain that begins with r.
RN FirstOfDatabase(RN r, int32_t db) {
  for (int32_t steps = ChainStepLimit(); r != RNeof && r != RNnul && steps > 0; --steps) {
    if (GetDBNumber(r) == db) return r;
    r = NextObject(r);
  }
  return RNeof;
}

}  // namespace

// ---- level geometry -----------------------------------------------------------------------

int32_t LevelCount() { return d.dungeonHeader ? d.dungeonHeader[5] : 0; }

uint8_t* LevelDescriptor(int32_t level) { return LevelExists(level) ? d.levelDescriptors + 16 * level : nullptr; }
// A missing level has width and height 0, which puts every coordinate outside it.
int32_t LevelWidth(int32_t level) { return LevelExists(level) ? ((GeometryWord(level) >> 6) & 31) + 1 : 0; }
int32_t LevelHeight(int32_t level) { return LevelExists(level) ? ((GeometryWord(level) >> 11) & 31) + 1 : 0; }
int32_t LevelDepth(int32_t level) { return LevelExists(level) ? GeometryWord(level) & 63 : 0; }
int32_t LevelXOffset(int32_t level) { return LevelExists(level) ? d.levelDescriptors[16 * level + 6] : 0; }
int32_t LevelYOffset(int32_t level) { return LevelExists(level) ? d.levelDescriptors[16 * level + 7] : 0; }

bool GetLevelSize(int32_t level, int32_t* width, int32_t* height) {
  *width = LevelWidth(level);
  *height = LevelHeight(level);
  return LevelExists(level);
}

uint8_t** LevelColumnTable(int32_t level) {
  if (!LevelExists(level) || !d.levelColumns) return nullptr;
  return reinterpret_cast<uint8_t***>(d.levelColumns)[level];
}

// The trailer is what follows the last cell of the last column: the monster types, then the wall,
// floor and door lists that SetPartyLevel copies.
uint8_t* LevelTrailer(int32_t level) {
  uint8_t** columns = LevelColumnTable(level);
  return columns ? columns[LevelWidth(level) - 1] + LevelHeight(level) : nullptr;
}

int32_t LevelMonsterTypeCount(int32_t level) { return LevelExists(level) ? LevelDescriptor(level)[12] >> 4 : 0; }

// The lengths are the low halves of bytes 10, 11 and 12, so at most 15; the high half of byte 12
// is the monster type count.
int32_t LevelGraphicListLength(int32_t level, int32_t list) {
  if (!LevelExists(level) || list < 0 || list > 2) return 0;
  return LevelDescriptor(level)[10 + list] & 0x0f;
}

int32_t ObjectListSize() { return d.dungeonHeader && d.objectList ? Word(d.dungeonHeader, 5) : 0; }

RN ObjectListEntry(int32_t index) {
  return index >= 0 && index < ObjectListSize() ? Word(d.objectList, index) : RNnul;
}

int32_t ColumnFirstObject(int32_t column) {
  return column >= 0 && column < d.columnCount && d.columnFirstObject ? Word(d.columnFirstObject, column) : 0;
}

int32_t LevelFirstColumn(int32_t level) {
  return LevelExists(level) && d.levelFirstColumn ? Word(d.levelFirstColumn, level) : 0;
}

// Steps to the right go along the direction a quarter turn from dir; negative counts go back or
// left. Nothing keeps the result inside the level.
void StepPosition(int32_t dir, int32_t forward, int32_t right, int16_t* x, int16_t* y) {
  const int16_t* dx = d.tablesItem559.directionDX;
  const int16_t* dy = d.tablesItem559.directionDY;
  dir &= 3;
  *x = static_cast<int16_t>(*x + forward * dx[dir] + right * dx[TurnRight(dir)]);
  *y = static_cast<int16_t>(*y + forward * dy[dir] + right * dy[TurnRight(dir)]);
}

void StepPosition(int32_t dir, int32_t forward, int32_t right, int32_t* x, int32_t* y) {
  int16_t sx = static_cast<int16_t>(*x), sy = static_cast<int16_t>(*y);
  StepPosition(dir, forward, right, &sx, &sy);
  *x = sx;
  *y = sy;
}

uint8_t* GetCellAddress(int32_t level, int32_t x, int32_t y) {
  if (!InsideLevel(level, x, y)) return nullptr;
  uint8_t** columns = LevelColumnTable(level);
  return columns ? columns[x] + y : nullptr;
}

uint8_t* GetCellAddressAt(const Location& l) { return GetCellAddress(l.level, l.x, l.y); }

CellFlags GetCellFlagsOnLevel(int32_t level, int32_t x, int32_t y) {
  const uint8_t* p = GetCellAddress(level, x, y);
  return p ? *p : 0;
}

CellFlags GetCellFlagsAt(const Location& l) { return GetCellFlagsOnLevel(l.level, l.x, l.y); }

// Outside the current level only places directly beside an edge can have flags: with an open cell
// at (0,3), the place (-1,3) gives 4. Corners and places farther out give 0.
CellFlags GetCellFlags(int32_t x, int32_t y) {
  const int32_t level = d.currentLevel, w = d.levelWidth, h = d.levelHeight;
  if (x >= 0 && y >= 0 && x < w && y < h) return GetCellFlagsOnLevel(level, x, y);
  // The wall just beyond the edge shows the side that faces an open cell or a pit.
  auto facesRoom = [&](int32_t mx, int32_t my) {
    const int32_t room = RoomTypeOf(GetCellFlagsOnLevel(level, mx, my));
    return room == ROOM_OPEN || room == ROOM_PIT;
  };
  if (y >= 0 && y < h) {
    if (x == -1) return facesRoom(0, y) ? 4 : 0;
    if (x == w) return facesRoom(w - 1, y) ? 1 : 0;
  }
  if (x >= 0 && x < w) {
    if (y == -1) return facesRoom(x, 0) ? 2 : 0;
    if (y == h) return facesRoom(x, h - 1) ? 8 : 0;
  }
  return 0;
}

int32_t LocateAdjacentLevel(int32_t level, int32_t delta, int32_t* x, int32_t* y) {
  if (d.partyLevel == 255 || !LevelExists(level)) return -1;
  // Levels are matched through the common coordinates their offsets give: x 3, y 4 on a level with
  // offset 10, 5 is 13, 9, which is 5, 1 on a level with offset 8, 8. The first level at the
  // wanted depth that covers the point is taken; without one x and y keep their values.
  const int32_t ax = *x + LevelXOffset(level);
  const int32_t ay = *y + LevelYOffset(level);
  const int32_t depth = LevelDepth(level) + delta;
  for (int32_t i = 0; i < LevelCount(); ++i) {
    if (LevelDepth(i) != depth) continue;
    const int32_t lx = ax - LevelXOffset(i), ly = ay - LevelYOffset(i);
    if (lx < 0 || ly < 0 || lx >= LevelWidth(i) || ly >= LevelHeight(i)) continue;
    *x = lx;
    *y = ly;
    return i;
  }
  return -1;
}

// Direction 4 leads to depth + 1, other values to depth - 1. The level is -1 when none lies there,
// with x and y still the party's.
void LocateLevelBeyondStairs(int32_t direction, int32_t* level, int32_t* x, int32_t* y) {
  *x = d.partyX;
  *y = d.partyY;
  *level = LocateAdjacentLevel(d.partyLevel, direction == 4 ? 1 : -1, x, y);
}

// ---- the current level and the party's level -----------------------------------------------

void SetCurrentLevel(int32_t level) {
  // The values below are cached from the level's descriptor and tables, and asking for the level
  // already current does not renew them. A level that does not exist leaves the old one current.
  if (level == d.currentLevel || !LevelExists(level)) return;
  uint8_t* descriptor = LevelDescriptor(level);
  d.currentLevel = static_cast<int16_t>(level);
  d.currentLevelDescriptor = descriptor;
  d.currentColumns = reinterpret_cast<uint8_t*>(LevelColumnTable(level));
  d.levelWidth = static_cast<int16_t>(LevelWidth(level));
  d.levelHeight = static_cast<int16_t>(LevelHeight(level));
  // Byte 15 holds two door type indexes, the low half for type 0 and the high half for type 1.
  d.levelDoorType0 = d.tablesItem559.doorTypes[descriptor[15] & 0x0f];
  d.levelDoorType1 = d.tablesItem559.doorTypes[descriptor[15] >> 4];
  d.currentColumnFirstObject = d.columnFirstObject ? d.columnFirstObject + 2 * LevelFirstColumn(level) : nullptr;
}

void SetPartyLevel(int32_t level) {
  if (!LevelExists(level)) return;
  d.partyLevel = static_cast<int16_t>(level);
  SetCurrentLevel(level);
  uint8_t* p = LevelTrailer(level);
  if (!p) return;
  d.levelDecorationList = p;
  p += LevelMonsterTypeCount(level);
  LevelGraphicLists& lists = levelGraphicLists;
  std::memset(&lists, 0, sizeof lists);
  // The lists stand one after another in the trailer behind the monster types: with 4 types and
  // lengths 3, 2 and 1 they begin at bytes 4, 7 and 9. Each copy ends with a 0, so a field needs
  // room for 16 bytes.
  uint8_t* fields[3] = {lists.wallDecorations, lists.floorDecorations, lists.doorOrnaments};
  for (int32_t list = 0; list < 3; ++list) {
    const int32_t n = LevelGraphicListLength(level, list);
    std::memcpy(fields[list], p, static_cast<size_t>(n));
    fields[list][n] = 0;
    p += n;
  }
  d.levelDecorationCount = static_cast<int16_t>(LevelGraphicListLength(level, 0));
  d.levelGraphicLists = reinterpret_cast<uint8_t*>(&levelGraphicLists);
}

// ---- chains and cells --------------------------------------------------------------------------

RN NextObject(RN r) {
  const uint8_t* p = GetRecordAddress(r);
  return p ? LoadWord(p) : RNeof;
}

int32_t ChainStepLimit() { return ObjectIndirectIndex.objectIndexCount > 0 ? ObjectIndirectIndex.objectIndexCount : 1; }

int32_t ObjectListIndexOnLevel(int32_t level, int32_t x, int32_t y) {
  const uint8_t* cell = GetCellAddress(level, x, y);
  if (!cell || !(*cell & CF_OBJECTS)) return -1;
  // If the column's first entry is 40 and rows 2, 5 and 9 have objects, row 9 has two such cells
  // above it and its entry is 42.
  return ColumnFirstObject(LevelFirstColumn(level) + x) + ObjectCellsAbove(LevelColumnTable(level)[x], y);
}

int32_t ObjectListIndex(int32_t x, int32_t y) { return ObjectListIndexOnLevel(d.currentLevel, x, y); }

RN GetFirstObjectOnLevel(int32_t level, int32_t x, int32_t y) {
  const int32_t i = ObjectListIndexOnLevel(level, x, y);
  if (i < 0) return RNeof;
  const RN r = ObjectListEntry(i);
  return r == RNnul ? RNeof : r;
}

RN GetFirstObject(int32_t x, int32_t y) { return GetFirstObjectOnLevel(d.currentLevel, x, y); }
RN GetFirstObjectAt(const Location& l) { return GetFirstObjectOnLevel(l.level, l.x, l.y); }

// Puts r at the end of an object chain. With x negative the chain is the one that starts at
// `chain`; otherwise it is the cell's on the current level and `chain` is not used. An object
// without a record changes nothing.
void AddObjectToCell(RN r, RN chain, int32_t x, int32_t y, MonsterAIState* ai) {
  char line[64];
  std::snprintf(line, sizeof line, "Added %04x to %02x(%02x,%02x)%01x\n", r, d.currentLevel & 0xff, x & 0xff,
                y & 0xff, GetObjectPosition(r));
  Trace(line);
  if (r == RNeof) return;
  uint8_t* object = GetRecordAddress(r);
  if (!object) return;
  const bool room = d.objectList ? ReserveObjectListEntries() : false;
  object = GetRecordAddress(r);
  // Cut before r is linked anywhere, so objects that followed it do not come along.
  StoreWord(object, RNeof);
  if (x < 0) {
    NoteAIState(ai, r, -1, 0, 0);
    if (chain != RNeof && chain != RNnul && chain != r) Append(chain, r, object);
    return;
  }
  uint8_t* cell = GetCellAddress(d.currentLevel, x, y);
  if (!cell || !d.objectList) return;
  NoteAIState(ai, r, d.currentLevel, x, y);
  const int32_t column = LevelFirstColumn(d.currentLevel) + x;
  if (!(*cell & CF_OBJECTS)) {
    const int32_t size = ObjectListSize();
    const int32_t index = ColumnFirstObject(column) + ObjectCellsAbove(LevelColumnTable(d.currentLevel)[x], y);
    // Checked before the flag is set, as a flagged cell without an entry would throw off the count
    // for the cells below it.
    if (!room || index >= size) {
      ShowMessageBox("The object list is full", "Error", 0);
      return;
    }
    *cell |= CF_OBJECTS;
    ShiftLaterColumns(column, 1);
    // Entries from index on move up one place and the last, a free one, drops out: with size 100
    // and index 42, 57 entries move from 42..98 to 43..99.
    std::memmove(d.objectList + 2 * (index + 1), d.objectList + 2 * index, 2 * static_cast<size_t>(size - 1 - index));
    SetWord(d.objectList, index, r);
    return;
  }
  const int32_t index = ObjectListIndex(x, y);
  const RN first = ObjectListEntry(index);
  if (first == RNeof || first == RNnul) {
    if (index < ObjectListSize()) SetWord(d.objectList, index, r);
    return;
  }
  Append(first, r, object);
}

void RemoveObjectFromCell(RN r, int32_t x, int32_t y, MonsterAIState* ai) {
  char line[64];
  std::snprintf(line, sizeof line, "Removed %04x from %02x(%02x,%02x)\n", r, d.currentLevel & 0xff, x & 0xff,
                y & 0xff);
  Trace(line);
  if (r == RNeof) return;
  // The AI state is told even when r is then not found on the cell; with x negative this is the
  // only change.
  NoteAIState(ai, r, -1, 0, 0);
  uint8_t* object = GetRecordAddress(r);
  const int32_t index = x < 0 ? -1 : ObjectListIndex(x, y);
  if (!object || index < 0 || index >= ObjectListSize()) return;
  const RN first = ObjectListEntry(index);
  const RN next = LoadWord(object);
  if (first == r) {
    if (next == RNeof || next == RNnul) {
      // The cell's only object: its entry goes, the entries after it move down.
      *GetCellAddress(d.currentLevel, x, y) &= static_cast<uint8_t>(~CF_OBJECTS);
      // The reverse of the insertion in AddObjectToCell: with size 100 and index 42, entries
      // 43..99 move to 42..98 and 99 becomes free. Flag, entries and later column starts must
      // change together.
      const int32_t size = ObjectListSize();
      std::memmove(d.objectList + 2 * index, d.objectList + 2 * (index + 1), 2 * static_cast<size_t>(size - 1 - index));
      SetWord(d.objectList, size - 1, RNnul);
      ShiftLaterColumns(LevelFirstColumn(d.currentLevel) + x, -1);
    } else {
      SetWord(d.objectList, index, next);
    }
    StoreWord(object, RNeof);
    return;
  }
  // Find the predecessor; an object that is not in this chain stays as it is.
  RN previous = first;
  for (int32_t steps = ChainStepLimit(); steps > 0; --steps) {
    uint8_t* p = GetRecordAddress(previous);
    if (!p) return;
    const RN following = LoadWord(p);
    if (following == r) {
      StoreWord(p, next);
      StoreWord(object, RNeof);
      return;
    }
    if (following == RNeof || following == RNnul) return;
    previous = following;
  }
  // Reached only when the steps run out, which means the chain loops.
  ReportDamagedChain();
}

void RemoveObjectFromCellAt(RN r, const Location& l) {
  const int32_t previous = d.currentLevel;
  SetCurrentLevel(l.level);
  // SetCurrentLevel ignores a level that does not exist; without this test r would be looked for
  // at the same coordinates of the previous level.
  if (d.currentLevel == l.level) RemoveObjectFromCell(r, l.x, l.y, nullptr);
  SetCurrentLevel(previous);
}

// ---- finders ----------------------------------------------------------------------------------

RN FindDoor(int32_t x, int32_t y) { return FirstOfDatabase(GetFirstObject(x, y), DB_DOOR); }
RN FindDoorOnLevel(int32_t level, int32_t x, int32_t y) {
  return FirstOfDatabase(GetFirstObjectOnLevel(level, x, y), DB_DOOR);
}

DoorRecord* GetDoorRecordAtCell(int32_t x, int32_t y) {
  const RN r = FindDoor(x, y);
  return r == RNeof ? nullptr : GetDoorRecord(r);
}

DoorRecord* GetDoorRecordAt(const Location& l) {
  const RN r = FindDoorOnLevel(l.level, l.x, l.y);
  return r == RNeof ? nullptr : GetDoorRecord(r);
}

RN FindTeleporterOnLevel(int32_t level, int32_t x, int32_t y) {
  return FirstOfDatabase(GetFirstObjectOnLevel(level, x, y), DB_TELEPORTER);
}

TeleporterRecord* GetTeleporterRecordAtCell(int32_t x, int32_t y) {
  const RN r = FirstOfDatabase(GetFirstObject(x, y), DB_TELEPORTER);
  return r == RNeof ? nullptr : GetTeleporterRecord(r);
}

TeleporterRecord* GetTeleporterRecordAt(const Location& l) {
  const RN r = FindTeleporterOnLevel(l.level, l.x, l.y);
  return r == RNeof ? nullptr : GetTeleporterRecord(r);
}

RN FindTextAt(const Location& l) { return FirstOfDatabase(GetFirstObjectAt(l), DB_TEXT); }

// The first actuator need not be the generator, so the walk tests the type of each one it meets
// instead of using FirstOfDatabase.
RN FindMonsterGeneratorAt(const Location& l) {
  if (RoomTypeOf(GetCellFlagsAt(l)) == ROOM_STONE) return RNeof;
  RN r = GetFirstObjectAt(l);
  for (int32_t steps = ChainStepLimit(); r != RNeof && r != RNnul && steps > 0; --steps) {
    if (GetDBNumber(r) == DB_ACTUATOR) {
      const ActuatorRecord* a = GetActuatorRecord(r);
      if (a && a->Type() == ACTUATOR_MONSTER_GENERATOR) return r;
    }
    r = NextObject(r);
  }
  return RNeof;
}

RN FindMonsterGroup(int32_t x, int32_t y) { return FirstOfDatabase(GetFirstObject(x, y), DB_MONSTER); }
RN FindMonsterGroupOnLevel(int32_t level, int32_t x, int32_t y) {
  return FirstOfDatabase(GetFirstObjectOnLevel(level, x, y), DB_MONSTER);
}

// Starts behind r, so calling it again with its own result visits the groups of a chain in turn
// until r is RNeof.
void NextMonsterGroup(RN& r) {
  if (r == RNeof || r == RNnul) {
    r = RNeof;
    return;
  }
  r = FirstOfDatabase(NextObject(r), DB_MONSTER);
}

RN FindFirstNonFixture(int32_t x, int32_t y, DatabaseNumber* db) {
  RN r = GetFirstObject(x, y);
  for (int32_t steps = ChainStepLimit(); r != RNeof && r != RNnul && steps > 0; --steps) {
    const DatabaseNumber n = GetDBNumber(r);
    // Databases numbered up to DB_ACTUATOR count as fixtures. The first object of a higher one in
    // chain order is given, not the one with the lowest database number.
    if (n != DB_NONE && n > DB_ACTUATOR) {
      if (db) *db = n;
      return r;
    }
    r = NextObject(r);
  }
  if (db) *db = DB_NONE;
  return RNeof;
}

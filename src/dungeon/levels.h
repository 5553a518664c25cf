// Levels, cells and object chains. The dungeon is a stack of levels; each
// level is a map of width columns of height CellFlags bytes. Objects lie on
// cells in chains of records linked through their first word, and the first
// object of every cell that holds objects is listed in d.objectList, ordered
// by level, column and row; d.columnFirstObject says where each column's
// entries begin.
//
// The memory layout (filled by the dungeon reader, or by a test's builder):
//   d.dungeonHeader       22 words in memory order; the level count is the
//                         high byte of word 2, the object-list size word 5
//   d.levelDescriptors    16 bytes per level (see the accessors below)
//   d.levelFirstColumn    16-bit per level: the level's column 0 among all columns
//   d.columnFirstObject   16-bit per column of all levels
//   d.objectList          16-bit RN per entry, free entries RNnul at the end
//                         (a heap block: it grows)
//   d.levelColumns        (levels + d.columnCount) pointers: entry i points at
//                         level i's run of column pointers, which follow in the
//                         same block; column pointers point into d.mapData
//   d.mapData             per level its columns, then its allowed monster types
//                         and its three graphic lists
// All 16-bit values are in memory order (little-endian), read byte by byte.
//
// Bad names and damaged chains: every walk of a chain is bounded by the size
// of the object index, so a chain that loops ends the walk (and a change of
// such a chain is refused with a box) instead of running for ever.
#pragma once

#include <cstdint>

#include "common/location.h"
#include "common/rn.h"
#include "dungeon/database.h"

// ---- cells ------------------------------------------------------------------------
enum RoomType : int32_t {
  ROOM_STONE = 0,
  ROOM_OPEN = 1,
  ROOM_PIT = 2,
  ROOM_STAIRS = 3,
  ROOM_DOOR = 4,
  ROOM_TELEPORTER = 5,
  ROOM_FALSEWALL = 6,
};

using CellFlags = uint8_t;
constexpr CellFlags CF_OBJECTS = 0x10;           // the cell has an entry in d.objectList
constexpr CellFlags CF_PIT_OPEN = 0x08;
constexpr CellFlags CF_PIT_NO_FALL = 0x01;
constexpr CellFlags CF_STAIRS_UP = 0x04;
constexpr CellFlags CF_DOOR_STATE = 0x07;
constexpr CellFlags CF_DOOR_NORTH_SOUTH = 0x08;
constexpr CellFlags CF_TELEPORTER_ACTIVE = 0x08;
constexpr CellFlags CF_FALSEWALL_INVISIBLE = 0x04;
constexpr CellFlags CF_FALSEWALL_OPEN = 0x01;

constexpr int32_t RoomTypeOf(CellFlags f) { return f >> 5; }
constexpr CellFlags MakeCell(int32_t roomType, int32_t lowBits = 0) {
  return static_cast<CellFlags>((roomType & 7) << 5 | (lowBits & 0x0f));
}
// A false wall lets things through when bit 0 or bit 2 is set.
constexpr bool IsFalseWallPassable(CellFlags f) { return (f & (CF_FALSEWALL_OPEN | CF_FALSEWALL_INVISIBLE)) != 0; }

enum Direction : int32_t { DIR_NORTH = 0, DIR_EAST = 1, DIR_SOUTH = 2, DIR_WEST = 3 };
constexpr int32_t TurnRight(int32_t dir) { return (dir + 1) & 3; }

// ---- the monster AI's record, as the cell routines see it ---------------------------
// The working record of one monster AI call. The cell routines keep its
// current location up to date when they place or take away its group.
struct MonsterAIState {
  uint32_t stepTrace;
  uint32_t decisionTrace;
  uint8_t filterRan;
  Location start;
  Location current;
  uint8_t timerLike[12];
  RN group;
  uint8_t localFlags[100];
  int32_t localValues[100];
};

// ---- level geometry -------------------------------------------------------------------
int32_t LevelCount();                       // 0 without a dungeon
uint8_t* LevelDescriptor(int32_t level);    // null for a level that does not exist
int32_t LevelWidth(int32_t level);          // 0 for a level that does not exist
int32_t LevelHeight(int32_t level);
int32_t LevelDepth(int32_t level);
int32_t LevelXOffset(int32_t level);
int32_t LevelYOffset(int32_t level);
// The same answer in the scripting machine's form: false for no such level.
bool GetLevelSize(int32_t level, int32_t* width, int32_t* height);
// The level's run of column pointers; null for a level that does not exist.
uint8_t** LevelColumnTable(int32_t level);
// The bytes right after a level's last column: its allowed monster types,
// then its three graphic lists. Null for a level that does not exist.
uint8_t* LevelTrailer(int32_t level);
int32_t LevelMonsterTypeCount(int32_t level);   // descriptor byte 12, high nibble
int32_t LevelGraphicListLength(int32_t level, int32_t list);  // list 0, 1 or 2

// The object list: its size (header word 5) and one entry; entries outside
// the list read RNnul.
int32_t ObjectListSize();
RN ObjectListEntry(int32_t index);
// A column's first entry, by its number among all columns.
int32_t ColumnFirstObject(int32_t column);
int32_t LevelFirstColumn(int32_t level);

// x += forward * DX[dir] + right * DX[(dir + 1) mod 4], y likewise; 16-bit results.
void StepPosition(int32_t dir, int32_t forward, int32_t right, int16_t* x, int16_t* y);
void StepPosition(int32_t dir, int32_t forward, int32_t right, int32_t* x, int32_t* y);

// The CellFlags of a cell of the current level. Just outside the map: the
// wall side facing the map (x = -1: 4, x = width: 1, y = -1: 2, y = height:
// 8) when the map cell beside it is open or a pit; else 0.
CellFlags GetCellFlags(int32_t x, int32_t y);
// Any level. Outside the level (or for a level that does not exist) the
// address is null and the flags read 0 (stone).
CellFlags GetCellFlagsAt(const Location& l);
CellFlags GetCellFlagsOnLevel(int32_t level, int32_t x, int32_t y);
uint8_t* GetCellAddress(int32_t level, int32_t x, int32_t y);
uint8_t* GetCellAddressAt(const Location& l);

// The first level (lowest index) of depth level's depth + delta whose
// rectangle holds (x, y) of the level, with x and y converted into its
// coordinates; -1 when none does or when the party's level is 255.
int32_t LocateAdjacentLevel(int32_t level, int32_t delta, int32_t* x, int32_t* y);
// From the party's square: down for direction 4, else up. level = -1 when none.
void LocateLevelBeyondStairs(int32_t direction, int32_t* level, int32_t* x, int32_t* y);

// ---- the current level and the party's level ----------------------------------------
// Nothing when the level is already current (or does not exist).
void SetCurrentLevel(int32_t level);
// The party's level: also copies the level's graphic lists into
// d.levelGraphicLists and points d.levelDecorationList at its monster types.
void SetPartyLevel(int32_t level);

// What d.levelGraphicLists points at: the party level's three lists, the
// first with a 0 byte after it.
struct LevelGraphicLists {
  uint8_t wallDecorations[16];   // list 1, then 0
  uint8_t floorDecorations[16];  // list 2
  uint8_t doorOrnaments[16];     // list 3
};
extern LevelGraphicLists levelGraphicLists;

// ---- chains and cells -----------------------------------------------------------------
// The next object of a chain: the RN's first word; RNeof for a name that has
// no record.
RN NextObject(RN r);
// The longest walk a chain can take without visiting an object twice.
int32_t ChainStepLimit();

// Index in d.objectList of a cell of the current level, -1 outside the map or
// without CF_OBJECTS.
int32_t ObjectListIndex(int32_t x, int32_t y);
int32_t ObjectListIndexOnLevel(int32_t level, int32_t x, int32_t y);

// The cell's first object; RNeof without objects or outside the level.
RN GetFirstObject(int32_t x, int32_t y);
RN GetFirstObjectOnLevel(int32_t level, int32_t x, int32_t y);
RN GetFirstObjectAt(const Location& l);

// x >= 0: puts the object at the end of cell (x, y)'s chain on the current
// level (the object-list entry made when the cell had none). x < 0: at the
// end of the container chain that begins with `chain`. The object's first
// word becomes RNeof. The AI state (or null) follows its group.
void AddObjectToCell(RN r, RN chain, int32_t x, int32_t y, MonsterAIState* ai);
// Takes the object out of cell (x, y)'s chain on the current level. An object
// that is not in that chain (and x < 0, which names no chain) is left alone.
void RemoveObjectFromCell(RN r, int32_t x, int32_t y, MonsterAIState* ai);
// The same on the location's level, which is made current for the call.
void RemoveObjectFromCellAt(RN r, const Location& l);

// ---- finders (RNeof when nothing matches) -------------------------------------------------
RN FindDoor(int32_t x, int32_t y);
RN FindDoorOnLevel(int32_t level, int32_t x, int32_t y);
struct DoorRecord;
struct TeleporterRecord;
DoorRecord* GetDoorRecordAtCell(int32_t x, int32_t y);
DoorRecord* GetDoorRecordAt(const Location& l);
TeleporterRecord* GetTeleporterRecordAtCell(int32_t x, int32_t y);
TeleporterRecord* GetTeleporterRecordAt(const Location& l);
RN FindTeleporterOnLevel(int32_t level, int32_t x, int32_t y);
RN FindTextAt(const Location& l);
RN FindMonsterGeneratorAt(const Location& l);
RN FindMonsterGroup(int32_t x, int32_t y);
RN FindMonsterGroupOnLevel(int32_t level, int32_t x, int32_t y);
// Advances r along its chain to the next monster group (RNeof when none).
void NextMonsterGroup(RN& r);
// The first monster group, item, missile or cloud of the cell, with its database.
RN FindFirstNonFixture(int32_t x, int32_t y, DatabaseNumber* db = nullptr);

// ---- the reclaim of old objects ---------------------------------------------------------
// Frees an old object of database db for reuse when NewRecord gave none: the
// database grows while it may; else the first unimportant object of that
// database far from the party is taken off the map and its RN (with its
// index entry and record, ready for the caller to set up) returned. RNnul
// when nothing can be taken.
RN AllocateRecordOrDiscard(RN& r, int32_t db);

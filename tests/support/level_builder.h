// A small dungeon in memory for tests: levels drawn as text maps, objects and
// monster groups placed by coordinates, then Build() fills the same
// structures the dungeon reader fills (header, level descriptors, column
// index, object list, column pointers, map data, the databases and the
// object index) and makes the party's level current.
//
//   vyrtest::DungeonBuilder b;
//   int top = b.AddLevel({"#####",
//                         "#..>#",
//                         "#####"});
//   RN sword = b.Weapon(top, 1, 1, /*type*/ 8);
//   RN orcs = b.Group(top, 2, 1, /*type*/ 3, /*members*/ 2);
//   b.Build();
//
// Map characters:
//   '#' stone            '.' open
//   'O' open pit         'o' closed pit          'v' open pit that lets nothing fall
//   '<' stairs up        '>' stairs down
//   'D' closed door N/S  'd' closed door E/W     '_' open door E/W
//   'T' teleporter (on)  't' teleporter (off)
//   'F' false wall       'f' open false wall     'i' invisible false wall
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/rn.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"

namespace vyrtest {

CellFlags CellFromChar(char c);

struct LevelSpec {
  int32_t width = 1;
  int32_t height = 1;
  int32_t depth = 0;
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  int32_t doorType0 = 0;
  int32_t doorType1 = 0;
  int32_t experience = 0;
  std::vector<uint8_t> monsterTypes;      // allowed monster types
  std::vector<uint8_t> wallDecorations;   // graphic list 1
  std::vector<uint8_t> floorDecorations;  // graphic list 2
  std::vector<uint8_t> doorOrnaments;     // graphic list 3
  std::vector<CellFlags> cells;           // column after column
};

class DungeonBuilder {
 public:
  DungeonBuilder();
  ~DungeonBuilder();
  DungeonBuilder(const DungeonBuilder&) = delete;
  DungeonBuilder& operator=(const DungeonBuilder&) = delete;

  // ---- levels (before Build) -------------------------------------------------------
  // A level of open cells; its depth is its index unless set otherwise.
  int32_t AddLevel(int32_t width, int32_t height);
  // A level drawn as rows of map characters (rows[y][x]), all rows equally long.
  int32_t AddLevel(const std::vector<std::string>& rows);
  LevelSpec& Level(int32_t level) { return levels_[static_cast<size_t>(level)]; }
  void SetCell(int32_t level, int32_t x, int32_t y, CellFlags flags);

  // ---- objects (before Build; each goes to the end of its cell's chain) -------------
  // A record of database db, zero with RNeof first (and RNeof in the
  // possessions or contents word of groups, chests and missiles).
  RN Place(int32_t db, int32_t level, int32_t x, int32_t y, int32_t position = 0);
  RN Door(int32_t level, int32_t x, int32_t y);
  RN Teleporter(int32_t level, int32_t x, int32_t y, int32_t toLevel, int32_t toX, int32_t toY);
  RN Text(int32_t level, int32_t x, int32_t y, int32_t position = 0);
  RN Actuator(int32_t level, int32_t x, int32_t y, int32_t type, int32_t position = 0);
  RN Group(int32_t level, int32_t x, int32_t y, int32_t type, int32_t members = 1, int32_t facing = 0);
  RN Weapon(int32_t level, int32_t x, int32_t y, int32_t type = 0, int32_t position = 0);
  RN Clothing(int32_t level, int32_t x, int32_t y, int32_t type = 0, int32_t position = 0);
  RN Potion(int32_t level, int32_t x, int32_t y, int32_t type = 0, int32_t position = 0);
  RN Misc(int32_t level, int32_t x, int32_t y, int32_t type = 0, int32_t position = 0);
  RN Chest(int32_t level, int32_t x, int32_t y, int32_t position = 0);
  RN Missile(int32_t level, int32_t x, int32_t y, int32_t position = 0);
  RN Cloud(int32_t level, int32_t x, int32_t y, int32_t type = 0);
  // An object of database db at the end of a group's possessions or a chest's contents.
  RN Carry(RN owner, int32_t db);

  // The record's bytes: the staged copy before Build, the real record after.
  uint8_t* Bytes(RN r);
  template <class T>
  T* Record(RN r) {
    return reinterpret_cast<T*>(Bytes(r));
  }

  // ---- build options ----------------------------------------------------------------
  int32_t spareRecords = 10;       // free records after each database's own
  int32_t spareListEntries = 300;  // free entries at the end of the object list
  int32_t spareIndexEntries = 0;   // free entries at the end of the object index
  int32_t recordCount[16] = {};    // at least this many records in a database
  bool newGame = true;
  void Party(int32_t level, int32_t x, int32_t y, int32_t facing = 0);

  // Fills d, the databases and the index; makes the party's level current
  // (SetPartyLevel) and allocates the active-group table. No group is active.
  void Build();
  // Frees what Build made and clears d's dungeon pointers (the destructor does it too).
  void Release();

 private:
  struct Staged {
    RN rn;
    int32_t db;
    int32_t record;
    int32_t level, x, y, position;
    RN owner;  // RNnul for an object on a cell
    std::vector<uint8_t> bytes;
  };
  Staged& Stage(int32_t db);
  Staged* Find(RN r);

  std::vector<LevelSpec> levels_;
  std::deque<Staged> staged_;
  int32_t perDatabase_[16] = {};
  int32_t partyLevel_ = 0, partyX_ = 0, partyY_ = 0, partyFacing_ = 0;
  bool built_ = false;
  std::vector<uint8_t> header_, descriptors_, firstColumn_, columnIndex_, map_;
  std::vector<uint8_t*> columnPointers_;
};

// The objects of a cell's chain in order (any level); stops after a loop.
std::vector<RN> CellChain(int32_t level, int32_t x, int32_t y);
// The objects of a container chain from its first object.
std::vector<RN> ChainFrom(RN first);

// Every rule of the object list, the column index and the chains recomputed
// from the cells and records: "" when all hold, else the first that fails.
//   - each column's start counts the cells with objects in all earlier columns;
//   - the entries of those cells come first in level, column and row order and
//     every later entry is RNnul; the list size is header word 5;
//   - every chain consists of names of in-use records, ends with RNeof and
//     meets no object twice (nor one that another chain holds).
std::string CheckCellObjects();

}  // namespace vyrtest

/*
 * Builds a small dungeon in two phases and checks the result. Until Build, levels wait in levels_
 * and objects in staged_ as byte images that already carry their final names. Build then copies
 * the images into freshly allocated databases, links the chains, lays out the map tables and
 * points d at them. Most of those tables live in the builder's own vectors, so the builder must
 * outlive the use of d. The functions at the end walk the live structures, and CheckCellObjects
 * recomputes from the cells what the tables should hold.
 */
#include "support/level_builder.h"

#include <cstdio>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "common/game_record.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "frame/helpers.h"

namespace vyrtest {

namespace {

// The offset counts bytes, so word n of a table is at 2 * n; the vector must already be long
// enough.
void Put16(std::vector<uint8_t>& v, size_t offset, uint16_t value) { StoreWord(v.data() + offset, value); }

std::string Where(int32_t level, int32_t x, int32_t y) {
  char text[48];
  // Three numbers of eleven characters each still fit: 43 characters and the ending zero.
  std::snprintf(text, sizeof text, "level %d (%d,%d)", level, x, y);
  return text;
}

}  // namespace

CellFlags CellFromChar(char c) {
  switch (c) {
    case '#': return MakeCell(ROOM_STONE);
    case '.': return MakeCell(ROOM_OPEN);
    case 'O': return MakeCell(ROOM_PIT, CF_PIT_OPEN);
    case 'o': return MakeCell(ROOM_PIT);
    case 'v': return MakeCell(ROOM_PIT, CF_PIT_OPEN | CF_PIT_NO_FALL);
    case '<': return MakeCell(ROOM_STAIRS, CF_STAIRS_UP);
    case '>': return MakeCell(ROOM_STAIRS);
    case 'D': return MakeCell(ROOM_DOOR, 4 | CF_DOOR_NORTH_SOUTH);
    case 'd': return MakeCell(ROOM_DOOR, 4);
    case '_': return MakeCell(ROOM_DOOR, 0);
    case 'T': return MakeCell(ROOM_TELEPORTER, CF_TELEPORTER_ACTIVE);
    case 't': return MakeCell(ROOM_TELEPORTER);
    case 'F': return MakeCell(ROOM_FALSEWALL);
    case 'f': return MakeCell(ROOM_FALSEWALL, CF_FALSEWALL_OPEN);
    case 'i': return MakeCell(ROOM_FALSEWALL, CF_FALSEWALL_INVISIBLE);
    // The failure is reported but stone is returned, so the level keeps its full size and the test
    // runs on.
    default: ADD_FAILURE() << "unknown map character '" << c << "'"; return MakeCell(ROOM_STONE);
  }
}

DungeonBuilder::DungeonBuilder() {
  // North takes y down, east takes x up.
  const int16_t dx[4] = {0, 1, 0, -1};
  const int16_t dy[4] = {-1, 0, 1, 0};
  // The tables are indexed by direction 0 to 3: direction 2 adds (0,1) and leads from (4,4) to
  // (4,5).
  std::memcpy(d.tablesItem559.directionDX, dx, sizeof dx);
  std::memcpy(d.tablesItem559.directionDY, dy, sizeof dy);
}

// Release does nothing unless Build has finished, so a builder dropped earlier leaves d's pointers
// alone.
DungeonBuilder::~DungeonBuilder() { Release(); }

int32_t DungeonBuilder::AddLevel(int32_t width, int32_t height) {
  // The limit comes from the descriptor word packed in Build, where width - 1 and height - 1 get
  // five bits each, 31 at most.
  EXPECT_TRUE(width >= 1 && width <= 32 && height >= 1 && height <= 32) << "levels are 1 to 32 cells a side";
  LevelSpec spec;
  spec.width = width;
  spec.height = height;
  spec.depth = static_cast<int32_t>(levels_.size());
  spec.cells.assign(static_cast<size_t>(width * height), MakeCell(ROOM_OPEN));
  // The vector may move its elements here, so a reference from Level() must not be kept across
  // another AddLevel.
  levels_.push_back(spec);
  return static_cast<int32_t>(levels_.size()) - 1;
}

// The first row sets the width. A longer row is cut there and a shorter one leaves open cells at
// its end; both are reported as failures.
int32_t DungeonBuilder::AddLevel(const std::vector<std::string>& rows) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = height ? static_cast<int32_t>(rows[0].size()) : 0;
  const int32_t level = AddLevel(width, height);
  for (int32_t y = 0; y < height; ++y) {
    EXPECT_EQ(static_cast<int32_t>(rows[static_cast<size_t>(y)].size()), width) << "row " << y;
    for (int32_t x = 0; x < width && x < static_cast<int32_t>(rows[static_cast<size_t>(y)].size()); ++x)
      SetCell(level, x, y, CellFromChar(rows[static_cast<size_t>(y)][static_cast<size_t>(x)]));
  }
  return level;
}

// Before Build the cell goes into the drawn level, afterwards straight into the live map. The live
// cell keeps its own CF_OBJECTS bit, because that bit says whether the cell owns an entry in the
// object list; changing it here would shift the entries of all later cells.
void DungeonBuilder::SetCell(int32_t level, int32_t x, int32_t y, CellFlags flags) {
  LevelSpec& l = Level(level);
  if (built_) {
    *GetCellAddress(level, x, y) = static_cast<uint8_t>((*GetCellAddress(level, x, y) & CF_OBJECTS) | (flags & ~CF_OBJECTS));
    return;
  }
  // Cells lie column after column: with height 5, cell (2,3) is at 2 * 5 + 3 = 13.
  l.cells[static_cast<size_t>(x * l.height + y)] = flags;
}

// Names count from 1 over all databases, while record numbers count from 0 within each one. The
// second object staged, if it is the first weapon, gets name 2 and weapon record 0.
DungeonBuilder::Staged& DungeonBuilder::Stage(int32_t db) {
  EXPECT_FALSE(built_) << "objects are placed before Build";
  Staged s;
  s.rn = static_cast<RN>(staged_.size() + 1);
  s.db = db;
  s.record = perDatabase_[db]++;
  s.level = s.x = s.y = s.position = 0;
  s.owner = RNnul;
  s.bytes.assign(static_cast<size_t>(kRecordSize[db]), 0);
  // The first word links to the next object, and RNeof makes the new object the end of its chain.
  // RNnul there would mark a free record. The three databases left out take no part in chains and
  // stay all zero.
  if (db != DB_STORE && db != DB_SPARE12 && db != DB_SPARE13) StoreWord(s.bytes.data(), RNeof);
  // The second word is the head of the object's own contents, empty until Build finds something
  // carried.
  if (db == DB_MONSTER || db == DB_CHEST || db == DB_MISSILE) StoreWord(s.bytes.data() + 2, RNeof);
  // A deque keeps references to its elements valid when more are added at the end, so the returned
  // reference survives later staging.
  staged_.push_back(s);
  return staged_.back();
}

DungeonBuilder::Staged* DungeonBuilder::Find(RN r) {
  // Name 1 is element 0; a name that was never given out yields null.
  if (r < 1 || r > staged_.size()) return nullptr;
  return &staged_[r - 1];
}

RN DungeonBuilder::Place(int32_t db, int32_t level, int32_t x, int32_t y, int32_t position) {
  Staged& s = Stage(db);
  s.level = level;
  s.x = x;
  s.y = y;
  // Two bits are kept because Build packs the position beside the database number; 5 becomes 1.
  s.position = position & 3;
  // The level is tested first, so Level() is not asked for one that does not exist.
  EXPECT_TRUE(level >= 0 && level < static_cast<int32_t>(levels_.size()) && x >= 0 && y >= 0 &&
              x < Level(level).width && y < Level(level).height)
      << "object placed outside its level: " << Where(level, x, y);
  return s.rn;
}

RN DungeonBuilder::Door(int32_t level, int32_t x, int32_t y) { return Place(DB_DOOR, level, x, y); }

RN DungeonBuilder::Teleporter(int32_t level, int32_t x, int32_t y, int32_t toLevel, int32_t toX, int32_t toY) {
  const RN r = Place(DB_TELEPORTER, level, x, y);
  TeleporterRecord* t = Record<TeleporterRecord>(r);
  // The target is not compared with the levels here, so it may lie on one that is added later.
  t->SetTargetLevel(toLevel);
  t->SetTargetX(toX);
  t->SetTargetY(toY);
  t->SetScope(TS_EVERYTHING);
  return r;
}

RN DungeonBuilder::Text(int32_t level, int32_t x, int32_t y, int32_t position) {
  return Place(DB_TEXT, level, x, y, position);
}

RN DungeonBuilder::Actuator(int32_t level, int32_t x, int32_t y, int32_t type, int32_t position) {
  const RN r = Place(DB_ACTUATOR, level, x, y, position);
  Record<ActuatorRecord>(r)->SetType(type);
  return r;
}

// The count is stored as the index of the last member, so a pair stores 1. Each member gets 10 hit
// points, and the places of absent members stay zero.
RN DungeonBuilder::Group(int32_t level, int32_t x, int32_t y, int32_t type, int32_t members, int32_t facing) {
  const RN r = Place(DB_MONSTER, level, x, y);
  MonsterRecord* m = Record<MonsterRecord>(r);
  m->SetMonsterType(type);
  m->SetIndexOfLastMonster(members - 1);
  m->SetFacing(facing);
  // Two bits a member, lowest first: 0xe4 is 11 10 01 00, which gives cells 3, 2, 1 and 0 to
  // members 3, 2, 1 and 0.
  m->b[5] = 0xe4;  // members 0-3 in cells 0-3
  for (int32_t i = 0; i < members; ++i) m->SetHitPoints(i, 10);
  return r;
}

RN DungeonBuilder::Weapon(int32_t level, int32_t x, int32_t y, int32_t type, int32_t position) {
  const RN r = Place(DB_WEAPON, level, x, y, position);
  Record<WeaponRecord>(r)->SetType(type);
  return r;
}

RN DungeonBuilder::Clothing(int32_t level, int32_t x, int32_t y, int32_t type, int32_t position) {
  const RN r = Place(DB_CLOTHING, level, x, y, position);
  Record<ClothingRecord>(r)->SetType(type);
  return r;
}

RN DungeonBuilder::Potion(int32_t level, int32_t x, int32_t y, int32_t type, int32_t position) {
  const RN r = Place(DB_POTION, level, x, y, position);
  Record<PotionRecord>(r)->SetType(type);
  return r;
}

RN DungeonBuilder::Misc(int32_t level, int32_t x, int32_t y, int32_t type, int32_t position) {
  const RN r = Place(DB_MISC, level, x, y, position);
  Record<MiscRecord>(r)->SetType(type);
  return r;
}

RN DungeonBuilder::Chest(int32_t level, int32_t x, int32_t y, int32_t position) {
  return Place(DB_CHEST, level, x, y, position);
}

RN DungeonBuilder::Missile(int32_t level, int32_t x, int32_t y, int32_t position) {
  return Place(DB_MISSILE, level, x, y, position);
}

RN DungeonBuilder::Cloud(int32_t level, int32_t x, int32_t y, int32_t type) {
  const RN r = Place(DB_CLOUD, level, x, y);
  Record<CloudRecord>(r)->SetType(type);
  return r;
}

// The owner must be staged first, since it is looked up by name. It may itself be carried, so a
// group can hold a chest that has contents. The new object's cell stays 0,0 and unused, as Build
// puts only ownerless objects on cells.
RN DungeonBuilder::Carry(RN owner, int32_t db) {
  const Staged* o = Find(owner);
  EXPECT_TRUE(o && (o->db == DB_MONSTER || o->db == DB_CHEST)) << "only groups and chests carry objects";
  Staged& s = Stage(db);
  s.owner = owner;
  return s.rn;
}

// A pointer fetched before Build leads to the staged copy and has no effect on the dungeon
// afterwards, so ask again once Build has run.
uint8_t* DungeonBuilder::Bytes(RN r) {
  if (built_) return GetRecordAddress(r);
  Staged* s = Find(r);
  return s ? s->bytes.data() : nullptr;
}

// The place is only noted here; Build copies it to d, so later calls change nothing in a built
// dungeon.
void DungeonBuilder::Party(int32_t level, int32_t x, int32_t y, int32_t facing) {
  partyLevel_ = level;
  partyX_ = x;
  partyY_ = y;
  partyFacing_ = facing;
}

// The order matters: records and index come first because linking goes through them, then the map
// tables, and the pointers into those only when they have stopped growing. A failed ASSERT returns
// from here at once.
void DungeonBuilder::Build() {
  ASSERT_FALSE(built_);
  ASSERT_FALSE(levels_.empty()) << "a dungeon has at least one level";
  const int32_t levels = static_cast<int32_t>(levels_.size());

  // Where every cell's objects begin, and the chains in placement order.
  int32_t columns = 0;
  for (const LevelSpec& l : levels_) columns += l.width;
  std::vector<std::vector<std::vector<RN>>> cellObjects(static_cast<size_t>(levels));
  for (int32_t i = 0; i < levels; ++i)
    cellObjects[static_cast<size_t>(i)].resize(static_cast<size_t>(levels_[static_cast<size_t>(i)].width *
                                                                   levels_[static_cast<size_t>(i)].height));
  for (const Staged& s : staged_) {
    // Carried objects are skipped here and chained to their owners further down.
    if (s.owner != RNnul) continue;
    cellObjects[static_cast<size_t>(s.level)][static_cast<size_t>(s.x * Level(s.level).height + s.y)].push_back(s.rn);
  }

  // Databases and index.
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    const bool chained = db != DB_STORE && db != DB_SPARE12 && db != DB_SPARE13;
    // Three weapons with ten spares make 13 records; a recordCount of 20 raises that to 20, and
    // one of 5 changes nothing.
    int32_t n = perDatabase_[db] + (chained ? spareRecords : 0);
    if (recordCount[db] > n) n = recordCount[db];
    ASSERT_TRUE(AllocateDatabase(DatabaseTable, db, n));
  }
  // Entry 0 belongs to no object, so four objects need five entries.
  ASSERT_TRUE(AllocateObjectIndex(static_cast<int32_t>(staged_.size()) + 1 + spareIndexEntries));
  for (const Staged& s : staged_) {
    std::memcpy(RecordAddress(DatabaseTable, s.db, s.record), s.bytes.data(), s.bytes.size());
    // The low four bits hold the database and the next two the position: database 5 at position 2
    // gives 0x25.
    ObjectIndirectIndex.objectIndexDB[s.rn] = static_cast<uint8_t>(s.db | s.position << 4);
    ObjectIndirectIndex.objectIndexRecord[s.rn] = static_cast<uint16_t>(s.record);
  }
  // For the chain 4, 7, 9 this writes 7 into record 4 and 9 into record 7; the last keeps its
  // RNeof from staging.
  auto link = [](const std::vector<RN>& chain) {
    for (size_t i = 0; i + 1 < chain.size(); ++i) StoreWord(GetRecordAddress(chain[i]), chain[i + 1]);
  };
  for (const Staged& owner : staged_) {
    std::vector<RN> carried;
    for (const Staged& s : staged_)
      if (s.owner == owner.rn) carried.push_back(s.rn);
    if (carried.empty()) continue;
    link(carried);
    // The head replaces the RNeof at byte 2; owners of nothing keep it.
    StoreWord(GetRecordAddress(owner.rn) + 2, carried[0]);
  }

  // Header, descriptors, map data, column index and object list.
  header_.assign(44, 0);
  header_[5] = static_cast<uint8_t>(levels);
  descriptors_.assign(16 * static_cast<size_t>(levels), 0);
  firstColumn_.assign(2 * static_cast<size_t>(levels), 0);
  columnIndex_.assign(2 * static_cast<size_t>(columns), 0);
  map_.clear();
  std::vector<size_t> levelOffsets;
  std::vector<RN> list;
  int32_t column = 0;
  for (int32_t i = 0; i < levels; ++i) {
    LevelSpec& l = levels_[static_cast<size_t>(i)];
    uint8_t* desc = descriptors_.data() + 16 * i;
    // Offsets are kept instead of pointers because map_ still grows and may move.
    levelOffsets.push_back(map_.size());
    StoreWord(desc, static_cast<uint16_t>(map_.size()));
    desc[6] = static_cast<uint8_t>(l.xOffset);
    desc[7] = static_cast<uint8_t>(l.yOffset);
    // Depth takes six bits, width - 1 and height - 1 five each: depth 1 and 6 by 5 cells give 1 +
    // 320 + 8192 = 0x2141.
    StoreWord(desc + 8, static_cast<uint16_t>((l.depth & 63) | (l.width - 1) << 6 | (l.height - 1) << 11));
    desc[10] = static_cast<uint8_t>(l.wallDecorations.size());
    desc[11] = static_cast<uint8_t>(l.floorDecorations.size());
    // Each count has four bits, so 15 is the most of either kind.
    desc[12] = static_cast<uint8_t>(l.doorOrnaments.size() | l.monsterTypes.size() << 4);
    desc[13] = static_cast<uint8_t>(l.experience << 4);
    desc[15] = static_cast<uint8_t>((l.doorType0 & 15) | (l.doorType1 & 15) << 4);
    Put16(firstColumn_, 2 * static_cast<size_t>(i), static_cast<uint16_t>(column));
    for (int32_t x = 0; x < l.width; ++x, ++column) {
      // Written before the column's own cells are visited, it counts the entries of all earlier
      // columns: columns with 0, 2 and 1 occupied cells get 0, 0 and 2.
      Put16(columnIndex_, 2 * static_cast<size_t>(column), static_cast<uint16_t>(list.size()));
      for (int32_t y = 0; y < l.height; ++y) {
        const size_t c = static_cast<size_t>(x * l.height + y);
        // The bit is set from the chains alone, since a drawn one would claim a list entry that
        // does not exist.
        CellFlags f = l.cells[c] & static_cast<uint8_t>(~CF_OBJECTS);
        const std::vector<RN>& chain = cellObjects[static_cast<size_t>(i)][c];
        if (!chain.empty()) {
          f |= CF_OBJECTS;
          link(chain);
          // Only the head goes into the list; the rest of the chain is reached through the links.
          list.push_back(chain[0]);
        }
        map_.push_back(f);
      }
    }
    // The lists follow the level's cells without separators, so their order and the counts in the
    // descriptor have to agree.
    for (auto* v : {&l.monsterTypes, &l.wallDecorations, &l.floorDecorations, &l.doorOrnaments})
      map_.insert(map_.end(), v->begin(), v->end());
  }
  const int32_t entries = static_cast<int32_t>(list.size()) + spareListEntries;
  Put16(header_, 10, static_cast<uint16_t>(entries));
  for (int32_t db = 0; db < kDatabaseCount; ++db) Put16(header_, 12 + 2 * static_cast<size_t>(db),
                                                        static_cast<uint16_t>(DatabaseTable.count[db]));
  // Room for one entry is taken even when there are none, so the request is never for zero bytes.
  d.objectList = static_cast<uint8_t*>(AllocateMemory(2 * static_cast<size_t>(entries > 0 ? entries : 1)));
  for (int32_t e = 0; e < entries; ++e)
    StoreWord(d.objectList + 2 * e, e < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(e)] : RNnul);

  // Column pointers: one per level to its run, then the runs.
  columnPointers_.assign(static_cast<size_t>(levels + columns), nullptr);
  size_t run = static_cast<size_t>(levels);
  for (int32_t i = 0; i < levels; ++i) {
    const LevelSpec& l = levels_[static_cast<size_t>(i)];
    columnPointers_[static_cast<size_t>(i)] = reinterpret_cast<uint8_t*>(&columnPointers_[run]);
    for (int32_t x = 0; x < l.width; ++x)
      columnPointers_[run++] = map_.data() + levelOffsets[static_cast<size_t>(i)] + static_cast<size_t>(x * l.height);
  }

  d.dungeonHeader = header_.data();
  d.levelDescriptors = descriptors_.data();
  d.levelFirstColumn = firstColumn_.data();
  d.columnFirstObject = columnIndex_.data();
  d.columnCount = static_cast<int16_t>(columns);
  d.levelColumns = reinterpret_cast<uint8_t*>(columnPointers_.data());
  d.mapData = map_.data();
  d.currentLevel = -1;
  d.partyX = static_cast<int16_t>(partyX_);
  d.partyY = static_cast<int16_t>(partyY_);
  d.partyFacing = static_cast<int16_t>(partyFacing_);
  d.newGame = newGame ? 1 : 0;
  // From here on Release has something to free, even if the active-group allocation below fails.
  built_ = true;
  SetPartyLevel(partyLevel_);
  d.activeMonsterCapacity = kNewGameActiveGroups;
  ASSERT_TRUE(AllocateActiveGroups());
}

// The drawn levels and staged objects stay, so Build can run again from them; changes made to the
// live dungeon are lost.
void DungeonBuilder::Release() {
  if (!built_) return;
  DestroyDatabaseTable();
  FreeObjectIndex();
  FreeMemory(d.objectList);
  FreeActiveGroups();
  d.objectList = nullptr;
  // d outlives the builder, so nothing in it may go on pointing at the builder's vectors.
  d.dungeonHeader = d.levelDescriptors = d.levelFirstColumn = d.columnFirstObject = nullptr;
  d.levelColumns = d.mapData = nullptr;
  d.currentColumns = d.currentColumnFirstObject = d.currentLevelDescriptor = nullptr;
  d.levelDecorationList = d.levelGraphicLists = nullptr;
  d.columnCount = 0;
  d.currentLevel = -1;
  built_ = false;
}

std::vector<RN> ChainFrom(RN first) {
  std::vector<RN> out;
  std::set<RN> seen;
  // Inserting into the set is part of the loop condition: 3, 5, 3 stops at the second 3 and
  // returns 3, 5.
  for (RN r = first; r != RNeof && r != RNnul && seen.insert(r).second; r = NextObject(r)) out.push_back(r);
  return out;
}

std::vector<RN> CellChain(int32_t level, int32_t x, int32_t y) { return ChainFrom(GetFirstObjectOnLevel(level, x, y)); }

std::string CheckCellObjects() {
  const int32_t levels = LevelCount();
  const int32_t size = ObjectListSize();
  if (!d.dungeonHeader || !d.objectList) return "no dungeon";
  // One set serves all chains, so an object shared by two of them is found as well as a loop.
  std::set<RN> seen;
  int32_t entry = 0, column = 0;
  auto checkChain = [&](RN first, const std::string& where) -> std::string {
    RN r = first;
    for (;;) {
      if (r == RNeof) return "";
      // The name is checked before the record's address is asked for; 0xffff marks a free index
      // entry.
      if (!IsValidRN(r) || ObjectIndirectIndex.objectIndexRecord[r] == 0xffff) return where + ": bad name in chain";
      if (!seen.insert(r).second) return where + ": object met twice";
      const uint8_t* p = GetRecordAddress(r);
      if (!p || LoadWord(p) == RNnul) return where + ": free record in chain";
      r = LoadWord(p);
    }
  };
  for (int32_t level = 0; level < levels; ++level) {
    if (LevelFirstColumn(level) != column) return "level " + std::to_string(level) + ": wrong first column";
    for (int32_t x = 0; x < LevelWidth(level); ++x, ++column) {
      // At this point entry is the number of occupied cells in all earlier columns.
      if (ColumnFirstObject(column) != entry)
        return Where(level, x, 0) + ": column starts at " + std::to_string(ColumnFirstObject(column)) +
               ", expected " + std::to_string(entry);
      for (int32_t y = 0; y < LevelHeight(level); ++y) {
        if (!(GetCellFlagsOnLevel(level, x, y) & CF_OBJECTS)) continue;
        if (entry >= size) return Where(level, x, y) + ": beyond the object list";
        const RN first = ObjectListEntry(entry++);
        if (first == RNeof || first == RNnul) return Where(level, x, y) + ": cell with objects but no first object";
        const std::string fault = checkChain(first, Where(level, x, y));
        if (!fault.empty()) return fault;
      }
    }
  }
  if (column != d.columnCount) return "column count";
  for (int32_t e = entry; e < size; ++e)
    if (ObjectListEntry(e) != RNnul) return "entry " + std::to_string(e) + " after the last cell is not free";
  // Container chains: groups' possessions and chests' contents.
  for (RN r = 1; r < ObjectIndirectIndex.objectIndexCount; ++r) {
    // The mask strips the position bits; a free index entry becomes DB_NONE and is passed over.
    const DatabaseNumber db = ObjectIndirectIndex.objectIndexRecord[r] == 0xffff
                                  ? DB_NONE
                                  : static_cast<DatabaseNumber>(ObjectIndirectIndex.objectIndexDB[r] & 15);
    if (db != DB_MONSTER && db != DB_CHEST) continue;
    const uint8_t* p = GetRecordAddress(r);
    if (!p || LoadWord(p) == RNnul || !seen.count(r)) continue;
    const std::string fault = checkChain(LoadWord(p + 2), "contents of " + std::to_string(r));
    if (!fault.empty()) return fault;
  }
  return "";
}

}  // namespace vyrtest

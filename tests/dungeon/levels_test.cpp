// Levels, cells and object chains.

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dungeon/level_fixture.h"
#include "frame/services.h"
#include "frame/trace.h"
#include "support/temp_dir.h"

namespace vyrtest {
namespace {

using Cell = std::tuple<int32_t, int32_t, int32_t>;

// Runs 800 random steps on the dungeon's chains and on a plain map of vectors side by side, and
// compares the two after each step. An object taken off its cell waits in loose. op 0 places a new
// weapon, op 1 takes an object off, op 2 moves one, and op 3 puts the last loose object back, or
// moves one when loose is empty. An empty model forces a new weapon whatever op says.
TEST_F(LevelTest, ObjectListAndColumnIndexHoldOverRandomOperations) {
  const int32_t sizes[3][2] = {{4, 3}, {5, 6}, {3, 7}};
  for (const auto& s : sizes) b().AddLevel(s[0], s[1]);
  b().spareListEntries = 2;  // so that the list has to grow
  b().spareRecords = 0;
  std::map<Cell, std::vector<RN>> model;
  model[{1, 2, 2}] = {b().Weapon(1, 2, 2)};
  model[{1, 2, 2}].push_back(b().Misc(1, 2, 2));
  b().Build();
  const int32_t firstSize = ObjectListSize();

  // A fixed seed gives the same sequence on each run, so a failing step can be reached again.
  std::mt19937 rng(20261226);
  std::vector<RN> loose;
  auto randomCell = [&] {
    const int32_t level = static_cast<int32_t>(rng() % 3);
    return Cell{level, static_cast<int32_t>(rng() % sizes[level][0]), static_cast<int32_t>(rng() % sizes[level][1])};
  };
  // AddObjectToCell works on the current level, so the level is set first. RNeof as its second
  // argument puts the object at the end of the chain, which push_back mirrors.
  auto add = [&](RN r, const Cell& c) {
    SetCurrentLevel(std::get<0>(c));
    AddObjectToCell(r, RNeof, std::get<1>(c), std::get<2>(c), nullptr);
    model[c].push_back(r);
  };
  for (int step = 0; step < 800; ++step) {
    const uint32_t op = rng() % 4;
    if (op == 0 || model.empty()) {
      RN r;
      ASSERT_NE(NewWeapon(r), RNnul);
      add(r, randomCell());
    } else if (op == 3 && !loose.empty()) {
      const RN r = loose.back();
      loose.pop_back();
      add(r, randomCell());
    } else {
      auto it = model.begin();
      std::advance(it, static_cast<long>(rng() % model.size()));
      // c is a copy because erasing the map entry below would leave a reference to its key
      // dangling before the object is added again.
      const Cell c = it->first;
      std::vector<RN>& chain = it->second;
      const size_t i = rng() % chain.size();
      const RN r = chain[i];
      SetCurrentLevel(std::get<0>(c));
      RemoveObjectFromCell(r, std::get<1>(c), std::get<2>(c), nullptr);
      chain.erase(chain.begin() + static_cast<long>(i));
      // Cells that become empty leave the model. This keeps chain.size() above zero for the modulo
      // above, and lets a missing key stand for an empty chain in the comparison below.
      if (chain.empty()) model.erase(it);
      if (op == 1)
        loose.push_back(r);
      else
        add(r, randomCell());  // a move to another (or the same) cell
    }
    // An empty string means the checker found no fault in the structure. The loops after it
    // compare content and order, and they visit the empty cells too, so an object left behind on
    // its old cell is noticed.
    ASSERT_EQ(CheckCellObjects(), "") << "after step " << step;
    for (int32_t level = 0; level < 3; ++level)
      for (int32_t x = 0; x < sizes[level][0]; ++x)
        for (int32_t y = 0; y < sizes[level][1]; ++y) {
          auto found = model.find({level, x, y});
          const std::vector<RN> expected = found == model.end() ? std::vector<RN>{} : found->second;
          ASSERT_EQ(CellChain(level, x, y), expected) << "step " << step << " level " << level << " (" << x << ","
                                                      << y << ")";
        }
  }
  // With two spare entries the list must have grown during the run; otherwise growth was not
  // exercised. Word 5 of the header has to follow the new size.
  EXPECT_GT(ObjectListSize(), firstSize);
  EXPECT_EQ(HeaderWord(5), ObjectListSize());
  EXPECT_TRUE(BoxTexts().empty());
}

// The column index runs on through the levels, so column 3 of level 1 is column 6 + 3 = 9 of the
// dungeon. Column 9 keeps its start, because the new entry goes in exactly there, and columns 10
// to 17 start one entry later.
TEST_F(LevelTest, FirstObjectOfACellMovesOnlyLaterColumns) {
  for (int i = 0; i < 3; ++i) b().AddLevel(6, 8);
  b().Weapon(0, 5, 7);
  b().Weapon(2, 0, 0);
  b().Build();
  std::vector<int32_t> before;
  for (int32_t c = 0; c < d.columnCount; ++c) before.push_back(ColumnFirstObject(c));

  RN r;
  NewWeapon(r);
  SetCurrentLevel(1);
  AddObjectToCell(r, RNeof, 3, 5, nullptr);
  for (int32_t c = 0; c < d.columnCount; ++c)
    EXPECT_EQ(ColumnFirstObject(c), before[static_cast<size_t>(c)] + (c > 6 + 3 ? 1 : 0)) << "column " << c;
  // The weapon on level 0 holds entry 0, so the new object takes entry 1 and the weapon on level 2
  // moves from entry 1 to 2.
  const int32_t entry = ObjectListIndex(3, 5);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(ObjectListEntry(entry), r);

  // Removing the only object and adding it again gives back the same entry.
  RemoveObjectFromCell(r, 3, 5, nullptr);
  // Removing the last object must clear the cell's flag and also close the gap in the list, which
  // brings the column starts back to their old values.
  EXPECT_EQ(GetCellFlags(3, 5) & CF_OBJECTS, 0);
  for (int32_t c = 0; c < d.columnCount; ++c) EXPECT_EQ(ColumnFirstObject(c), before[static_cast<size_t>(c)]);
  AddObjectToCell(r, RNeof, 3, 5, nullptr);
  EXPECT_EQ(ObjectListIndex(3, 5), entry);
  EXPECT_EQ(CheckCellObjects(), "");
}

// Checks both sides of the limit: with 5 free entries the list keeps its size when an object is
// added to an empty cell, with 4 it becomes 50 entries longer. A new builder per round keeps the
// first dungeon's level and weapon out of the second.
TEST_F(LevelTest, ObjectListGrowsBy50WhenFewerThanFiveEntriesAreFree) {
  for (const int32_t spare : {5, 4}) {
    builder = std::make_unique<DungeonBuilder>();
    b().AddLevel(4, 4);
    b().Weapon(0, 0, 0);
    b().spareListEntries = spare;
    b().Build();
    const int32_t size = ObjectListSize();
    RN r;
    NewWeapon(r);
    AddObjectToCell(r, RNeof, 1, 1, nullptr);
    EXPECT_EQ(ObjectListSize(), spare == 5 ? size : size + 50) << spare << " free entries";
    EXPECT_EQ(HeaderWord(5), ObjectListSize());
    EXPECT_EQ(CheckCellObjects(), "");
  }
}

// A cell one step off the map answers with a single bit that depends on the side: 4 on the left, 1
// on the right, 2 above and 8 below. It does so beside an open cell or a pit; beside stone, a door
// or stairs the answer is 0. Corners and cells two steps out give 0 too, while cells inside the
// map give their own value.
TEST_F(LevelTest, CellFlagsJustOutsideTheMapShowTheWallFacingOpenCellsAndPits) {
  b().AddLevel({"O.D",
                "#..",
                "D>."});
  b().Build();
  struct Case {
    int32_t x, y;
    CellFlags flags;
  } cases[] = {
      {-1, 0, 4}, {-1, 1, 0}, {-1, 2, 0},  // beside a pit, stone, a door
      {3, 0, 0},  {3, 1, 1},  {3, 2, 1},
      {0, -1, 2}, {1, -1, 2}, {2, -1, 0},
      {0, 3, 0},  {1, 3, 0},  {2, 3, 8},   // beside a door, stairs, an open cell
      {-1, -1, 0}, {3, 3, 0}, {-2, 0, 0}, {0, 4, 0},
      {1, 1, MakeCell(ROOM_OPEN)}, {0, 0, MakeCell(ROOM_PIT, CF_PIT_OPEN)},
  };
  for (const Case& c : cases) EXPECT_EQ(GetCellFlags(c.x, c.y), c.flags) << "(" << c.x << "," << c.y << ")";
}

// The weapon lies on the last cell of level 0, so y = 4 and x = 3 are each one step past a valid
// coordinate. The remaining places have a negative x, a level after the last one and a negative
// level. Each lookup has its own answer for nothing there: RNeof, nullptr, 0 or -1.
TEST_F(LevelTest, CellsOutsideALevelHaveNoObjectsAndNoAddress) {
  b().AddLevel(3, 4);
  b().AddLevel(2, 2);
  b().Weapon(0, 2, 3);
  b().Build();
  EXPECT_NE(GetFirstObjectOnLevel(0, 2, 3), RNeof);
  for (const Location& l : {Location{0, 2, 4, 0}, Location{0, 3, 0, 0}, Location{0, -1, 0, 0}, Location{2, 0, 0, 0},
                            Location{-1, 0, 0, 0}}) {
    EXPECT_EQ(GetFirstObjectAt(l), RNeof);
    EXPECT_EQ(GetCellAddressAt(l), nullptr);
    EXPECT_EQ(GetCellFlagsAt(l), 0);
    EXPECT_EQ(ObjectListIndexOnLevel(l.level, l.x, l.y), -1);
  }
}

TEST_F(LevelTest, AdjacentLevelsThroughPitsAndStairsOfTwoOverlappingLevels) {
  // Level 0 above levels 1 and 2, which overlap each other below it.
  const int32_t top = b().AddLevel({"........",
                                    "........",
                                    "..>.....",
                                    "........",
                                    "........",
                                    ".....O..",
                                    "........",
                                    "........"});
  const int32_t east = b().AddLevel(6, 6);
  const int32_t wide = b().AddLevel(8, 8);
  // Both lower levels get the same depth, so the offsets and the level index decide between them.
  b().Level(east).depth = 1;
  b().Level(wide).depth = 1;
  b().Level(top).xOffset = b().Level(wide).xOffset = 10;
  b().Level(top).yOffset = b().Level(wide).yOffset = 10;
  b().Level(east).xOffset = 14;
  b().Level(east).yOffset = 14;
  // LocateLevelBeyondStairs starts from the party, so the party stands on the stairs. The x and y
  // passed to it still hold 5, 5 from the pit.
  b().Party(top, 2, 2);
  b().Build();

  // Under the pit both lower levels hold the point: the lower index wins.
  int32_t x = 5, y = 5;
  // The pit at 5, 5 is point 10 + 5 = 15 in both directions. Level east starts at 14 and gives 1,
  // 1; level wide starts at 10 and would give 5, 5.
  EXPECT_EQ(LocateAdjacentLevel(top, 1, &x, &y), east);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  // And back up from there.
  EXPECT_EQ(LocateAdjacentLevel(east, -1, &x, &y), top);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  // The stairs lie outside the smaller level.
  int32_t level = -2;
  LocateLevelBeyondStairs(4, &level, &x, &y);
  // The stairs are at point 12, 12, before the start of east at 14, so wide is the one left, at 12
  // - 10 = 2.
  EXPECT_EQ(level, wide);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
  LocateLevelBeyondStairs(5, &level, &x, &y);  // up: nothing above the top
  EXPECT_EQ(level, -1);
  // Off every level of the next depth, and with no party level at all.
  x = 7;
  y = 0;
  EXPECT_EQ(LocateAdjacentLevel(east, 1, &x, &y), -1);
  d.partyLevel = 255;
  x = y = 5;
  // The same pit found a level above, so the -1 here comes from the party level alone.
  EXPECT_EQ(LocateAdjacentLevel(top, 1, &x, &y), -1);
}

TEST_F(LevelTest, PartyLevelTakesTheLevelsListsAndDoorTypes) {
  b().AddLevel(2, 2);
  const int32_t level = b().AddLevel(3, 2);
  LevelSpec& l = b().Level(level);
  l.monsterTypes = {4, 9};
  l.wallDecorations = {7, 8, 9};
  l.floorDecorations = {2};
  l.doorOrnaments = {5, 6};
  l.doorType0 = 3;
  l.doorType1 = 12;
  // Each table entry differs, so the value tells which index was read: door types 3 and 12 must
  // give 103 and 112.
  for (int i = 0; i < 16; ++i) d.tablesItem559.doorTypes[i] = static_cast<int16_t>(100 + i);
  b().Build();
  // Filling the lists with 0xee beforehand exposes bytes that SetPartyLevel leaves alone; the 0
  // after 7, 8, 9 below has to be written by it.
  std::memset(&levelGraphicLists, 0xee, sizeof levelGraphicLists);

  SetPartyLevel(level);
  EXPECT_EQ(d.partyLevel, level);
  EXPECT_EQ(d.currentLevel, level);
  EXPECT_EQ(d.levelWidth, 3);
  EXPECT_EQ(d.levelHeight, 2);
  EXPECT_EQ(d.levelDoorType0, 103);
  EXPECT_EQ(d.levelDoorType1, 112);
  EXPECT_EQ(d.levelDecorationCount, 3);
  // Despite its name, this list holds the level's monster types, 4 and 9.
  EXPECT_EQ(d.levelDecorationList[0], 4);
  EXPECT_EQ(d.levelDecorationList[1], 9);
  const auto* lists = reinterpret_cast<const LevelGraphicLists*>(d.levelGraphicLists);
  EXPECT_EQ(std::vector<uint8_t>(lists->wallDecorations, lists->wallDecorations + 4),
            (std::vector<uint8_t>{7, 8, 9, 0}));
  EXPECT_EQ(lists->floorDecorations[0], 2);
  EXPECT_EQ(std::vector<uint8_t>(lists->doorOrnaments, lists->doorOrnaments + 2), (std::vector<uint8_t>{5, 6}));
  EXPECT_TRUE(IsMonsterTypeAllowed(RNnul, level, 9));
  // 5 is on this level as a door ornament, which must not make it an allowed monster type.
  EXPECT_FALSE(IsMonsterTypeAllowed(RNnul, level, 5));
}

// One cell holds seven objects of several kinds, so each finder has to pass over the others to
// reach its own. Finders of names return RNeof when they find nothing, and getters of records
// return nullptr.
TEST_F(LevelTest, FindersWalkOneCellsChain) {
  b().AddLevel(4, 4);
  const Location at{0, 1, 2, 0};
  const RN pad = b().Actuator(0, 1, 2, 3);
  const RN text = b().Text(0, 1, 2);
  const RN generator = b().Actuator(0, 1, 2, ACTUATOR_MONSTER_GENERATOR);
  const RN door = b().Door(0, 1, 2);
  const RN first = b().Group(0, 1, 2, 1);
  const RN sword = b().Weapon(0, 1, 2);
  const RN second = b().Group(0, 1, 2, 2);
  const RN teleporter = b().Teleporter(0, 3, 3, 0, 0, 0);
  b().Actuator(0, 0, 0, ACTUATOR_MONSTER_GENERATOR);
  b().SetCell(0, 0, 0, MakeCell(ROOM_STONE));
  b().Build();
  (void)pad;

  EXPECT_EQ(FindDoor(1, 2), door);
  EXPECT_EQ(FindDoorOnLevel(0, 1, 2), door);
  EXPECT_EQ(GetDoorRecordAt(at), GetDoorRecord(door));
  EXPECT_EQ(GetDoorRecordAtCell(3, 3), nullptr);
  EXPECT_EQ(FindTextAt(at), text);
  EXPECT_EQ(FindMonsterGeneratorAt(at), generator);
  EXPECT_EQ(FindMonsterGeneratorAt(Location{0, 0, 0, 0}), RNeof);  // a wall never holds a generator
  EXPECT_EQ(FindMonsterGroup(1, 2), first);
  RN r = first;
  // NextMonsterGroup moves r itself forward. It passes the sword between the two groups, and
  // leaves RNeof after the second.
  NextMonsterGroup(r);
  EXPECT_EQ(r, second);
  NextMonsterGroup(r);
  EXPECT_EQ(r, RNeof);
  // Starts with a value that the result must replace. The actuators, the text and the door count
  // as fixtures, so the first group is the answer.
  DatabaseNumber db = DB_DOOR;
  EXPECT_EQ(FindFirstNonFixture(1, 2, &db), first);
  EXPECT_EQ(db, DB_MONSTER);
  EXPECT_EQ(FindTeleporterOnLevel(0, 3, 3), teleporter);
  EXPECT_EQ(GetTeleporterRecordAtCell(3, 3), GetTeleporterRecord(teleporter));
  EXPECT_EQ(GetTeleporterRecordAt(at), nullptr);
  EXPECT_EQ(FindMonsterGroupOnLevel(0, 3, 3), RNeof);
  (void)sword;
}

TEST_F(LevelTest, ALoopingChainEndsEveryWalk) {
  b().AddLevel(3, 3);
  const RN a = b().Weapon(0, 1, 1);
  const RN c = b().Weapon(0, 1, 1);
  const RN outside = b().Weapon(0, 2, 2);
  b().Build();
  // The loop is made after Build, so the builder still lays out an ordinary chain.
  GetWeaponRecord(c)->SetNext(a);  // a -> c -> a -> ...

  EXPECT_EQ(FindMonsterGroup(1, 1), RNeof);
  EXPECT_EQ(FindDoor(1, 1), RNeof);
  DatabaseNumber db;
  EXPECT_EQ(FindFirstNonFixture(1, 1, &db), a);
  EXPECT_EQ(CellChain(0, 1, 1), (std::vector<RN>{a, c}));

  RN r;
  NewWeapon(r);
  AddObjectToCell(r, RNeof, 1, 1, nullptr);
  // An object that is not found in the named chain must keep its own link and its place on cell 2,
  // 2.
  RemoveObjectFromCell(outside, 1, 1, nullptr);  // not in that chain
  // The list is compared whole, so the calls above may show exactly two boxes between them.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Damaged object chain", "Damaged object chain"}));
  EXPECT_EQ(GetWeaponRecord(outside)->Next(), RNeof);
  EXPECT_EQ(CellChain(0, 2, 2), (std::vector<RN>{outside}));
}

TEST_F(LevelTest, ContainersAndTheAIStateFollowTheChainOperations) {
  b().AddLevel(4, 4);
  b().AddLevel(4, 4);
  const RN group = b().Group(1, 2, 3, 0);
  const RN dagger = b().Carry(group, DB_WEAPON);
  b().Build();
  SetCurrentLevel(1);
  MonsterAIState ai = {};
  ai.group = group;

  // With an AI state whose group is the object moved, the chain operations also keep its current
  // place: level -1 while the group is off the map, then the new level and cell.
  RemoveObjectFromCell(group, 2, 3, &ai);
  EXPECT_EQ(ai.current.level, -1);
  AddObjectToCell(group, RNeof, 1, 0, &ai);
  EXPECT_EQ(ai.current.level, 1);
  EXPECT_EQ(ai.current.x, 1);
  EXPECT_EQ(ai.current.y, 0);
  EXPECT_EQ(FindMonsterGroupOnLevel(1, 1, 0), group);

  // x below 0: the end of a container chain.
  RN ring;
  NewMisc(ring);
  // dagger names an object in the container's chain, and the ring is linked behind it.
  AddObjectToCell(ring, dagger, -1, 0, nullptr);
  EXPECT_EQ(ChainFrom(GetMonsterRecord(group)->Possessions()), (std::vector<RN>{dagger, ring}));
  RemoveObjectFromCell(ring, -1, 0, nullptr);  // names no chain: nothing happens
  EXPECT_EQ(ChainFrom(GetMonsterRecord(group)->Possessions()), (std::vector<RN>{dagger, ring}));
  EXPECT_EQ(CheckCellObjects(), "");

  RemoveObjectFromCellAt(group, Location{1, 1, 0, 0});
  EXPECT_EQ(FindMonsterGroupOnLevel(1, 1, 0), RNeof);
}

TEST_F(LevelTest, TimerTraceShowsEveryAddAndRemove) {
  // Comes before the trace is switched on, since the trace file is read back from this directory.
  vyrtest::TempDir dir;
  ASSERT_TRUE(SwitchTrace(TRACE_TIMER, true));
  b().AddLevel(4, 6);
  b().AddLevel(4, 6);
  b().Build();
  RN r;
  NewWeapon(r);
  // The position set here is the 2 that ends the Added line; the Removed line shows no position.
  SetObjectPosition(r, 2);
  SetCurrentLevel(1);
  AddObjectToCell(r, RNeof, 3, 5, nullptr);
  RemoveObjectFromCell(r, 3, 5, nullptr);
  char expected[80];
  std::snprintf(expected, sizeof expected, "Added %04x to 01(03,05)2\nRemoved %04x from 01(03,05)\n", r, r);
  SwitchTrace(TRACE_TIMER, false);  // closes the file
  EXPECT_EQ(dir.Read("TRACE000.txt"), expected);
}

}  // namespace
}  // namespace vyrtest

// The reclaim of an old object when a database is full, with the game's
// removal routines replaced by doubles that act as they do.

#include <functional>
#include <string>
#include <vector>

#include "dungeon/level_fixture.h"
#include "game/simulation_service.h"

namespace vyrtest {
namespace {

// One entry for each call of a double, in the order of the calls. level is the level that was
// current at that moment, which shows whether the reclaim had switched to the object's own level.
struct Call {
  std::string what;
  RN r;
  int32_t level, x, y;
  bool onCell;  // the object was still on its cell
};
// Shared by the doubles and the tests. SetUp clears it, and tests that build several dungeons
// clear it again for each of them.
std::vector<Call> calls;

// Looks on the current level, so the answer is right only while the object's level is current.
bool OnCell(RN r, int32_t x, int32_t y) {
  for (RN o : CellChain(d.currentLevel, x, y))
    if (o == r) return true;
  return false;
}

// Installs doubles that log the call and then do the part of the work the reclaim relies on. Full
// has to be called before Build, which takes the record counts from the builder.
class ReclaimTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    calls.clear();
    simulation.MoveObjectOffMap = [](RN r, int32_t x, int32_t y) {
      // Logged before the removal, as onCell would otherwise be false for each call.
      calls.push_back({"move", r, d.currentLevel, x, y, OnCell(r, x, y)});
      RemoveObjectFromCell(r, x, y, nullptr);
    };
    simulation.DiscardMonsterGroup = [](RN r, int32_t x, int32_t y) {
      calls.push_back({"kill", r, d.currentLevel, x, y, OnCell(r, x, y)});
      // The object leaves its cell while its record still holds the link to the next object; the
      // record is freed after that.
      RemoveObjectFromCell(r, x, y, nullptr);
      FreeRecord(GetRecordAddress(r));
    };
    simulation.DeleteMissileTimer = [](RN r) { calls.push_back({"timer", r, d.currentLevel, 0, 0, false}); };
    // Unlike the group double, this one does not touch the cell, so the reclaim itself must have
    // taken the missile off the map.
    simulation.EndMissile = [](RN r, RN, int32_t x, int32_t y) {
      calls.push_back({"end", r, d.currentLevel, x, y, OnCell(r, x, y)});
      FreeRecord(GetRecordAddress(r));
    };
  }
  void Full(int32_t db) { b().recordCount[db] = kDatabaseLimit[db]; }
};

TEST_F(ReclaimTest, LevelsAreSearchedFromTheLastPlaceWithThePartysLevelLast) {
  for (int i = 0; i < 4; ++i) b().AddLevel(16, 16);
  const RN onLevel1 = b().Weapon(1, 0, 0);
  const RN onLevel0 = b().Weapon(0, 3, 3);
  const RN onLevel3 = b().Weapon(3, 15, 15);
  const RN nearParty = b().Weapon(2, 7, 7);  // inside the 11 by 11 box
  const RN farFromParty = b().Weapon(2, 8, 2);
  // With the party at 2, 2 the box reaches 5 cells each way, up to 7. The weapon at 7, 7 is just
  // inside, the one at 8, 2 just outside.
  b().Party(2, 2, 2);
  Full(DB_WEAPON);
  b().Build();
  // The last place is level 2, which is also the party's. The search therefore yields level 3,
  // wraps to 0 and 1, and comes to level 2 at the end.
  d.discardLevels[DB_WEAPON] = 2;
  SetCurrentLevel(1);

  const std::vector<std::pair<RN, int32_t>> expected = {
      {onLevel3, 3}, {onLevel0, 0}, {onLevel1, 1}, {farFromParty, 2}, {RNnul, 2}};
  for (const auto& [object, level] : expected) {
    // A start value of 0 shows that r is written on failure too, when it must become RNnul.
    RN r = 0;
    EXPECT_EQ(AllocateRecordOrDiscard(r, DB_WEAPON), object);
    EXPECT_EQ(r, object);
    EXPECT_EQ(d.discardLevels[DB_WEAPON], level);
    // The reclaim works on other levels but has to put the caller's current level back.
    EXPECT_EQ(d.currentLevel, 1);
  }
  EXPECT_EQ(CellChain(2, 7, 7), (std::vector<RN>{nearParty}));
  // Four objects were taken; the fifth request found just the protected weapon and called no
  // double.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].level, 3);  // taken off the map with its own level current
  EXPECT_EQ(calls[3].x, 8);
  EXPECT_EQ(CheckCellObjects(), "");
}

// Each case builds one chain on cell 1, 1 of level 0 and asks for a record of the case's full
// database. The expected object must be handed out, and the rest of the chain must keep its order.
TEST_F(ReclaimTest, ChainRulesDecideWhatMayBeTaken) {
  struct Case {
    const char* name;
    int32_t db;
    std::function<std::vector<RN>(DungeonBuilder&)> place;  // the cell's chain
    int32_t taken;                                          // index in the chain, -1 none
  };
  const std::vector<Case> cases = {
      {"an important weapon stays", DB_WEAPON,
       [](DungeonBuilder& b) {
         const RN w = b.Weapon(0, 1, 1);
         b.Record<WeaponRecord>(w)->SetImportant(true);
         return std::vector<RN>{w, b.Weapon(0, 1, 1)};
       },
       1},
      {"an important potion stays", DB_POTION,
       [](DungeonBuilder& b) {
         const RN p = b.Potion(0, 1, 1);
         b.Record<PotionRecord>(p)->SetImportant(true);
         return std::vector<RN>{p};
       },
       -1},
      {"nothing after a working actuator", DB_MISC,
       [](DungeonBuilder& b) { return std::vector<RN>{b.Actuator(0, 1, 1, 3), b.Misc(0, 1, 1)}; }, -1},
      {"an item before it can go", DB_MISC,
       [](DungeonBuilder& b) { return std::vector<RN>{b.Misc(0, 1, 1), b.Actuator(0, 1, 1, 3)}; }, 0},
      {"a disabled actuator is passed", DB_CLOTHING,
       [](DungeonBuilder& b) { return std::vector<RN>{b.Actuator(0, 1, 1, 0), b.Clothing(0, 1, 1)}; }, 1},
      {"a group that is never reclaimed stays", DB_MONSTER,
       [](DungeonBuilder& b) {
         const RN g = b.Group(0, 1, 1, 2);
         b.Record<MonsterRecord>(g)->SetNeverReclaimed(true);
         return std::vector<RN>{g, b.Group(0, 1, 1, 3)};
       },
       1},
      {"objects of other databases are passed", DB_MISSILE,
       [](DungeonBuilder& b) { return std::vector<RN>{b.Weapon(0, 1, 1), b.Missile(0, 1, 1)}; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    builder = std::make_unique<DungeonBuilder>();
    b().AddLevel(3, 3);
    b().AddLevel(20, 20);
    const std::vector<RN> chain = c.place(b());
    // The party stands on the other level, so neither its box nor its place in the search order
    // affects the tested cell.
    b().Party(1, 19, 19);
    Full(c.db);
    b().Build();
    RN r;
    AllocateRecordOrDiscard(r, c.db);
    EXPECT_EQ(r, c.taken < 0 ? RNnul : chain[static_cast<size_t>(c.taken)]);
    std::vector<RN> left = chain;
    if (c.taken >= 0) left.erase(left.begin() + c.taken);
    EXPECT_EQ(CellChain(0, 1, 1), left);
    EXPECT_EQ(CheckCellObjects(), "");
  }
}

// A deleted group or an ended missile has its record and index entry freed;
// the name handed back must still stand for a record of its database.
TEST_F(ReclaimTest, AReclaimedGroupOrMissileLeavesAUsableName) {
  for (const int32_t db : {DB_MONSTER, DB_MISSILE}) {
    SCOPED_TRACE(db);
    calls.clear();
    builder = std::make_unique<DungeonBuilder>();
    b().AddLevel(4, 4);
    b().AddLevel(4, 4);
    const RN old = db == DB_MONSTER ? b().Group(0, 2, 3, 1) : b().Missile(0, 2, 3, 2);
    b().Party(1, 0, 0);
    Full(db);
    b().Build();
    // Noted before the reclaim, because freeing the record changes the index entry.
    const int32_t record = ObjectIndirectIndex.objectIndexRecord[old];

    RN r;
    // The return value is compared with the old name. r is checked separately: it must lead to the
    // same record number again, with position 0.
    ASSERT_EQ(AllocateRecordOrDiscard(r, db), old);
    EXPECT_EQ(GetDBNumber(r), db);
    EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[r], record);
    EXPECT_EQ(GetObjectPosition(r), 0);
    ASSERT_NE(GetRecordAddress(r), nullptr);
    EXPECT_EQ(LoadWord(GetRecordAddress(r)), RNeof);  // in use
    EXPECT_EQ(CellChain(0, 2, 3), std::vector<RN>{});
    if (db == DB_MISSILE) {
      // The order matters for a missile: first its timer goes, then it leaves the square, then it
      // ends.
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[0].what, "timer");
      EXPECT_EQ(calls[1].what, "end");
      EXPECT_FALSE(calls[1].onCell);  // it left its square before it ended
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].what, "kill");
      // A group is still on its cell when it is discarded, since the discard routine does the
      // removal.
      EXPECT_TRUE(calls[0].onCell);
    }
    // The name is good for a new object on the map.
    SetCurrentLevel(1);
    AddObjectToCell(r, RNeof, 3, 3, nullptr);
    EXPECT_EQ(CheckCellObjects(), "");
    EXPECT_TRUE(BoxTexts().empty());
  }
}

TEST_F(ReclaimTest, GrowingDatabasesGrowAndCloudsAreNeverReclaimed) {
  b().AddLevel(3, 3);
  b().AddLevel(3, 3);
  b().Weapon(0, 1, 1);
  const RN cloud = b().Cloud(0, 1, 1);
  b().Party(1, 0, 0);
  Full(DB_CLOUD);
  b().Build();
  const int32_t count = DatabaseTable.count[DB_WEAPON];
  RN r;
  ASSERT_NE(AllocateRecordOrDiscard(r, DB_WEAPON), RNnul);
  // The new record is the first of the 100 added: a table of 8 records would hand out record 8 and
  // then count 108. The weapon on level 0 stays where it is.
  EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[r], count);
  EXPECT_EQ(DatabaseTable.count[DB_WEAPON], count + 100);
  // The cloud lies away from the party's level, where other objects could be taken, and still the
  // request fails.
  EXPECT_EQ(AllocateRecordOrDiscard(r, DB_CLOUD), RNnul);
  EXPECT_EQ(CellChain(0, 1, 1).back(), cloud);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ReclaimTest, NewObjectsFallBackOnTheReclaimOnceRegistered) {
  b().AddLevel(3, 3);
  b().AddLevel(3, 3);
  const RN old = b().Misc(0, 2, 2);
  b().Misc(1, 0, 0);
  b().Party(1, 0, 0);
  b().spareRecords = 0;
  Full(DB_MISC);
  b().Build();
  // Every record in use.
  for (int32_t n = 0; n < DatabaseTable.count[DB_MISC]; ++n) StoreWord(RecordAddress(DatabaseTable, DB_MISC, n), RNeof);
  RN r;
  EXPECT_EQ(NewMisc(r), old);
  EXPECT_EQ(GetMiscRecord(r)->Next(), RNeof);
}

}  // namespace
}  // namespace vyrtest

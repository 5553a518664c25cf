#include "dungeon/database.h"

#include <string>

#include "dungeon/records.h"
#include "dungeon_fixture.h"
#include "frame/messages.h"

namespace {

using vyrtest::DungeonTest;
using vyrtest::Headless;

class DatabaseTest : public DungeonTest {};

TEST_F(DatabaseTest, GrowthStepsAndLimits) {
  struct Case {
    int32_t db;
    int32_t count;     // records, all in use except record 0
    int32_t expected;  // count afterwards
    bool created;
  };
  const Case cases[] = {
      {DB_WEAPON, 0, 100, true},        // an empty database grows; its record 0 is the new one
      {DB_WEAPON, 100, 200, true},      // record 0 free: never taken, the database grows
      {DB_CLOUD, 950, 1050, true},      // below the limit: a full step
      {DB_CLOUD, 1000, 1000, false},    // at the limit: no growth
      {DB_ACTUATOR, 15950, 16050, true},
      {DB_ACTUATOR, 16000, 16000, false},
      {DB_MISC, 7999, 8099, true},
      {DB_MISC, 8000, 8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "db " << c.db << " count " << c.count);
    Release();
    autoEnlarge = 0;
    if (c.count > 0) {
      FillDatabase(c.db, c.count);
      FreeRecordWord(c.db, 0);
    }
    RN r = 0;
    NewRecord(DatabaseTable, r, c.db, false);
    EXPECT_EQ(GetDatabaseCount(DatabaseTable, c.db), c.expected);
    EXPECT_EQ(r != RNnul, c.created);
    if (!c.created) continue;
    EXPECT_EQ(HeaderCount(c.db), c.expected);
    EXPECT_EQ(autoEnlarge, 1);
    // The new record is the first of the new step, in use; the rest of the step is free.
    EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[r], c.count);
    EXPECT_EQ(GetDBNumber(r), c.db);
    EXPECT_EQ(LoadWord(GetRecordAddress(r)), RNeof);
    EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, c.db, c.count + 1)), RNnul);
    EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, c.db, c.expected - 1)), RNnul);
  }
  EXPECT_TRUE(Headless().boxes.empty());
}

TEST_F(DatabaseTest, NewRecordReusesFreeRecordsAndEntries) {
  FillDatabase(DB_WEAPON, 10);
  ASSERT_TRUE(AllocateObjectIndex(6));
  SetEntry(1, DB_DOOR, 0);
  SetEntry(2, DB_WEAPON, 3);
  SetEntry(4, DB_WEAPON, 4);
  // An entry of the database whose record is free: that entry and record.
  FreeRecordWord(DB_WEAPON, 4);
  StoreWord(RecordAddress(DatabaseTable, DB_WEAPON, 4) + 2, 0x1234);
  RN r = 0;
  EXPECT_EQ(NewRecord(DatabaseTable, r, DB_WEAPON, false), 4);
  EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, DB_WEAPON, 4)), RNeof);
  EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, DB_WEAPON, 4) + 2), 0);  // zeroed
  // A free record no entry names goes to the first free entry.
  FreeRecordWord(DB_WEAPON, 7);
  EXPECT_EQ(NewRecord(DatabaseTable, r, DB_WEAPON, false), 3);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[3], 7);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexDB[3], DB_WEAPON);
  // Without a free entry an entry is appended.
  FreeRecordWord(DB_WEAPON, 8);
  EXPECT_EQ(NewRecord(DatabaseTable, r, DB_WEAPON, false), 5);
  FreeRecordWord(DB_WEAPON, 9);
  EXPECT_EQ(NewRecord(DatabaseTable, r, DB_WEAPON, false), 6);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, 7);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[6], 9);
}

TEST_F(DatabaseTest, AnEmptyIndexStartsWithItsEntryZero) {
  RN r = 0;
  EXPECT_EQ(NewWeapon(r), 1);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, 2);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[0], kIndexFreeRecord);
}

TEST_F(DatabaseTest, FreeRecordRefusals) {
  FillDatabase(DB_DOOR, 4);
  ASSERT_TRUE(AllocateObjectIndex(6));
  SetEntry(0, DB_DOOR, 0);  // entry 0 is no name (what an old dungeon's conversion leaves)
  SetEntry(1, DB_DOOR, 0);
  SetEntry(2, DB_DOOR, 1);
  SetEntry(3, DB_DOOR, 1);  // two names for record 1
  SetEntry(4, DB_DOOR, 2, kIndexKeepBit);

  FreeRecord(RecordAddress(DatabaseTable, DB_DOOR, 1));
  EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, DB_DOOR, 1)), RNeof);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[2], 1);
  FreeRecord(RecordAddress(DatabaseTable, DB_DOOR, 2));
  EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, DB_DOOR, 2)), RNeof);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexDB[4], DB_DOOR | kIndexKeepBit);

  // Record 0 has one real name: freed, address inside the record is enough.
  FreeRecord(RecordAddress(DatabaseTable, DB_DOOR, 0) + 2);
  EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, DB_DOOR, 0)), RNnul);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexDB[1], kIndexFreeByte);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[1], kIndexFreeRecord);
  // A record no entry names is still freed; an address in no database is ignored.
  FreeRecord(RecordAddress(DatabaseTable, DB_DOOR, 3));
  EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, DB_DOOR, 3)), RNnul);
  uint8_t elsewhere[4] = {1, 2, 3, 4};
  FreeRecord(elsewhere);
  EXPECT_EQ(elsewhere[0], 1);
}

TEST_F(DatabaseTest, OneIndexLimitBelowTheSpellNames) {
  // A full index: every entry names a record in use.
  FillDatabase(DB_SPARE12, 1);
  ASSERT_TRUE(AllocateObjectIndex(kUnforcedIndexLimit + 1));
  for (int32_t e = 1; e < ObjectIndirectIndex.objectIndexCount; ++e) SetEntry(e, DB_SPARE12, 0);
  FillDatabase(DB_WEAPON, 100);

  RN r = 0;
  EXPECT_EQ(NewWeapon(r), RNnul);  // unforced: refused softly, nothing grown or leaked
  EXPECT_EQ(GetDatabaseCount(DatabaseTable, DB_WEAPON), 100);
  EXPECT_TRUE(Headless().boxes.empty());
  EXPECT_FALSE(FatalErrorPending());

  EXPECT_EQ(NewWeapon(r, true), kUnforcedIndexLimit + 1);  // forced creations keep their room
  ObjectIndirectIndex.objectIndexCount = kObjectIndexLimit;  // (the arrays have room: 32-entry steps)
  FreeMemory(ObjectIndirectIndex.objectIndexDB);
  FreeMemory(ObjectIndirectIndex.objectIndexRecord);
  ObjectIndirectIndex.objectIndexDB = static_cast<uint8_t*>(AllocateMemory(kObjectIndexLimit));
  ObjectIndirectIndex.objectIndexRecord = static_cast<uint16_t*>(AllocateMemory(2 * kObjectIndexLimit));
  for (int32_t e = 0; e < kObjectIndexLimit; ++e) SetEntry(e, DB_SPARE12, 0);
  EXPECT_EQ(NewWeapon(r, true), RNnul);  // never into the RNspell values
  EXPECT_EQ(GetDatabaseCount(DatabaseTable, DB_WEAPON), 200);
  EXPECT_FALSE(FatalErrorPending());

  // The loaders' FindOrAddIndexEntry at the same limit: the overflow is fatal.
  EXPECT_EQ(FindOrAddIndexEntry(r, DB_WEAPON, 150), RNnul);
  ASSERT_FALSE(Headless().boxes.empty());
  EXPECT_EQ(Headless().boxes[0].text, "Object Indirect Index Overflow");
  EXPECT_EQ(LastSystemErrorCode(), 2285029);
}

TEST_F(DatabaseTest, FindOrAddIndexEntryPrefersExistingThenLowestReusable) {
  FillDatabase(DB_TEXT, 5);
  ASSERT_TRUE(AllocateObjectIndex(6));
  SetEntry(1, DB_TEXT, 0);
  SetEntry(3, DB_TEXT, 1);
  SetEntry(5, DB_TEXT, 2);
  FreeRecordWord(DB_TEXT, 2);  // entry 5 names a free record: reusable
  RN r = 0;
  EXPECT_EQ(FindOrAddIndexEntry(r, DB_TEXT, 1), 3);
  EXPECT_EQ(FindOrAddIndexEntry(r, DB_TEXT, 4), 2);  // entries 2 and 4 free, 5 reusable: the lowest
  EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[2], 4);
  EXPECT_EQ(FindOrAddIndexEntry(r, DB_TEXT, 3), 4);
  EXPECT_EQ(FindOrAddIndexEntry(r, DB_TEXT, 2), 5);
  EXPECT_EQ(FindOrAddIndexEntry(r, DB_TEXT, 0), 1);
  EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, 6);
}

TEST_F(DatabaseTest, BadNamesNeverReachARecord) {
  FillDatabase(DB_WEAPON, 2);
  ASSERT_TRUE(AllocateObjectIndex(5));
  SetEntry(1, DB_WEAPON, 1);
  SetEntry(2, DB_WEAPON, 7);    // beyond the database
  SetEntry(3, DB_MISSILE, 0);   // an empty database
  // entry 4 free

  EXPECT_EQ(GetRecordAddress(RNeof), nullptr);
  EXPECT_EQ(GetRecordAddress(RNnul), nullptr);
  EXPECT_TRUE(Headless().boxes.empty());
  EXPECT_NE(GetRecordAddress(1), nullptr);
  EXPECT_EQ(GetRecordAddress(4), nullptr);  // a free entry names nothing
  EXPECT_EQ(GetDBNumber(4), DB_NONE);
  EXPECT_TRUE(Headless().boxes.empty());

  const RN bad[] = {0, 5, 2, 3, SpellRN(3)};
  for (RN r : bad) EXPECT_EQ(GetRecordAddress(r), nullptr) << r;
  ASSERT_EQ(Headless().boxes.size(), 5u);
  EXPECT_EQ(Headless().boxes[0].text, "Illegal object Indirect Index");
  EXPECT_EQ(Headless().boxes[0].caption, "error");
  EXPECT_EQ(GetDBNumber(0), DB_NONE);
  EXPECT_FALSE(IsValidRN(5));
  RN out = 0;
  EXPECT_FALSE(IsValidRN(out, -1));
  EXPECT_EQ(out, RNnul);
  EXPECT_TRUE(IsValidRN(out, 4));
  EXPECT_EQ(out, 4);
  // No record by number outside the database either.
  EXPECT_EQ(GetDoorRecordByNumber(0), nullptr);
  EXPECT_EQ(GetMiscRecordByNumber(-1), nullptr);
}

TEST_F(DatabaseTest, ValidateObjectIndex) {
  FillDatabase(DB_WEAPON, 2);
  struct Case {
    uint8_t db;
    uint16_t record;
    bool good;
  };
  const Case cases[] = {
      {DB_WEAPON, 1, true},
      {DB_WEAPON | 0x30 | kIndexKeepBit, 1, true},  // position and keep bits
      {kIndexFreeByte, kIndexFreeRecord, true},
      {DB_WEAPON, 2, false},                 // beyond the database
      {DB_CLOUD, 0, false},                  // an empty database
      {kIndexFreeByte, 0, false},            // half free
      {DB_WEAPON, kIndexFreeRecord, false},  // half free
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(AllocateObjectIndex(3));
    ObjectIndirectIndex.objectIndexDB[2] = c.db;
    ObjectIndirectIndex.objectIndexRecord[2] = c.record;
    int32_t entry = -1;
    EXPECT_EQ(ValidateObjectIndex(&entry), c.good) << int(c.db) << " " << c.record;
    if (!c.good) {
      EXPECT_EQ(entry, 2);
    }
  }
  FreeObjectIndex();
  EXPECT_FALSE(ValidateObjectIndex());  // no entry 0
  EXPECT_FALSE(AllocateObjectIndex(0));
  EXPECT_FALSE(AllocateObjectIndex(kObjectIndexLimit + 1));
}

TEST_F(DatabaseTest, SpellNames) {
  RN r = 0;
  MakeSpellRN(r, 5);
  EXPECT_EQ(r, 0xff85);
  EXPECT_EQ(GetSpellNumber(r), 5);
  EXPECT_FALSE(FatalErrorPending());
  GetSpellNumber(0xff7f);
  EXPECT_EQ(Headless().boxes.at(0).text, "Illegal Spell object");
  EXPECT_EQ(LastSystemErrorCode(), 13162915);
}

TEST_F(DatabaseTest, GrowthThatRunsOutOfMemoryKeepsTheDatabase) {
  FillDatabase(DB_POTION, 100);
  FailNextAllocations(1);
  EXPECT_EQ(EnlargeDatabase(DatabaseTable, DB_POTION), -1);
  EXPECT_EQ(GetDatabaseCount(DatabaseTable, DB_POTION), 100);
  EXPECT_NE(RecordAddress(DatabaseTable, DB_POTION, 99), nullptr);
  EXPECT_TRUE(FatalErrorPending());
}

TEST_F(DatabaseTest, AddressesAndTheToolsLongSlots) {
  FillDatabase(DB_MONSTER, 3);
  FillDatabase(DB_CLOUD, 3);
  const uint8_t* p = RecordAddress(DatabaseTable, DB_MONSTER, 2) + 5;
  EXPECT_EQ(DatabaseOfAddress(DatabaseTable, p), DB_MONSTER);
  EXPECT_EQ(RecordNumberOfAddress(DatabaseTable, p, DB_MONSTER), 2);
  EXPECT_TRUE(IsRecordInDatabase(RecordAddress(DatabaseTable, DB_CLOUD, 0), DB_CLOUD));
  EXPECT_EQ(DatabaseOfAddress(DatabaseTable, RecordAddress(DatabaseTable, DB_CLOUD, 2) + 4), DB_NONE);

  uint16_t slot[2];
  StoreLong(slot, -2);
  EXPECT_EQ(slot[0], 0xfffe);
  EXPECT_EQ(slot[1], 0xffff);
  EXPECT_EQ(LoadLong(slot), -2);
  int32_t answer = 0;
  EXPECT_EQ(AllocateOrQueryMemory(-1, &answer), nullptr);
  EXPECT_EQ(answer, 1000000);
}

// A pointer in a two-word slot is a handle: it comes back whole on a 64-bit
// host, null stays null, and a slot that holds no handle gives null.
TEST_F(DatabaseTest, PointerSlotsHoldHandles) {
  ResetPointerHandles();
  uint8_t buffer[4];
  uint16_t words[2];
  uint16_t a[2], b[2], c[2], n[2];
  StoreRecordPointer(a, buffer);
  StoreWordPointer(b, words);
  StoreLongPointer(c, buffer);
  StoreLongPointer(n, nullptr);
  EXPECT_EQ(LoadBufferPointer(a), buffer);
  EXPECT_EQ(LoadLongPointer(b), words);
  EXPECT_EQ(LoadLong(c), LoadLong(a));  // the same pointer, the same handle
  EXPECT_NE(LoadLong(a), LoadLong(b));
  EXPECT_EQ(n[0] | n[1], 0);
  EXPECT_EQ(LoadLongPointer(n), nullptr);
  uint16_t damaged[2] = {0x1234, 0x5678};
  EXPECT_EQ(LoadLongPointer(damaged), nullptr);
  ResetPointerHandles();
  EXPECT_EQ(LoadLongPointer(a), nullptr);  // handles end with the table
}

}  // namespace

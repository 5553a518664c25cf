/*
 * Checks the record layer from raw bytes upwards: the byte order of files, the bit fields in the
 * record words, the numbers derived from them and the defaults of new objects. Layout tests work
 * on bare record structs, while tests that need a name put bytes into a database through
 * MakeObject. Lookups in the game's tables go to small doubles set in gameTables, so expected
 * values follow from the numbers in this file. Those doubles must be in place before the functions
 * that ask them are called.
 */
#include "dungeon/records.h"

#include <vector>

#include "dungeon_fixture.h"
#include "display/game_tables_service.h"

namespace {

using vyrtest::DungeonTest;

class RecordsTest : public DungeonTest {
 protected:
  // One record of database db with the given bytes and an entry naming it.
  RN MakeObject(int32_t db, std::vector<uint8_t> bytes) {
    // Shorter byte lists are filled up with zeros to the record size, so a case gives just the
    // bytes it cares about.
    bytes.resize(static_cast<size_t>(kRecordSize[db]));
    const int32_t n = GetDatabaseCount(DatabaseTable, db);
    // The existing records are saved, the database is allocated one record larger and they are
    // copied back. Earlier objects thus keep their record numbers and their names stay good. With
    // n = 0 there is nothing to copy.
    std::vector<uint8_t> keep(static_cast<size_t>(n) * kRecordSize[db]);
    if (n) std::memcpy(keep.data(), DatabaseTable.base[db], keep.size());
    EXPECT_TRUE(AllocateDatabase(DatabaseTable, db, n + 1));
    if (n) std::memcpy(DatabaseTable.base[db], keep.data(), keep.size());
    std::memcpy(RecordAddress(DatabaseTable, db, n), bytes.data(), bytes.size());
    RN r = 0;
    return FindOrAddIndexEntry(r, db, n);
  }
};

// One record per database in memory order and the bytes a file holds for it.
TEST_F(RecordsTest, ByteOrderRoundTripForEveryDatabase) {
  // Files hold 16-bit words with the high byte first, so memory bytes 01 02 become 02 01.
  // Single-byte fields must keep their place, such as bytes 4 and 5 of a monster or a missile, and
  // the two spare databases are not swapped at all. The store block also has 32-bit words, whose
  // four bytes are reversed.
  struct Row {
    int32_t db;
    std::vector<uint8_t> memory;
    std::vector<uint8_t> file;
  };
  const std::vector<Row> rows = {
      {DB_DOOR, {0xfe, 0xff, 0x21, 0x01}, {0xff, 0xfe, 0x01, 0x21}},
      {DB_TELEPORTER, {0x05, 0x00, 0x43, 0x81, 0x07, 0x02}, {0x00, 0x05, 0x81, 0x43, 0x02, 0x07}},
      {DB_TEXT, {0x01, 0x02, 0x03, 0x04}, {0x02, 0x01, 0x04, 0x03}},
      {DB_ACTUATOR,
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a},
       {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x09, 0x0a}},
      {DB_MONSTER,
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10},
       {0x02, 0x01, 0x04, 0x03, 0x05, 0x06, 0x08, 0x07, 0x0a, 0x09, 0x0c, 0x0b, 0x0e, 0x0d, 0x10, 0x0f}},
      {DB_WEAPON, {0x11, 0x22, 0x33, 0x44}, {0x22, 0x11, 0x44, 0x33}},
      {DB_CLOTHING, {0x11, 0x22, 0x33, 0x44}, {0x22, 0x11, 0x44, 0x33}},
      {DB_SCROLL, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, {0x02, 0x01, 0x04, 0x03, 0x06, 0x05}},
      {DB_POTION, {0x11, 0x22, 0x33, 0x44}, {0x22, 0x11, 0x44, 0x33}},
      {DB_CHEST,
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
       {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x07, 0x08}},
      {DB_MISC, {0x11, 0x22, 0x33, 0x44}, {0x22, 0x11, 0x44, 0x33}},
      // A store block: two 16-bit words, then 32-bit words (only the first
      // two and the last are non-zero here).
      {DB_STORE,
       {0xfe, 0xff, 0x03, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
       {0xff, 0xfe, 0x00, 0x03, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05}},
      {DB_SPARE12, {0x12, 0x34}, {0x12, 0x34}},
      {DB_SPARE13, {0x56, 0x78}, {0x56, 0x78}},
      {DB_MISSILE,
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
       {0x02, 0x01, 0x04, 0x03, 0x05, 0x06, 0x08, 0x07}},
      {DB_CLOUD, {0x11, 0x22, 0x33, 0x44}, {0x22, 0x11, 0x44, 0x33}},
  };
  // Makes a database without a row fail here instead of going untested.
  ASSERT_EQ(rows.size(), static_cast<size_t>(kDatabaseCount));
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "db " << row.db);
    const size_t size = static_cast<size_t>(kRecordSize[row.db]);
    std::vector<uint8_t> memory = row.memory, file = row.file;
    memory.resize(size);
    file.resize(size);
    // The end of the block is filled as well, so a swap that stops early is noticed.
    if (row.db == DB_STORE) {  // the last long of the block
      memory[252] = 0xa1, memory[253] = 0xb2, memory[254] = 0xc3, memory[255] = 0xd4;
      file[252] = 0xd4, file[253] = 0xc3, file[254] = 0xb2, file[255] = 0xa1;
    }
    // Two records, so that the second is swapped at its own offset.
    ASSERT_TRUE(AllocateDatabase(DatabaseTable, row.db, 2));
    for (int i = 0; i < 2; ++i) std::memcpy(RecordAddress(DatabaseTable, row.db, i), memory.data(), size);
    SwapDatabase(DatabaseTable, row.db);
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(std::vector<uint8_t>(RecordAddress(DatabaseTable, row.db, i), RecordAddress(DatabaseTable, row.db, i) + size),
                file);
    // Swapping twice must restore the memory order, which lets one routine serve both directions.
    SwapDatabase(DatabaseTable, row.db);
    EXPECT_EQ(std::vector<uint8_t>(RecordAddress(DatabaseTable, row.db, 1), RecordAddress(DatabaseTable, row.db, 1) + size),
              memory);
  }
}

// The low 16 bits of a parameter are in word 2 for A and word 3 for B. The two high bits share
// byte 8: bits 0-1 belong to A, bits 2-3 to B, and a setter must leave the others alone.
TEST_F(RecordsTest, ScriptActuatorParametersHaveEighteenBits) {
  ActuatorRecord a{};
  a.b[8] = 0xf0;  // bits the parameters do not own
  SetActuatorParamA(&a, 0x3ffff);
  EXPECT_EQ(a.Word(2), 0xffff);
  EXPECT_EQ(a.b[8], 0xf3);
  EXPECT_EQ(GetActuatorParamA(&a), 0x3ffff);
  EXPECT_EQ(GetActuatorParamB(&a), 0);
  SetActuatorParamB(&a, 0x2abcd);
  EXPECT_EQ(a.Word(3), 0xabcd);
  // 0x2abcd has high bits 2, which land in byte 8 as 2 << 2 = 8, and 0xf3 with 8 added is 0xfb.
  EXPECT_EQ(a.b[8], 0xfb);  // A's bits stay
  EXPECT_EQ(GetActuatorParamA(&a), 0x3ffff);
  EXPECT_EQ(GetActuatorParamB(&a), 0x2abcd);
  SetActuatorParamA(&a, 0x10005);
  // The high bits of A go from 3 to 1, so old bits have to be cleared and not just added to.
  EXPECT_EQ(a.b[8], 0xf9);
  EXPECT_EQ(GetActuatorParamB(&a), 0x2abcd);
  // A widened narrow actuator: word 3 = n, byte 8 bits 2-3 = 3.
  ActuatorRecord w{};
  w.SetWord(3, 0x1234);
  w.b[8] = 0x0c;
  EXPECT_EQ(GetActuatorParamB(&w), 0x1234 + 3 * 65536);
}

TEST_F(RecordsTest, Word2Bit8OfAnActuator) {
  ActuatorRecord a{};
  // All bits except bit 8 are set, so a change to a neighbouring bit would show.
  a.SetWord(2, 0xfeff);
  SetActuatorWord2Bit8(&a, true);
  EXPECT_EQ(a.Word(2), 0xffff);
  SetActuatorWord2Bit8(&a, false);
  EXPECT_EQ(a.Word(2), 0xfeff);
}

TEST_F(RecordsTest, FieldsOfTheWords) {
  DoorRecord door{};
  // Bits 0, 5 and 8 are set: the type, and the two flags expected to be true.
  door.SetWord(1, 0x0121);
  EXPECT_EQ(door.DoorType(), 1);
  EXPECT_TRUE(door.OpensUpwards());
  EXPECT_TRUE(door.CanBeBashed());
  EXPECT_FALSE(door.HasButton());
  EXPECT_FALSE(door.FireballOpens());

  ActuatorRecord a{};
  // The type starts at bit 0, the slot at bit 7 and the state at bit 12. The two words below are
  // put together in the same way, with a different value in each wider field so that mixed-up
  // shifts show.
  a.SetWord(1, static_cast<uint16_t>(47 | 5 << 7 | 9 << 12));
  a.SetWord(2, static_cast<uint16_t>(1 << 2 | 2 << 3 | 1 << 5 | 11 << 7 | 1 << 11 | 3 << 12));
  a.SetWord(3, static_cast<uint16_t>(2 << 4 | 17 << 6 | 30 << 11));
  EXPECT_EQ(a.Type(), ACTUATOR_DSA);
  EXPECT_EQ(a.DSASlot(), 5);
  EXPECT_EQ(a.DSAState(), 9);
  EXPECT_TRUE(a.OnceOnly());
  EXPECT_EQ(a.Action(), AA_TOGGLE);
  EXPECT_TRUE(IsActuatorNormallyClosed(&a));
  EXPECT_EQ(a.Delay(), 11);
  EXPECT_TRUE(a.LocalEffect());
  EXPECT_EQ(a.WallDecoration(), 3);
  EXPECT_EQ(a.TargetPosition(), 2);
  EXPECT_EQ(a.TargetX(), 17);
  EXPECT_EQ(a.TargetY(), 30);

  MonsterRecord m{};
  m.b[4] = 0xb7;  // type 23, counter 5
  // In 0x0d66 the low four bits give 6, bits 5-6 give 3 and bits 8-9 give 1; bits 10 and 11 are
  // the two flags.
  m.SetWord(7, 0x0d66);
  EXPECT_EQ(m.MonsterType(), 23);
  EXPECT_EQ(m.KillCounter(), 5);
  EXPECT_EQ(m.FearFactor(), 6);
  EXPECT_EQ(m.IndexOfLastMonster(), 3);
  EXPECT_EQ(m.Facing(), 1);
  EXPECT_TRUE(m.NeverReclaimed());
  EXPECT_TRUE(m.Hidden());
  SetMonsterFlag11(&m, 0);
  // 7 counts as true and must set bit 12 alone. With bit 11 cleared before, 0x0d66 becomes 0x0566
  // and then 0x1566.
  SetMonsterFlag12(&m, 7);
  EXPECT_EQ(m.Word(7), 0x1566);
  SetGroupIndex(&m, 200);
  EXPECT_EQ(m.GroupIndex(), 200);

  WeaponRecord wpn{};
  wpn.SetWord(1, 0xbaab);  // lit, charges 14, poisoned, important, type 43
  EXPECT_EQ(wpn.Type(), 43);
  EXPECT_TRUE(IsWeaponImportant(&wpn));
  EXPECT_TRUE(wpn.Poisoned());
  EXPECT_FALSE(wpn.Cursed());
  EXPECT_EQ(wpn.Charges(), 14);
  EXPECT_FALSE(wpn.Broken());
  EXPECT_TRUE(wpn.Lit());
  // The charges are bits 10-13. Going from 14 to 15 adds bit 10, and the lit flag in bit 15 must
  // survive the value that is too large.
  wpn.SetCharges(0x1f);  // cut to its four bits
  EXPECT_EQ(wpn.Word(1), 0xbeab);

  TeleporterRecord t{};
  // The word is full up to bit 15, so the target level has a byte of its own.
  t.SetWord(1, static_cast<uint16_t>(3 | 7 << 5 | 2 << 10 | 1 << 12 | 3 << 13 | 1 << 15));
  t.b[5] = 9;
  EXPECT_EQ(t.TargetX(), 3);
  EXPECT_EQ(t.TargetY(), 7);
  EXPECT_EQ(t.Rotation(), 2);
  EXPECT_TRUE(t.AbsoluteFacing());
  EXPECT_EQ(t.Scope(), TS_EVERYTHING);
  EXPECT_TRUE(t.Sound());
  EXPECT_EQ(t.TargetLevel(), 9);

  MissileRecord mis{};
  // 300 - 256 = 44 is what remains.
  mis.SetEnergy(300);  // one byte
  EXPECT_EQ(mis.Energy(), 44);
  CloudRecord c{};
  // The low byte 0xb2 is type 50 plus bit 7 for the whole square; the high byte 0xc8 is 200.
  c.SetWord(1, 0xc8b2);
  EXPECT_EQ(c.Type(), 50);
  EXPECT_TRUE(c.WholeSquare());
  EXPECT_EQ(c.Strength(), 200);
}

// The kinds follow one another in one table: scroll 0, chest 1, potions from 2, weapons from 23,
// clothing from 69 and misc from 127 to 179. A type past the end of its run must give -1, as
// potion 21 would otherwise become 23, the first weapon.
TEST_F(RecordsTest, ObjectInfoIndexStaysInsideEachKindsRun) {
  struct Case {
    int32_t db;
    std::vector<uint8_t> bytes;
    int32_t index;
  };
  const Case cases[] = {
      {DB_SCROLL, {0xfe, 0xff, 0, 0, 0, 0}, 0},
      {DB_CHEST, {0xfe, 0xff, 0xfe, 0xff, 0, 0}, 1},
      {DB_CHEST, {0xfe, 0xff, 0xfe, 0xff, 2, 0}, -1},  // chest type 1 would be potion 0
      {DB_POTION, {0xfe, 0xff, 0x10, 20}, 22},
      {DB_POTION, {0xfe, 0xff, 0x10, 21}, -1},
      {DB_WEAPON, {0xfe, 0xff, 45, 0x80}, 68},
      {DB_WEAPON, {0xfe, 0xff, 46, 0}, -1},
      {DB_CLOTHING, {0xfe, 0xff, 57, 0}, 126},
      {DB_CLOTHING, {0xfe, 0xff, 58, 0}, -1},
      {DB_MISC, {0xfe, 0xff, 52, 0}, 179},
      {DB_MISC, {0xfe, 0xff, 0x7f, 0}, -1},  // past the 180-entry table
      {DB_DOOR, {0xfe, 0xff, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    const RN r = MakeObject(c.db, c.bytes);
    EXPECT_EQ(GetObjectInfoIndex(r), c.index) << "db " << c.db;
  }
  EXPECT_EQ(GetObjectInfoIndex(RNnul), -1);
  EXPECT_EQ(GetObjectInfoIndex(RNeof), -1);
  // Bad types and names are answered quietly, without a message box.
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

// The object-information table double: the base type is the info index, with
// a few entries given the special types.
int32_t TestObjectType(RN r) {
  const int32_t i = GetObjectInfoIndex(r);
  if (i < 0) return 255;
  // Pairs of info index and type: 0 is the scroll, 23 to 25 are weapons 0 to 2, and 127 and 128
  // are misc 0 and 1.
  static const int32_t special[][2] = {{0, 30}, {127, 0}, {128, 8}, {23, 4}, {24, 14}, {25, 30}};
  for (const auto& s : special)
    if (s[0] == i) return s[1];
  // Clothing 5 has index 69 + 5 = 74 and so gets type 174.
  return 100 + i;
}
// Charges 0 give 1 and charges 12 give 4, so a lit torch of base type 4 shows as 5 or 8.
int32_t TestTorchOffset(int32_t charges) { return 1 + charges / 4; }

TEST_F(RecordsTest, DisplayedObjectTypes) {
  gameTables.GetObjectType = TestObjectType;
  gameTables.TorchTypeOffset = TestTorchOffset;
  d.partyFacing = 3;
  struct Case {
    int32_t db;
    std::vector<uint8_t> bytes;
    int32_t shown;
  };
  // The last byte of a weapon case holds the lit flag and the charges: 0xb0 is lit with 12
  // charges, 0x3c unlit with 15.
  const Case cases[] = {
      {DB_MISC, {0xfe, 0xff, 0, 0}, 3},                // the compass shows the party's facing
      {DB_WEAPON, {0xfe, 0xff, 0, 0x3c}, 4},           // a torch that is not lit, whatever its charges
      {DB_WEAPON, {0xfe, 0xff, 0, 0x80}, 5},           // lit, charges 0: 4 + the table's first entry
      {DB_WEAPON, {0xfe, 0xff, 0, 0xb0}, 8},           // lit, charges 12
      {DB_SCROLL, {0xfe, 0xff, 0, 0, 1, 0}, 30},
      {DB_SCROLL, {0xfe, 0xff, 0, 0, 0, 0}, 31},
      {DB_MISC, {0xfe, 0xff, 1, 0x00}, 8},
      {DB_MISC, {0xfe, 0xff, 1, 0x40}, 9},              // misc 8 with a value in bits 14-15
      {DB_WEAPON, {0xfe, 0xff, 1, 0x00}, 14},
      {DB_WEAPON, {0xfe, 0xff, 1, 0x04}, 15},           // weapon 14 with charges
      {DB_WEAPON, {0xfe, 0xff, 2, 0x00}, 30},           // type 30 on a weapon: no scroll word to read
      {DB_CLOTHING, {0xfe, 0xff, 5, 0}, 174},
      {DB_DOOR, {0xfe, 0xff, 0, 0}, 255},
  };
  for (const Case& c : cases) {
    const RN r = MakeObject(c.db, c.bytes);
    EXPECT_EQ(GetDisplayedObjectType(r), c.shown) << "db " << c.db << " word " << int(c.bytes[3]);
  }
  EXPECT_EQ(GetDisplayedObjectType(RNnul), 255);
}

// Type 2 gets bits 5, 6 and 8, enough for both flags and a vertical size of 2; other types get
// none.
uint16_t TestMonsterFlags(int32_t type) { return type == 2 ? 0x0160 : 0; }

TEST_F(RecordsTest, MonsterTypeFlagsOfGroups) {
  gameTables.MonsterTypeFlags = TestMonsterFlags;
  const RN group = MakeObject(DB_MONSTER, {0xfe, 0xff, 0xfe, 0xff, 2});
  const RN plain = MakeObject(DB_MONSTER, {0xfe, 0xff, 0xfe, 0xff, 1});
  // The weapon also carries the number 2, but it must not be looked up as a monster type. Its size
  // is 1, which differs from both groups.
  const RN item = MakeObject(DB_WEAPON, {0xfe, 0xff, 2, 0});
  EXPECT_TRUE(IsMonsterNonMaterial(group));
  EXPECT_TRUE(IsMonsterLevitating(group));
  EXPECT_EQ(GetMonsterVerticalSize(group), 2);
  EXPECT_EQ(GetMonsterVerticalSize(plain), 0);
  EXPECT_FALSE(IsMonsterNonMaterial(item));
  EXPECT_EQ(GetMonsterVerticalSize(item), 1);
}

TEST_F(RecordsTest, NewObjectsStartWithTheirDefaults) {
  RN r = 0;
  NewMonsterGroup(r);
  // The remaining bytes are zero. The pairs fe ff are RNeof in memory order: the link to the next
  // object and, for groups and missiles, a second empty chain.
  const uint8_t group[16] = {0xfe, 0xff, 0xfe, 0xff};
  EXPECT_EQ(std::memcmp(GetRecordAddress(r), group, 16), 0);
  NewMissile(r);
  const uint8_t missile[8] = {0xfe, 0xff, 0xfe, 0xff};
  EXPECT_EQ(std::memcmp(GetRecordAddress(r), missile, 8), 0);
  NewActuator(r);
  const uint8_t actuator[10] = {0xfe, 0xff};
  EXPECT_EQ(std::memcmp(GetRecordAddress(r), actuator, 10), 0);

  // A full cloud database with no level to reclaim from: RNnul. (A reclaimed
  // record set up afresh: the reclaim tests.)
  Release();
  FillDatabase(DB_CLOUD, 1000);
  EXPECT_EQ(NewCloud(r), RNnul);
}

}  // namespace

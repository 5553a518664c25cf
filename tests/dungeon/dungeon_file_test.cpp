#include "dungeon/dungeon_file.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder/check_command.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/database.h"
#include "dungeon/extended_features.h"
#include "dungeon/game_memory.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/config.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "frame/recording.h"
#include "support/dungeon_file_writer.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"
#include "game/simulation_service.h"

namespace {

using vyrtest::BE16;
using vyrtest::DungeonForm;
using vyrtest::FileDungeon;
using vyrtest::FileLevel;
using Bytes = std::vector<uint8_t>;

// Record names of the small dungeon, in the order they are made.
enum : RN {
  kText = 1, kActuator, kDoor, kTeleporter, kGroup, kWeapon, kScroll, kChest, kMisc, kClothing, kPotion,
  kMissile, kCloud
};

// Two levels with every room type and one record of every database.
//   level 0 (4 x 3)       level 1 (3 x 2, depth 1, at x 1)
//   x0: stone open pit    x0: stairs-up open
//   x1: A     stairs door x1: C        closed pit
//   x2: tele  fwall B     x2: open     open
//   x3: fwall* open stone
// A: text, actuator; B: group (clothing), weapon, scroll, chest (potion),
// misc; the door and teleporter on their cells; C: missile, cloud.
FileDungeon SmallDungeon() {
  FileDungeon g;
  g.dungeonWord = 0x4242;
  g.headerByte5 = 0x5a;
  g.partyX = 1;
  g.partyY = 0;
  g.partyFacing = 2;
  FileLevel top;
  top.width = 4;
  top.height = 3;
  top.kept[0] = 1, top.kept[1] = 2, top.kept[2] = 3, top.kept[3] = 4;
  top.xOffset = 0;
  top.yOffset = 0;
  top.word5 = 2 | 1 << 8;              // list 1: 2, list 2: 1
  top.word6 = 1 | 2 << 4 | 3 << 12;    // list 3: 1, two monster types, experience 3
  top.word7 = 0xab | 2 << 8 | 5 << 12; // door types 2 and 5; the low byte kept
  top.cells = {0x00, 0x20, 0x48, 0x30, 0x60, 0x9c, 0xb8, 0xc0, 0x30, 0xc1, 0x20, 0x00};
  top.trailer = {3, 7, 1, 2, 4, 6};
  FileLevel low;
  low.width = 3;
  low.height = 2;
  low.depth = 1;
  low.xOffset = 1;
  low.cells = {0x64, 0x20, 0x30, 0x40, 0x20, 0x20};
  g.levels = {top, low};
  g.textOffsets = {0, 2};
  g.packedWords = {0x1234, 0x001f, 0x7c00};

  g.Add(DB_TEXT, BE16({kActuator, 1 | 1 << 3}), 1);
  g.Add(DB_ACTUATOR, {0xff, 0xfe, 0x02, 0x83, 0x02, 0x14, 0x08, 0x90, 0x05, 0x00}, 2);
  g.Add(DB_DOOR, BE16({RNeof, 0x0161}));
  g.Add(DB_TELEPORTER, BE16({RNeof, 2 | 1 << 5 | 1 << 10 | 1 << 12 | 3 << 13 | 1 << 15, 1 << 8}));
  g.Add(DB_MONSTER, {0, kWeapon, 0, kClothing, 3 | 1 << 5, 0xe4, 0, 40, 0, 35, 0, 0, 0, 0, 0x02, 0x22}, 3);
  g.Add(DB_WEAPON, BE16({kScroll, 8 | 1 << 8 | 3 << 10}));
  g.Add(DB_SCROLL, BE16({kChest, kText, 1}));
  g.Add(DB_CHEST, {0, kMisc, 0, kPotion, 0, 0, 0xab, 0xcd});
  g.Add(DB_MISC, BE16({RNeof, 5 | 2 << 14}));
  g.Add(DB_CLOTHING, BE16({RNeof, 12 | 1 << 7}));
  g.Add(DB_POTION, BE16({RNeof, 100 | 6 << 8}));
  g.Add(DB_MISSILE, {0, kCloud, 0xff, 0x83, 50, 7, 0, 0});
  g.Add(DB_CLOUD, BE16({RNeof, 2 | 1 << 7 | 100 << 8}));
  // The store's block 0, empty; two spare records.
  Bytes store = BE16({RNeof, 0});
  store.resize(256, 0);
  g.records[DB_STORE] = store;
  g.records[DB_SPARE12] = {0x12, 0x34};
  g.records[DB_SPARE13] = {0x56, 0x78};
  g.objectList = {kText, kDoor, kTeleporter, kGroup, kMissile, RNnul, RNnul};
  return g;
}

// What a load leaves in memory, for comparing loads.
struct Snapshot {
  Bytes header, descriptors, firstColumn, columnIndex, objectList, textOffsets, texts, map, indexDB;
  std::vector<uint16_t> indexRecord;
  Bytes databases[kDatabaseCount];
  std::vector<CellFlags> cells;
  int32_t party[4] = {};
  bool operator==(const Snapshot&) const = default;
};

Bytes Copy(const uint8_t* p, size_t n) { return p ? Bytes(p, p + n) : Bytes(); }

Snapshot Take() {
  Snapshot s;
  const int32_t levels = LevelCount();
  s.header = Copy(d.dungeonHeader, kDungeonHeaderSize);
  s.descriptors = Copy(d.levelDescriptors, 16 * static_cast<size_t>(levels));
  s.firstColumn = Copy(d.levelFirstColumn, 2 * static_cast<size_t>(levels));
  s.columnIndex = Copy(d.columnFirstObject, 2 * static_cast<size_t>(d.columnCount));
  s.objectList = Copy(d.objectList, 2 * static_cast<size_t>(ObjectListSize()));
  s.textOffsets = Copy(d.textOffsets, 4 * static_cast<size_t>(LoadWord(d.dungeonHeader + 6)));
  s.texts = Copy(d.packedTexts, 2 * static_cast<size_t>(d.packedTextWordCount));
  s.map = Copy(d.mapData, fileSettings.mapDataSize);
  s.indexDB = Copy(ObjectIndirectIndex.objectIndexDB, static_cast<size_t>(ObjectIndirectIndex.objectIndexCount));
  for (int32_t e = 0; e < ObjectIndirectIndex.objectIndexCount; ++e)
    s.indexRecord.push_back(ObjectIndirectIndex.objectIndexRecord[e]);
  for (int32_t db = 0; db < kDatabaseCount; ++db)
    s.databases[db] = Copy(DatabaseTable.base[db], static_cast<size_t>(DatabaseTable.count[db] * kRecordSize[db]));
  // The cells through the column pointers, so that they are checked too.
  for (int32_t level = 0; level < levels; ++level)
    for (int32_t x = 0; x < LevelWidth(level); ++x)
      for (int32_t y = 0; y < LevelHeight(level); ++y) s.cells.push_back(GetCellFlagsOnLevel(level, x, y));
  s.party[0] = d.partyX, s.party[1] = d.partyY, s.party[2] = d.partyFacing, s.party[3] = d.partyLevel;
  return s;
}

std::vector<RN> Chain(RN first) {
  std::vector<RN> out;
  for (RN r = first; r != RNeof && out.size() < 100; r = NextObject(r)) out.push_back(r);
  return out;
}

int32_t growCalls[8];
int32_t growCount = 0;
int32_t resets = 0;
void RecordGrow(int32_t n) {
  if (growCount < 8) growCalls[growCount] = n;
  ++growCount;
}
int32_t FixedCapacity() { return 1000; }
void RecordReset() { ++resets; }

class DungeonFileTest : public vyrtest::FrameTest {
 protected:
  vyrtest::TempDir dir;

  void SetUp() override {
    FrameTest::SetUp();
    ConstructKeyedRecordStore();
    std::memset(d.tablesItem559.spareRecordCounts, 0, sizeof d.tablesItem559.spareRecordCounts);
    d.dungeonHeader = nullptr;
    d.objectList = nullptr;
    d.textOffsets = d.packedTexts = nullptr;
    growCount = resets = 0;
  }
  void TearDown() override {
    ReleaseLoadedDungeon();
    ResetExtendedFeatures();
    ClearFatalError();
    FrameTest::TearDown();
  }

  // Loads the bytes as a new game's dungeon file: ReadDungeon's result.
  int32_t Load(const Bytes& file) {
    ClearFatalError();
    dir.Write("dungeon.dat", std::string(file.begin(), file.end()));
    const int handle = OpenFile("dungeon.dat", "rb");
    EXPECT_GE(handle, 1);
    d.gameFile = static_cast<int16_t>(handle);
    d.newGame = 1;
    const int32_t result = ReadDungeon();
    CloseFile(handle);
    return result;
  }
  int32_t Load(const FileDungeon& g, DungeonForm form = DungeonForm::kPlain) {
    return Load(vyrtest::WriteDungeonFile(g, form));
  }
  std::string LastBox() {
    const std::vector<std::string> boxes = vyrtest::BoxTexts();
    return boxes.empty() ? "" : boxes.back();
  }
};

// ---- a good file ------------------------------------------------------------------------

TEST_F(DungeonFileTest, SmallDungeonLoadsFieldByField) {
  ASSERT_EQ(Load(SmallDungeon()), 1) << DungeonReadError();
  EXPECT_TRUE(DungeonReadError().empty());
  EXPECT_EQ(fileSettings.dungeonVersion, 'B');

  // Header: words in memory order; 300 free list entries added; map size in the section.
  EXPECT_EQ(LoadWord(d.dungeonHeader), 0x4242);
  EXPECT_EQ(LoadWord(d.dungeonHeader + 2), 0);
  EXPECT_EQ(d.dungeonHeader[4], 0x5a);
  EXPECT_EQ(LevelCount(), 2);
  EXPECT_EQ(LoadWord(d.dungeonHeader + 6), 2);
  EXPECT_EQ(ObjectListSize(), 7 + kNewGameObjectListEntries);
  const int32_t counts[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int32_t db = 0; db < kDatabaseCount; ++db) {
    EXPECT_EQ(DatabaseTable.count[db], counts[db]) << db;
    EXPECT_EQ(LoadWord(d.dungeonHeader + 12 + 2 * db), counts[db]) << db;
  }
  EXPECT_EQ(d.partyX, 1);
  EXPECT_EQ(d.partyY, 0);
  EXPECT_EQ(d.partyFacing, 2);
  EXPECT_EQ(d.partyLevel, 0);

  // Levels.
  EXPECT_EQ(fileSettings.mapDataSize, 12u + 6 + 6);
  EXPECT_EQ(LevelWidth(0), 4);
  EXPECT_EQ(LevelHeight(0), 3);
  EXPECT_EQ(LevelWidth(1), 3);
  EXPECT_EQ(LevelHeight(1), 2);
  EXPECT_EQ(LevelDepth(1), 1);
  EXPECT_EQ(LevelXOffset(1), 1);
  EXPECT_EQ(LevelYOffset(1), 0);
  const uint8_t* top = LevelDescriptor(0);
  EXPECT_EQ(Bytes(top + 2, top + 6), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(LevelGraphicListLength(0, 0), 2);
  EXPECT_EQ(LevelGraphicListLength(0, 1), 1);
  EXPECT_EQ(LevelGraphicListLength(0, 2), 1);
  EXPECT_EQ(LevelMonsterTypeCount(0), 2);
  EXPECT_EQ(top[13] >> 4, 3);  // experience multiplier
  EXPECT_EQ(top[14], 0xab);
  EXPECT_EQ(top[15], 2 | 5 << 4);
  EXPECT_EQ(Bytes(LevelTrailer(0), LevelTrailer(0) + 6), (Bytes{3, 7, 1, 2, 4, 6}));
  EXPECT_EQ(LevelFirstColumn(1), 4);
  EXPECT_EQ(d.columnCount, 7);
  const CellFlags topCells[4][3] = {{0x00, 0x20, 0x48}, {0x30, 0x60, 0x9c}, {0xb8, 0xc0, 0x30}, {0xc1, 0x20, 0x00}};
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(GetCellFlagsOnLevel(0, x, y), topCells[x][y]) << x << "," << y;
  EXPECT_EQ(RoomTypeOf(GetCellFlagsOnLevel(0, 2, 1)), ROOM_FALSEWALL);
  EXPECT_EQ(GetCellFlagsOnLevel(1, 0, 0), 0x64);
  EXPECT_EQ(GetCellFlagsOnLevel(1, 1, 1), 0x40);
  EXPECT_EQ(GetCellFlagsOnLevel(1, 2, 1), 0x20);
  const int32_t columnStarts[7] = {0, 0, 2, 4, 4, 4, 5};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(ColumnFirstObject(c), columnStarts[c]) << c;

  // Chains, positions and containers.
  EXPECT_EQ(Chain(GetFirstObjectOnLevel(0, 1, 0)), (std::vector<RN>{kText, kActuator}));
  EXPECT_EQ(Chain(GetFirstObjectOnLevel(0, 1, 2)), (std::vector<RN>{kDoor}));
  EXPECT_EQ(Chain(GetFirstObjectOnLevel(0, 2, 0)), (std::vector<RN>{kTeleporter}));
  EXPECT_EQ(Chain(GetFirstObjectOnLevel(0, 2, 2)), (std::vector<RN>{kGroup, kWeapon, kScroll, kChest, kMisc}));
  EXPECT_EQ(Chain(GetFirstObjectOnLevel(1, 1, 0)), (std::vector<RN>{kMissile, kCloud}));
  for (int32_t e = 5; e < ObjectListSize(); ++e) EXPECT_EQ(ObjectListEntry(e), RNnul) << e;
  EXPECT_EQ(GetObjectPosition(kText), 1);
  EXPECT_EQ(GetObjectPosition(kActuator), 2);
  EXPECT_EQ(GetObjectPosition(kGroup), 3);

  // One record of every database, field by field.
  const DoorRecord* door = GetDoorRecord(kDoor);
  EXPECT_EQ(door->DoorType(), 1);
  EXPECT_TRUE(door->OpensUpwards());
  EXPECT_TRUE(door->CanBeBashed());
  EXPECT_TRUE(door->HasButton());
  EXPECT_FALSE(door->FireballOpens());
  const TeleporterRecord* tele = GetTeleporterRecord(kTeleporter);
  EXPECT_EQ(tele->TargetX(), 2);
  EXPECT_EQ(tele->TargetY(), 1);
  EXPECT_EQ(tele->Rotation(), 1);
  EXPECT_TRUE(tele->AbsoluteFacing());
  EXPECT_EQ(tele->Scope(), TS_EVERYTHING);
  EXPECT_TRUE(tele->Sound());
  EXPECT_EQ(tele->TargetLevel(), 1);
  const TextRecord* text = GetTextRecord(kText);
  EXPECT_TRUE(text->Visible());
  EXPECT_EQ(text->TextIndex(), 1);
  const ActuatorRecord* act = GetActuatorRecord(kActuator);
  EXPECT_EQ(act->Type(), 3);
  EXPECT_EQ(act->Value(), 5);
  EXPECT_TRUE(act->OnceOnly());
  EXPECT_EQ(act->Action(), AA_TOGGLE);
  EXPECT_EQ(act->Delay(), 4);
  EXPECT_EQ(act->TargetPosition(), 1);
  EXPECT_EQ(act->TargetX(), 2);
  EXPECT_EQ(act->TargetY(), 1);
  EXPECT_EQ(act->ParameterHighBits(), 5);
  const MonsterRecord* group = GetMonsterRecord(kGroup);
  EXPECT_EQ(group->Possessions(), kClothing);
  EXPECT_EQ(group->MonsterType(), 3);
  EXPECT_EQ(group->KillCounter(), 1);
  EXPECT_EQ(group->GroupIndex(), 0xe4);
  EXPECT_EQ(group->HitPoints(0), 40);
  EXPECT_EQ(group->HitPoints(1), 35);
  EXPECT_EQ(group->FearFactor(), 2);
  EXPECT_EQ(group->IndexOfLastMonster(), 1);
  EXPECT_EQ(group->Facing(), 2);
  const WeaponRecord* weapon = GetWeaponRecord(kWeapon);
  EXPECT_EQ(weapon->Type(), 8);
  EXPECT_TRUE(weapon->Cursed());
  EXPECT_EQ(weapon->Charges(), 3);
  EXPECT_EQ(GetClothingRecord(kClothing)->Type(), 12);
  EXPECT_TRUE(GetClothingRecord(kClothing)->Important());
  EXPECT_EQ(GetScrollRecord(kScroll)->Word(1), kText);
  EXPECT_TRUE(GetScrollRecord(kScroll)->ShownAsType30());
  EXPECT_EQ(GetPotionRecord(kPotion)->Power(), 100);
  EXPECT_EQ(GetPotionRecord(kPotion)->Type(), 6);
  const ChestRecord* chest = GetChestRecord(kChest);
  EXPECT_EQ(chest->Contents(), kPotion);
  EXPECT_EQ(chest->b[6], 0xab);
  EXPECT_EQ(chest->b[7], 0xcd);
  EXPECT_EQ(GetMiscRecord(kMisc)->Type(), 5);
  EXPECT_EQ(GetMiscRecord(kMisc)->Charges(), 2);
  const MissileRecord* missile = GetMissileRecord(kMissile);
  EXPECT_EQ(missile->Object(), RNspell + 3);
  EXPECT_EQ(missile->Energy(), 50);
  EXPECT_EQ(missile->Attack(), 7);
  const CloudRecord* cloud = GetCloudRecord(kCloud);
  EXPECT_EQ(cloud->Type(), 2);
  EXPECT_TRUE(cloud->WholeSquare());
  EXPECT_EQ(cloud->Strength(), 100);
  EXPECT_EQ(RecordAddress(DatabaseTable, DB_SPARE12, 0)[0], 0x12);
  EXPECT_EQ(RecordAddress(DatabaseTable, DB_SPARE13, 0)[1], 0x78);

  // Texts stay as the file holds them; the store is open and usable.
  EXPECT_EQ(d.packedTextWordCount, 3u);
  EXPECT_EQ(Bytes(d.packedTexts, d.packedTexts + 6), (Bytes{0x12, 0x34, 0x00, 0x1f, 0x7c, 0x00}));
  uint32_t offset1;
  std::memcpy(&offset1, d.textOffsets + 4, 4);
  EXPECT_EQ(offset1, 2u);
  ASSERT_TRUE(KeyedRecordStoreExists());
  const int32_t words[1] = {77};
  EXPECT_TRUE(StoreKeyedRecord(KEY_EMPTY_CHEST_WEIGHT, words, 1));
  int32_t* found = nullptr;
  EXPECT_EQ(FindKeyedRecord(KEY_EMPTY_CHEST_WEIGHT, &found), 1);
}

// The parse reads and checks without touching the game: no dungeon in the
// game record, no record file, no timers. The install does those; a file the
// parse refuses never reaches them.
TEST_F(DungeonFileTest, TheParseTouchesNothingAndTheInstallDoesTheRest) {
  simulation.GrowTimerQueue = RecordGrow;
  simulation.TimerQueueCapacity = FixedCapacity;
  simulation.ResetTimerQueue = RecordReset;
  recordOnStart = true;
  ArmRecordLineQueue();
  const Bytes file = vyrtest::WriteDungeonFile(SmallDungeon(), DungeonForm::kCompressed);
  dir.Write("dungeon.dat", std::string(file.begin(), file.end()));
  const int handle = OpenFile("dungeon.dat", "rb");
  ASSERT_GE(handle, 1);
  DungeonPartForm form;
  form.newGame = true;
  const DungeonParse parsed = ParseDungeonFile(handle, form);
  CloseFile(handle);
  ASSERT_TRUE(parsed.image) << parsed.error;
  EXPECT_EQ(parsed.image->LevelCount(), 2);
  EXPECT_TRUE(parsed.image->compressed);
  EXPECT_EQ(d.dungeonHeader, nullptr);
  EXPECT_EQ(d.levelColumns, nullptr);
  for (int32_t db = 0; db < kDatabaseCount; ++db) EXPECT_EQ(DatabaseTable.base[db], nullptr) << db;
  EXPECT_EQ(growCount + resets, 0);
  EXPECT_FALSE(IsRecording());

  ASSERT_TRUE(InstallDungeon(*parsed.image, true)) << DungeonReadError();
  EXPECT_NE(d.dungeonHeader, nullptr);
  EXPECT_EQ(LevelCount(), 2);
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(IsRecording());
  CloseRecordFile();

  // A damaged dungeon read by ReadDungeon stops at the parse.
  ReleaseLoadedDungeon();
  growCount = resets = 0;
  FileDungeon bad = SmallDungeon();
  bad.partyX = 9;
  EXPECT_EQ(Load(bad), 0);
  EXPECT_EQ(growCount + resets, 0);
  EXPECT_FALSE(IsRecording());
  recordOnStart = false;
}

TEST_F(DungeonFileTest, NewGameAddsFreeRecordsAndSizesTheTimerQueue) {
  d.tablesItem559.spareRecordCounts[DB_WEAPON] = 3;
  d.tablesItem559.spareRecordCounts[DB_MONSTER] = 5;
  d.tablesItem559.spareRecordCounts[DB_CLOUD] = 2;
  simulation.GrowTimerQueue = RecordGrow;
  simulation.TimerQueueCapacity = FixedCapacity;
  simulation.ResetTimerQueue = RecordReset;
  ASSERT_EQ(Load(SmallDungeon()), 1) << DungeonReadError();
  EXPECT_EQ(DatabaseTable.count[DB_WEAPON], 4);
  EXPECT_EQ(LoadWord(d.dungeonHeader + 12 + 2 * DB_WEAPON), 4);
  for (int32_t n = 1; n < 4; ++n) EXPECT_EQ(LoadWord(RecordAddress(DatabaseTable, DB_WEAPON, n)), RNnul) << n;
  EXPECT_EQ(GetWeaponRecord(kWeapon)->Type(), 8);  // the file's record is converted, the free ones are not
  // A new weapon takes a free record without growing the database.
  RN r = RNnul;
  EXPECT_NE(NewRecord(DatabaseTable, r, DB_WEAPON, false), RNnul);
  EXPECT_EQ(DatabaseTable.count[DB_WEAPON], 4);
  EXPECT_EQ(resets, 1);
  ASSERT_EQ(growCount, 4);
  EXPECT_EQ(growCalls[0], 100);
  EXPECT_EQ(growCalls[1], 6 + 1000);  // monster groups
  EXPECT_EQ(growCalls[2], 1 + 1000);  // missiles
  EXPECT_EQ(growCalls[3], 3 + 1000);  // clouds
}

TEST_F(DungeonFileTest, PlainCompressedAndEncipheredFormsLoadAlike) {
  ASSERT_EQ(Load(SmallDungeon(), DungeonForm::kPlain), 1) << DungeonReadError();
  EXPECT_FALSE(LastDungeonCompressed());
  const Snapshot plain = Take();
  for (DungeonForm form : {DungeonForm::kCompressed, DungeonForm::kEnciphered, DungeonForm::kCompressedEnciphered}) {
    d.dungeonIdentity = 0;
    ASSERT_EQ(Load(SmallDungeon(), form), 1) << static_cast<int>(form) << ": " << DungeonReadError();
    EXPECT_TRUE(Take() == plain) << static_cast<int>(form);
    const bool compressed = form != DungeonForm::kEnciphered;
    EXPECT_EQ(LastDungeonCompressed(), compressed);
    EXPECT_EQ(fileSettings.loadedEnciphered, form != DungeonForm::kCompressed);
    if (compressed) {
      EXPECT_EQ(static_cast<uint16_t>(d.dungeonIdentity), 0x1234);
    }
    EXPECT_EQ(d.dungeonCompressed, 0);
    EXPECT_EQ(d.unpackedCursor, nullptr);
  }
}

TEST_F(DungeonFileTest, DungeonPartWrittenBackReadsBackIdentically) {
  FileDungeon g = SmallDungeon();
  g.flagsA = kSavedFlagsA;
  ASSERT_EQ(Load(g), 1) << DungeonReadError();
  const Snapshot first = Take();
  auto save = [&](const char* name) {
    const int out = CreateFile(name, "wb", false);
    EXPECT_GE(out, 1);
    d.gameFile = static_cast<int16_t>(out);
    EXPECT_TRUE(WriteExtendedFeatures(out));
    EXPECT_TRUE(WriteDungeonPart());
    CloseFile(out);
  };
  save("saved.dat");
  // Read back as a saved game: the section first, then the dungeon part as it stands.
  const int in = OpenFile("saved.dat", "rb");
  ASSERT_GE(in, 1);
  ASSERT_GT(ReadExtendedFeatures(in), 0);
  d.gameFile = static_cast<int16_t>(in);
  d.newGame = 0;
  ASSERT_EQ(ReadDungeon(), 1) << DungeonReadError();
  CloseFile(in);
  EXPECT_TRUE(Take() == first);
  save("again.dat");
  EXPECT_EQ(dir.Read("again.dat"), dir.Read("saved.dat"));
}

TEST_F(DungeonFileTest, MapLargerThan64KLoadsInEveryForm) {
  const FileDungeon g = vyrtest::GeneratedDungeon(64, 32, 32, 20);
  ASSERT_GT(vyrtest::MapDataSize(g), 65536u);
  ASSERT_EQ(Load(g), 1) << DungeonReadError();
  EXPECT_EQ(fileSettings.mapDataSize, vyrtest::MapDataSize(g));
  // The last levels lie beyond 64 KB: their cells and lists are where the file put them.
  for (int32_t level : {0, 61, 63}) {
    const FileLevel& l = g.levels[static_cast<size_t>(level)];
    for (int32_t x = 0; x < 32; ++x)
      for (int32_t y = 0; y < 32; ++y)
        ASSERT_EQ(GetCellFlagsOnLevel(level, x, y), l.cells[static_cast<size_t>(x * 32 + y)]) << level;
    EXPECT_EQ(Bytes(LevelTrailer(level), LevelTrailer(level) + l.trailer.size()), l.trailer);
  }
  EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, 1 + 64 * 20 * 3);
  const Snapshot plain = Take();
  ASSERT_EQ(Load(g, DungeonForm::kCompressed), 1) << DungeonReadError();
  EXPECT_TRUE(Take() == plain);
}

TEST_F(DungeonFileTest, LoadingAgainAndReleasingFreeTheEarlierDungeon) {
  RegisterDungeonMemoryReleases();
  ASSERT_EQ(Load(SmallDungeon()), 1);
  ASSERT_EQ(Load(SmallDungeon(), DungeonForm::kCompressed), 1);  // the first one's blocks go (the leak check sees)
  FreeGameMemory();
  EXPECT_EQ(d.dungeonHeader, nullptr);
  EXPECT_EQ(d.mapData, nullptr);
  EXPECT_EQ(d.levelColumns, nullptr);
  EXPECT_EQ(d.objectList, nullptr);
  EXPECT_EQ(DatabaseTable.base[DB_WEAPON], nullptr);
  ClearGameMemoryReleases();
}

// ---- forms not read yet -------------------------------------------------------------------

// The older forms are converted (the builder's files of every form are
// loaded by the cross-check tests); a version that names no form is refused.
TEST_F(DungeonFileTest, AnUnknownVersionIsRefusedWithAMessage) {
  FileDungeon g = SmallDungeon();
  g.version = '0';
  vyrtest::Headless().boxes.clear();
  EXPECT_EQ(Load(vyrtest::WriteDungeonFile(g, DungeonForm::kPlain)), 0);
  EXPECT_NE(DungeonReadError().find("unknown version"), std::string::npos) << DungeonReadError();
  EXPECT_EQ(LastBox(), DungeonReadError());
  EXPECT_EQ(d.dungeonHeader, nullptr);
}

// ---- damaged and hostile files -------------------------------------------------------------

TEST_F(DungeonFileTest, EveryFaultOfTheContentsIsRefusedByName) {
  struct Case {
    const char* name;
    std::function<void(FileDungeon&)> change;
    const char* text;  // part of the message
  };
  const Case cases[] = {
      {"no level", [](FileDungeon& g) { g.levels.clear(); g.objectList.clear(); g.records[DB_TELEPORTER].clear(); },
       "0 levels"},
      {"65 levels", [](FileDungeon& g) { g.levels.resize(65, g.levels[1]); }, "65 levels"},
      {"too many texts", [](FileDungeon& g) { g.textOffsets.assign(16384, 0); }, "16384 texts"},
      {"database above its limit", [](FileDungeon& g) { g.records[DB_CLOUD].resize(4 * 1100, 0xff); },
       "Database 15 holds 1100"},
      {"object list too long for a new game", [](FileDungeon& g) { g.objectList.resize(65300, RNnul); },
       "object list"},
      {"level beyond the map", [](FileDungeon& g) { g.levels[1].word6 = 15 << 4; }, "Level 1 lies outside"},
      {"party outside level 0", [](FileDungeon& g) { g.partyX = 9; }, "party starts outside"},
      {"cell flag without an entry", [](FileDungeon& g) { g.levels[1].cells[4] |= 0x10; },
       "The chain of level 1 (2, 0) has no first object in the object list"},
      {"entry without a cell", [](FileDungeon& g) { g.objectList.push_back(kDoor); g.objectList.push_back(RNnul); },
       "belongs to no cell"},
      {"chain loops", [](FileDungeon& g) { g.records[DB_MISC][0] = 0; g.records[DB_MISC][1] = kGroup; },
       "The chain of level 0 (2, 2) meets object 5, which is already in a chain"},
      {"chain names a bad RN", [](FileDungeon& g) { g.records[DB_MISC][0] = 0; g.records[DB_MISC][1] = 200; },
       "The chain of level 0 (2, 2) holds the name 200, which names no object"},
      {"two chains share an object", [](FileDungeon& g) { g.records[DB_CLOUD][0] = 0; g.records[DB_CLOUD][1] = kDoor; },
       "The chain of level 1 (1, 0) meets object 3, which is already in a chain"},
      {"contents loop into a cell", [](FileDungeon& g) { g.records[DB_POTION][0] = 0; g.records[DB_POTION][1] = kMisc; },
       "The contents of a monster group or chest meets object 9, which is already in a chain"},
      {"chain holds a free record", [](FileDungeon& g) { g.records[DB_MISC][0] = 0xff; g.records[DB_MISC][1] = 0xff; g.records[DB_SCROLL][1] = kMisc; },
       "The chain of level 0 (2, 2) holds object 9, which is a free record or cannot lie in a chain"},
      {"index entry beyond its database", [](FileDungeon& g) { g.indexRecord[kPotion] = 5; }, "index entry 11"},
      {"teleporter beyond the dungeon", [](FileDungeon& g) { g.records[DB_TELEPORTER][4] = 2; }, "Teleporter 0"},
      {"teleporter beyond its level", [](FileDungeon& g) { g.records[DB_TELEPORTER][3] = 0x25; }, "Teleporter 0"},
      {"text record beyond the texts", [](FileDungeon& g) { g.records[DB_TEXT][3] = 9 << 3; }, "Text record 0"},
      {"text offset beyond the words", [](FileDungeon& g) { g.textOffsets[1] = 3; }, "Text 1"},
      {"text without an end", [](FileDungeon& g) { g.packedWords[2] = 0x0001; }, "Text 1"},
      {"scroll names no text", [](FileDungeon& g) { g.records[DB_SCROLL][3] = kDoor; }, "Scroll 0"},
      {"monster type beyond the table", [](FileDungeon& g) { g.records[DB_MONSTER][4] = 30; }, "type 30"},
      {"damaged store", [](FileDungeon& g) { g.records[DB_STORE][3] = 9; }, "keyed record store"},
      {"missile carries a taken object", [](FileDungeon& g) { g.records[DB_MISSILE][2] = 0; g.records[DB_MISSILE][3] = kDoor; },
       "A missile meets object 3, which is already in a chain"},
  };
  for (const Case& c : cases) {
    FileDungeon g = SmallDungeon();
    c.change(g);
    vyrtest::Headless().boxes.clear();
    EXPECT_EQ(Load(g), 0) << c.name;
    EXPECT_NE(DungeonReadError().find(c.text), std::string::npos) << c.name << ": " << DungeonReadError();
    EXPECT_EQ(LastBox(), DungeonReadError()) << c.name;
    EXPECT_EQ(d.dungeonHeader, nullptr) << c.name;
    EXPECT_EQ(d.objectList, nullptr) << c.name;
  }
}

TEST_F(DungeonFileTest, WrongColumnIndexIsRefused) {
  Bytes file = vyrtest::WriteDungeonFile(SmallDungeon(), DungeonForm::kPlain);
  // The column index follows the section, the header and two descriptors;
  // column 2 goes from 2 to 3, and the check word follows the change.
  const size_t at = file.size() - vyrtest::WriteDungeonData(SmallDungeon()).size() + 44 + 32 + 2 * 2 + 1;
  ASSERT_EQ(file[at], 2);
  file[at] = 3;
  file[file.size() - 1] = static_cast<uint8_t>(file[file.size() - 1] + 1);
  if (file[file.size() - 1] == 0) file[file.size() - 2]++;
  EXPECT_EQ(Load(file), 0);
  EXPECT_NE(DungeonReadError().find("column index is wrong at level 0, column 2"), std::string::npos)
      << DungeonReadError();
}

TEST_F(DungeonFileTest, CheckWordIsRequiredAndMustMatch) {
  Bytes file = vyrtest::WriteDungeonFile(SmallDungeon(), DungeonForm::kPlain);
  file.pop_back();
  file.pop_back();
  EXPECT_EQ(Load(file), 0);
  EXPECT_NE(DungeonReadError().find("no check word"), std::string::npos) << DungeonReadError();
  file = vyrtest::WriteDungeonFile(SmallDungeon(), DungeonForm::kPlain);
  file.back() ^= 1;
  EXPECT_EQ(Load(file), 0);
  EXPECT_NE(DungeonReadError().find("check word does not match"), std::string::npos) << DungeonReadError();
  EXPECT_TRUE(vyrtest::BoxTexts().empty());  // the caller reports damage of this kind
}

TEST_F(DungeonFileTest, CompressedSizesThatTheDataCannotHoldAreRefused) {
  Bytes file = vyrtest::WriteDungeonFile(SmallDungeon(), DungeonForm::kCompressed);
  const size_t preamble = file.size() - vyrtest::CompressBytes(vyrtest::WriteDungeonData(SmallDungeon())).size() - 8;
  for (uint32_t size : {0u, 0xffffffffu, 0x10000u}) {
    Bytes f = file;
    for (int i = 0; i < 4; ++i) f[preamble + 2 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
    EXPECT_EQ(Load(f), 0) << size;
    EXPECT_FALSE(DungeonReadError().empty());
  }
}

// Every prefix of a good file, plain and compressed: refused, never read past.
TEST_F(DungeonFileTest, TruncationSweep) {
  for (DungeonForm form : {DungeonForm::kPlain, DungeonForm::kCompressed}) {
    const Bytes file = vyrtest::WriteDungeonFile(SmallDungeon(), form);
    // A compressed file may lose its padding and spare word and still hold every code.
    const size_t padding = form == DungeonForm::kCompressed ? 4 : 0;
    for (size_t n = 0; n < file.size(); ++n) {
      const int32_t result = Load(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n)));
      if (n + padding < file.size()) {
        ASSERT_EQ(result, 0) << n;
        ASSERT_EQ(d.dungeonHeader, nullptr) << n;
      } else if (result == 1) {
        ASSERT_EQ(ValidateLoadedDungeon(), "") << n;
      }
    }
    ASSERT_EQ(Load(file), 1);
  }
}

// One byte changed at every offset: a clear refusal or a good load.
TEST_F(DungeonFileTest, SingleByteDamageSweep) {
  for (DungeonForm form : {DungeonForm::kPlain, DungeonForm::kCompressed}) {
    const Bytes file = vyrtest::WriteDungeonFile(SmallDungeon(), form);
    int refused = 0;
    for (size_t i = 0; i < file.size(); ++i) {
      for (uint8_t flip : {0x01, 0xff}) {
        Bytes f = file;
        f[i] ^= flip;
        const int32_t result = Load(f);
        if (result == 0) {
          ++refused;
          ASSERT_TRUE(!DungeonReadError().empty() || FatalErrorPending()) << i;
          ASSERT_EQ(d.dungeonHeader, nullptr) << i;
        } else {
          ASSERT_EQ(ValidateLoadedDungeon(), "") << i;
        }
      }
    }
    EXPECT_GT(refused, 0);
  }
}

TEST(DecompressDungeonTest, CodesAcrossWordsAndTheEndOfTheStream) {
  // 65535 bytes of every kind of code, so that codes straddle every bit position.
  Bytes data(65535);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7919) % 97 < 60 ? i % 4 : (i * 31) % 251);
  const Bytes packed = vyrtest::CompressBytes(data);
  Bytes out(data.size());
  ASSERT_TRUE(DecompressDungeon(packed.data(), static_cast<int32_t>(packed.size()), out.data(), 65535));
  EXPECT_EQ(out, data);
  // A stream cut short gives up instead of reading on.
  const int32_t cut = static_cast<int32_t>(packed.size()) / 2;
  Bytes head(packed.begin(), packed.begin() + cut);
  EXPECT_FALSE(DecompressDungeon(head.data(), cut, out.data(), 65535));
  EXPECT_FALSE(DecompressDungeon(head.data(), 19, out.data(), 1));
  // Table codes: 0 01 -> table[1]; 10 0010 -> table[6]; 11 then a literal 0x5a.
  Bytes small(20);
  for (int i = 0; i < 20; ++i) small[static_cast<size_t>(i)] = static_cast<uint8_t>(0xa0 + i);
  // bits: 001 100010 11 01011010 -> 0011 0001 0110 1011 010(0 0000)
  small.insert(small.end(), {0x31, 0x6b, 0x40});
  Bytes three(3);
  ASSERT_TRUE(DecompressDungeon(small.data(), static_cast<int32_t>(small.size()), three.data(), 3));
  EXPECT_EQ(three, (Bytes{0xa1, 0xa6, 0x5a}));
}

// ---- vyrdata check ---------------------------------------------------------------------------

TEST_F(DungeonFileTest, CheckCommandSummarisesOrNamesTheFault) {
  const std::string good = dir.Write("good.dat", [] {
    const Bytes b = vyrtest::WriteDungeonFile(SmallDungeon(), DungeonForm::kCompressed);
    return std::string(b.begin(), b.end());
  }());
  std::string arg = good;
  char* argv[] = {arg.data()};
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunCheckCommand(1, argv), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("version B, compressed"), std::string::npos) << out;
  EXPECT_NE(out.find("level 1: 3 x 2, depth 1, at (1, 0)"), std::string::npos) << out;
  EXPECT_NE(out.find("weapon 1"), std::string::npos) << out;
  EXPECT_NE(out.find("texts: 2 (3 packed words)"), std::string::npos) << out;
  EXPECT_NE(out.find("start: level 0 (1, 0) facing south"), std::string::npos) << out;

  FileDungeon g = SmallDungeon();
  g.partyX = 9;
  std::string bad = dir.Write("bad.dat", [&] {
    const Bytes b = vyrtest::WriteDungeonFile(g, DungeonForm::kPlain);
    return std::string(b.begin(), b.end());
  }());
  char* badArgv[] = {bad.data()};
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunCheckCommand(1, badArgv), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("party starts outside level 0"), std::string::npos);
  EXPECT_EQ(RunCheckCommand(0, badArgv), 2);
}

}  // namespace

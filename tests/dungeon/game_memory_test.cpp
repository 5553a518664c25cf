#include "dungeon/game_memory.h"

#include <string>
#include <vector>

#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dungeon/active_groups.h"
#include "dungeon_fixture.h"
#include "frame/files.h"
#include "frame/recording.h"
#include "frame/trace.h"
#include "frame/window.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::DungeonTest;

// Global because the steps are lambdas without captures and have no other way to report.
std::vector<std::string> order;

class GameMemoryTest : public DungeonTest {
 protected:
  vyrtest::TempDir dir;
  void SetUp() override {
    DungeonTest::SetUp();
    ClearGameMemoryReleases();
    order.clear();
  }
  void TearDown() override {
    ClearGameMemoryReleases();
    // FreeGameMemory leaves the record and trace files open, so they are closed here, before the
    // temporary directory goes.
    CloseRecordFile();
    CloseTraceFile();
    DungeonTest::TearDown();
  }
};

TEST_F(GameMemoryTest, StepsRunInTheTableOrderAndEmptyStepsAreSkipped) {
  SetGameMemoryRelease(RELEASE_MEMORY_POOL, [] { order.push_back("pool"); });
  SetGameMemoryRelease(RELEASE_GRAPHICS, [] { order.push_back("graphics"); });
  SetGameMemoryRelease(RELEASE_TIMER_QUEUE, [] {
    // Files are still open while the game's own steps run.
    order.push_back(IsFileOpen(1) ? "timers, files open" : "timers, files closed");
  });
  SetGameMemoryRelease(RELEASE_DSA_TABLE, [] { order.push_back("dsa"); });
  // The count is one past the last step, so this registration has to be ignored.
  SetGameMemoryRelease(static_cast<GameMemoryRelease>(kGameMemoryReleaseCount), [] { order.push_back("never"); });
  dir.Write("dungeon.dat", "x");
  // The timer step asks about handle 1 by number, so the file must get exactly that handle.
  ASSERT_EQ(OpenFile("dungeon.dat", "rb"), 1);
  FreeGameMemory(0);
  EXPECT_EQ(order, (std::vector<std::string>{"graphics", "dsa", "timers, files open", "pool"}));
  EXPECT_FALSE(IsFileOpen(1));
}

TEST_F(GameMemoryTest, TheDungeonsOwnStateGoesAndRecordAndTraceFilesStay) {
  RegisterDungeonMemoryReleases();
  FillDatabase(DB_WEAPON, 10);
  FillDatabase(DB_STORE, 1);
  ASSERT_TRUE(OpenKeyedRecordStore());
  ASSERT_TRUE(AllocateObjectIndex(40));
  // These come from the engine's own allocator because the release steps free them.
  d.objectList = static_cast<uint8_t*>(AllocateMemory(64));
  d.textOffsets = static_cast<uint8_t*>(AllocateMemory(16));
  d.packedTexts = static_cast<uint8_t*>(AllocateMemory(16));
  d.packedTextWordCount = 8;
  d.newGame = 1;
  ASSERT_TRUE(AllocateActiveGroups());  // a game that is played again must not keep the old table
  gameInformationText = "Some text";
  fileSettings.gameInformationLength = 9;
  OpenRecordFile();
  ASSERT_TRUE(IsRecording());
  ASSERT_TRUE(SwitchTrace(TRACE_TIMER, true));
  // Opens the recording's file a second time as an ordinary game file, to show that closing the
  // game's files takes this handle and leaves the recording alone.
  const int gameFile = OpenFile("Record000.log", "r");
  ASSERT_GE(gameFile, 1);

  FreeGameMemory(0);
  for (int db = 0; db < kDatabaseCount; ++db) EXPECT_EQ(DatabaseTable.base[db], nullptr) << db;
  EXPECT_FALSE(KeyedRecordStoreExists());
  EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, 0);
  EXPECT_EQ(d.objectList, nullptr);
  EXPECT_EQ(d.textOffsets, nullptr);
  EXPECT_EQ(d.packedTexts, nullptr);
  EXPECT_EQ(d.packedTextWordCount, 0u);
  EXPECT_EQ(d.activeMonsters, nullptr);
  EXPECT_EQ(d.activeMonsterCapacity, 0);
  EXPECT_TRUE(gameInformationText.empty());
  EXPECT_EQ(fileSettings.gameInformationLength, 0);
  EXPECT_FALSE(IsFileOpen(gameFile));
  EXPECT_TRUE(IsRecording());
  // The timer trace starts a new file with the next game.
  EXPECT_GE(traceFile, 0);
  EXPECT_TRUE(dir.Exists("TRACE001.txt") || dir.Exists("traces/TRACE001.txt"));
}

}  // namespace

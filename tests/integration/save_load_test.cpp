// Saving and loading through the real dungeon file: the reader and the
// dungeon-part writer of the game, and a dungeon written by the data builder.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "builder/dungeon_command.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/active_groups.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/saved_game.h"
#include "dungeon/services.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/settings.h"
#include "game/timer_queue.h"
#include "support/dialog_driver.h"
#include "support/frame_fixture.h"
#include "support/save_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace vyrtest;

GameSnapshot written;

// The game's own writer, with the state it writes taken just before.
bool WriteRealDungeonPart() {
  written = TakeSnapshot();
  return WriteDungeonPart();
}

class RealDungeonFileTest : public FrameTest {
 protected:
  std::unique_ptr<TempDir> dir;

  void SetUp() override {
    FrameTest::SetUp();
    dir = std::make_unique<TempDir>();
    ResetDungeonServices();
    ResetExtendedFeatures();
    autoEnlarge = false;
    InstallSaveDoubles();
    dungeonServices.ReadDungeon = ReadDungeon;
    dungeonServices.WriteDungeonPart = WriteRealDungeonPart;
    dungeonServices.ComputeFileSignature = ComputeFileSignature;
    RegisterSaveRoutines();
    UseRealDialogs(*dir);
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 20);
    std::memset(colourMaps, 0, sizeof colourMaps);
  }
  void TearDown() override {
    FreeTimerQueue(&timerQueue);
    FreeActiveGroups();
    FreeDSAGlobalVariables();
    ClearKeyedRecordStore();
    ReleaseLoadedDungeon();
    ResetExtendedFeatures();
    ResetDungeonServices();
    d.reloading = 0;
    ReleaseRealDialogs();
    dir.reset();
    FrameTest::TearDown();
  }

  void StartNewGame() {
    // No champion yet: no leader and no caster, as the game record's reset leaves them.
    d.leader = -1;
    d.spellCaster = -1;
    d.newGame = 1;
    RoutineResults.shortResult = 0;
    RunRoutine(RID_LoadGame);
    ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
    ASSERT_FALSE(FatalErrorPending());
    d.newGame = 0;
    ActivateLevelMonsterGroups();  // as entering the dungeon does
  }
  void SaveAndResume() {
    dialogChoices = {1, 2, 1};
    RunRoutine(RID_SaveGame);
    ASSERT_FALSE(FatalErrorPending());
    ASSERT_TRUE(dir->Exists("VYRGAME2.DAT"));
    ASSERT_FALSE(DialogWasShown("UNABLE TO SAVE GAME!"));
    ForgetGame();
    ReleaseLoadedDungeon();
    d.newGame = 0;  // a resume
    dialogChoices = {2};
    RoutineResults.shortResult = 0;
    RunRoutine(RID_LoadGame);
    ASSERT_FALSE(DialogWasShown("SAVED GAME DAMAGED!")) << DungeonReadError();
    ASSERT_TRUE(DialogWasShown("LOADING GAME . . ."));
    ASSERT_EQ(RoutineResults.shortResult, 1) << DungeonReadError();
    ASSERT_FALSE(FatalErrorPending());
    const GameSnapshot now = TakeSnapshot();
    EXPECT_EQ(CompareSnapshots(written, now), "");
    EXPECT_EQ(written.timerCapacity, now.timerCapacity);
    EXPECT_EQ(written.timerCount, now.timerCount);
    if (written.timers != now.timers) {
      for (size_t i = 0; i < written.timers.size() && i < now.timers.size(); ++i)
        if (written.timers[i] != now.timers[i]) {
          ADD_FAILURE() << "timer byte " << i << " (record " << i / 12 << "): " << int(written.timers[i])
                        << " then " << int(now.timers[i]) << "; count " << written.timerCount << " "
                        << now.timerCount;
          break;
        }
    }
  }
};

// A dungeon file written by the game's own writer from a game in memory,
// played, saved to slot 2 and resumed: everything comes back.
TEST_F(RealDungeonFileTest, APopulatedGameSavesAndResumesThroughTheRealDungeonPart) {
  std::unique_ptr<DungeonBuilder> builder = BuildSmallDungeon();
  // The map data's size, which a real load would have taken from the file.
  mapDataSize = 0;
  for (int32_t level = 0; level < LevelCount(); ++level)
    mapDataSize += static_cast<uint32_t>(LevelWidth(level) * LevelHeight(level) + LevelMonsterTypeCount(level) +
                                         LevelGraphicListLength(level, 0) + LevelGraphicListLength(level, 1) +
                                         LevelGraphicListLength(level, 2));
  // One text, a single word that ends it, for the level's text record.
  uint32_t textOffset = 0;
  uint8_t textWord[2] = {0x7f, 0xff};
  d.textOffsets = reinterpret_cast<uint8_t*>(&textOffset);
  d.packedTexts = textWord;
  d.packedTextWordCount = 1;
  StoreWord(d.dungeonHeader + 2 * DH_TEXT_COUNT, 1);
  const int h = CreateFile("dungeon.dat", "w+b", false);
  d.gameFile = static_cast<int16_t>(h);
  const bool fileWritten = h >= 0 && WriteExtendedFeatures(h) && WriteDungeonPart();
  if (h >= 0) CloseFile(h);
  d.gameFile = -1;
  d.textOffsets = d.packedTexts = nullptr;
  d.packedTextWordCount = 0;
  ASSERT_TRUE(fileWritten);
  builder.reset();
  ReleaseLoadedDungeon();
  StartNewGame();
  PopulateGame();
  SaveAndResume();
}

// The demo dungeon as the data builder writes it starts a new game, which
// saves and resumes.
TEST_F(RealDungeonFileTest, TheBuildersDemoDungeonStartsANewGameThatSavesAndResumes) {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string path = std::string(source) + "/data/demo.dungeon";
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  std::vector<char*> args = {const_cast<char*>("dungeon"), const_cast<char*>(path.c_str()),
                             const_cast<char*>("dungeon.dat")};
  ASSERT_EQ(builder::RunDungeonCommand(static_cast<int>(args.size()), args.data()), 0);
  StartNewGame();
  EXPECT_EQ(d.partyX, 2);
  EXPECT_EQ(d.partyY, 2);
  SaveAndResume();
}

}  // namespace

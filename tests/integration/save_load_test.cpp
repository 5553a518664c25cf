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
#include "dungeon/old_forms.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "saves/saved_game.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/settings.h"
#include "game/timer_queue.h"
#include "support/frame_fixture.h"
#include "support/save_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace vyrtest;

GameSnapshot written;

// What the save writes: the game as the "SAVING GAME" dialog shows, with the
// leader's load as the file keeps it (without the object in hand, weight 7)
// and the keyed store as the save leaves it.
bool writtenTaken = false;
void CaptureWritten(const DialogShown& shown) {
  if (shown.text != "SAVING GAME . . .") return;
  written = TakeSnapshot();
  writtenTaken = true;
  if (!d.EmptyHanded && d.objectInHand != RNnul && d.leader >= 0 && d.leader < 4) {
    uint8_t* load = written.champions.data() + 800 * d.leader + 272;
    StoreWord(load, static_cast<uint16_t>(LoadWord(load) - 7));
  }
}

class RealDungeonFileTest : public FrameTest {
 protected:
  std::unique_ptr<TempDir> dir;

  void SetUp() override {
    FrameTest::SetUp();
    dir = std::make_unique<TempDir>();
    InstallSaveDoubles();
    onDialogShown = CaptureWritten;
    writtenTaken = false;
    RegisterSaveRoutines();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 20);
    std::memset(savedGameState.colourMaps, 0, sizeof savedGameState.colourMaps);
  }
  void TearDown() override {
    FreeTimerQueue(&timerQueue);
    FreeActiveGroups();
    FreeDSAGlobalVariables();
    ClearKeyedRecordStore();
    ReleaseLoadedDungeon();
    ResetExtendedFeatures();
    d.reloading = 0;
    onDialogShown = nullptr;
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
    if (writtenTaken) written.databases[DB_STORE] = TakeSnapshot().databases[DB_STORE];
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
  ASSERT_TRUE(WriteDungeonFile("dungeon.dat"));
  builder.reset();
  ReleaseLoadedDungeon();
  StartNewGame();
  PopulateGame();
  SaveAndResume();
}

// The demo dungeon as the data builder writes it starts a new game, which
// saves and resumes.
void WriteDemo(const std::vector<const char*>& options) {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string path = std::string(source) + "/data/demo.dungeon";
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  std::vector<char*> args = {const_cast<char*>("dungeon"), const_cast<char*>(path.c_str()),
                             const_cast<char*>("dungeon.dat")};
  for (const char* o : options) args.push_back(const_cast<char*>(o));
  ASSERT_EQ(builder::RunDungeonCommand(static_cast<int>(args.size()), args.data()), 0);
}

TEST_F(RealDungeonFileTest, TheBuildersDemoDungeonStartsANewGameThatSavesAndResumes) {
  WriteDemo({});
  StartNewGame();
  EXPECT_EQ(d.partyX, 2);
  EXPECT_EQ(d.partyY, 2);
  SaveAndResume();
}

// A new game from an older form is saved in the current form: resumed, it
// needs no conversion.
TEST_F(RealDungeonFileTest, TheDemoInTheOldestFormSavesInTheCurrentForm) {
  WriteDemo({"--form=@"});
  StartNewGame();
  EXPECT_EQ(LastConvertedForm().version, '@');
  SaveAndResume();
  EXPECT_EQ(LastConvertedForm().version, 'B');
  EXPECT_FALSE(LastConvertedForm().narrowActuators);
  EXPECT_FALSE(LastConvertedForm().oldTexts);
}

TEST_F(RealDungeonFileTest, TheDemoWithFourByteScrollsNarrowActuatorsAndOldTextsSavesInTheCurrentForm) {
  WriteDemo({"--form=A", "--narrow-actuators", "--old-texts"});
  StartNewGame();
  EXPECT_EQ(LastConvertedForm().version, 'A');
  EXPECT_TRUE(LastConvertedForm().narrowActuators);
  SaveAndResume();
  EXPECT_EQ(LastConvertedForm().version, 'B');
  EXPECT_FALSE(LastConvertedForm().narrowActuators);
  EXPECT_FALSE(LastConvertedForm().oldTexts);
}

}  // namespace

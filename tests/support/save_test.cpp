/*
 * Sets up and tears down the state a saving test needs, and keeps the game as a save writes it for
 * comparison with what a load brings back. RunSave queues the dialog answers and runs the save
 * routine. While that runs, the dialog hook takes the snapshot, and RunSave then replaces its
 * store part. StartDemoGame builds both data files before it loads the graphics and runs the load
 * routine.
 */
#include "support/save_test.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "builder/dungeon_command.h"
#include "display/pool.h"
#include "display/graphics_file.h"
#include "display/game_tables_service.h"
#include "display/game_tables.h"
#include "builder/demo_graphics.h"
#include "builder/dungeon_section.h"
#include "builder/dungeon_writer.h"
#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "frame/routines.h"
#include "game/timer_queue.h"
#include "saves/saved_game.h"
#include "support/dialog_driver.h"

namespace vyrtest {

GameSnapshot writtenGame;
bool writtenGameTaken = false;

void CaptureWrittenGame(const DialogShown& shown) {
  // The hook sees each dialog shown, so the exact text picks out the moment of writing; questions
  // asked earlier leave writtenGame alone.
  if (shown.text != "SAVING GAME . . .") return;
  writtenGame = TakeSnapshot();
  writtenGameTaken = true;
  if (!d.EmptyHanded && d.objectInHand != RNnul && d.leader >= 0 && d.leader < 4) {
    // Champion records are 800 bytes apart with the load word at offset 272, so leader 2 has it at
    // byte 1872. A load of 107 with an object in hand becomes 100.
    uint8_t* load = writtenGame.champions.data() + 800 * d.leader + 272;
    StoreWord(load, static_cast<uint16_t>(LoadWord(load) - 7));
  }
}

void SaveTest::SetUp() {
  FrameTest::SetUp();
  dir = std::make_unique<TempDir>();
  InstallSaveDoubles();
  RegisterSaveRoutines();
  UseRealDialogs(*dir);
  onDialogShown = CaptureWrittenGame;
  writtenGameTaken = false;
  FreeTimerQueue(&timerQueue);
  GrowTimerQueue(&timerQueue, 20);
  std::memset(savedGameState.colourMaps, 0, sizeof savedGameState.colourMaps);
}

void SaveTest::TearDown() {
  onDialogShown = nullptr;
  FreeTimerQueue(&timerQueue);
  FreeDSAGlobalVariables();
  ClearKeyedRecordStore();
  FreeActiveGroups();
  ReleaseLoadedDungeon();  // what the last load read
  ResetExtendedFeatures();
  d.reloading = 0;
  ReleaseRealDialogs();
  dir.reset();
  FrameTest::TearDown();
}

void SaveTest::RunSave(std::initializer_list<int16_t> choices) {
  dialogChoices = choices;
  RunRoutine(RID_SaveGame);
  // The store is copied only after a capture, since a snapshot never taken has no databases to
  // index.
  if (writtenGameTaken) writtenGame.databases[DB_STORE] = TakeSnapshot().databases[DB_STORE];
}

void WriteDemoDungeon(const std::vector<const char*>& options) {
  const char* source = std::getenv("VYR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string path = std::string(source) + "/data/demo.dungeon";
  builder::SetDungeonSectionWriter(builder::WriteDungeonSection);
  // The argument list mimics a command line: command name, source, output, then the options. It
  // holds bare pointers, so path must stay alive until the command returns.
  std::vector<char*> args = {const_cast<char*>("dungeon"), const_cast<char*>(path.c_str()),
                             const_cast<char*>("dungeon.dat")};
  for (const char* o : options) args.push_back(const_cast<char*>(o));
  ASSERT_EQ(builder::RunDungeonCommand(static_cast<int>(args.size()), args.data()), 0);
}

void SaveTest::StartDemoGame() {
  WriteDemoDungeon({});
  std::vector<uint8_t> graphics;
  std::string error;
  ASSERT_TRUE(builder::BuildDemoGraphicsFile(builder::ContainerOptions{}, graphics, error)) << error;
  dir->Write("graphics.dat", std::string(graphics.begin(), graphics.end()));
  InitMemoryPool(0);
  ASSERT_TRUE(LoadGraphicsIndex() && LoadGameTables());
  gameTables.GetObjectType = GetObjectType;
  gameTables.TorchTypeOffset = TorchTypeOffset;
  d.leader = -1;
  d.spellCaster = -1;
  d.newGame = 1;
  // Cleared first, so that a result found afterwards comes from this run.
  RoutineResults.shortResult = 0;
  RunRoutine(RID_LoadGame);
}

}  // namespace vyrtest

// The fixture of the saving tests: the real dialogs in a fresh directory, the
// save doubles and routines, and the game a save writes captured.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "support/frame_fixture.h"
#include "support/save_fixture.h"
#include "support/temp_dir.h"

namespace vyrtest {

// What the save writes: the game as the "SAVING GAME" dialog shows, with the
// leader's load as the file keeps it (without the object in hand, weight 7).
// RunSave then takes the keyed store as the save leaves it (it stores its
// records there just before the dungeon part).
extern GameSnapshot writtenGame;
extern bool writtenGameTaken;
void CaptureWrittenGame(const DialogShown& shown);

// A saving test: a fresh directory with the real dialogs, the save doubles and
// routines, an empty timer queue of 20 and no colour maps; the game written by
// a save is captured in writtenGame. TearDown releases what a game or a load
// left (timers, groups, script variables, the store, the loaded dungeon, the
// extended features) and the directory.
class SaveTest : public FrameTest {
 protected:
  std::unique_ptr<TempDir> dir;

  void SetUp() override;
  void TearDown() override;
  // Runs the save routine with the dialogs answered in order.
  void RunSave(std::initializer_list<int16_t> choices);
  // A new game on the demo dungeon with the demo graphics: both files are
  // written to the current directory, the graphics index and game tables
  // loaded, and the load routine run (its result in
  // RoutineResults.shortResult; it may still wait on the routine stack).
  void StartDemoGame();
};

// Writes the demo dungeon (data/demo.dungeon of the source tree named by
// VYR_SOURCE_DIR) as "dungeon.dat" in the current directory with the data
// builder's dungeon command and these options; a failure is the test's.
void WriteDemoDungeon(const std::vector<const char*>& options = {});

}  // namespace vyrtest

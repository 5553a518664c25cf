// The timer trace of the real program: with the start-up registration and the
// play file's timer-trace switch on, a new game's timer queue writes its lines
// into the trace file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/dungeon_command.h"
#include "builder/dungeon_section.h"
#include "common/game_record.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/trace.h"
#include "startup.h"
#include "support/dialog_driver.h"
#include "support/frame_fixture.h"
#include "support/save_fixture.h"
#include "support/save_test.h"
#include "support/temp_dir.h"

namespace {

TEST(TimerTrace, ANewGameWithTheTimerTraceOnWritesItsTimerLines) {
  vyrtest::ResetHeadlessFrame();
  RegisterSubsystems();
  vyrtest::RegisterSaveRoutines();
  vyrtest::TempDir dir;
  vyrtest::UseRealDialogs(dir);  // the dialogs answer as scripted
  vyrtest::WriteDemoDungeon();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  SetTraceOption(0, true);  // "#TimerTraceOn" of a play file
  ASSERT_TRUE(IsTimerTraceOn());
  d.newGame = 1;
  RoutineResults.shortResult = 0;
  vyrtest::RunRoutine(RID_LoadGame);
  ASSERT_EQ(RoutineResults.shortResult, 1);
  ASSERT_FALSE(FatalErrorPending());
  SetTraceOption(0, false);  // closes the file

  const std::string trace = dir.Read("TRACE000.txt");
  EXPECT_NE(trace.find(" timer "), std::string::npos) << trace;
  vyrtest::ReleaseRealDialogs();
}

}  // namespace

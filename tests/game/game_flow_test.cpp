// The game flow from the start menu to the game loop, with doubles for the
// routines it calls: the menu's dialog, the entrance, the loader, the loop,
// the end-of-game screen and the tools.
#include "saves/game_flow.h"

#include <deque>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "display/game_tables.h"
#include "display/pool.h"
#include "dungeon/game_memory.h"
#include "common/game_record.h"
#include "display/graphics_file.h"
#include "frame/config.h"
#include "frame/messages.h"
#include "frame/vbl.h"
#include "champions/champion_service.h"
#include "display/view_service.h"
#include "game/command_queue.h"
#include "game/game_loop.h"
#include "game/party_moves.h"
#include "game/process_commands.h"
#include "game/registration.h"
#include "game/simulation_service.h"
#include "game/stand_ins.h"
#include "game/timer_dispatch.h"
#include "tools/tools_service.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> calls;
void Note(const std::string& s) { calls.push_back(s); }
int CountOf(const std::string& s) {
  int n = 0;
  for (const auto& c : calls) n += c == s;
  return n;
}

std::deque<int16_t> dialogChoices;  // the player's answers, in order
std::deque<int16_t> loadResults;    // 1 a game loaded
int16_t entranceChoice = 1;         // d.newGame the entrance leaves
vyrtest::DungeonBuilder* dungeon = nullptr;

#define DOUBLE(name, body)                                   \
  void name(const RoutineFrame& frame, const EngineEvent&) { \
    (void)frame;                                             \
    body;                                                    \
  }

DOUBLE(TitleDouble, Note("ShowTitle"); ReturnFromRoutine())
DOUBLE(DialogDouble, Note(std::string("ShowDialogBox ") + (frame.Pointer<const char>(1) ? frame.Pointer<const char>(1) : ""));
       ReturnFromRoutine())
DOUBLE(ChoiceDouble, Note("GetDialogChoice " + std::to_string(frame.Int(0)));
       int16_t c = dialogChoices.empty() ? 1 : dialogChoices.front(); if (!dialogChoices.empty()) dialogChoices.pop_front();
       ReturnShortFromRoutine(c))
DOUBLE(EntranceDouble, Note("RunDungeonEntrance"); d.newGame = entranceChoice; ReturnFromRoutine())
DOUBLE(LoadDouble, Note("LoadGame"); int16_t r = loadResults.empty() ? 1 : loadResults.front();
       if (!loadResults.empty()) loadResults.pop_front(); if (r == 1) {
         const int16_t chosen = d.newGame;
         dungeon->Release();  // a failed load may have left one
         dungeon->Build();
         d.newGame = chosen;
         d.partyX = 2;
         d.partyY = 1;
       } ReturnShortFromRoutine(r))
DOUBLE(LoopDouble, Note("RunGameLoop"); ReturnFromRoutine())
DOUBLE(EndDouble, Note("ShowEndOfGame " + std::to_string(frame.Int(0))); gameEnded = true; ReturnFromRoutine())
DOUBLE(UtilityDouble, Note("RunUtility"); ReturnFromRoutine())
DOUBLE(HintDouble, Note("RunHintSession"); ReturnFromRoutine())

class GameFlowTest : public vyrtest::FrameTest {
 protected:
  vyrtest::TempDir dir;
  vyrtest::DungeonBuilder builder;

  void SetUp() override {
    FrameTest::SetUp();
    std::vector<uint8_t> graphics;
    std::string error;
    ASSERT_TRUE(builder::BuildDemoGraphicsFile({}, graphics, error)) << error;
    dir.Write("graphics.dat", std::string(graphics.begin(), graphics.end()));
    calls.clear();
    dialogChoices.clear();
    loadResults.clear();
    entranceChoice = 1;
    builder.AddLevel({"....", "....", "...."});
    builder.Party(0, 2, 1, 0);
    dungeon = &builder;
    ResetTimerHandlers();
    RegisterRoutine(RID_RunMainMenu, RunMainMenu);
    RegisterRoutine(RID_PlayGame, PlayGame);
    RegisterRoutine(RID_StartGame, StartGame);
    RegisterRoutine(RID_InitializeGame, InitializeGame);
    RegisterRoutine(RID_EnterDungeon, EnterDungeon);
    RegisterRoutine(RID_ShowTitle, TitleDouble);
    RegisterRoutine(RID_ShowDialogBox, DialogDouble);
    RegisterRoutine(RID_GetDialogChoice, ChoiceDouble);
    RegisterRoutine(RID_RunDungeonEntrance, EntranceDouble);
    RegisterRoutine(RID_LoadGame, LoadDouble);
    RegisterRoutine(RID_RunGameLoop, LoopDouble);
    RegisterRoutine(RID_ShowEndOfGame, EndDouble);
    RegisterRoutine(RID_RunUtility, UtilityDouble);
    RegisterRoutine(RID_RunHintSession, HintDouble);
    simulation.MoveObject = [](RN, int32_t fx, int32_t fy, int32_t tx, int32_t ty, TeleporterRecord*,
                                   MonsterAIState*) -> int32_t {
      Note("MoveObject " + std::to_string(fx) + "," + std::to_string(fy) + " to " + std::to_string(tx) + "," +
           std::to_string(ty));
      return 0;
    };
    tools.WriteAsciiDump = [] { Note("WriteAsciiDump"); };
    SetGameMemoryRelease(RELEASE_GRAPHICS, ReleaseAllGraphics);
    SetGameMemoryRelease(RELEASE_MEMORY_POOL, FreeMemoryPool);
    // The loaded "dungeon" goes with the game memory, as a real one does.
    SetGameMemoryRelease(RELEASE_DUNGEON_LEVELS, [] { dungeon->Release(); });
  }
  void TearDown() override {
    builder.Release();
    FreeGameMemory(0);
    ClearGameMemoryReleases();
    FrameTest::TearDown();
  }

  // After the quit: one more event, and the menu returns (the stack is empty).
  static void FinishMenu() {
    PostEvent(UIM_VBL);
    EngineEvent e;
    while (PopEvent(&e)) ResumeRoutine(e);
    ASSERT_EQ(RoutineStackDepth(), 0);
  }

  // Runs the program's routines from the menu until nothing more happens,
  // each event a blank later than the one before. True when the quit was
  // posted.
  static bool RunMenu(int blanks = 50) {
    StartRoutine(RID_RunMainMenu);
    for (int i = 0; i < blanks; ++i) {
      EngineEvent e;
      while (PopEvent(&e)) {
        if (e.kind == UIM_QUIT) return true;
        ResumeRoutine(e);
        if (FatalErrorPending()) return false;
      }
      ++vblCount;
      PostEvent(UIM_VBL);
    }
    return false;
  }
};

TEST_F(GameFlowTest, TheMenuChoices) {
  struct Case {
    int16_t choice;
    std::string routine;
  } cases[] = {{1, ""}, {3, "RunUtility"}, {4, "RunHintSession"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    calls.clear();
    dialogChoices = {c.choice};
    EXPECT_TRUE(RunMenu());  // QUIT and the end of a tool both end the program
    FinishMenu();
    EXPECT_EQ(CountOf("ShowDialogBox WHAT IS YOUR WISH?"), 1);
    EXPECT_EQ(CountOf("GetDialogChoice 4"), 1);
    if (!c.routine.empty()) {
      EXPECT_EQ(CountOf(c.routine), 1);
    }
    EXPECT_EQ(CountOf("RunGameLoop"), 0);
  }
}

// A play file named on the command line: the menu is drawn but no choice is
// asked; a new game starts and is moved in from outside the map.
TEST_F(GameFlowTest, PlayOnStartTakesTheDungeonAndANewGameIsMovedIn) {
  playOnStart = true;
  EXPECT_TRUE(RunMenu());
  EXPECT_EQ(CountOf("ShowDialogBox WHAT IS YOUR WISH?"), 1);
  EXPECT_EQ(CountOf("GetDialogChoice 4"), 0);
  const std::vector<std::string> want = {"ShowTitle", "ShowDialogBox WHAT IS YOUR WISH?", "RunDungeonEntrance",
                                         "LoadGame",  "MoveObject -1,0 to 2,1",          "RunGameLoop",
                                         "ShowEndOfGame 0"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(d.gameRunning, 1);
  EXPECT_EQ(d.watchdogTime, 0xFFFFFFu);
  EXPECT_EQ(d.mouseZones1, d.clickZoneData.gameScreenZones1);
}

TEST_F(GameFlowTest, RepeatPlaysAgainWithoutTheMenu) {
  playOnStart = true;
  repeatPlayback = true;
  RunMenu(200);
  EXPECT_GE(CountOf("RunGameLoop"), 3);
  EXPECT_EQ(CountOf("ShowDialogBox WHAT IS YOUR WISH?"), 1);
  repeatPlayback = false;
}

// A failed load goes back to the entrance; the graphics file's use count
// ends as after a load that succeeded at once.
TEST_F(GameFlowTest, AFailedLoadShowsTheEntranceAgainAndKeepsTheGraphicsCount) {
  playOnStart = true;
  RunMenu();
  const int16_t once = d.graphicsFileOpenCount;
  FinishMenu();
  calls.clear();
  loadResults = {0, 0, 1};
  RunMenu();
  EXPECT_EQ(CountOf("RunDungeonEntrance"), 3);
  EXPECT_EQ(CountOf("LoadGame"), 3);
  EXPECT_EQ(CountOf("RunGameLoop"), 1);
  EXPECT_EQ(d.graphicsFileOpenCount, once);
}

// A resumed game is not moved; it asks PLAY GAME or ASCII DUMP, and the dump
// asks again.
TEST_F(GameFlowTest, AResumedGameAsksAndTheDumpAsksAgain) {
  playOnStart = true;
  entranceChoice = 0;
  dialogChoices = {2, 2, 1};
  RunMenu();
  EXPECT_EQ(CountOf("WriteAsciiDump"), 2);
  EXPECT_EQ(CountOf("GetDialogChoice 2"), 3);
  EXPECT_EQ(CountOf("ShowDialogBox GAME LOADED, READY TO PLAY."), 3);
  EXPECT_EQ(CountOf("MoveObject -1,0 to 2,1"), 0);
  EXPECT_EQ(CountOf("RunGameLoop"), 1);
}

// The redraw of the game screen after a pause: the wake-up panel while the
// party rests, else the caster, the action area and the view or the open
// inventory.
TEST_F(GameFlowTest, RedrawingTheGameScreen) {
  view.DrawWakeUp = [] { Note("DrawWakeUp"); };
  view.PresentViewport = [](int16_t) { Note("PresentViewport"); };
  champions.ShowHideInventory = [](int16_t c) { Note("ShowHideInventory " + std::to_string(c)); };
  champions.SelectSpellCaster = [](int16_t c) { Note("SelectSpellCaster " + std::to_string(c)); };
  view.DrawFloorAndCeiling = [] { Note("DrawFloorAndCeiling"); };
  d.partyResting = 1;
  RedrawGameScreen();
  EXPECT_EQ(calls, (std::vector<std::string>{"DrawWakeUp", "PresentViewport"}));
  calls.clear();
  d.partyResting = 0;
  d.spellCaster = 2;
  d.inventoryChampion = 2;
  RedrawGameScreen();
  EXPECT_EQ(calls, (std::vector<std::string>{"SelectSpellCaster 2", "ShowHideInventory 1"}));
  EXPECT_EQ(d.spellCaster, -1);  // the caster itself sets it again
  calls.clear();
  RedrawGameScreen();
  EXPECT_EQ(calls, (std::vector<std::string>{"SelectSpellCaster -1", "DrawFloorAndCeiling"}));
}

// A provider registers before the game: a stand-in never takes a routine
// its provider registered, and fills only the ones nobody did.
TEST_F(GameFlowTest, StandInsLeaveWhatTheirProvidersRegistered) {
  static bool realTitle = false;
  realTitle = false;
  RegisterRoutine(RID_ShowTitle, [](const RoutineFrame&, const EngineEvent&) {
    realTitle = true;
    ReturnFromRoutine();
  });
  RegisterGameSubsystem();
  EXPECT_TRUE(IsRoutineRegistered(RID_ShowEndOfGame));  // no provider: the stand-in
  StartRoutine(RID_ShowTitle);
  EngineEvent e;
  while (PopEvent(&e)) ResumeRoutine(e);
  EXPECT_TRUE(realTitle);
}

}  // namespace

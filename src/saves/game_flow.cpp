/*
 * Runs the chain of routines from the start menu into a game and out again, each as a state
 * machine that is entered once per step. A step stores the state to go on from before it calls
 * another routine and then returns; when that routine ends, the handler is entered again at the
 * stored state. RunMainMenu calls PlayGame, which calls StartGame, the game loop and the end
 * screen in turn; StartGame calls InitializeGame, which loads the game, and then EnterDungeon. A
 * routine puts its own state back to the start before ReturnFromRoutine, so that it can run again,
 * and reads a dialog's or the loader's answer from RoutineResults.shortResult.
 */
#include "saves/game_flow.h"

#include "dsa/cell_skins.h"

#include <cstring>

#include "champions/champion_service.h"
#include "champions/empty_places.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/view_service.h"
#include "dsa/cell_skins.h"
#include "dungeon/game_memory.h"
#include "dungeon/smart_discard.h"
#include "frame/config.h"
#include "frame/game_record_reset.h"
#include "frame/messages.h"
#include "frame/recording.h"
#include "frame/settings.h"
#include "frame/window.h"
#include "game/command_queue.h"
#include "game/game_loop.h"
#include "game/party_moves.h"
#include "game/simulation_service.h"
#include "saves/game_files.h"
#include "tools/tools_service.h"


namespace {

// The const is cast away because the routine's arguments carry plain pointers; a literal passed
// this way must not be written to.
RoutinePointerArg Text(const char* text) { return PointerArg(const_cast<char*>(text)); }

// The size is that of one whole light palette, so the target must have room for all of it.
void CopyFirstLightPalette(uint16_t* to) {
  std::memcpy(to, d.tablesItem562.lightPalettes[0], sizeof d.tablesItem562.lightPalettes[0]);
}

// The graphics the start menu and a game's start both load.
void LoadTheGraphics() {
  // Nothing here reports failure: both callers ask FatalErrorPending() afterwards. They also copy
  // from d.tablesItem562 only in a later step, once this has run.
  SetDiskNamesToDrive();
  InitMemoryPool(0);
  LoadGraphicsIndex();
  LoadGameTables();
}

void ShowGameLoadedDialog() {
  // The dialog routine only draws; the choice is asked for in the ED_DIALOG_DRAWN step. ED_START
  // and ED_CHOSEN both come through here, so the state is set in this one place.
  enterDungeonState = ED_DIALOG_DRAWN;
  CallRoutine9(RID_ShowDialogBox, PointerArg(nullptr), Text(d.diskMessages[25]), Text("PLAY GAME"),
               Text("ASCII DUMP"), PointerArg(nullptr), PointerArg(nullptr), 1, 1, 1);
}

// The end of a game's entry, new or resumed.
void FinishEntry() {
  // ED_NEW_BLANK and ED_RESUMED_BLANK both end here after clearing the screen. The state goes back
  // to ED_START before the return, ready for the next game.
  view.SetPalette(d.tablesItem562.lightPalettes[0]);
  champions.DrawMovementArrows();
  DrawEmptyChampionPlaces();
  champions.TAG0138ec();
  d.gameRunning = 1;
  enterDungeonState = ED_START;
  ReturnFromRoutine();
}

// SIZE=FULL is read as the largest size when the command line is parsed, so
// no full-screen request reaches a game's start (it would end the program).
void RefuseFullScreen() {
  if (!fullScreen) return;
  ReportUnexpectedCode();
  regionMapping = true;
}

}  // namespace

void RunMainMenu(const RoutineFrame&, const EngineEvent&) {
  switch (mainMenuState) {
    case MM_START:
      // The menu begins from an empty record, so nothing of an earlier game is left when the
      // graphics load. On a fatal error the state stays MM_START and no routine is called.
      FreeGameMemory(0);
      ResetGameRecord();
      LoadTheGraphics();
      if (FatalErrorPending()) return;
      mainMenuState = MM_TITLE_DONE;
      CallRoutine0(RID_ShowTitle);
      return;
    case MM_TITLE_DONE:
      view.LoadFloorSet(0);
      view.LoadWallSet(0);
      view.InitMessageArea();
      SetScreenBases(reinterpret_cast<intptr_t>(d.screen), reinterpret_cast<intptr_t>(d.screen));
      CopyFirstLightPalette(d.palettes[0]);
      mainMenuState = MM_DIALOG_DRAWN;
      CallRoutine9(RID_ShowDialogBox, Text("I AM READY, MASTER"), Text("WHAT IS YOUR WISH?"), Text("QUIT"),
                   Text("DUNGEON"), Text("UTILITY"), Text("HINT"), 1, 1, 1);
      return;
    case MM_DIALOG_DRAWN:
      // With a play file the dialog's answer is not asked for. The result is set to MENU_DUNGEON +
      // 1 = 2, as if the second button had been pressed, and the fall-through handles it like a
      // real choice.
      if (playOnStart) {
        // A play file named on the command line plays the dungeon at once.
        RoutineResults.shortResult = MENU_DUNGEON + 1;
      } else {
        view.ShowMousePointer();
        mainMenuState = MM_CHOSEN;
        // The first argument matches the number of buttons drawn, four here.
        CallRoutine4(RID_GetDialogChoice, 4, 1, 0, 0);
        return;
      }
      [[fallthrough]];
    case MM_CHOSEN: {
      view.HideMousePointer(53);
      // Buttons count from 1 and the menu choices from 0: DUNGEON is the second button, so result
      // 2 becomes 1, MENU_DUNGEON.
      const int32_t choice = RoutineResults.shortResult - 1;
      inPlay = choice;
      switch (choice) {
        case MENU_QUIT:
          // Quitting only posts the event. If this routine is entered again, MM_QUIT falls to the
          // default case, which returns from it.
          PostEvent(UIM_QUIT);
          mainMenuState = MM_QUIT;
          return;
        case MENU_DUNGEON:
          mainMenuState = MM_PLAYED;
          CallRoutine0(RID_PlayGame);
          return;
        case MENU_UTILITY:
          mainMenuState = MM_UTILITY;
          CallRoutine0(RID_RunUtility);
          return;
        case MENU_HINT:
          mainMenuState = MM_HINT;
          CallRoutine0(RID_RunHintSession);
          return;
        default:
          mainMenuState = MM_START;
          ReturnFromRoutine();
          return;
      }
    }
    case MM_PLAYED:
      FreeGameMemory(0);
      // For a repeated playback the state stays MM_PLAYED, so each finished game comes back here
      // and starts the next one. A fatal error ends the repetition.
      if (repeatPlayback && !FatalErrorPending()) {
        CallRoutine0(RID_PlayGame);
        return;
      }
      PostEvent(UIM_QUIT);
      mainMenuState = MM_PLAYED_QUIT;
      return;
    case MM_UTILITY:
    case MM_HINT:
      PostEvent(UIM_QUIT);
      // Relies on each quit state following its own state: MM_UTILITY 7 becomes MM_UTILITY_QUIT 8,
      // and MM_HINT 9 becomes MM_HINT_QUIT 10. Keep these pairs adjacent in the enum.
      mainMenuState = static_cast<int16_t>(mainMenuState + 1);
      return;
    default:  // after its quit
      mainMenuState = MM_START;
      ReturnFromRoutine();
      return;
  }
}

void PlayGame(const RoutineFrame&, const EngineEvent&) {
  switch (playGameState) {
    case PG_START:
      FreeGameMemory(0);
      ResetGameRecord();
      view.HideMousePointer(50);
      playGameState = PG_STARTED;
      CallRoutine0(RID_StartGame);
      return;
    case PG_STARTED:
      // The last state reads gameEnded to tell a finished game from a restarted one, so it must be
      // false before the loop runs. After a restart it is still false and needs no clearing.
      gameEnded = false;
      RefuseFullScreen();
      playGameState = PG_LOOP_RETURNED;
      CallRoutine0(RID_RunGameLoop);
      return;
    case PG_LOOP_RETURNED:
      d.viewportMode = 0;
      playGameState = PG_END_SCREEN;
      CallRoutine1(RID_ShowEndOfGame, d.partyDead);
      return;
    default:
      if (gameEnded) {
        view.ShowMousePointer();
        playGameState = PG_START;
        ReturnFromRoutine();
        return;
      }
      // The end-of-game screen restarted the game.
      playGameState = PG_LOOP_RETURNED;
      CallRoutine0(RID_RunGameLoop);
      return;
  }
}

void StartGame(const RoutineFrame&, const EngineEvent&) {
  switch (startGameState) {
    case SG_START:
      startGameState = SG_LOADED;
      // The argument 1 makes InitializeGame show the dungeon entrance before the loader.
      CallRoutine1(RID_InitializeGame, 1);
      return;
    case SG_LOADED:
      // The dungeon's extended features set qkRules when they ask for the
      // sibling game's rules.
      if (qkRules) RecordLine("#QKRules\n");
      startGameState = SG_ENTERED;
      CallRoutine0(RID_EnterDungeon);
      return;
    default:
      // Closes what InitializeGame opened for the loaded game; the file stays open while
      // EnterDungeon runs.
      CloseGraphicsFile();
      // A resumed party already stood on its square when it was saved, so only a new one is moved
      // there.
      if (d.newGame != 0) {
        // Arriving on the start square has all its usual effects.
        simulation.MoveObject(RNparty, -1, 0, d.partyX, d.partyY, nullptr, nullptr);
      }
      view.ShowMousePointer();
      FlushCommandQueue();
      startGameState = SG_START;
      ReturnFromRoutine();
      return;
  }
}

void InitializeGame(const RoutineFrame& frame, const EngineEvent&) {
  switch (initializeGameState) {
    case IG_START:
      // When PlayGame led here it has freed the memory and reset the record, so what the menu
      // loaded is loaded again.
      LoadTheGraphics();
      view.LoadFloorSet(0);
      view.LoadWallSet(0);
      view.InitMessageArea();
      LoadObjectNames();
      view.AllocatePointerBuffers();
      view.EnableVBLTask();
      if (FatalErrorPending()) return;
      initializeGameState = IG_BLANK;
      CallRoutine0(RID_WaitForVBL);
      return;
    case IG_BLANK:
      CopyFirstLightPalette(d.palettes[1]);
      CopyFirstLightPalette(d.palettes[0]);
      // With any other argument the entrance is left out and the loader runs at once.
      if (frame.Int(0) == 1) {
        initializeGameState = IG_ENTRANCE;
        CallRoutine0(RID_RunDungeonEntrance);
        return;
      }
      view.ShowMousePointer();
      view.HideMousePointer(33);
      initializeGameState = IG_LOADED;
      CallRoutine0(RID_LoadGame);
      return;
    // Both states do the same; IG_ENTRANCE_AGAIN only tells that a load has already failed.
    case IG_ENTRANCE_AGAIN:
    case IG_ENTRANCE:
      initializeGameState = IG_LOADED;
      CallRoutine0(RID_LoadGame);
      return;
    default:
      SmartDiscard(true);
      // LoadGame returns 1 for a game in place and -1 when the player gave up or the load failed.
      if (RoutineResults.shortResult == 1) {
        // The entrance drew its view before this game's keyed store was
        // there: the cell skins it looked up belong to no game.
        ForgetCellSkins();
        OpenGraphicsFile();
        RecordLine(qkRules ? "#QKRules\n" : "#NoQKRules\n");
        ReserveGraphicsArea();
        champions.LoadSpellAreaGraphic();
        initializeGameState = IG_START;
        ReturnFromRoutine();
        return;
      }
      // No game was loaded: the entrance and the loader again. The graphics
      // file is opened only for the game that loads, so a failed load leaves
      // its use count as it was.
      initializeGameState = IG_ENTRANCE_AGAIN;
      CallRoutine0(RID_RunDungeonEntrance);
      return;
  }
}

void EnterDungeon(const RoutineFrame&, const EngineEvent&) {
  switch (enterDungeonState) {
    case ED_START:
      d.PressingEye = d.eyeReleasePending = 0;
      d.PressingMouth = d.mouthReleasePending = 0;
      d.flashPending = d.flashPhase = 0;
      d.partyResting = 0;
      d.viewRedraw = 0;
      d.actingChampion = 0;
      d.marchingOrderPick = 0;
      d.viewAnimation = 15;
      d.showActionHands = 1;
      d.watchdogTime = kWatchdogUnarmed;
      d.mouseZones1 = d.clickZoneData.gameScreenZones1;
      d.mouseZones2 = d.clickZoneData.gameScreenZones2;
      d.keyTable1 = d.clickZoneData.gameKeys1;
      d.keyTable2 = d.clickZoneData.gameKeys2;
      ChangePartyLevel(d.partyLevel);
      if (FatalErrorPending()) return;
      // A resumed game asks first whether to play or to write the dump; a new one goes straight to
      // the blanking of its screen.
      if (d.newGame == 0) {
        ShowGameLoadedDialog();
        return;
      }
      d.byteRects = 0;
      enterDungeonState = ED_NEW_BLANK;
      CallRoutine0(RID_WaitForVBL);
      return;
    case ED_DIALOG_DRAWN:
      view.ShowMousePointer();
      enterDungeonState = ED_CHOSEN;
      CallRoutine4(RID_GetDialogChoice, 2, 1, 0, 0);
      return;
    case ED_CHOSEN:
      view.HideMousePointer(33);
      if (RoutineResults.shortResult == 1) {
        RefuseFullScreen();
        enterDungeonState = ED_RESUMED_BLANK;
        CallRoutine0(RID_WaitForVBL);
        return;
      }
      // Any answer but the first writes the dump and draws the dialog again, so the player stays
      // here until PLAY GAME is chosen.
      tools.WriteAsciiDump();
      ShowGameLoadedDialog();
      return;
    case ED_NEW_BLANK:
      // A new game clears just these rectangles, while a resumed one clears 32000 bytes from the
      // start of the screen. Both do nothing without a screen.
      if (d.screen != nullptr)
        for (const WordRect& r : d.tablesItem562.rects022) FillRectangle(d.screen, ReadScreenRect(&r), 0, 160);
      FinishEntry();
      return;
    case ED_RESUMED_BLANK:
      if (d.screen != nullptr) std::memset(d.screen, 0, 32000);
      FinishEntry();
      return;
    default:
      enterDungeonState = ED_START;
      return;
  }
}

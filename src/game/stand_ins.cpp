#include "game/stand_ins.h"

#include <cstring>

#include <cstdio>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/view_service.h"
#include "frame/config.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "game/command_queue.h"
#include "game/game_loop.h"
#include "game/party_moves.h"
#include "game/simulation_service.h"

namespace {

constexpr int16_t kStride = 160;  // bytes a row of the screen image

void Write(int16_t x, int16_t y, const char* text) {
  if (d.screen != nullptr && text != nullptr) DrawText(d.screen, kStride, x, y, 15, 0, text, 40, 0);
}

// ---- the title, the entrance and its picture ----------------------------------------
void ShowTitle(const RoutineFrame&, const EngineEvent&) { ReturnFromRoutine(); }

void ShowPictureAndWait(const RoutineFrame&, const EngineEvent&) {
  d.newGame = 202;
  ReturnFromRoutine();
}

// The entrance: ENTER and RESUME at their zones; commands are taken until one
// of them (or the picture) is chosen, one try a blank.
constexpr int16_t kChoosing = 99;

void RunDungeonEntrance(const RoutineFrame&, const EngineEvent&) {
  switch (entranceState) {
    case EN_START: {
      if (d.screen != nullptr) std::memset(d.screen, 0, 32000);
      const ClickZone* zones = d.clickZoneData.entranceZones;
      Write(static_cast<int16_t>(zones[0].x1 + 6), static_cast<int16_t>(zones[0].y1 + 8), "ENTER");
      Write(static_cast<int16_t>(zones[1].x1 + 6), static_cast<int16_t>(zones[1].y1 + 10), "RESUME");
      d.mouseZones1 = d.clickZoneData.entranceZones;
      d.mouseZones2 = nullptr;
      d.keyTable1 = nullptr;
      d.keyTable2 = nullptr;
      d.newGame = kChoosing;
      // A game is to begin: recording and a play file named on the command
      // line start here, so that the play file chooses at the entrance.
      if (!gameActive) OnGameRunning(true);
      entranceState = EN_COMMANDS;
      CallRoutine1(RID_ProcessCommands, 0);
      return;
    }
    case EN_COMMANDS:
      if (d.newGame != kChoosing) {
        entranceState = EN_START;
        ReturnFromRoutine();
        return;
      }
      entranceState = EN_BLANK;
      CallRoutine0(RID_WaitForVBL);
      return;
    default:
      entranceState = EN_COMMANDS;
      CallRoutine1(RID_ProcessCommands, 0);
      return;
  }
}

// ---- the tools and the champions' routines ---------------------------------------------
void NotBuiltTool(const char* what) {
  char text[100];
  std::snprintf(text, sizeof text, "%s is not built into this program.", what);
  ShowMessageBox(text, "Not built", MBF_OK);
  ReturnFromRoutine();
}
void RunUtility(const RoutineFrame&, const EngineEvent&) { NotBuiltTool("The utility"); }
void RunHintSession(const RoutineFrame&, const EngineEvent&) { NotBuiltTool("The hint session"); }

// The end-of-game screen: the player leaves it at once.
void ShowEndOfGame(const RoutineFrame&, const EngineEvent&) {
  OnGameRunning(false);
  gameEnded = true;
  ReturnFromRoutine();
}



}  // namespace


namespace {

// A stand-in takes only a routine or slot that its provider has not taken:
// the display registers before the game, the champions and tools after it.
void StandIn(RoutineId id, RoutineFunction fn) {
  if (!IsRoutineRegistered(id)) RegisterRoutine(id, fn);
}

}  // namespace

void RegisterGameStandIns() {
  StandIn(RID_ShowTitle, ShowTitle);
  StandIn(RID_ShowPictureAndWait, ShowPictureAndWait);
  StandIn(RID_RunDungeonEntrance, RunDungeonEntrance);
  StandIn(RID_RunUtility, RunUtility);
  StandIn(RID_RunHintSession, RunHintSession);
  StandIn(RID_ShowEndOfGame, ShowEndOfGame);
}

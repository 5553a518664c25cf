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
  StandIn(RID_RunUtility, RunUtility);
  StandIn(RID_RunHintSession, RunHintSession);
  StandIn(RID_ShowEndOfGame, ShowEndOfGame);
}

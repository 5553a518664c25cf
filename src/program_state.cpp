/*
 * Brings the program's shared state back to its starting values, service tables first and then
 * each subsystem from the frame to the saves.
 */
#include "program_state.h"

#include "champions/champion_service.h"
#include "champions/registration.h"
#include "display/game_tables_service.h"
#include "display/registration.h"
#include "display/sound_service.h"
#include "display/view_drawing_service.h"
#include "display/view_service.h"
#include "dsa/registration.h"
#include "dsa/script_service.h"
#include "dungeon/discard_service.h"
#include "dungeon/registration.h"
#include "frame/host.h"
#include "game/registration.h"
#include "game/simulation_service.h"
#include "saves/registration.h"
#include "dungeon/dungeon_file_service.h"
#include "tools/tools_service.h"

namespace {

// Each table is overwritten whole, so no registered entry survives. A new service table needs a
// line here, or its entries carry over into the next test.
void ResetServiceTables() {
  discard = kDiscardDefaults;
  sound = kSilentSound;
  view = kViewDefaults;
  viewDrawing = kViewDrawingDefaults;
  gameTables = kGameTablesDefaults;
  simulation = kSimulationDefaults;
  champions = kChampionDefaults;
  scripts = kScriptDefaults;
  dungeonFiles = kDungeonFileDefaults;
  tools = kToolsDefaults;
}

}  // namespace

void ResetProgramState() {
  // Done first, so that a reset below that calls through one of these tables meets its default.
  ResetServiceTables();
  ResetFrame();
  ResetDungeonState();
  ResetDisplayState();
  ResetSimulationState();
  ResetChampionsState();
  ResetScriptState();
  ResetSavesState();
}

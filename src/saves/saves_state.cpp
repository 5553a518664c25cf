// Every mutable variable of saved games, and their one reset.
#include <cstring>

#include "game/process_commands.h"
#include "saves/game_files.h"
#include "saves/game_flow.h"
#include "saves/registration.h"
#include "saves/saved_game.h"
#include "saves/saves_state_internal.h"

SavedGameState savedGameState;

// The game flow's routines.
int16_t mainMenuState = MM_START;
int16_t playGameState = PG_START;
int16_t startGameState = SG_START;
int16_t initializeGameState = IG_START;
int16_t enterDungeonState = ED_START;

namespace saves_internal {

// Choosing a game file.
char slotLines[kSaveSlotCount][kSlotLineSize];
bool blanked[kSaveSlotCount];
char chosenName[kGameFileNameSize] = "VYRGAMEx.DAT";
char backupName[kGameFileNameSize] = "VYRGAMEx.BAK";
int32_t chosenSlot = -1;
const char* driveNames[2] = {kDriveName, kDriveName};
SelectStep selectState = SelectStep::kStart;

// Loading.
LoadStep loadState = LoadStep::kStart;
bool usedBackup = false;
bool startedFromDungeon = false;
const char* errorMessage = nullptr;
char diskPrompt[50];
int repairWarned4 = 0;
int repairWarned2 = 0;

// Saving.
SaveStep saveState = SaveStep::kStart;
bool saveAndPlayChosen = false;
int32_t handWeight = 0;
int globalsWarnings = 0;

}  // namespace saves_internal

// Kept by the reset: the disk prompt and SaveGame's choice, which the
// routines write before they read them.
void ResetSavesState() {
  using namespace saves_internal;
  savedGameState = SavedGameState{};
  selectState = SelectStep::kStart;
  chosenSlot = -1;
  std::strncpy(chosenName, "VYRGAMEx.DAT", kGameFileNameSize);
  std::strncpy(backupName, "VYRGAMEx.BAK", kGameFileNameSize);
  BuildLines();
  driveNames[0] = driveNames[1] = kDriveName;
  loadState = LoadStep::kStart;
  usedBackup = startedFromDungeon = false;
  errorMessage = nullptr;
  repairWarned4 = repairWarned2 = 0;
  savedGameState.savesDisabled = saveRequested = savedGameState.advancedMenuItems = false;
  saveState = SaveStep::kStart;
  handWeight = 0;
  globalsWarnings = 0;
  mainMenuState = MM_START;
  playGameState = PG_START;
  startGameState = SG_START;
  initializeGameState = IG_START;
  enterDungeonState = ED_START;
}

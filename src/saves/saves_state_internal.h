// The saved games' variables that only their own modules name. Each module
// sees its own through `using namespace saves_internal;`; all of them are
// defined in saves_state.cpp, beside the one reset (ResetSavesState,
// saves/registration.h).
#pragma once

#include <cstdint>

#include "saves/game_files.h"

namespace saves_internal {

// game_files.cpp: the chooser's lines (label, space, file name, or three
// spaces), the names the game record points at, the disk names, the
// chooser's state word.
constexpr int32_t kSlotLineSize = 20;
constexpr const char* kDriveName = "DRIVE.";
extern char slotLines[kSaveSlotCount][kSlotLineSize];
extern bool blanked[kSaveSlotCount];
extern char chosenName[kGameFileNameSize];
extern char backupName[kGameFileNameSize];
extern int32_t chosenSlot;
extern const char* driveNames[2];
extern int16_t selectState;
void BuildLines();  // the chooser's lines with no letters (game_files.cpp)

// load_game.cpp: LoadGame's state and once-a-run repair warnings.
extern int16_t loadState;
extern bool usedBackup;
extern bool startedFromDungeon;
extern const char* errorMessage;
extern char diskPrompt[50];
extern int repairWarned4;
extern int repairWarned2;

// saved_game.cpp: SaveGame's state, and the once-a-run warning that the
// global variables could not be stored.
extern int16_t saveState;
extern bool saveAndPlayChosen;
extern int globalsWarnings;

}  // namespace saves_internal

// The saved games' variables that only their own modules name. Each module
// sees its own through `using namespace saves_internal;`; all of them are
// defined in saves_state.cpp, beside the one reset (ResetSavesState,
// saves/registration.h).
#pragma once

#include <cstdint>

#include "saves/game_files.h"
#include "saves/saved_game.h"  // SaveStep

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
// The steps of SelectGameFile (its state word).
enum class SelectStep : int16_t {
  kStart = 0,
  kActOnChoice = 1,  // the choice is in
  kDialogShown = 2,  // the slot list is up: wait for the choice
};
extern SelectStep selectState;
void BuildLines();  // the chooser's lines with no letters (game_files.cpp)

// load_game.cpp: LoadGame's state and once-a-run repair warnings.
// The steps of LoadGame (its state word).
enum class LoadStep : int16_t {
  kStart = 0,
  kBlankWaited = 2,           // after the fade out: clear the screen, fade in
  kNoFade = 3,                // a new game that needs no fade: done
  kFadedIn = 4,
  kFadedOut = 5,              // wait one blank
  kReloadDamagedChoice = 6,
  kErrorDialogShown = 7,
  kErrorChoice = 8,
  kSlotChosen = 9,            // open the slot (or its backup)
  kSavedGameOpen = 10,        // read the saved game
  kErrorDialog = 12,
  kLoadingDialogShown = 13,
  kReloadDamagedDialog = 14,  // a damaged file while reloading: its dialog is up
  kNewGameStarted = 15,       // back from the command reset of a new game
  kResumed = 16,              // a saved game is read
  kNewGameQuestion = 20,      // "START A NEW GAME?" is drawn
  kNewGameChoice = 21,
  kNewGame = 30,              // a new game from the open dungeon file
  kDamaged = 40,              // the open file is damaged
  kBackupQuestion = 41,       // the backup is offered
  kBackupChoice = 42,
};
extern LoadStep loadState;
extern bool usedBackup;
extern bool startedFromDungeon;
extern const char* errorMessage;
extern char diskPrompt[50];
extern int repairWarned4;
extern int repairWarned2;

// saved_game.cpp: SaveGame's state, and the once-a-run warning that the
// global variables could not be stored.
extern SaveStep saveState;
extern bool saveAndPlayChosen;
extern int32_t handWeight;  // off the leader's load from a good save until the save ends
extern int globalsWarnings;

}  // namespace saves_internal

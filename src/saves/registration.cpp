#include "saves/registration.h"

#include "frame/routines.h"
#include "saves/game_files.h"
#include "saves/game_flow.h"
#include "saves/saved_game.h"

void RegisterSavesSubsystem() {
  RegisterRoutine(RID_SelectGameFile, SelectGameFile);
  RegisterRoutine(RID_LoadGame, LoadGame);
  RegisterRoutine(RID_SaveGame, SaveGame);
  // The game flow from the start menu to the game loop.
  RegisterRoutine(RID_RunMainMenu, RunMainMenu);
  RegisterRoutine(RID_PlayGame, PlayGame);
  RegisterRoutine(RID_StartGame, StartGame);
  RegisterRoutine(RID_InitializeGame, InitializeGame);
  RegisterRoutine(RID_EnterDungeon, EnterDungeon);
}

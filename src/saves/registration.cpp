#include "saves/registration.h"

#include "frame/routines.h"
#include "saves/game_files.h"
#include "saves/saved_game.h"

void RegisterSavesSubsystem() {
  RegisterRoutine(RID_SelectGameFile, SelectGameFile);
  RegisterRoutine(RID_LoadGame, LoadGame);
  RegisterRoutine(RID_SaveGame, SaveGame);
}

#include "dungeon/registration.h"

#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/game_files.h"
#include "dungeon/game_memory.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/saved_game.h"
#include "dungeon/services.h"
#include "frame/file_signature.h"
#include "frame/routines.h"
#include "frame/services.h"

void RegisterDungeonSubsystem() {
  ConstructDatabaseTable();
  ConstructKeyedRecordStore();
  ResetDungeonServices();
  RegisterDungeonMemoryReleases();
  services.GameInformationChanged = OnGameInformationChanged;
  services.PlaybackDiscardPass = RunPlaybackDiscardPass;
  dungeonServices.AllocateRecordOrDiscard = AllocateRecordOrDiscard;
  dungeonServices.ReadDungeon = ReadDungeon;
  dungeonServices.WriteDungeonPart = WriteDungeonPart;
  dungeonServices.ComputeFileSignature = ComputeFileSignature;
  RegisterRoutine(RID_SelectGameFile, SelectGameFile);
  RegisterRoutine(RID_LoadGame, LoadGame);
  RegisterRoutine(RID_SaveGame, SaveGame);
}

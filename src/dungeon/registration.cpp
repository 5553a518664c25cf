#include "dungeon/registration.h"

#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/extended_features.h"
#include "dungeon/game_files.h"
#include "dungeon/game_memory.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/saved_game.h"
#include "dungeon/services.h"
#include "dungeon/smart_discard.h"
#include "frame/file_signature.h"
#include "frame/routines.h"
#include "frame/services.h"

void RegisterDungeonSubsystem() {
  ConstructDatabaseTable();
  ConstructKeyedRecordStore();
  ResetDungeonServices();
  RegisterDungeonMemoryReleases();
  services.GameInformationChanged = OnGameInformationChanged;
  dungeonServices.AllocateRecordOrDiscard = AllocateRecordOrDiscard;
  dungeonServices.ReadDungeon = ReadDungeon;
  dungeonServices.WriteDungeonPart = WriteDungeonPart;
  dungeonServices.ComputeFileSignature = ComputeFileSignature;
  dungeonServices.RestartSmartDiscard = [] { SmartDiscard(true); };
  services.AddDiscardParameters = AddDiscardParameters;
  services.SetSmartDiscardTrace = SetSmartDiscardTrace;
  services.PlaybackDiscardPass = [](bool) { SmartDiscard(true); };
  RegisterRoutine(RID_SelectGameFile, SelectGameFile);
  RegisterRoutine(RID_LoadGame, LoadGame);
  RegisterRoutine(RID_SaveGame, SaveGame);
}

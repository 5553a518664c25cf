#include "dungeon/registration.h"

#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/discard_service.h"
#include "dungeon/dungeon_file_service.h"
#include "dungeon/extended_features.h"
#include "dungeon/game_memory.h"
#include "dungeon/keyed_store.h"
#include "dungeon/script_data.h"

void RegisterDungeonSubsystem() {
  ConstructDatabaseTable();
  ConstructKeyedRecordStore();
  RegisterDungeonMemoryReleases();
  dungeonFiles.GameInformationChanged = OnGameInformationChanged;
  discard.PlaybackDiscardPass = RunPlaybackDiscardPass;
}

void ResetDungeonState() {
  ResetExtendedFeatures();  // the game file settings, the object index, the DSA table and its index
  FreeDSAGlobalVariables();
  ResetPointerHandles();
}

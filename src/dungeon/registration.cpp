#include "dungeon/registration.h"

#include "dungeon/database.h"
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
}

void ResetDungeonState() {
  ResetExtendedFeatures();  // the game file settings, the object index, the DSA table and its index
  FreeDSAGlobalVariables();
}

#include "dungeon/registration.h"

#include "dungeon/database.h"
#include "dungeon/discard_service.h"
#include "dungeon/dungeon_file_service.h"
#include "dungeon/extended_features.h"
#include "dungeon/game_memory.h"
#include "dungeon/keyed_store.h"
#include "dungeon/script_data.h"
#include "dungeon/smart_discard.h"

void RegisterDungeonSubsystem() {
  ConstructDatabaseTable();
  ConstructKeyedRecordStore();
  RegisterDungeonMemoryReleases();
  dungeonFiles.GameInformationChanged = OnGameInformationChanged;
  discard.AddDiscardParameters = AddDiscardParameters;
  discard.ApplySmartDiscardParameters = ApplySmartDiscardParameters;
  // A play file's discard events start the background discard from its first
  // step. (Their cycling of the monster groups waits for the removal of a
  // group's timers; the reset event's acting champion belongs to the action
  // area.)
  discard.PlaybackDiscardPass = [](bool) { SmartDiscard(true); };
  discard.RestartSmartDiscard = [] { SmartDiscard(true); };
  discard.SetSmartDiscardTrace = SetSmartDiscardTrace;
}

#include "dungeon/registration.h"

#include "dungeon/active_groups.h"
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
  // A play file's discard events: the monster groups cycled, one pass of the
  // discard, and for the reset event the acting champion cleared.
  discard.PlaybackDiscardPass = RunPlaybackDiscardPass;
  discard.RestartSmartDiscard = [] { SmartDiscard(true); };
  discard.SetSmartDiscardTrace = SetSmartDiscardTrace;
}

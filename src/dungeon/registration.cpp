#include "dungeon/registration.h"

#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/services.h"

void RegisterDungeonSubsystem() {
  ConstructDatabaseTable();
  ConstructKeyedRecordStore();
  ResetDungeonServices();
  dungeonServices.AllocateRecordOrDiscard = AllocateRecordOrDiscard;
}

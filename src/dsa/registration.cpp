#include "dsa/registration.h"

#include "dsa/dsa.h"
#include "dungeon/game_memory.h"

namespace {
void ReleaseDSATable() { ClearDSATable(DSATable); }
}  // namespace
#include "dungeon/levels.h"

void RegisterDSASubsystem() {
  InitDSATable(DSATable);
  ClearDSALevelIndex();
  ResetDSAServices();
  SetGameMemoryRelease(RELEASE_DSA_TABLE, ReleaseDSATable);
  SetGameMemoryRelease(RELEASE_DSA_GLOBAL_VARIABLES, FreeDSAGlobalVariables);
  // The level table is the dungeon's.
  dsaServices.GetLevelCount = LevelCount;
  dsaServices.GetLevelSize = GetLevelSize;
}

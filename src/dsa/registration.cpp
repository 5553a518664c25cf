#include "dsa/registration.h"

#include "dsa/dsa.h"
#include "dungeon/game_memory.h"

namespace {
void ReleaseDSATable() { ClearDSATable(DSATable); }
}  // namespace

void RegisterDSASubsystem() {
  InitDSATable(DSATable);
  ClearDSALevelIndex();
  ResetDSAServices();
  SetGameMemoryRelease(RELEASE_DSA_TABLE, ReleaseDSATable);
  SetGameMemoryRelease(RELEASE_DSA_GLOBAL_VARIABLES, FreeDSAGlobalVariables);
}

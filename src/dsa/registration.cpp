#include "dsa/registration.h"

#include "dsa/dsa.h"
#include "dungeon/game_memory.h"
#include "frame/services.h"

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
  // The play file's "#DSATraceOff" stops the scripts' trace here.
  services.StopDSATrace = [] { StopDSATrace(0); };
}

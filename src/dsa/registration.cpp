#include "dsa/registration.h"

#include "dsa/dsa.h"
#include "dungeon/levels.h"

void RegisterDSASubsystem() {
  InitDSATable(DSATable);
  ClearDSALevelIndex();
  ResetDSAServices();
  // The level table is the dungeon's.
  dsaServices.GetLevelCount = LevelCount;
  dsaServices.GetLevelSize = GetLevelSize;
}

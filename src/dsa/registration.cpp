#include "dsa/registration.h"

#include "dsa/dsa.h"

void RegisterDSASubsystem() {
  InitDSATable(DSATable);
  ClearDSALevelIndex();
  ResetDSAServices();
}

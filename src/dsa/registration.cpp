#include "dsa/registration.h"

#include "dsa/dsa.h"

// The executor is not built yet: its slots of the script table keep their
// defaults. The DSA table's release steps are the dungeon's.
void RegisterDSASubsystem() {}

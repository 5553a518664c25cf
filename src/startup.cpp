#include "startup.h"

#include "champions/registration.h"
#include "display/registration.h"
#include "dsa/registration.h"
#include "dungeon/registration.h"
#include "frame/routines.h"
#include "game/registration.h"
#include "saves/registration.h"
#include "tools/registration.h"

// In the order of the layers: a provider fills its slots after the layers
// below it have filled theirs.
void RegisterSubsystems() {
  RegisterFrameRoutines();
  RegisterDungeonSubsystem();
  RegisterDisplaySubsystem();
  RegisterGameSubsystem();
  RegisterChampionsSubsystem();
  RegisterDSASubsystem();
  RegisterSavesSubsystem();
  RegisterToolsSubsystem();
}

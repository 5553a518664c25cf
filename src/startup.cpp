#include "startup.h"

#include "champions/registration.h"
#include "display/registration.h"
#include "dsa/registration.h"
#include "dungeon/registration.h"
#include "frame/routines.h"
#include "game/registration.h"
#include "tools/registration.h"

void RegisterSubsystems() {
  RegisterFrameRoutines();
  RegisterDungeonSubsystem();
  RegisterGameSubsystem();
  RegisterChampionsSubsystem();
  RegisterDisplaySubsystem();
  RegisterDSASubsystem();
  RegisterToolsSubsystem();
}

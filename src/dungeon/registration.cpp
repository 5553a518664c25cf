#include "dungeon/registration.h"

void RegisterDungeonSubsystem() {}

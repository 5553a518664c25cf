#include "game/registration.h"

void RegisterGameSubsystem() {}

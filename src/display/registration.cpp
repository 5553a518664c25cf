#include "display/registration.h"

void RegisterDisplaySubsystem() {}

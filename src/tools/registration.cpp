/*
 * Registers nothing, so the tools service keeps its default hooks.
 */
#include "tools/registration.h"

void RegisterToolsSubsystem() {}

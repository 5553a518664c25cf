#include "champions/registration.h"

void RegisterChampionsSubsystem() {}

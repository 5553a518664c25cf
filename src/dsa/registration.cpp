#include "dsa/registration.h"

void RegisterDSASubsystem() {}

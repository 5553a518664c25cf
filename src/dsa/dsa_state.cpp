// Every mutable variable of the scripting machine, and its one reset.
#include "dsa/dsa.h"
#include "dsa/registration.h"

uint8_t aiFilterFlag = 0;
int32_t dsaTickCount = 0;

void ResetScriptState() {
  aiFilterFlag = 0;
  dsaTickCount = 0;
}

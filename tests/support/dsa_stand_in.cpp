/*
 * Moves the fixed fields of a DSA through the checked stream, in an order that reader and writer
 * must share field for field. The writer ends with a zero, and the reader refuses any other value
 * there.
 */
#include "support/dsa_stand_in.h"

#include <cstdint>

#include "dsa/dsa.h"
#include "dungeon/checks.h"

namespace vyrtest {

// The chain stops at the first failed read, and the fields read before it have already been
// changed in `dsa`.
bool ReadDSAFixedFields(DSADescriptor* dsa) {
  int32_t defined = 0;
  return ReadCheckedBytes(dsa->name, 80) && ReadCheckedWords(&dsa->storedState, 1) &&
         ReadCheckedBytes(&dsa->localState, 1) && ReadCheckedBytes(&dsa->reservedByte, 1) &&
         ReadCheckedInts(&dsa->stateCount, 1) && ReadCheckedInts(&dsa->reservedWord, 1) &&
         ReadCheckedInts(&defined, 1) && defined == 0;
}

bool WriteDSAFixedFields(const DSADescriptor* dsa) {
  const int32_t defined = 0;
  return WriteCheckedBytes(dsa->name, 80) && WriteCheckedWords(&dsa->storedState, 1) &&
         WriteCheckedBytes(&dsa->localState, 1) && WriteCheckedBytes(&dsa->reservedByte, 1) &&
         WriteCheckedInts(&dsa->stateCount, 1) && WriteCheckedInts(&dsa->reservedWord, 1) &&
         WriteCheckedInts(&defined, 1);
}

}  // namespace vyrtest

// A stand-in for the scripting machine's DSA reader and writer: it moves the
// fixed fields of a DSA and no states through the checked stream, so that the
// DSA numbers, the running check and the stored check of a section can be
// exercised before the machine itself exists.
#pragma once

struct DSADescriptor;

namespace vyrtest {

bool ReadDSAFixedFields(DSADescriptor* dsa);
bool WriteDSAFixedFields(const DSADescriptor* dsa);

}  // namespace vyrtest

// The lower panel's descriptions of objects, the script word that changes
// them, and the statistics view of the shown champion.
#pragma once

#include <cstdint>

#include "common/rn.h"

void DescribeObject(RN object, bool pressed);
// The script word DESCRIBE: location -1 switches word index on, -2 off, any
// other a packed location whose text objects give the word its text.
void SetCustomDescription(int32_t location, int32_t index, int32_t colour);
void ClearCustomDescriptions();
void SetTextSlot(int32_t slot, const char* text);
// The statistics view.
void TAG019036();

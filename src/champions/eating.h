// Eating and drinking: the object in hand goes to the mouth of the shown
// champion. Its effect is worked out into a record of 27 values, which the
// dungeon's eat filter may change, and then applied.
#pragma once

#include <cstdint>

#include "common/rn.h"
#include "frame/routines.h"

struct Character;

// Routine 11.
void EatOrDrink(const RoutineFrame& frame, const EngineEvent& event);
void InitEatRecord(int32_t record[27]);
// A potion's change of an attribute's current value, held in the minimum to 170.
void AdjustAttributeCapped(Character& ch, int32_t attribute, int32_t amount);
// The record for the object eaten by the champion (before the filter).
void WorkOutEating(RN object, int32_t eater, int32_t* record);
// The eat filter over the record; the eater and the object stay as they were.
void FilterEating(int32_t* record);

// The names of the monster types, for traces and the dungeon dump.
#pragma once

#include <cstdint>

// "Scorpion" for 0 ... "Grey_Lord" for 26; "Unrecognized_Type" otherwise.
const char* MonsterTypeName(int32_t type);

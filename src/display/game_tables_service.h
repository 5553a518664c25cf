// Facts of the game tables that the main graphics file carries, for the
// dungeon's records below the display. Naming or weighing objects without the
// tables would silently be wrong, so every default is the missing-service
// failure.
#pragma once

#include <cstdint>

#include "common/rn.h"

struct GameTablesService {
  // The ObjectType of an item from the object-information table: 255 for
  // RNnul and when GetObjectInfoIndex gives -1.
  int32_t (*GetObjectType)(RN r);
  // The entry of the 16-entry torch table for a lit torch's charges.
  int32_t (*TorchTypeOffset)(int32_t charges);
  // The 16-bit flags word (byte 2) of MonsterType n (0-26).
  uint16_t (*MonsterTypeFlags)(int32_t monsterType);
};

extern const GameTablesService kGameTablesDefaults;
extern GameTablesService gameTables;  // the display's registration fills it

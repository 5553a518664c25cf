// The checks the action tables of a graphics file must pass before a game
// uses them: the 44 action names inside their 300 bytes, every action's
// skill below 20, every action set's types in the table (or 255), and every
// object's action set inside the set table.
#pragma once

#include <cstddef>

#include "common/table_images.h"

// Null when the tables are sound, else what is wrong (into `why`).
const char* CheckActionTables(const TablesItem559& t559, const TablesItem560& t560, char* why, size_t size);

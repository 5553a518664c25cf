// A place in the dungeon: a level, a square of it and a position inside the
// square. The dungeon and the scripting machine both name places this way.
#pragma once

#include <cstdint>

struct Location {
  int32_t level;
  int32_t x;
  int32_t y;
  int32_t position;
};

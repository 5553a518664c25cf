// Which champion stands at a place of the party's square.
#pragma once

#include <cstdint>

// The first champion (index below d.characterCount) whose marching position
// is `position` (0-3); -1 when there is none or that champion is dead.
int16_t GetChampionAtPosition(int16_t position);

// The end of a champion's action delay (the timer of type 11).
#pragma once

#include <cstdint>

void EndChampionAction(int16_t champion);

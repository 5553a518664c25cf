// Stand-ins for routines and services of parts that are not built yet, so
// that a game can be started and played: each is replaced by the part that
// builds it (its registration runs after the game's and takes the slot).
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "common/table_images.h"

// The state of the stand-in entrance.
enum EntranceState : int16_t { EN_START = 0, EN_COMMANDS = 1, EN_BLANK = 2 };
extern int16_t entranceState;

// Registers every stand-in routine: the title, the entrance and its picture,
// the tools, the end-of-game screen.
void RegisterGameStandIns();

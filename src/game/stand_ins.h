// Stand-ins for routines and services of parts that are not built yet, so
// that a game can be started and played: each is replaced by the part that
// builds it (its registration runs after the game's and takes the slot).
#pragma once

#include <cstdint>

#include "common/geometry.h"

// The states of the stand-in entrance and dialog choice.
enum EntranceState : int16_t { EN_START = 0, EN_COMMANDS = 1, EN_BLANK = 2 };
enum DialogChoiceState : int16_t { DC_START = 0, DC_COMMANDS = 1, DC_BLANK = 2 };
extern int16_t entranceState;
extern int16_t dialogChoiceState;

// Registers every stand-in routine and fills the stand-in services: the
// blank task's count of a tick, the message area's font, the view of the
// party's square.
void RegisterGameStandIns();

// The stand-in view: the party's level, square, facing and the game time
// written into the viewport, so that a game can be watched.
void DrawViewportStandIn(int16_t facing, Square at);

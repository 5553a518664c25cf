// Stand-ins for routines and services of parts that are not built yet, so
// that a game can be started and played: each is replaced by the part that
// builds it (its registration runs after the game's and takes the slot).
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "common/table_images.h"

// The states of the stand-in entrance and dialog choice.
enum EntranceState : int16_t { EN_START = 0, EN_COMMANDS = 1, EN_BLANK = 2 };
enum DialogChoiceState : int16_t { DC_START = 0, DC_COMMANDS = 1, DC_BLANK = 2 };
extern int16_t entranceState;
extern int16_t dialogChoiceState;
// The input lists the stand-in dialog choice puts back when it returns.
extern ClickZone* dialogSavedZones[2];
extern KeyCommand* dialogSavedKeys[2];

// Registers every stand-in routine and fills the stand-in services: the
// blank task's count of a tick and the message area's font.
void RegisterGameStandIns();


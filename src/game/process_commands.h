// The command processor: the resumable routine that takes the next command of
// the queue (or of the play file) and carries it out, and the table of the
// handlers it hands the commands to.
#pragma once

#include <cstdint>
#include <optional>

#include "common/geometry.h"
#include "frame/routines.h"
#include "game/command_queue.h"

// The argument that resets the processor instead of taking a command.
constexpr int32_t kResetProcessCommands = -999887;

// Bit 0 of the result: the caller is to run the processor again at once.
constexpr int32_t kCommandRunAgain = 1;

// The state word of ProcessCommands: 0 idle, otherwise the routine it waits
// for.
enum ProcessCommandsState : int16_t {
  PC_IDLE = 0,
  PC_TURN_PARTY = 1,
  PC_ACTION_AREA = 3,
  PC_PRESS_EYE = 4,
  PC_FLASH_BUTTON = 5,
  PC_SHOW_PICTURE = 8,
  PC_EAT_OR_DRINK = 10,
  PC_INVENTORY_PANEL = 11,
  PC_CASTER_TAB = 14,
};

extern int16_t processCommandsState;
extern int32_t commandResult;
// The command being carried out.
extern int16_t currentCommandX;
extern int16_t currentCommandY;
extern uint16_t currentCommandCode;

// The player asked for a save (the disk option); the game loop starts
// SaveGame, which clears it.
extern bool saveRequested;

// Routine 70. Argument: the game ticks that must lie between the end of the
// last command and the next one, or kResetProcessCommands. Returns
// commandResult as its int result.
void ProcessCommands(const RoutineFrame& frame, const EngineEvent& event);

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

// The handlers that other parts of the game provide. Start-up fills them;
// each default reports the missing service and does nothing.
struct GameCommandHandlers {
  // One step of the party (codes 3 to 6 and the two level codes). True when
  // the arrow to flash is given in rect: x1, x2, y1, y2.
  std::optional<ScreenRect> (*MoveParty)(CommandCode code);  // the arrow to flash, if any
  // Shows the inventory of a champion (0 to 3), or hides it (4).
  void (*ShowHideInventory)(int16_t champion);
  void (*HandleStatusBoxClick)(int16_t champion, int16_t x, int16_t y);
  void (*ExchangeCursorWithSlot)(int16_t slot);
  void (*ClickInViewport)(int16_t x, int16_t y);
  void (*ClickMarchingOrder)(int16_t position);
  // Puts the side panels to rest (before resting or freezing).
  void (*TAG02076e)();
  void (*DrawWakeUp)();
  void (*PresentViewport)(int16_t mode);
  // Rescales the message area's expiry times from one tick rate to another.
  void (*ScaleMessageTimes)(int32_t fromVblsPerTick, int32_t toVblsPerTick);
  void (*WakeUpParty)();
  void (*RedrawGameScreen)();
};
extern GameCommandHandlers gameCommandHandlers;

void ResetGameCommandHandlers();

// Routine 70. Argument: the game ticks that must lie between the end of the
// last command and the next one, or kResetProcessCommands. Returns
// commandResult as its int result.
void ProcessCommands(const RoutineFrame& frame, const EngineEvent& event);

// The routine's state back to idle (a program start).
void ResetProcessCommands();

// Every mutable variable of the simulation, and its one reset.
#include "game/simulation_state.h"

#include <cstring>

#include "game/command_queue.h"
#include "game/process_commands.h"
#include "game/registration.h"
#include "game/timer_queue.h"

// The command queue.
Command commandQueueEntries[kCommandQueueSize];
Command* commandQueue = commandQueueEntries;
uint8_t gameFrozen = 0;
uint32_t lastCommandTime = 0;

// The command processor.
int16_t processCommandsState = PC_IDLE;
int32_t commandResult = 0;
int16_t currentCommandX = 0;
int16_t currentCommandY = 0;
uint16_t currentCommandCode = 0;
bool saveRequested = false;

// The party mover.
TurnPartyStep turnPartyState = TurnPartyStep::kStart;
CellFlags turnPartyFlags = 0;

// The timer queue.
TimerQueue timerQueue;
int32_t timerMergeSwitch = 1;

void ResetSimulationState() {
  std::memset(commandQueueEntries, 0, sizeof commandQueueEntries);
  commandQueue = commandQueueEntries;
  gameFrozen = 0;
  lastCommandTime = 0;
  processCommandsState = PC_IDLE;
  commandResult = 0;
  currentCommandX = currentCommandY = 0;
  currentCommandCode = 0;
  saveRequested = false;
  turnPartyState = TurnPartyStep::kStart;
  turnPartyFlags = 0;
  FreeTimerQueue(&timerQueue);
  timerMergeSwitch = 1;
}

// Every mutable variable of the simulation, and its one reset.
#include "game/simulation_state.h"

#include <cstring>

#include "game/command_queue.h"
#include "game/game_loop.h"
#include "game/monster_state.h"
#include "game/process_commands.h"
#include "game/registration.h"
#include "game/stand_ins.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"

// The command queue.
Command commandQueueEntries[kCommandQueueSize];
// Starts at the fixed array above, and the reset aims it there again, so a pointer moved during a
// run does not carry over.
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

// The game loop.
int16_t gameLoopState = GL_TICK;
bool gameEnded = false;

// The timer handlers by type; the registration fills them.
TimerHandler timerHandlers[256] = {};

// The moves and sensors.
char infiniteTeleportation[48] = "";
bool illegalTargetWarned = false;

// The monsters.
MonsterAIFilterEntry monsterAIFilterCache[kMonsterAIFilterEntries];
uint8_t monsterBlockedDirections[4] = {};
char monsterTimerNameText[16] = "";
int32_t monsterAttackRecord[20] = {};
bool tooManyMonstersWarned = false;

// The timer queue.
TimerQueue timerQueue;
// Gates only the merging of new cell messages in MergeTimer; door steps and door breaks merge
// whatever its value.
int32_t timerMergeSwitch = 1;

// Gives the variables above their starting values again; one added there needs a line here too, or
// its old value carries into the next run.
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
  gameLoopState = GL_TICK;
  gameEnded = false;
  // No type has a handler after this, so the handlers must be registered again before timers are
  // dispatched; until then Dispatch reports a known type as a missing service.
  for (TimerHandler& h : timerHandlers) h = nullptr;
  infiniteTeleportation[0] = 0;
  illegalTargetWarned = false;
  ResetMonsterAIFilterCache();
  std::memset(monsterBlockedDirections, 0, sizeof monsterBlockedDirections);
  monsterTimerNameText[0] = 0;
  std::memset(monsterAttackRecord, 0, sizeof monsterAttackRecord);
  tooManyMonstersWarned = false;
  // Releases the arrays and sets the capacity to 0; AddTimer can grow the queue from there, first
  // to (0 * 5 + 50) / 4 = 12 records.
  FreeTimerQueue(&timerQueue);
  timerMergeSwitch = 1;
}

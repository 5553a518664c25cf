// Every mutable variable of the simulation, and its one reset.
#include "game/simulation_state.h"

#include <cstring>

#include "champions/champion_state.h"
#include "champions/action_state.h"
#include "champions/champion_actions.h"
#include "champions/endgame.h"
#include "champions/joining_state.h"
#include "champions/skills.h"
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

// The skill filter's words that a dungeon script sets.
int32_t adjustSkillsParameters[5] = {};

// The party mover.
TurnPartyStep turnPartyState = TurnPartyStep::kStart;
CellFlags turnPartyFlags = 0;

// The spell area's routines.
CasterTabStep casterTabState = CasterTabStep::kStart;
SpellPanelStep spellPanelState = SpellPanelStep::kStart;

// The game loop.
int16_t gameLoopState = GL_TICK;
bool gameEnded = false;

// The champions joining from mirrors, their names, the end of the game.
ReincarnationFactors mirrorFactors;
RebirthStep rebirthState = RebirthStep::kStart;
NameEntryState nameEntry;
EndScreenState endScreen;
EndgameState endgame;

// The stand-ins of routines not built yet.
int16_t entranceState = EN_START;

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
int32_t timerMergeSwitch = 1;

// The champions' possessions, panels, descriptions and eating.
PossessionBonus possessionBonuses[4][30];
DescriptionState description;
EatState eating;
int16_t inventoryPanelClickState = 0;
uint16_t chestOverflow = 0xfffe;
// The action area and the champions' actions.
ActionAreaStep actionAreaState = ActionAreaStep::kIdle;
ActionClickStep actionClickState = ActionClickStep::kStart;
int16_t actionClickLine = 0;
ChosenAttackStep chosenAttackState = ChosenAttackStep::kStart;
int16_t chosenAttackType = 255;
AttackResultStep attackResultState = AttackResultStep::kStart;
ExecuteAttackStep executeAttackState = ExecuteAttackStep::kStart;
int32_t executeAttackResult = 0;
AttackRecord attackRecord = {};
bool partyAttackErrorShown = false;
char actionOverrideText[100] = "";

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
  casterTabState = CasterTabStep::kStart;
  spellPanelState = SpellPanelStep::kStart;
  gameLoopState = GL_TICK;
  gameEnded = false;
  entranceState = EN_START;
  for (TimerHandler& h : timerHandlers) h = nullptr;
  infiniteTeleportation[0] = 0;
  illegalTargetWarned = false;
  ResetMonsterAIFilterCache();
  std::memset(monsterBlockedDirections, 0, sizeof monsterBlockedDirections);
  monsterTimerNameText[0] = 0;
  std::memset(monsterAttackRecord, 0, sizeof monsterAttackRecord);
  tooManyMonstersWarned = false;
  FreeTimerQueue(&timerQueue);
  timerMergeSwitch = 1;
  std::memset(adjustSkillsParameters, 0, sizeof adjustSkillsParameters);
  for (auto& champion : possessionBonuses)
    for (PossessionBonus& b : champion) b = PossessionBonus{};
  description = DescriptionState{};
  eating = EatState{};
  inventoryPanelClickState = 0;
  chestOverflow = 0xfffe;
  actionAreaState = ActionAreaStep::kIdle;
  actionClickState = ActionClickStep::kStart;
  actionClickLine = 0;
  chosenAttackState = ChosenAttackStep::kStart;
  chosenAttackType = 255;
  attackResultState = AttackResultStep::kStart;
  executeAttackState = ExecuteAttackStep::kStart;
  executeAttackResult = 0;
  attackRecord = {};
  partyAttackErrorShown = false;
  actionOverrideText[0] = 0;
  mirrorFactors = ReincarnationFactors{};
  rebirthState = RebirthStep::kStart;
  nameEntry = NameEntryState{};
  endScreen = EndScreenState{};
  endgame = EndgameState{};
}

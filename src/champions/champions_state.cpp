// Every mutable variable of the champions, and its one reset.
#include <cstring>

#include "champions/action_state.h"
#include "champions/champion_actions.h"
#include "champions/champion_state.h"
#include "champions/endgame.h"
#include "champions/joining_state.h"
#include "champions/registration.h"
#include "champions/skills.h"

// The skill filter's words that a dungeon script sets.
int32_t adjustSkillsParameters[5] = {};

// The spell area's routines.
CasterTabStep casterTabState = CasterTabStep::kStart;
SpellPanelStep spellPanelState = SpellPanelStep::kStart;

// The champions joining from mirrors, their names, the end of the game.
ReincarnationFactors mirrorFactors;
RebirthStep rebirthState = RebirthStep::kStart;
NameEntryState nameEntry;
EndScreenState endScreen;
EndgameState endgame;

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

void ResetChampionsState() {
  casterTabState = CasterTabStep::kStart;
  spellPanelState = SpellPanelStep::kStart;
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

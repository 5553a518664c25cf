#include "champions/registration.h"

#include "champions/action_area.h"
#include "champions/champion_actions.h"
#include "champions/champion_damage.h"
#include "champions/champion_defence.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "champions/skills.h"
#include "common/game_record.h"
#include "frame/routines.h"
#include "game/simulation_service.h"

void RegisterChampionsSubsystem() {
  // Damage, upkeep and the light, each tick and from the timers.
  champions.DamageCharacter = DamageCharacter;
  champions.PoisonCharacter = [](int16_t champion, int16_t amount) { PoisonCharacter(champion, amount); };
  champions.UpdateCharacters = UpdateCharacters;
  champions.ApplyPendingDamage = ApplyPendingDamage;
  champions.BurnTorches = BurnTorches;
  champions.UpdateLightLevel = UpdateLightLevel;
  champions.GetChampionMoveTime = GetChampionMoveTime;
  champions.FindChampionNearestCell = FindChampionNearestCell;
  champions.FindScentAt = FindScentAt;
  champions.HandleStatusBoxClick = [](int16_t champion, int16_t x, int16_t y) {
    HandleStatusBoxClick(champion, x, y);
  };
  simulation.WakeUpParty = WakeUpParty;
  // The fights' formulas and the skills.
  champions.ThrowingDistance = ThrowingDistance;
  champions.DetermineQuickness = DetermineQuickness;
  champions.IsCharacterLucky = IsCharacterLucky;
  champions.Tag016426 = Tag016426;
  champions.Tag01680a = Tag01680a;
  champions.AdjustSkills = AdjustSkills;
  champions.DetermineMastery = DetermineMastery;
  // The action area and the champions' actions.
  RegisterRoutine(RID_UpdateActionArea, UpdateActionArea);
  RegisterRoutine(RID_HandleActionAreaClick, HandleActionAreaClick);
  RegisterRoutine(RID_ExecuteAttack, ExecuteAttack);
  RegisterRoutine(RID_RunChosenAttack, RunChosenAttack);
  RegisterRoutine(RID_ShowAttackResult, ShowAttackResult);
  champions.DrawActionArea = DrawActionArea;
  champions.AddPartyShield = [](int32_t champion, ShieldKind kind, int32_t ticks, bool payMana) {
    if (champion >= 0 && champion < d.characterCount)
      AddPartyShield(d.characters[champion], kind == ShieldKind::kSpell, ticks, payMana);
  };
}

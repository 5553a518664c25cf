#include "champions/registration.h"

#include "champions/champion_damage.h"
#include "champions/champion_defence.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "champions/projectiles.h"
#include "champions/skills.h"
#include "champions/spell_panel.h"
#include "common/game_record.h"
#include "display/view_service.h"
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
  // The spell area: its two routines, the caster shown, its picture, and
  // the side panels put to rest (the rest, the freeze and saving ask).
  RegisterRoutine(RID_HandleCasterTabClick, HandleCasterTabClick);
  RegisterRoutine(RID_HandleSpellPanelClick, HandleSpellPanelClick);
  champions.SelectSpellCaster = SelectSpellCaster;
  champions.DrawSpellCasterTabs = [] { DrawSpellCasterTabs(d.spellCaster); };
  champions.LoadSpellAreaGraphic = LoadSpellAreaGraphic;
  view.TAG02076e = TAG02076e;
  // Launches and action delays, for the parts that reach them through the table.
  champions.LaunchProjectile = [](RN thing, int32_t x, int32_t y, int32_t position, int32_t direction, int32_t energy,
                                  int32_t damage, int32_t step, int32_t kind) {
    return LaunchProjectile(thing, x, y, position, direction, energy, damage, step,
                            kind == 0 ? LaunchKind::kFromParty : LaunchKind::kFromWall);
  };
  champions.DisableChampionAction = DisableChampionAction;
}

#include "champions/registration.h"

#include "champions/champion_service.h"
#include "champions/projectiles.h"
#include "champions/spell_panel.h"
#include "display/view_service.h"
#include "frame/routines.h"

void RegisterChampionsSubsystem() {
  // The spell area: its two routines, the caster shown, its picture, and
  // the side panels put to rest (the rest, the freeze and saving ask).
  RegisterRoutine(RID_HandleCasterTabClick, HandleCasterTabClick);
  RegisterRoutine(RID_HandleSpellPanelClick, HandleSpellPanelClick);
  champions.SelectSpellCaster = SelectSpellCaster;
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

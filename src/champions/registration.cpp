#include "champions/registration.h"

#include "champions/champion_service.h"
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
}

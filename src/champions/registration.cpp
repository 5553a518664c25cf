#include "champions/registration.h"

#include "champions/champion_damage.h"
#include "champions/champion_defence.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "champions/endgame.h"
#include "champions/name_entry.h"
#include "champions/resurrection.h"
#include "champions/roster.h"
#include "frame/routines.h"
#include "champions/skills.h"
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
  // Champions joining from mirrors, the store of champions and rebirth.
  champions.ReviveChampion = [](int16_t champion) { ReviveChampion(champion); };
  champions.FetchCharacterRecord = FetchCharacterRecord;
  champions.StoreCharacterRecord = [](const Character& ch) { StoreCharacterRecord(ch); };
  champions.GetCharacterById = GetCharacterById;
  RegisterRoutine(RID_ResurrectOrReincarnate, ResurrectOrReincarnate);
  RegisterRoutine(RID_EnterChampionName, EnterChampionName);
  // The fuse on the final creature and the closing sequence.
  RegisterRoutine(RID_AttemptFuse, AttemptFuse);
  RegisterRoutine(RID_RunEndgame, RunEndgame);
  RegisterRoutine(RID_RunEndgameTick, RunEndgameTick);
  // The end-of-game screen (ShowEndOfGame) is not registered yet: the
  // recorded games expect a won game to end at once, as the stand-in does;
  // the screen waits for the player.
}

/*
 * Connects the champions' code to the rest of the program by filling three tables of callable
 * entries (`champions`, `simulation` and `view`) and registering routines under their RID numbers.
 * Callers then go through a table entry or a routine number, as the mirror code does when it calls
 * RID_EnterChampionName. Where an entry's parameters or result differ from the function behind it,
 * a small lambda converts them, fixes an argument or drops the result. Nothing is drawn or changed
 * in the game while the tables are filled; the lambdas read the game record when they are called.
 */
#include "champions/registration.h"

#include "champions/action_area.h"
#include "champions/champion_actions.h"
#include "champions/champion_damage.h"
#include "champions/champion_defence.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
#include "champions/descriptions.h"
#include "champions/eating.h"
#include "champions/end_screen.h"
#include "champions/endgame.h"
#include "champions/inventory_panel.h"
#include "champions/name_entry.h"
#include "champions/possessions.h"
#include "champions/projectiles.h"
#include "champions/resurrection.h"
#include "champions/roster.h"
#include "champions/skills.h"
#include "champions/spell_casting.h"
#include "champions/spell_panel.h"
#include "champions/status_boxes.h"
#include "common/game_record.h"
#include "display/view_service.h"
#include "frame/routines.h"
#include "game/simulation_service.h"

void RegisterChampionsSubsystem() {
  // Damage, upkeep and the light, each tick and from the timers.
  champions.DamageCharacter = DamageCharacter;
  // The wrapper returns nothing, so whatever PoisonCharacter gives back is lost to callers who
  // come through the table.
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
  // This entry belongs to the simulation's table, so it is reached as `simulation.WakeUpParty`
  // although the function is registered here.
  simulation.WakeUpParty = WakeUpParty;
  // The fights' formulas and the skills.
  champions.ThrowingDistance = ThrowingDistance;
  champions.DetermineQuickness = DetermineQuickness;
  champions.IsCharacterLucky = IsCharacterLucky;
  champions.Tag016426 = Tag016426;
  champions.Tag01680a = Tag01680a;
  champions.AdjustSkills = AdjustSkills;
  champions.DetermineMastery = DetermineMastery;
  // Possessions, hands, status boxes, the inventory panel, chests,
  // descriptions, eating and drinking.
  champions.DrawChampionState = [](int16_t champion) { DrawChampionState(champion); };
  champions.RedrawAllChampions = RedrawAllChampions;
  champions.DrawMovementArrows = DrawMovementArrows;
  champions.ShowHideInventory = [](int16_t champion) { ShowHideInventory(champion); };
  champions.ExchangeCursorWithSlot = [](int16_t box) { ExchangeCursorWithSlot(box); };
  champions.ExtractObjectIcon = [](int16_t icon, uint8_t* bitmap) { ExtractObjectIcon(icon, bitmap); };
  champions.ReleaseEye = ReleaseEye;
  champions.ReleaseMouth = ReleaseMouth;
  champions.RefillHandFromQuiver = [](int16_t champion, int16_t hand) { RefillHandFromQuiver(champion, hand); };
  champions.TAG0138ec = TAG0138ec;
  // The second argument is fixed to true, so a caller through the table cannot choose the other
  // form of the description.
  champions.DescribeObject = [](RN object) { DescribeObject(object, true); };
  // Entry and function have different names: a search for callers of TAG019036 must also look for
  // `ShowChampionStatistics`.
  champions.ShowChampionStatistics = TAG019036;
  champions.RepackChest = RepackChest;
  // Unlike the wrappers above that drop a result, this one hands back what the removal returns.
  champions.RemoveCharacterPossession = [](int16_t champion, int16_t slot) {
    return RemoveCharacterPossession(champion, slot);
  };
  // The object is looked up at the time of the call, so the caller must have set d.objectInHand
  // already; with RNnul there nothing is drawn.
  champions.DrawHandObjectName = [] {
    if (d.objectInHand != RNnul) DrawHandObjectName(d.objectInHand);
  };
  champions.ObjectToCursor = ObjectToCursor;
  champions.PlaceCharacterPossession = PlaceCharacterPossession;
  champions.AllowedSlots = AllowedSlots;
  champions.SlotMask = SlotMask;
  champions.SetObjectCurse = SetObjectCurse;
  champions.SetCustomDescription = SetCustomDescription;
  champions.HasAmmoForLauncher = HasAmmoForLauncher;
  champions.DrawChampionPortrait = [](int16_t champion) { DrawChampionPortrait(champion); };
  view.DrawWakeUp = DrawWakeUp;
  // Routines are entered by number with a frame and an event, not through the tables, so a changed
  // handler has to keep that signature.
  RegisterRoutine(RID_EatOrDrink, EatOrDrink);
  RegisterRoutine(RID_HandleInventoryPanelClick, HandleInventoryPanelClick);
  // The spell area: its two routines, the caster shown, its picture, and
  // the side panels put to rest (the rest, the freeze and saving ask).
  RegisterRoutine(RID_HandleCasterTabClick, HandleCasterTabClick);
  RegisterRoutine(RID_HandleSpellPanelClick, HandleSpellPanelClick);
  champions.SelectSpellCaster = SelectSpellCaster;
  // The caster is read from d.spellCaster at each call. Code that changes the caster must
  // therefore store the new value first and redraw afterwards, as DetachChampion does when it sets
  // -1 and then calls this entry.
  champions.DrawSpellCasterTabs = [] { DrawSpellCasterTabs(d.spellCaster); };
  champions.LoadSpellAreaGraphic = LoadSpellAreaGraphic;
  view.TAG02076e = TAG02076e;
  // Launches and action delays, for the parts that reach them through the table.
  champions.LaunchProjectile = [](RN thing, int32_t x, int32_t y, int32_t position, int32_t direction, int32_t energy,
                                  int32_t damage, int32_t step, int32_t kind) {
    // The table carries the kind as a plain number: 0 becomes kFromParty and any other value, 1 or
    // 7 alike, becomes kFromWall. The timer index, or -1 for no launch, passes back unchanged.
    return LaunchProjectile(thing, x, y, position, direction, energy, damage, step,
                            kind == 0 ? LaunchKind::kFromParty : LaunchKind::kFromWall);
  };
  champions.DisableChampionAction = DisableChampionAction;
  // The action area and the champions' actions.
  RegisterRoutine(RID_UpdateActionArea, UpdateActionArea);
  RegisterRoutine(RID_HandleActionAreaClick, HandleActionAreaClick);
  RegisterRoutine(RID_ExecuteAttack, ExecuteAttack);
  RegisterRoutine(RID_RunChosenAttack, RunChosenAttack);
  RegisterRoutine(RID_ShowAttackResult, ShowAttackResult);
  champions.DrawActionArea = DrawActionArea;
  champions.AddPartyShield = [](int32_t champion, ShieldKind kind, int32_t ticks, bool payMana) {
    // The table takes an index where the function wants the record, so the range is tested before
    // the array is read: with two champions, -1 and 2 do nothing. The kind shrinks to a yes or no,
    // true for kSpell and false for any other shield.
    if (champion >= 0 && champion < d.characterCount)
      AddPartyShield(d.characters[champion], kind == ShieldKind::kSpell, ticks, payMana);
  };
  // What the actions ask of the possessions and the magic.
  champions.CloseActionMenu = [] { return static_cast<int16_t>(CloseActionMenu()); };
  champions.DrawActionHandIcon = [](int16_t champion) { DrawActionHandIcon(champion); };
  // The result matters to the caller here: -1 tells that the spell did not leave.
  champions.CastProjectileSpell = [](int16_t champion, RN spell, int32_t energy, int32_t mana) {
    return CastProjectileSpell(champion, spell, energy, mana);
  };
  // The function's result is dropped, so callers through this entry cannot tell whether a missile
  // was launched. Code that needs to know has to call the function itself.
  champions.LaunchFromChampion = [](int16_t champion, RN object, int32_t energy, int32_t damage, int32_t step) {
    LaunchFromChampion(champion, object, energy, damage, step);
  };
  champions.AddTimedLight = [](int16_t amount, int32_t ticks) { AddTimedLight(amount, ticks); };
  // What the game below asks of the champions.
  champions.SetPossessionSlot = SetPossessionSlot;
  // First half of a champion's joining: this makes the candidate, and the routine registered as
  // RID_ResurrectOrReincarnate later keeps or dismisses it.
  champions.AddChampionFromMirror = AddChampionFromMirror;
  // Champions joining from mirrors, the store of champions and rebirth.
  champions.ReviveChampion = [](int16_t champion) { ReviveChampion(champion); };
  champions.FetchCharacterRecord = FetchCharacterRecord;
  // The success flag is lost here. RemovePartyMember and ReplacePartyMember call the function
  // directly because they must stop when the record could not be stored.
  champions.StoreCharacterRecord = [](const Character& ch) { StoreCharacterRecord(ch); };
  champions.GetCharacterById = GetCharacterById;
  RegisterRoutine(RID_ResurrectOrReincarnate, ResurrectOrReincarnate);
  // Called by ResurrectOrReincarnate in the middle of a reincarnation, with a pointer to the
  // champion's record as its argument.
  RegisterRoutine(RID_EnterChampionName, EnterChampionName);
  // The fuse on the final creature and the closing sequence.
  RegisterRoutine(RID_AttemptFuse, AttemptFuse);
  RegisterRoutine(RID_RunEndgame, RunEndgame);
  RegisterRoutine(RID_RunEndgameTick, RunEndgameTick);
  // The end-of-game screen: victory, death and the offer to restart.
  RegisterRoutine(RID_ShowEndOfGame, ShowEndOfGame);
}

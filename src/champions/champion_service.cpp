/*
 * Holds the table of function pointers through which other code reaches the champions, filled with
 * defaults for whatever has not been installed. A default either reports that it is missing, does
 * nothing, or, for the upkeep and timer entries, reports only once the party has champions; where
 * a result is due it then gives a fixed answer. Callers go through the writable champions table,
 * which starts as a copy of the constant kChampionDefaults, so a built routine is installed by
 * overwriting one pointer there. SelectSpellCaster differs from the other quiet defaults: it still
 * records the caster in d.spellCaster.
 */
#include "champions/champion_service.h"

#include "common/game_record.h"
#include "frame/services.h"

namespace {

// A champion service is missing only once there are champions to serve.
void MissingForChampions(const char* name) {
  // With a count of 0 or less the call simply returns, so the game loop can ask for upkeep on
  // every tick of a walk without champions.
  if (d.characterCount > 0) ReportMissingService(name);
}

}  // namespace

// Designated initialisers have to follow the order of the members in ChampionService, so a new
// entry goes in the same place in both. An entry left out here would be a null pointer, and a call
// through it would not reach any report. The lambdas capture nothing, which is what lets them
// convert to plain function pointers.
const ChampionService kChampionDefaults = {
    .ShowHideInventory = [](int16_t) { ReportMissingService("ShowHideInventory"); },
    .HandleStatusBoxClick = [](int16_t, int16_t, int16_t) { ReportMissingService("HandleStatusBoxClick"); },
    .ExchangeCursorWithSlot = [](int16_t) { ReportMissingService("ExchangeCursorWithSlot"); },
    .GetMaxLoad =
        [](int32_t) {
          ReportMissingService("GetMaxLoad");
          return 0;
        },
    .DecrementStamina = [](int32_t, int32_t) { ReportMissingService("DecrementStamina"); },
    .FindChampionNearestCell =
        [](int32_t, int32_t, int32_t) {
          ReportMissingService("FindChampionNearestCell");
          return 0;
        },
    .DamageCharacter =
        [](int32_t, int32_t, WoundMask, DamageKind) {
          ReportMissingService("DamageCharacter");
          return 0;
        },
    .GetChampionMoveTime =
        [](int32_t) {
          ReportMissingService("GetChampionMoveTime");
          return 0;
        },
    .GetObjectWeight =
        [](RN) {
          // The text is a phrase and not the entry's name, so a report about GetObjectWeight has
          // to be searched for under these words.
          ReportMissingService("The object weights");
          return 0;
        },
    .ExtractObjectIcon = [](int16_t, uint8_t*) { ReportMissingService("ExtractObjectIcon"); },
    .UpdateCharacters = [] { MissingForChampions("UpdateCharacters"); },
    .ApplyPendingDamage = [] { MissingForChampions("ApplyPendingDamage"); },
    .BurnTorches = [] { MissingForChampions("BurnTorches"); },
    .ReleaseEye = [] { MissingForChampions("ReleaseEye"); },
    .ReleaseMouth = [] { MissingForChampions("ReleaseMouth"); },
    .UpdateLightLevel = [] { MissingForChampions("UpdateLightLevel"); },
    .EndChampionAction = [](int16_t) { MissingForChampions("EndChampionAction"); },
    .RefillHandFromQuiver = [](int16_t, int16_t) { MissingForChampions("RefillHandFromQuiver"); },
    .PoisonCharacter = [](int16_t, int16_t) { MissingForChampions("PoisonCharacter"); },
    .DrawActionArea = [] {},
    .LoadSpellAreaGraphic = [] {},
    .SelectSpellCaster = [](int16_t champion) { d.spellCaster = champion; },
    .DrawMovementArrows = [] {},
    .TAG0138ec = [] {},
    .RedrawAllChampions = [] {},
    .HideDamageNumber = [](int16_t) {},
    .FindScentAt = [](int32_t, int32_t) -> int32_t { return 0; },
    .DescribeObject = [](RN) { ReportMissingService("DescribeObject"); },
    .ShowChampionStatistics = [] { ReportMissingService("ShowChampionStatistics"); },
    .RepackChest = [] { ReportMissingService("RepackChest"); },
    .DrawChampionState = [](int16_t) {},
    .ThrowingDistance =
        [](int32_t, int32_t) {
          ReportMissingService("ThrowingDistance");
          return 0;
        },
    .DetermineQuickness =
        [](const Character&, const char*) {
          ReportMissingService("DetermineQuickness");
          // Answers 1 and not 0, as DetermineMastery does below; the other numeric defaults answer
          // 0 or -1.
          return 1;
        },
    .IsCharacterLucky =
        [](Character&, int32_t, const char*) {
          ReportMissingService("IsCharacterLucky");
          return 0;
        },
    .Tag016426 =
        [](const Character&, int32_t, int32_t) -> int16_t {
          // The lambda spells out int16_t because a bare 0 would make it return int, and it would
          // then not convert to the member's pointer type.
          ReportMissingService("Tag016426");
          return 0;
        },
    .Tag01680a =
        [](int32_t, int32_t) {
          ReportMissingService("Tag01680a");
          return 0;
        },
    .AdjustSkills = [](int32_t, int32_t, int32_t, int32_t) { ReportMissingService("AdjustSkills"); },
    .DetermineMastery =
        [](int32_t, int32_t, const char*) {
          ReportMissingService("DetermineMastery");
          return 1;
        },
    .RemoveCharacterPossession =
        [](int16_t, int16_t) -> RN {
          ReportMissingService("RemoveCharacterPossession");
          // The same answer as for a slot that was empty: the caller gets no object to place
          // elsewhere.
          return RNnul;
        },
    .DrawHandObjectName = [] { ReportMissingService("DrawHandObjectName"); },
    .DrawSpellCasterTabs = [] {},
    .HasAmmoForLauncher =
        [](int32_t, int32_t, int32_t) {
          ReportMissingService("HasAmmoForLauncher");
          return false;
        },
    .PlaceCharacterPossession = [](int32_t, RN, int32_t) { ReportMissingService("PlaceCharacterPossession"); },
    .DrawChampionPortrait = [](int16_t) {},
    .ObjectToCursor = [](RN, bool) { ReportMissingService("ObjectToCursor"); },
    .LaunchProjectile =
        [](RN, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
          ReportMissingService("LaunchProjectile");
          // The answer for no free missile record. 0 would not do, since it can be the index of a
          // timer.
          return -1;
        },
    .ReviveChampion = [](int16_t) { ReportMissingService("ReviveChampion"); },
    .FetchCharacterRecord =
        [](Character*, int32_t, bool) {
          ReportMissingService("FetchCharacterRecord");
          // The output record is left untouched, so a caller has to test the result before it
          // reads the record.
          return false;
        },
    .StoreCharacterRecord = [](const Character&) { ReportMissingService("StoreCharacterRecord"); },
    .AddPartyShield = [](int32_t, ShieldKind, int32_t, bool) { ReportMissingService("AddPartyShield"); },
    .DisableChampionAction =
        [](int32_t, int32_t) {
          ReportMissingService("DisableChampionAction");
          return 0;
        },
    .GetCharacterById =
        [](Character*, int32_t) {
          ReportMissingService("GetCharacterById");
          return false;
        },
    .RefreshChangedIcons = [] {},
    .AllowedSlots =
        [](RN) -> uint16_t {
          ReportMissingService("AllowedSlots");
          // An empty mask shares no bit with any slot's mask, so an object tested this way fits
          // nowhere.
          return 0;
        },
    .SlotMask =
        [](int32_t) -> uint16_t {
          ReportMissingService("SlotMask");
          return 0;
        },
    .SetObjectCurse = [](RN, bool) { ReportMissingService("SetObjectCurse"); },
    .SetCustomDescription = [](int32_t, int32_t, int32_t) { ReportMissingService("SetCustomDescription"); },
    .CloseActionMenu =
        []() -> int16_t {
          ReportMissingService("CloseActionMenu");
          // 0 says that no menu was open.
          return 0;
        },
    .DrawActionHandIcon = [](int16_t) {},
    .CastProjectileSpell =
        [](int16_t, RN, int32_t, int32_t) -> int32_t {
          ReportMissingService("CastProjectileSpell");
          // -1 says that no missile flew, as for LaunchProjectile.
          return -1;
        },
    .LaunchFromChampion = [](int16_t, RN, int32_t, int32_t, int32_t) { ReportMissingService("LaunchFromChampion"); },
    .AddTimedLight = [](int16_t, int32_t) { ReportMissingService("AddTimedLight"); },
    .SetPossessionSlot =
        [](Character&, int32_t, RN) -> RN {
          ReportMissingService("SetPossessionSlot");
          return RNnul;
        },
    .AddChampionFromMirror = [](int32_t) { ReportMissingService("AddChampionFromMirror"); },
};

// Stands below the defaults because globals of one file are initialised from top to bottom, and
// this copy needs them filled in. Later changes to it leave kChampionDefaults intact, so an entry
// can be put back from there.
ChampionService champions = kChampionDefaults;

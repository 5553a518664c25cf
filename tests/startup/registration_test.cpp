// The program's start-up registration against the service tables: every slot
// whose provider is built is filled, and every other one still holds its
// default (so that this list stays true as providers are built). When you
// build a provider, register it and mark its slots built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "champions/champion_service.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "display/view_drawing_service.h"
#include "display/view_service.h"
#include "dsa/script_service.h"
#include "dungeon/discard_service.h"
#include "dungeon/dungeon_file_service.h"
#include "game/simulation_service.h"
#include "program_state.h"
#include "startup.h"
#include "support/frame_fixture.h"
#include "tools/tools_service.h"

namespace {

// Runs the real start-up registration on freshly reset global service tables, then compares the
// function pointers now in them with the constant default tables. TablesAfterStartUp does the
// reset and the registration and takes a snapshot, with one Slot per table member holding what is
// expected beside what was found. The first test walks that snapshot and also checks its length
// against the size of the table types, so a member added to a table cannot go unlisted. The second
// test needs only the side effect, the filled tables, and then looks at the live globals after a
// reset. The order is fixed: reset, register, then read.
struct Slot {
  // Table and member joined by a dot, for example "view.SetPalette". It is used only in failure
  // messages, so that a mismatch can be traced to one line of the list.
  std::string name;
  // The expectation, entered by hand in the list below. It is not worked out from the program,
  // which is what makes the comparison with filled mean something.
  bool built;
  // The observation: true when the live pointer differed from the default at the moment the list
  // was built. It is a stored bool, so later changes to the global tables do not alter it.
  bool filled;
};

// One table's slots in declaration order, with whether the registration
// filled each and whether its provider is built.
struct Table {
  // Names the table when the size check fails, since that failure belongs to no single slot.
  std::string name;
  // Taken with sizeof from the service type and compared with the number of slots times the size
  // of a function pointer. This works because the tables hold nothing but function pointers; a
  // member of another kind would upset the sum.
  size_t size;  // the table's own size: every slot must be listed
  // The tests use the number of entries and their two flags, not their positions. Declaration
  // order serves the reader, who can hold the list against the service header.
  std::vector<Slot> slots;
};

// Builds one Slot from bare names. The # operator turns the table and slot names into text, and
// the adjacent literals join, so (sound, kSilentSound, RequestSound, built) gives
// "sound.RequestSound", true, and whether sound.RequestSound differs from
// kSilentSound.RequestSound. A misspelt or removed member fails to compile, as it is also used as
// a real member access. A slot counts as filled only if its pointer differs from the default, so
// the defaults argument must be the constant that belongs to that same table.
#define VYR_SLOT(table, defaults, slot, isBuilt) \
  Slot { #table "." #slot, isBuilt, table.slot != defaults.slot }

// Brings the global tables to their state after start-up and returns a description of them by
// value. The globals stay filled when it returns, and the reset test below relies on that. To add
// a slot, list it under its table with the right flag; to add a table, give its sizeof and its
// slots, or neither test will look at it.
std::vector<Table> TablesAfterStartUp() {
  // The tables are globals that outlive a single test, and tests of one program may share a
  // process. Without this reset, a pointer left by an earlier test would be counted as filled by
  // the registration.
  vyrtest::ResetHeadlessFrame();  // the program-wide reset, as at start-up
  // Must stand between the reset and the list: a reset after it would undo the registration, and
  // the comparisons in the list read the tables as they are at that point.
  RegisterSubsystems();
  // Readable words for the last macro argument. They are local, so VYR_SLOT lines using them
  // compile only inside this function. Marking a slot missing is a check too: the first test then
  // demands that the slot still holds its default.
  constexpr bool built = true, missing = false;
  // The pointer comparisons run while this list is being built, so the result is a snapshot of one
  // moment. A table's three parts must agree: the sizeof type, the global named in the macro and
  // its defaults constant.
  return {
      {"sound", sizeof(SoundService), {VYR_SLOT(sound, kSilentSound, RequestSound, built)}},
      {"view",
       sizeof(ViewService),
       {
           VYR_SLOT(view, kViewDefaults, RunVBLTask, built),
           VYR_SLOT(view, kViewDefaults, ShowGraphicsDebugMessage, built),
           VYR_SLOT(view, kViewDefaults, SetPalette, built),
           VYR_SLOT(view, kViewDefaults, GetLogicalScreen, built),
           VYR_SLOT(view, kViewDefaults, StandardPalette, built),
           VYR_SLOT(view, kViewDefaults, HideMousePointer, built),
           VYR_SLOT(view, kViewDefaults, ShowMousePointer, built),
           VYR_SLOT(view, kViewDefaults, GetViewportOverlay, built),
           VYR_SLOT(view, kViewDefaults, SelectViewportOverlay, built),
           VYR_SLOT(view, kViewDefaults, GetViewportOverlayParameters, built),
           VYR_SLOT(view, kViewDefaults, HideViewportOverlay, built),
           VYR_SLOT(view, kViewDefaults, FreeViewportOverlay, built),
           VYR_SLOT(view, kViewDefaults, CheckGraphicsFile, missing),
           VYR_SLOT(view, kViewDefaults, TAG02076e, built),  // the spell area's
           VYR_SLOT(view, kViewDefaults, RedrawGameScreen, built),  // the game's own
           VYR_SLOT(view, kViewDefaults, DrawWakeUp, built),
           VYR_SLOT(view, kViewDefaults, PresentViewport, built),
           VYR_SLOT(view, kViewDefaults, ScaleMessageTimes, built),
           VYR_SLOT(view, kViewDefaults, RebaseMessageTimes, built),
           VYR_SLOT(view, kViewDefaults, EnableVBLTask, built),
           VYR_SLOT(view, kViewDefaults, LoadFloorSet, built),
           VYR_SLOT(view, kViewDefaults, LoadWallSet, built),
           VYR_SLOT(view, kViewDefaults, InitMessageArea, built),
           VYR_SLOT(view, kViewDefaults, AllocatePointerBuffers, built),
           VYR_SLOT(view, kViewDefaults, PrepareLevelGraphics, built),
           VYR_SLOT(view, kViewDefaults, DrawViewport, built),
           VYR_SLOT(view, kViewDefaults, DrawFloorAndCeiling, built),
           VYR_SLOT(view, kViewDefaults, UpdateMessageArea, built),
           VYR_SLOT(view, kViewDefaults, PrintMessage, built),
           VYR_SLOT(view, kViewDefaults, ShowObjectPointer, built),
           VYR_SLOT(view, kViewDefaults, RefreshPointerShape, built),
           VYR_SLOT(view, kViewDefaults, UnflashButton, built),
           VYR_SLOT(view, kViewDefaults, PlayPendingSound, built),
       }},
      {"viewDrawing",
       sizeof(ViewDrawingService),
       {
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, DrawWallDecoration, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, DrawFloorDecoration, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, DrawCeilingPit, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, DrawCellThings, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, DrawDoorButton, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, DrawTeleporterField, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, DrawDoor, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, GetCustomProgramSet, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, GetSkinWord, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, GetSkinListItem, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, GetSection, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, GetSectionItem, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, BlitMaskedPicture, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, BlitSpriteToViewport, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, MakeScaledSection, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, CreateVirtualAffineMask, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, CreateVirtualMask, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, MakeAffineSection, built),
           VYR_SLOT(viewDrawing, kViewDrawingDefaults, GetPortraitBitmap, built),
       }},
      {"gameTables",
       sizeof(GameTablesService),
       {
           VYR_SLOT(gameTables, kGameTablesDefaults, GetObjectType, built),
           VYR_SLOT(gameTables, kGameTablesDefaults, TorchTypeOffset, built),
           VYR_SLOT(gameTables, kGameTablesDefaults, MonsterTypeFlags, built),
       }},
      {"simulation",
       sizeof(SimulationService),
       {
           VYR_SLOT(simulation, kSimulationDefaults, QueueClick, built),
           VYR_SLOT(simulation, kSimulationDefaults, QueueMouseButtonUp, built),
           VYR_SLOT(simulation, kSimulationDefaults, IsGameFrozen, built),
           VYR_SLOT(simulation, kSimulationDefaults, SetClickZoneListPointers, built),
           VYR_SLOT(simulation, kSimulationDefaults, IsCommandQueueEmpty, built),
           VYR_SLOT(simulation, kSimulationDefaults, IsSaveRequested, built),
           VYR_SLOT(simulation, kSimulationDefaults, GetChampionAtPosition, built),
           VYR_SLOT(simulation, kSimulationDefaults, QueueTimer, built),
           VYR_SLOT(simulation, kSimulationDefaults, DeleteMonsterTimersAt, built),
           VYR_SLOT(simulation, kSimulationDefaults, GrowTimerQueue, built),
           VYR_SLOT(simulation, kSimulationDefaults, TimerQueueCapacity, built),
           VYR_SLOT(simulation, kSimulationDefaults, ResetTimerQueue, built),
           VYR_SLOT(simulation, kSimulationDefaults, QueueCellMessage, built),
           VYR_SLOT(simulation, kSimulationDefaults, DiscardMonsterGroup, built),
           VYR_SLOT(simulation, kSimulationDefaults, MoveObjectOffMap, built),
           VYR_SLOT(simulation, kSimulationDefaults, DeleteMissileTimer, built),
           VYR_SLOT(simulation, kSimulationDefaults, EndMissile, built),
           VYR_SLOT(simulation, kSimulationDefaults, MoveObject, built),
           VYR_SLOT(simulation, kSimulationDefaults, UpdateFloorSensors, built),
           VYR_SLOT(simulation, kSimulationDefaults, TurnPartyTo, built),
           VYR_SLOT(simulation, kSimulationDefaults, MonsterAI, built),
           VYR_SLOT(simulation, kSimulationDefaults, ClickInViewport, built),
           VYR_SLOT(simulation, kSimulationDefaults, WakeUpParty, built),
           VYR_SLOT(simulation, kSimulationDefaults, FlushCommandQueue, built),
           VYR_SLOT(simulation, kSimulationDefaults, DamageAllMembers, built),
           VYR_SLOT(simulation, kSimulationDefaults, GenerateMonsterGroup, built),
           VYR_SLOT(simulation, kSimulationDefaults, DamageMonster, built),
           VYR_SLOT(simulation, kSimulationDefaults, ScaleDamageByResistance, built),
           VYR_SLOT(simulation, kSimulationDefaults, GetMemberAtPosition, built),
           VYR_SLOT(simulation, kSimulationDefaults, InitKillInfo, built),
           VYR_SLOT(simulation, kSimulationDefaults, ReportMonsterKill, built),
           VYR_SLOT(simulation, kSimulationDefaults, DeleteMonsterGroup, built),
           VYR_SLOT(simulation, kSimulationDefaults, CreateMonsterDrop, built),
           VYR_SLOT(simulation, kSimulationDefaults, DropCollectedItems, built),
           VYR_SLOT(simulation, kSimulationDefaults, DropGroupPossessions, built),
           VYR_SLOT(simulation, kSimulationDefaults, ResetGroupTimers, built),
           VYR_SLOT(simulation, kSimulationDefaults, CreateExplosion, built),
           VYR_SLOT(simulation, kSimulationDefaults, CreateCage, built),
           VYR_SLOT(simulation, kSimulationDefaults, MissileImpact, built),
           VYR_SLOT(simulation, kSimulationDefaults, CreateObjectOfKind, missing),
           VYR_SLOT(simulation, kSimulationDefaults, MissileDirection, built),
       }},
      {"champions",
       sizeof(ChampionService),
       {
           VYR_SLOT(champions, kChampionDefaults, ShowHideInventory, built),
           VYR_SLOT(champions, kChampionDefaults, HandleStatusBoxClick, built),
           VYR_SLOT(champions, kChampionDefaults, ExchangeCursorWithSlot, built),
           VYR_SLOT(champions, kChampionDefaults, GetMaxLoad, built),
           VYR_SLOT(champions, kChampionDefaults, DecrementStamina, built),
           VYR_SLOT(champions, kChampionDefaults, FindChampionNearestCell, built),
           VYR_SLOT(champions, kChampionDefaults, DamageCharacter, built),
           VYR_SLOT(champions, kChampionDefaults, GetChampionMoveTime, built),
           VYR_SLOT(champions, kChampionDefaults, GetObjectWeight, built),
           VYR_SLOT(champions, kChampionDefaults, ExtractObjectIcon, built),
           VYR_SLOT(champions, kChampionDefaults, UpdateCharacters, built),
           VYR_SLOT(champions, kChampionDefaults, ApplyPendingDamage, built),
           VYR_SLOT(champions, kChampionDefaults, BurnTorches, built),
           VYR_SLOT(champions, kChampionDefaults, ReleaseEye, built),
           VYR_SLOT(champions, kChampionDefaults, ReleaseMouth, built),
           VYR_SLOT(champions, kChampionDefaults, UpdateLightLevel, built),
           VYR_SLOT(champions, kChampionDefaults, EndChampionAction, built),
           VYR_SLOT(champions, kChampionDefaults, RefillHandFromQuiver, built),
           VYR_SLOT(champions, kChampionDefaults, PoisonCharacter, built),
           VYR_SLOT(champions, kChampionDefaults, LoadSpellAreaGraphic, built),
           VYR_SLOT(champions, kChampionDefaults, SelectSpellCaster, built),
           VYR_SLOT(champions, kChampionDefaults, DrawActionArea, built),
           VYR_SLOT(champions, kChampionDefaults, DrawMovementArrows, built),
           VYR_SLOT(champions, kChampionDefaults, TAG0138ec, built),
           VYR_SLOT(champions, kChampionDefaults, RedrawAllChampions, built),
           VYR_SLOT(champions, kChampionDefaults, HideDamageNumber, built),
           VYR_SLOT(champions, kChampionDefaults, FindScentAt, built),
           VYR_SLOT(champions, kChampionDefaults, DescribeObject, built),
           VYR_SLOT(champions, kChampionDefaults, ShowChampionStatistics, built),
           VYR_SLOT(champions, kChampionDefaults, RepackChest, built),
           VYR_SLOT(champions, kChampionDefaults, DrawChampionState, built),
           VYR_SLOT(champions, kChampionDefaults, ThrowingDistance, built),
           VYR_SLOT(champions, kChampionDefaults, DetermineQuickness, built),
           VYR_SLOT(champions, kChampionDefaults, IsCharacterLucky, built),
           VYR_SLOT(champions, kChampionDefaults, Tag016426, built),
           VYR_SLOT(champions, kChampionDefaults, Tag01680a, built),
           VYR_SLOT(champions, kChampionDefaults, AdjustSkills, built),
           VYR_SLOT(champions, kChampionDefaults, DetermineMastery, built),
           VYR_SLOT(champions, kChampionDefaults, RemoveCharacterPossession, built),
           VYR_SLOT(champions, kChampionDefaults, DrawHandObjectName, built),
           VYR_SLOT(champions, kChampionDefaults, DrawSpellCasterTabs, built),
           VYR_SLOT(champions, kChampionDefaults, HasAmmoForLauncher, built),
           VYR_SLOT(champions, kChampionDefaults, PlaceCharacterPossession, built),
           VYR_SLOT(champions, kChampionDefaults, DrawChampionPortrait, built),
           VYR_SLOT(champions, kChampionDefaults, LaunchProjectile, built),
           VYR_SLOT(champions, kChampionDefaults, ReviveChampion, built),
           VYR_SLOT(champions, kChampionDefaults, FetchCharacterRecord, built),
           VYR_SLOT(champions, kChampionDefaults, StoreCharacterRecord, built),
           VYR_SLOT(champions, kChampionDefaults, ObjectToCursor, built),
           VYR_SLOT(champions, kChampionDefaults, DisableChampionAction, built),
           VYR_SLOT(champions, kChampionDefaults, AddPartyShield, built),
           VYR_SLOT(champions, kChampionDefaults, GetCharacterById, built),
           VYR_SLOT(champions, kChampionDefaults, RefreshChangedIcons, missing),
           VYR_SLOT(champions, kChampionDefaults, AllowedSlots, built),
           VYR_SLOT(champions, kChampionDefaults, SlotMask, built),
           VYR_SLOT(champions, kChampionDefaults, SetObjectCurse, built),
           VYR_SLOT(champions, kChampionDefaults, SetCustomDescription, built),
           VYR_SLOT(champions, kChampionDefaults, CloseActionMenu, built),
           VYR_SLOT(champions, kChampionDefaults, DrawActionHandIcon, built),
           VYR_SLOT(champions, kChampionDefaults, CastProjectileSpell, built),
           VYR_SLOT(champions, kChampionDefaults, LaunchFromChampion, built),
           VYR_SLOT(champions, kChampionDefaults, AddTimedLight, built),
           VYR_SLOT(champions, kChampionDefaults, SetPossessionSlot, built),
           VYR_SLOT(champions, kChampionDefaults, AddChampionFromMirror, built),
       }},
      {"scripts",
       sizeof(ScriptService),
       {
           VYR_SLOT(scripts, kScriptDefaults, RunDSA, missing),
           VYR_SLOT(scripts, kScriptDefaults, FilterPartyMove, built),  // the game's filter runner
           VYR_SLOT(scripts, kScriptDefaults, AnnounceLoadedObject, built),  // the game's object events
           VYR_SLOT(scripts, kScriptDefaults, ReadDSA, missing),
           VYR_SLOT(scripts, kScriptDefaults, WriteDSA, missing),
           VYR_SLOT(scripts, kScriptDefaults, StopDSATrace, built),
           VYR_SLOT(scripts, kScriptDefaults, GetCellSkin, built),
           VYR_SLOT(scripts, kScriptDefaults, GetLevelSkin, built),
           VYR_SLOT(scripts, kScriptDefaults, RunMonsterAIFilter, built),
       }},
      {"discard",
       sizeof(DiscardService),
       {
           VYR_SLOT(discard, kDiscardDefaults, AddDiscardParameters, built),
           VYR_SLOT(discard, kDiscardDefaults, ApplySmartDiscardParameters, built),
           VYR_SLOT(discard, kDiscardDefaults, PlaybackDiscardPass, built),
           VYR_SLOT(discard, kDiscardDefaults, RestartSmartDiscard, built),
           VYR_SLOT(discard, kDiscardDefaults, SetSmartDiscardTrace, built),
       }},
      {"dungeonFiles",
       sizeof(DungeonFileService),
       {VYR_SLOT(dungeonFiles, kDungeonFileDefaults, GameInformationChanged, built)}},
      {"tools",
       sizeof(ToolsService),
       {
           VYR_SLOT(tools, kToolsDefaults, PostUtilityClick, missing),
           VYR_SLOT(tools, kToolsDefaults, PostHintClick, missing),
           VYR_SLOT(tools, kToolsDefaults, ShowItemsRemaining, missing),
           VYR_SLOT(tools, kToolsDefaults, AreItemListsAvailable, missing),
           VYR_SLOT(tools, kToolsDefaults, WriteAsciiDump, missing),
           VYR_SLOT(tools, kToolsDefaults, ResetErrorHandlers, missing),
       }},
  };
}

// Checks both directions. A slot marked built must differ from its default, and one marked missing
// must equal it. So tools.PostUtilityClick, marked missing, passes while start-up leaves it alone
// and fails as soon as a provider is registered for it, until its mark is changed to built.
TEST(StartUpRegistration, FillsEverySlotWhoseProviderIsBuiltAndNoOther) {
  // The returned vector lives until the loop ends, so the references to its tables and slots stay
  // valid. For gameTables with 8-byte pointers, the three listed slots give 24, which must equal
  // the sizeof; a fourth member would make the table 32 and fail here until it is listed.
  for (const Table& table : TablesAfterStartUp()) {
    // Every slot is a function pointer, and every one is listed above.
    EXPECT_EQ(table.slots.size() * sizeof(void (*)()), table.size) << table.name << ": a slot is not listed";
    // Reached even when the size check above has failed, because EXPECT_EQ records a failure and
    // carries on. One run therefore reports all the mismatched slots of all the tables.
    for (const Slot& slot : table.slots) {
      // The two branches have separate messages because the remedies differ: a built slot left at
      // its default points to the registration, a filled slot marked missing points to the list
      // above.
      if (slot.built)
        EXPECT_TRUE(slot.filled) << slot.name << " is built but start-up leaves its default";
      else
        EXPECT_FALSE(slot.filled) << slot.name << " is filled at start-up: mark it built";
    }
  }
}

// The program-wide reset puts every table back to its defaults, whatever a
// run or a test left there.
TEST(StartUpRegistration, TheProgramWideResetRestoresEveryDefault) {
  // Called for its side effect, and the returned list is dropped. It puts non-default pointers in
  // the tables first; on tables still at their defaults, the comparisons below would hold even if
  // the reset did nothing.
  TablesAfterStartUp();
  // Called directly, with no registration after it, so the tables are seen just as the reset
  // leaves them.
  ResetProgramState();
  // The four slots compared from here on are all marked built in the list above, so registration
  // had moved them off their defaults and equality now shows that the reset put them back. A slot
  // marked missing would prove nothing here, since it would be equal before the reset as well.
  EXPECT_EQ(view.SetPalette, kViewDefaults.SetPalette);
  EXPECT_EQ(gameTables.GetObjectType, kGameTablesDefaults.GetObjectType);
  EXPECT_EQ(simulation.QueueTimer, kSimulationDefaults.QueueTimer);
  // This table has a single slot, so the one comparison covers the whole of it.
  EXPECT_EQ(dungeonFiles.GameInformationChanged, kDungeonFileDefaults.GameInformationChanged);
}

}  // namespace

/*
 * Holds the table of calls through which other parts of the program reach the game simulation,
 * filled with defaults that work before the game has registered itself. RegisterGameSubsystem
 * assigns the real functions over slots of `simulation`, and callers go through that table
 * throughout. Until a slot is replaced, a call either gets a quiet neutral answer or is reported
 * by name through ReportMissingService.
 */
#include "game/simulation_service.h"

#include "frame/services.h"

// The quiet entries describe a game that is not running: not frozen, command queue empty, no save
// requested, timer capacity 0. Designated initialisers must follow the order in which
// SimulationService declares its members, so a new slot belongs at the matching place here.
const SimulationService kSimulationDefaults = {
    .QueueClick = [](int32_t, int32_t, int32_t) {},
    .QueueMouseButtonUp = [] {},
    .IsGameFrozen = [] { return false; },
    .SetClickZoneListPointers = [] {},
    .IsCommandQueueEmpty = [] { return true; },
    .IsSaveRequested = [] { return false; },
    .GetChampionAtPosition =
        [](int16_t) {
          ReportMissingService("GetChampionAtPosition");
          // The braces make the lambda's deduced return type int16_t; a bare -1 would make it int.
          // The value -1 cannot be taken for a champion's index.
          return int16_t{-1};
        },
    .QueueTimer = [](const TimerRecord&) { ReportMissingService("The timer queue"); },
    .DeleteMonsterTimersAt = [](int32_t, int32_t) { ReportMissingService("The monster timers"); },
    .GrowTimerQueue = [](int32_t) {},
    .TimerQueueCapacity = [] { return 0; },
    .ResetTimerQueue = [] {},
    .QueueCellMessage = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                           int32_t) { ReportMissingService("The cell messages of the timer queue"); },
    .DiscardMonsterGroup = [](RN, int32_t, int32_t) { ReportMissingService("The deletion of monster groups"); },
    .MoveObjectOffMap = [](RN, int32_t, int32_t) { ReportMissingService("The object mover"); },
    .DeleteMissileTimer = [](RN) { ReportMissingService("The missile timers"); },
    .EndMissile = [](RN, RN, int32_t, int32_t) { ReportMissingService("The end of missiles"); },
    .MoveObject = [](RN, int32_t, int32_t, int32_t, int32_t, TeleporterRecord*, MonsterAIState*) {
      // As in the other defaults that return a value, the report comes first and a fixed result
      // follows, whatever the arguments were.
      ReportMissingService("MoveObject");
      return 0;
    },
    .UpdateFloorSensors = [](bool) { ReportMissingService("The floor sensors"); },
    .TurnPartyTo = [](int32_t) { ReportMissingService("TurnPartyTo"); },
    .MonsterAI = [](int32_t, int32_t, int32_t, int32_t) { ReportMissingService("The monster AI"); },
    .ClickInViewport = [](int16_t, int16_t) { ReportMissingService("ClickInViewport"); },
    .WakeUpParty = [] { ReportMissingService("WakeUpParty"); },
    .FlushCommandQueue = [] { ReportMissingService("FlushCommandQueue"); },
    .DamageAllMembers = [](RN, int32_t, int32_t, int32_t, bool, bool, MonsterAIState*) {
      ReportMissingService("DamageAllMembers");
      return 0;
    },
    .GenerateMonsterGroup = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool,
                               bool) { ReportMissingService("GenerateMonsterGroup"); },
    .DamageMonster = [](RN, int32_t, int32_t, int32_t, int32_t, bool, bool, MonsterAIState*) {
      ReportMissingService("DamageMonster");
      return 0;
    },
    .ScaleDamageByResistance =
        [](int32_t, int32_t) {
          // The result is 0 and not the damage passed in, so a caller does not get its value back
          // unscaled.
          ReportMissingService("ScaleDamageByResistance");
          return 0;
        },
    .GetMemberAtPosition =
        [](RN, int32_t) {
          ReportMissingService("GetMemberAtPosition");
          return 0;
        },
    .InitKillInfo = [](KillInfo*, KillCause, int32_t) { ReportMissingService("InitKillInfo"); },
    .ReportMonsterKill = [](int32_t, int32_t, KillInfo*, int32_t) { ReportMissingService("ReportMonsterKill"); },
    .DeleteMonsterGroup = [](int32_t, int32_t, MonsterAIState*) { ReportMissingService("DeleteMonsterGroup"); },
    .CreateMonsterDrop = [](int32_t, int32_t, int32_t, int32_t,
                            int32_t) { ReportMissingService("CreateMonsterDrop"); },
    .DropCollectedItems = [](RN, int32_t, int32_t) { ReportMissingService("DropCollectedItems"); },
    .DropGroupPossessions = [](int32_t, int32_t, RN, int32_t, int32_t,
                               bool) { ReportMissingService("DropGroupPossessions"); },
    .ResetGroupTimers = [](ActiveGroup*, int32_t, int32_t) { ReportMissingService("ResetGroupTimers"); },
    .CreateExplosion = [](RN, int32_t, int32_t, int32_t, int32_t,
                          MonsterAIState*) { ReportMissingService("CreateExplosion"); },
    .CreateCage =
        [](int32_t, int32_t) {
          ReportMissingService("CreateCage");
          // Code that walks object chains stops at RNnul, as the loops over a square's objects do,
          // so the result reads as no object.
          return RNnul;
        },
    .MissileImpact =
        [](int32_t, int32_t, int32_t, int32_t, RN, MonsterAIState*) {
          ReportMissingService("MissileImpact");
          return 0;
        },
    .CreateObjectOfKind =
        [](int32_t) {
          // Answers like CreateCage: a report, then RNnul for the object that was not made.
          ReportMissingService("CreateObjectOfKind");
          return RNnul;
        },
    .MissileDirection = [](int32_t) { return 0; },
};

// A modifiable copy, so registering changes this table and leaves the defaults as they were. It
// must stay below kSimulationDefaults: within one source file, objects with dynamic initialisation
// are set up in the order they are defined, and the copy needs a finished table.
SimulationService simulation = kSimulationDefaults;

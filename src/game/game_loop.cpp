#include "game/game_loop.h"

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/view_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/levels.h"
#include "dungeon/script_data.h"
#include "dungeon/smart_discard.h"
#include "frame/helpers.h"
#include "frame/host.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/screen_areas.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "game/party_moves.h"
#include "game/process_commands.h"
#include "game/simulation_service.h"
#include "game/timer_dispatch.h"

namespace {

void Wait(GameLoopState state) { gameLoopState = state; }

void End() {
  gameLoopState = GL_TICK;
  ReturnFromRoutine();
}

// One queued line of the message area.
void PrintQueuedLine() {
  PrintlineNode* line = TakePrintline(&printlineList);
  if (line == nullptr) return;
  view.PrintMessage(static_cast<int16_t>(line->colour), line->text);
  FreeMemory(line);
}

// The party arrives on its (new) level from outside the map.
void PlacePartyOnLevel() {
  // The arrival may send the party on to another level (a teleporter, a
  // pit): that change is the next one, so the pending one is cleared first.
  const int32_t level = d.pendingPartyLevel;
  d.pendingPartyLevel = -1;
  ChangePartyLevel(level);
  simulation.MoveObject(RNparty, -1, 0, d.partyX, d.partyY, nullptr, nullptr);
  FlushCommandQueue();
}

void SecondHalf();

// The tick from the end of its level changes and timers on.
void FinishTick() {
  const bool resting = d.partyResting != 0;
  if (d.inventoryChampion == 0 && !resting) {
    view.DrawViewport(d.partyFacing, Square{d.partyX, d.partyY});
    if (d.refreshPointerObject != 0) {
      d.refreshPointerObject = 0;
      view.HideMousePointer(19);
      view.ShowObjectPointer(Bitmap{d.objectInHandBitmap, 16, 16, 8});
      view.ShowMousePointer();
    }
    if (d.refreshPointerImage != 0) {
      d.refreshPointerImage = 0;
      d.pointerImageChanged = 1;
      view.HideMousePointer(20);
      view.ShowMousePointer();
    }
  }
  view.UnflashButton();
  view.PlayPendingSound();
  champions.ApplyPendingDamage();
  if (d.partyDead != 0) {  // game time stops
    End();
    return;
  }
  ++d.gameTime;
  dsaTickCount = 0;
  view.UpdateMessageArea();
  SmartDiscard(false);
  if (d.gameTime % 512 == 0) champions.BurnTorches();
  if (d.party.monsterFreezeCount > 0) --d.party.monsterFreezeCount;
  Wait(GL_ACTION_AREA);
  CallRoutine0(RID_UpdateActionArea);
}

// Level changes and timers, again while a timer leaves a level change
// pending; then the rest of the tick.
void LevelChangesAndTimers(bool fromEndScreen) {
  for (;;) {
    if (!fromEndScreen) {
      if (d.pendingPartyLevel != -1) PlacePartyOnLevel();
      if (FatalErrorPending()) return;
      if (ProcessTimers() == 1) {
        Wait(GL_VICTORY);
        CallRoutine1(RID_WaitVBLs, kVictoryBlanks);
        return;
      }
    }
    fromEndScreen = false;
    if (gameEnded) {
      End();
      return;
    }
    if (d.pendingPartyLevel == -1 || FatalErrorPending()) break;
  }
  FinishTick();
}

void Tick() {
  const bool resting = d.partyResting != 0;
  if (screenType != 4 && screenType != 9 && !resting) {
    screenType = 4;
    ForceFullRepaint();
    InvalidateWindow(true);
  }
  if (!resting) {
    // A speed change takes effect here, at the next tick; while the party
    // rests the rate the rest command set stays.
    view.ScaleMessageTimes(d.vblsPerTick, SpeedTable[gameSpeed]);
    d.vblsPerTick = static_cast<int16_t>(SpeedTable[gameSpeed]);
  }
  d.vblCount = 0;
  LevelChangesAndTimers(false);
}

void SecondHalf() {
  const uint32_t period = d.partyResting != 0 ? 16 : 64;
  if (d.gameTime % period == 0) champions.UpdateCharacters();
  if (d.moveDelay != 0) --d.moveDelay;
  if (d.throwTicks != 0) --d.throwTicks;
  if (WatchdogHasFallenBehind()) SystemError(60, "Watchdog Timer failure");
  d.tickDue = 0;
  PrintQueuedLine();
  Wait(GL_WAITING);
}

// After the save, and at the end of the commands.
void AfterSave() {
  if (d.tickDue == 0) {
    // The blanks that end a button flash may make the tick due.
    view.UnflashButton();
    if (d.tickDue == 0) {
      PrintQueuedLine();
      Wait(GL_WAITING);
      return;
    }
  }
  if (d.gameRunning == 0) {  // frozen: commands, no tick
    PrintQueuedLine();
    Wait(GL_WAITING);
    return;
  }
  Tick();
}

void AfterCommands() {
  if (d.eyeReleasePending != 0) {
    d.eyeReleasePending = 0;
    d.PressingEye = 0;
    champions.ReleaseEye();
  }
  if (d.mouthReleasePending != 0) {
    d.mouthReleasePending = 0;
    d.PressingMouth = 0;
    champions.ReleaseMouth();
  }
  if (RoutineResults.intResult & kCommandRunAgain) {
    Wait(GL_COMMANDS);
    CallRoutine1(RID_ProcessCommands, 1);
    return;
  }
  if (saveRequested) {
    Wait(GL_SAVE);
    CallRoutine0(RID_SaveGame);
    return;
  }
  AfterSave();
}

}  // namespace

bool WatchdogHasFallenBehind() {
  if (d.watchdogTime == kWatchdogUnarmed) return false;
  return static_cast<int32_t>(d.watchdogTime - d.gameTime) < 0;
}

void ChangePartyLevel(int32_t level) {
  if (level < 0 || level >= LevelCount()) {
    SystemError(0, "The party was sent to a level that the dungeon does not have");
    return;
  }
  DeactivateAllMonsterGroups();
  SetPartyLevel(level);
  view.PrepareLevelGraphics();
  ActivateLevelMonsterGroups();
  champions.UpdateLightLevel();
}

void RunGameLoop(const RoutineFrame&, const EngineEvent&) {
  switch (gameLoopState) {
    case GL_WAITING:
      if (IsKeyAvailable()) {
        QueueKeyCommand(GetKey());
        PrintQueuedLine();
        return;
      }
      Wait(GL_COMMANDS);
      CallRoutine1(RID_ProcessCommands, 1);
      return;
    case GL_COMMANDS:
      AfterCommands();
      return;
    case GL_SAVE:
      AfterSave();
      return;
    case GL_ACTION_AREA:
      SecondHalf();
      return;
    case GL_VICTORY:
      Wait(GL_END_SCREEN);
      CallRoutine1(RID_ShowEndOfGame, 1);
      return;
    case GL_END_SCREEN:
      LevelChangesAndTimers(true);
      return;
    default:
      Tick();
      return;
  }
}

void RedrawGameScreen() {
  if (d.partyResting != 0) {
    view.DrawWakeUp();
    view.PresentViewport(0);
    return;
  }
  const int16_t caster = d.spellCaster;
  d.spellCaster = -1;
  champions.SelectSpellCaster(caster);
  if (d.actingChampion == 0) d.showActionHands = 1;
  champions.DrawActionArea();
  if (d.inventoryChampion != 0) {
    const int16_t champion = d.inventoryChampion;
    d.inventoryChampion = 0;
    screenType = 4;
    champions.ShowHideInventory(static_cast<int16_t>(champion - 1));
  } else {
    view.DrawFloorAndCeiling();
    champions.DrawMovementArrows();
  }
  view.RefreshPointerShape();
}

#include "game/game_loop.h"

#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/active_groups.h"
#include "dungeon/levels.h"
#include "dungeon/saved_game.h"
#include "frame/helpers.h"
#include "frame/host.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/screen_areas.h"
#include "frame/services.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "game/flow_services.h"
#include "game/game_flow.h"
#include "game/party_moves.h"
#include "game/process_commands.h"
#include "game/timer_dispatch.h"

int16_t gameLoopState = GL_TICK;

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
  screenServices.PrintMessage(static_cast<int16_t>(line->colour), line->text);
  FreeMemory(line);
}

// The party arrives on its (new) level from outside the map.
void PlacePartyOnLevel() {
  ChangePartyLevel(d.pendingPartyLevel);
  partyMoveSeams.MoveObject(RNparty, -1, 0, d.partyX, d.partyY, nullptr, nullptr);
  d.pendingPartyLevel = -1;
  FlushCommandQueue();
}

void SecondHalf();

// The tick from the end of its level changes and timers on.
void FinishTick() {
  const bool resting = d.partyResting != 0;
  if (d.inventoryChampion == 0 && !resting) {
    screenServices.DrawViewport(d.partyFacing, Square{d.partyX, d.partyY});
    if (d.refreshPointerObject != 0) {
      d.refreshPointerObject = 0;
      services.HideMousePointer(19);
      screenServices.ShowObjectPointer(Bitmap{d.objectInHandBitmap, 16, 16, 8});
      services.ShowMousePointer();
    }
    if (d.refreshPointerImage != 0) {
      d.refreshPointerImage = 0;
      d.pointerImageChanged = 1;
      services.HideMousePointer(20);
      services.ShowMousePointer();
    }
  }
  screenServices.UnflashButton();
  screenServices.PlayPendingSound();
  championServices.ApplyPendingDamage();
  if (d.partyDead != 0) {  // game time stops
    End();
    return;
  }
  ++d.gameTime;
  dsaTickCount = 0;
  screenServices.UpdateMessageArea();
  discardServices.SmartDiscard(0);
  if (d.gameTime % 512 == 0) championServices.BurnTorches();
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
    services.ForceFullRepaint();
    InvalidateWindow(true);
  }
  if (!resting) {
    // A speed change takes effect here, at the next tick; while the party
    // rests the rate the rest command set stays.
    gameCommandHandlers.ScaleMessageTimes(d.vblsPerTick, SpeedTable[gameSpeed]);
    d.vblsPerTick = static_cast<int16_t>(SpeedTable[gameSpeed]);
  }
  d.vblCount = 0;
  LevelChangesAndTimers(false);
}

void SecondHalf() {
  const uint32_t period = d.partyResting != 0 ? 16 : 64;
  if (d.gameTime % period == 0) championServices.UpdateCharacters();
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
    screenServices.UnflashButton();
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
    championServices.ReleaseEye();
  }
  if (d.mouthReleasePending != 0) {
    d.mouthReleasePending = 0;
    d.PressingMouth = 0;
    championServices.ReleaseMouth();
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
  screenServices.PrepareLevelGraphics();
  ActivateLevelMonsterGroups();
  championServices.UpdateLightLevel();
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

void ResetGameLoop() { gameLoopState = GL_TICK; }

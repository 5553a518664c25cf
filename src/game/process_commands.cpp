/*
 * Takes one command at a time from the queue and carries it out. Short commands finish within the
 * call; the others start a routine, leave a waiting state behind and finish when ProcessCommands
 * is entered again after that routine. The result gathers in commandResult across both entries,
 * and Finish stamps the time and returns it. Resting and freezing also swap the mouse and key
 * tables, which decides what commands the player can give next.
 */
#include "game/process_commands.h"

#include <cstring>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/pointer.h"
#include "display/planar.h"
#include "game/party_moves.h"
#include "frame/playback.h"
#include "frame/screen_areas.h"
#include "frame/recording.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "champions/champion_service.h"
#include "game/simulation_service.h"
#include "display/view_service.h"

namespace {

constexpr int16_t kNoChampion = -1;

// The champion of a command exists and no candidate waits at a mirror.
bool ChampionCommandAllowed(int index) { return index < d.characterCount && d.candidateChampion == 0; }

// The end of a command: the time it finished, idle, its result.
void Finish() {
  lastCommandTime = d.gameTime;
  processCommandsState = PC_IDLE;
  ReturnIntFromRoutine(commandResult);
}

// Calls a routine that carries the command out; the processor finishes when
// it returns.
void Await(ProcessCommandsState state) { processCommandsState = state; }

void Rest() {
  // The inventory has to be closed first, since resting puts its own screen and input tables in
  // place.
  if (d.inventoryChampion != 0) champions.ShowHideInventory(4);
  view.TAG02076e();
  d.partyResting = 1;
  if (quickPlay > 0) vblPerTimerTick = 50;
  view.DrawWakeUp();
  view.PresentViewport(2);
  // This needs the old tick length, so it must come before vblsPerTick is set to 0.
  view.ScaleMessageTimes(d.vblsPerTick, 0);
  d.vblsPerTick = 0;
  // With the second tables null, only the resting zones and keys answer until others are
  // installed.
  d.mouseZones1 = d.clickZoneData.restingZones;
  d.mouseZones2 = nullptr;
  d.keyTable1 = d.clickZoneData.restingKeys;
  d.keyTable2 = nullptr;
  // Commands queued through the old tables must not run once the party rests.
  FlushCommandQueue();
  screenType = 11;
}

void FreezeGame() {
  d.gameRunning = 0;
  gameFrozen = 1;
  screenType = 10;
  view.TAG02076e();
  // Without a viewport buffer the text is left out, but the game still freezes.
  if (d.viewportBuffer != nullptr) {
    std::memset(d.viewportBuffer, 0, kViewportBytes);
    DrawText(d.viewportBuffer, kViewportStride, 81, 69, 4, 0, "GAME FROZEN", 999, 0);
  }
  view.PresentViewport(2);
  // The tables in use are saved before they are replaced, for UnfreezeGame to put back. Freezing
  // again without unfreezing would save the frozen tables over the real ones, and the player's
  // normal controls would be lost.
  d.savedInputTables[0] = reinterpret_cast<uint8_t*>(d.mouseZones1);
  d.savedInputTables[1] = reinterpret_cast<uint8_t*>(d.mouseZones2);
  d.savedInputTables[2] = reinterpret_cast<uint8_t*>(d.keyTable1);
  d.savedInputTables[3] = reinterpret_cast<uint8_t*>(d.keyTable2);
  d.mouseZones1 = d.clickZoneData.frozenGameZones;
  d.keyTable1 = d.clickZoneData.frozenKeys;
  d.mouseZones2 = nullptr;
  d.keyTable2 = nullptr;
  FlushCommandQueue();
}

void UnfreezeGame() {
  // Undoes FreezeGame and depends on it: the tables are taken from savedInputTables without a
  // check, so a freeze must have filled them.
  gameFrozen = 0;
  d.gameRunning = 1;
  screenType = 4;
  view.RedrawGameScreen();
  d.mouseZones1 = reinterpret_cast<ClickZone*>(d.savedInputTables[0]);
  d.mouseZones2 = reinterpret_cast<ClickZone*>(d.savedInputTables[1]);
  d.keyTable1 = reinterpret_cast<KeyCommand*>(d.savedInputTables[2]);
  d.keyTable2 = reinterpret_cast<KeyCommand*>(d.savedInputTables[3]);
  // Input given while frozen is dropped, so it cannot act on the running game.
  FlushCommandQueue();
}

// The commands that are carried out only while neither the eye nor the mouth
// is pressed.
void CarryOutScreenCommand(uint16_t code) {
  switch (code) {
    case CMD_SELECT_DISK_OPTION:
      // Only a request is noted here. ProcessCommands clears it before it takes the next command,
      // so it has to be read before then.
      if (d.characterCount > 0 && d.candidateChampion == 0) saveRequested = true;
      break;
    case CMD_REST:
      if (d.candidateChampion == 0) Rest();
      break;
    case CMD_WAKE_UP:
      simulation.WakeUpParty();
      break;
    case CMD_FREEZE_GAME:
      FreezeGame();
      break;
    case CMD_UNFREEZE_GAME:
      UnfreezeGame();
      break;
    case CMD_NEW_GAME:
      d.newGame = 1;
      break;
    case CMD_RESUME:
      d.newGame = 0;
      break;
    case CMD_MENU_OPTION_1:
    case CMD_MENU_OPTION_2:
    case CMD_MENU_OPTION_3:
    case CMD_MENU_OPTION_4:
      d.dialogChoice = static_cast<int16_t>(code - 209);
      break;
    case CMD_REUSE_DUNGEON:
      d.reloading = 1;
      break;
    case CMD_CLICK_TEXT_AREA:
      ToggleScrollingTextLayer();
      break;
    case CMD_DRAG_OUT_OF_ORDER:
      d.mouseX = 0;
      d.mouseY = 0;
      // Adds to the result instead of replacing it; the bit reaches the caller through Finish.
      commandResult |= kCommandRunAgain;
      break;
    default:
      break;  // taken, no effect
  }
}

// Carries out the taken command. True when the run ends now; false when a
// routine was called (the run ends when it returns) or the command ends the
// run itself.
bool CarryOut(uint16_t code, int16_t x, int16_t y) {
  switch (code) {
    case CMD_TURN_LEFT:
    case CMD_TURN_RIGHT:
      // The waiting state is set before the routine is called, here and in the cases below, so
      // that the next entry finishes this command instead of taking another.
      Await(PC_TURN_PARTY);
      CallRoutine1(RID_TurnParty, code);
      return false;
    case CMD_MOVE_FORWARD:
    case CMD_SLIDE_RIGHT:
    case CMD_MOVE_BACKWARD:
    case CMD_SLIDE_LEFT:
    case CMD_LEVEL_DOWN:
    case CMD_LEVEL_UP: {
      const std::optional<ScreenRect> r = MoveParty(static_cast<CommandCode>(code));
      // No rectangle means there is nothing to flash, as after a cancelled move or a change of
      // level through a pit, so the command ends at once.
      if (!r) return true;
      Await(PC_FLASH_BUTTON);
      CallRoutine4(RID_FlashButton, r->x1, r->x2, r->y1, r->y2);
      return false;
    }
    case CMD_INVENTORY_0:
    case CMD_INVENTORY_1:
    case CMD_INVENTORY_2:
    case CMD_INVENTORY_3:
      if (ChampionCommandAllowed(code - CMD_INVENTORY_0))
        champions.ShowHideInventory(static_cast<int16_t>(code - CMD_INVENTORY_0));
      return true;
    case CMD_LEAVE_INVENTORY:
      // 4 is no champion's index; Rest passes it too, to close an open inventory.
      if (d.candidateChampion == 0) champions.ShowHideInventory(4);
      return true;
    case CMD_CLICK_HAND_0:
    case CMD_CLICK_HAND_1:
    case CMD_CLICK_HAND_2:
    case CMD_CLICK_HAND_3:
      if (ChampionCommandAllowed(code - CMD_CLICK_HAND_0))
        champions.HandleStatusBoxClick(static_cast<int16_t>(code - CMD_CLICK_HAND_0), x, y);
      return true;
    case CMD_CLICK_MOUTH:
      Await(PC_EAT_OR_DRINK);
      CallRoutine0(RID_EatOrDrink);
      return false;
    case CMD_CLICK_EYE:
      Await(PC_PRESS_EYE);
      CallRoutine0(RID_PressEye);
      return false;
    case CMD_CLICK_VIEWPORT:
      if (d.gameRunning != 0) simulation.ClickInViewport(x, y);
      return true;
    case CMD_CLICK_PANEL:
      Await(PC_INVENTORY_PANEL);
      CallRoutine2(RID_HandleInventoryPanelClick, x, y);
      return false;
    case CMD_SELECT_INVENTORY:
      if (d.leader != kNoChampion) champions.ShowHideInventory(d.leader);
      return true;
    case CMD_CLICK_SPELL_AREA:
      // Without a caster, or while a candidate waits at a mirror, the click is used up with no
      // effect.
      if (d.candidateChampion != 0 || d.spellCaster == kNoChampion) return true;
      Await(PC_CASTER_TAB);
      CallRoutine2(RID_HandleCasterTabClick, x, y);
      return false;
    case CMD_SELECT_ATTACK:
      if (d.candidateChampion != 0) return true;
      Await(PC_ACTION_AREA);
      CallRoutine2(RID_HandleActionAreaClick, x, y);
      return false;
    case CMD_MARCHING_ORDER_0:
    case CMD_MARCHING_ORDER_1:
    case CMD_MARCHING_ORDER_2:
    case CMD_MARCHING_ORDER_3:
      // ClickMarchingOrder is given only the place in the order, not the point clicked. During
      // playback the recorded point is therefore copied to the mouse position first.
      if (IsPlaybackActive()) {
        d.mouseX = x;
        d.mouseY = y;
      }
      ClickMarchingOrder(static_cast<int16_t>(code - CMD_MARCHING_ORDER_0));
      return true;
    case CMD_MOUSE_BUTTON_UP:
      d.MouseSwitches = 0;
      // The release is only marked as pending here, and mouse moves count again. The eye is looked
      // at first, so one release ends one press, never both.
      if (d.PressingEye != 0) {
        d.ignoreMouseMoves = 0;
        d.eyeReleasePending = 1;
      } else if (d.PressingMouth != 0) {
        d.ignoreMouseMoves = 0;
        d.mouthReleasePending = 1;
      }
      commandResult |= kCommandRunAgain;
      // A release is no command of the player's: the waiting rule does not
      // count from it.
      processCommandsState = PC_IDLE;
      ReturnIntFromRoutine(commandResult);
      return false;
    case CMD_SHOW_PICTURE:
      // The picture would interrupt a press of the eye or mouth that still awaits its release, so
      // the command is dropped.
      if (d.PressingEye != 0 || d.PressingMouth != 0) return true;
      Await(PC_SHOW_PICTURE);
      CallRoutine0(RID_ShowPictureAndWait);
      return false;
    default:
      if (code >= CMD_CLICK_SLOT && code <= CMD_CLICK_SLOT_LAST) {
        // Slot commands run in one block of codes, and subtracting 20 turns the code into the
        // number that ExchangeCursorWithSlot expects. Without a leader there is no hand to
        // exchange with.
        if (d.leader != kNoChampion) champions.ExchangeCursorWithSlot(static_cast<int16_t>(code - 20));
        return true;
      }
      if (d.PressingEye == 0 && d.PressingMouth == 0) CarryOutScreenCommand(code);
      return true;
  }
}

// Every state passed to Await must be listed here. One left out would make ProcessCommands treat
// the return of the called routine as a fresh start: it would clear commandResult and take another
// command without finishing the first.
bool IsWaitingState(int16_t state) {
  switch (state) {
    case PC_TURN_PARTY:
    case PC_ACTION_AREA:
    case PC_PRESS_EYE:
    case PC_FLASH_BUTTON:
    case PC_SHOW_PICTURE:
    case PC_EAT_OR_DRINK:
    case PC_INVENTORY_PANEL:
    case PC_CASTER_TAB:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ProcessCommands(const RoutineFrame& frame, const EngineEvent&) {
  // A waiting state means the routine started earlier has returned. commandResult still holds what
  // the first entry put there, so this test must come before it is cleared.
  if (IsWaitingState(processCommandsState)) {
    Finish();
    return;
  }
  processCommandsState = PC_IDLE;
  commandResult = 0;
  saveRequested = false;
  const int32_t minTicks = frame.Int(0);
  // A special argument instead of a waiting time: it forgets when the last command finished and
  // takes nothing from the queue.
  if (minTicks == kResetProcessCommands) {
    lastCommandTime = 0;
    ReturnIntFromRoutine(0);
    return;
  }
  Command command{};
  // With no command to take, the result is 0 and lastCommandTime keeps its value, so an empty run
  // does not restart the wait.
  if (!TakeNextCommand(minTicks, &command)) {
    ReturnIntFromRoutine(commandResult);
    return;
  }
  // The command itself is a local that ends with this call; the globals keep its point and code
  // while a called routine runs.
  currentCommandX = command.x;
  currentCommandY = command.y;
  currentCommandCode = command.code;
  // False leaves the finishing to a later entry, or means the command has already returned its
  // result, as a mouse release does. Calling Finish then would return twice.
  if (CarryOut(command.code, command.x, command.y)) Finish();
}


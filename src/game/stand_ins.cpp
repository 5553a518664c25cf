#include "game/stand_ins.h"

#include <cstring>

#include <cstdio>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/game_tables.h"
#include "display/view_service.h"
#include "frame/config.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "game/command_queue.h"
#include "game/game_loop.h"
#include "game/party_moves.h"
#include "game/simulation_service.h"

namespace {

constexpr int16_t kStride = 160;  // bytes a row of the screen image

void Write(int16_t x, int16_t y, const char* text) {
  if (d.screen != nullptr && text != nullptr) DrawText(d.screen, kStride, x, y, 15, 0, text, 40, 0);
}

// ---- the title, the entrance and its picture ----------------------------------------
void ShowTitle(const RoutineFrame&, const EngineEvent&) { ReturnFromRoutine(); }

void ShowPictureAndWait(const RoutineFrame&, const EngineEvent&) {
  d.newGame = 202;
  ReturnFromRoutine();
}

// The entrance: ENTER and RESUME at their zones; commands are taken until one
// of them (or the picture) is chosen, one try a blank.
constexpr int16_t kChoosing = 99;

void RunDungeonEntrance(const RoutineFrame&, const EngineEvent&) {
  switch (entranceState) {
    case EN_START: {
      if (d.screen != nullptr) std::memset(d.screen, 0, 32000);
      const ClickZone* zones = d.clickZoneData.entranceZones;
      Write(static_cast<int16_t>(zones[0].x1 + 6), static_cast<int16_t>(zones[0].y1 + 8), "ENTER");
      Write(static_cast<int16_t>(zones[1].x1 + 6), static_cast<int16_t>(zones[1].y1 + 10), "RESUME");
      d.mouseZones1 = d.clickZoneData.entranceZones;
      d.mouseZones2 = nullptr;
      d.keyTable1 = nullptr;
      d.keyTable2 = nullptr;
      d.newGame = kChoosing;
      // A game is to begin: recording and a play file named on the command
      // line start here, so that the play file chooses at the entrance.
      if (!gameActive) OnGameRunning(true);
      entranceState = EN_COMMANDS;
      CallRoutine1(RID_ProcessCommands, 0);
      return;
    }
    case EN_COMMANDS:
      if (d.newGame != kChoosing) {
        entranceState = EN_START;
        ReturnFromRoutine();
        return;
      }
      entranceState = EN_BLANK;
      CallRoutine0(RID_WaitForVBL);
      return;
    default:
      entranceState = EN_COMMANDS;
      CallRoutine1(RID_ProcessCommands, 0);
      return;
  }
}

// ---- the dialog box, the button flash and the vertical-blank task ----------------------
void ShowDialogBox(const RoutineFrame& frame, const EngineEvent&) {
  if (d.screen != nullptr) std::memset(d.screen, 0, 32000);
  Write(16, 40, frame.Pointer<const char>(0));
  Write(16, 60, frame.Pointer<const char>(1));
  for (int i = 0; i < 4; ++i) Write(24, static_cast<int16_t>(122 + 20 * i), frame.Pointer<const char>(2 + i));
  ReturnFromRoutine();
}


ClickZone* DialogZones(int32_t count, int32_t layout) {
  ClickZoneData& z = d.clickZoneData;
  ClickZone* const stacked[4] = {z.dialog1x1, z.dialog1x2, z.dialog1x3, z.dialog1x4};
  ClickZone* const sideBySide[4] = {z.dialog0x1, z.dialog0x2, z.dialog0x3, z.dialog0x4};
  if (count < 1) count = 1;
  if (count > 4) count = 4;
  return layout == 0 ? sideBySide[count - 1] : stacked[count - 1];
}

void GetDialogChoice(const RoutineFrame& frame, const EngineEvent&) {
  const int32_t count = frame.Int(0);
  switch (dialogChoiceState) {
    case DC_START:
      dialogSavedZones[0] = d.mouseZones1;
      dialogSavedZones[1] = d.mouseZones2;
      dialogSavedKeys[0] = d.keyTable1;
      dialogSavedKeys[1] = d.keyTable2;
      d.mouseZones1 = DialogZones(count, frame.Int(1));
      d.mouseZones2 = nullptr;
      d.keyTable1 = d.keyTable2 = nullptr;
      d.dialogChoice = 0;
      dialogChoiceState = DC_COMMANDS;
      CallRoutine1(RID_ProcessCommands, 0);
      return;
    case DC_COMMANDS:
      if (d.dialogChoice >= 1 && d.dialogChoice <= count) {
        d.mouseZones1 = dialogSavedZones[0];
        d.mouseZones2 = dialogSavedZones[1];
        d.keyTable1 = dialogSavedKeys[0];
        d.keyTable2 = dialogSavedKeys[1];
        dialogChoiceState = DC_START;
        ReturnShortFromRoutine(d.dialogChoice);
        return;
      }
      dialogChoiceState = DC_BLANK;
      CallRoutine0(RID_WaitForVBL);
      return;
    default:
      dialogChoiceState = DC_COMMANDS;
      CallRoutine1(RID_ProcessCommands, 0);
      return;
  }
}

void FlashButton(const RoutineFrame&, const EngineEvent&) { ReturnFromRoutine(); }

// Counts the blanks of a tick.
void CountTickBlanks() {
  ++d.vblCount;
  if (d.vblCount >= d.vblsPerTick) d.tickDue = 1;
}

// ---- the tools and the champions' routines ---------------------------------------------
void NotBuiltTool(const char* what) {
  char text[100];
  std::snprintf(text, sizeof text, "%s is not built into this program.", what);
  ShowMessageBox(text, "Not built", MBF_OK);
  ReturnFromRoutine();
}
void RunUtility(const RoutineFrame&, const EngineEvent&) { NotBuiltTool("The utility"); }
void RunHintSession(const RoutineFrame&, const EngineEvent&) { NotBuiltTool("The hint session"); }

// The end-of-game screen: the player leaves it at once.
void ShowEndOfGame(const RoutineFrame&, const EngineEvent&) {
  OnGameRunning(false);
  gameEnded = true;
  ReturnFromRoutine();
}

void UpdateActionArea(const RoutineFrame&, const EngineEvent&) {
  if (d.characterCount > 0) ReportMissingService("UpdateActionArea");
  ReturnFromRoutine();
}

// The font, kept here: a reset of the game record forgets d's pointers.
void LoadTheFont() {
  static uint8_t font[kFontBytes];
  d.font = font;
  LoadFont();
}

}  // namespace


namespace {

// A stand-in takes only a routine or slot that its provider has not taken:
// the display registers before the game, the champions and tools after it.
void StandIn(RoutineId id, RoutineFunction fn) {
  if (!IsRoutineRegistered(id)) RegisterRoutine(id, fn);
}
template <typename Slot>
void StandIn(Slot& slot, Slot defaultValue, Slot fn) {
  if (slot == defaultValue) slot = fn;
}

}  // namespace

void RegisterGameStandIns() {
  StandIn(RID_ShowTitle, ShowTitle);
  StandIn(RID_ShowPictureAndWait, ShowPictureAndWait);
  StandIn(RID_RunDungeonEntrance, RunDungeonEntrance);
  StandIn(RID_ShowDialogBox, ShowDialogBox);
  StandIn(RID_GetDialogChoice, GetDialogChoice);
  StandIn(RID_FlashButton, FlashButton);
  StandIn(RID_RunUtility, RunUtility);
  StandIn(RID_RunHintSession, RunHintSession);
  StandIn(RID_ShowEndOfGame, ShowEndOfGame);
  StandIn(RID_UpdateActionArea, UpdateActionArea);
  StandIn(view.RunVBLTask, kViewDefaults.RunVBLTask, CountTickBlanks);
  StandIn(view.InitMessageArea, kViewDefaults.InitMessageArea, LoadTheFont);
}

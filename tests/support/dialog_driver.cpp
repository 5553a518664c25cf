/*
 * Runs the game's real dialog boxes while a script supplies the answers. UseRealDialogs loads what
 * they draw with and registers ShowAndRecordDialog, which notes a dialog before handing it to
 * ShowDialogBox. BlankOrTap, installed as idleStep, clicks the scripted box once the dialog waits,
 * then makes a blank. The two share `tapped`, cleared for a new dialog and set by the click.
 */
#include "support/dialog_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/container.h"
#include "builder/demo_graphics.h"
#include "common/game_record.h"
#include "display/dialog_box.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/registration.h"
#include "frame/helpers.h"
#include "frame/routines.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "game/process_commands.h"
#include "game/simulation_service.h"
#include "platform/headless.h"
#include "support/save_fixture.h"

namespace vyrtest {

namespace {

bool tapped = false;  // the dialog waiting now has had its tap

void ShowAndRecordDialog(const RoutineFrame& f, const EngineEvent& e) {
  // Calls that find another showState go straight on to ShowDialogBox, so a dialog resumed halfway
  // is not recorded twice.
  if (dialog.showState == 0) {
    DialogShown shown;
    auto text = [&f](int i) { return f.Pointer<char>(i) ? std::string(f.Pointer<char>(i)) : std::string(); };
    shown.title = text(0);
    shown.text = text(1);
    for (int i = 2; i < 6; ++i)
      if (f.Pointer<char>(i)) shown.choices.push_back(text(i));
    dialogsShown.push_back(shown);
    if (onDialogShown) onDialogShown(shown);
    tapped = false;
  }
  ShowDialogBox(f, e);
}

void BlankOrTap() {
  const bool waiting = dialog.choiceState == 1 || dialog.choiceState == 5;
  // The click needs the zones to aim at, and `tapped` stops a dialog that is still waiting from
  // using up a second scripted answer.
  if (waiting && !tapped && d.mouseZones1) {
    int16_t choice = 1;
    if (!dialogChoices.empty()) {
      choice = dialogChoices.front();
      dialogChoices.pop_front();
    }
    // A bad script fails the test but still taps box 1, which keeps the zone index below in range
    // and lets the run go on.
    if (choice < 1 || choice > dialog.count) {
      ADD_FAILURE() << "choice " << choice << " of a dialog with " << dialog.count << " boxes";
      choice = 1;
    }
    // Choices count from 1 and zones from 0. A zone from x 10 to 30 is tapped at x 20.
    const ClickZone& z = d.mouseZones1[choice - 1];
    QueueClick(static_cast<int16_t>((z.x1 + z.x2) / 2), static_cast<int16_t>((z.y1 + z.y2) / 2), 2);
    tapped = true;
  }
  platform::headless::Get().clock += 17;
  EmulateVBL();
}

}  // namespace

void UseRealDialogs(const TempDir& dir) {
  std::vector<uint8_t> graphics;
  std::string error;
  // A failed ASSERT leaves just this function, so the caller has to check HasFatalFailure before
  // it goes on.
  ASSERT_TRUE(builder::BuildDemoGraphicsFile(builder::ContainerOptions(), graphics, error)) << error;
  dir.Write("graphics.dat", std::string(graphics.begin(), graphics.end()));
  dialog = DialogState();
  InitMemoryPool(0);
  ASSERT_TRUE(LoadGraphicsIndex());
  ASSERT_TRUE(LoadGameTables());
  ASSERT_TRUE(LoadFont());
  SetDialogZoneLists();
  d.screen = MainScreenImage();
  RegisterRoutine(RID_ShowDialogBox, ShowAndRecordDialog);
  RegisterRoutine(RID_GetDialogChoice, GetDialogChoice);
  RegisterRoutine(RID_ProcessCommands, ProcessCommands);
  RegisterRoutine(RID_FadePalette, FadePalette);
  simulation.FlushCommandQueue = FlushCommandQueue;
  idleStep = BlankOrTap;
  // The game time starts again with a restart: as a game start does, the
  // command processor forgets the time of its last command.
  onForgetGame = [] { lastCommandTime = 0; };
  tapped = false;
}

void ReleaseRealDialogs() {
  idleStep = nullptr;
  onForgetGame = nullptr;
  ReleaseAllGraphics();
  ResetDisplayState();  // the graphics file forgotten
  FreeMemoryPool();
  // The font is freed here, while d.screen is merely let go, as it was pointed at
  // MainScreenImage().
  FreeMemory(d.font);
  d.font = nullptr;
  d.screen = nullptr;
  dialog = DialogState();
}

}  // namespace vyrtest

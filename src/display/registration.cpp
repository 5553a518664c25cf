#include "display/registration.h"

#include "display/custom_graphics.h"
#include "display/dialog_box.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "display/graphics_file.h"
#include "display/message_area.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/pool.h"
#include "display/vbl_task.h"
#include "display/view_service.h"
#include "display/viewport.h"
#include "dungeon/game_memory.h"
#include "frame/routines.h"

void RegisterDisplaySubsystem() {
  RegisterRoutine(RID_FadePalette, FadePalette);
  RegisterRoutine(RID_PressEye, PressEye);
  SetGameMemoryRelease(RELEASE_MEMORY_POOL, FreeMemoryPool);
  view.SetPalette = SetStandardPalette;
  view.GetLogicalScreen = MainScreenImage;
  view.StandardPalette = [] { return static_cast<const uint16_t*>(standardPalette); };
  view.ShowGraphicsDebugMessage = ShowGraphicsDebugMessage;
  gameTables.GetObjectType = GetObjectType;
  gameTables.TorchTypeOffset = TorchTypeOffset;
  gameTables.MonsterTypeFlags = MonsterTypeFlags;
  // The screen services: the blank's work, the pointer, the viewport handed
  // to the blank, the message area's times, the dialog boxes and the flash.
  view.RunVBLTask = RunVBLTask;
  view.HideMousePointer = HideMousePointer;
  view.ShowMousePointer = ShowMousePointer;
  view.PresentViewport = PresentViewport;
  view.ScaleMessageTimes = ScaleMessageTimes;
  view.RebaseMessageTimes = RebaseMessageTimes;
  RegisterRoutine(RID_ShowDialogBox, ShowDialogBox);
  RegisterRoutine(RID_GetDialogChoice, GetDialogChoice);
  RegisterRoutine(RID_FlashButton, FlashButton);
}

#include "display/registration.h"

#include "display/dialog_box.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/message_area.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/pool.h"
#include "display/seams.h"
#include "display/vbl_task.h"
#include "dungeon/game_memory.h"
#include "frame/routines.h"
#include "dungeon/services.h"
#include "frame/services.h"

void RegisterDisplaySubsystem() {
  RegisterRoutine(RID_FadePalette, FadePalette);
  services.SetPalette = SetStandardPalette;
  services.GetLogicalScreen = MainScreenImage;
  services.StandardPalette = [] { return static_cast<const uint16_t*>(standardPalette); };
  SetGameMemoryRelease(RELEASE_MEMORY_POOL, FreeMemoryPool);
  services.ShowGraphicsDebugMessage = ShowGraphicsDebugMessage;
  displaySeams.AllocateSecondGraphicBuffers = AllocateSecondGraphicBuffers;
  dungeonServices.GetObjectType = GetObjectType;
  dungeonServices.TorchTypeOffset = TorchTypeOffset;
  dungeonServices.MonsterTypeFlags = MonsterTypeFlags;
  // The screen services: the pointer, the blank's work, the message area's
  // times, the dialog boxes and the button flash.
  services.RunVBLTask = RunVBLTask;
  services.HideMousePointer = HideMousePointer;
  services.ShowMousePointer = ShowMousePointer;
  dungeonServices.RebaseMessageTimes = RebaseMessageTimes;
  services.SetClickZoneListPointers = SetDialogZoneLists;
  RegisterRoutine(RID_ShowDialogBox, ShowDialogBox);
  RegisterRoutine(RID_GetDialogChoice, GetDialogChoice);
  RegisterRoutine(RID_FlashButton, FlashButton);
}

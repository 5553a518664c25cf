#include "display/registration.h"

#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/seams.h"
#include "display/viewport.h"
#include "dungeon/game_memory.h"
#include "frame/routines.h"
#include "dungeon/services.h"
#include "frame/services.h"

void RegisterDisplaySubsystem() {
  RegisterRoutine(RID_FadePalette, FadePalette);
  RegisterRoutine(RID_PressEye, PressEye);
  services.SetPalette = SetStandardPalette;
  services.GetLogicalScreen = MainScreenImage;
  services.StandardPalette = [] { return static_cast<const uint16_t*>(standardPalette); };
  SetGameMemoryRelease(RELEASE_MEMORY_POOL, FreeMemoryPool);
  services.ShowGraphicsDebugMessage = ShowGraphicsDebugMessage;
  displaySeams.AllocateSecondGraphicBuffers = AllocateSecondGraphicBuffers;
  dungeonServices.GetObjectType = GetObjectType;
  dungeonServices.TorchTypeOffset = TorchTypeOffset;
  dungeonServices.MonsterTypeFlags = MonsterTypeFlags;
}

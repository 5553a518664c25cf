#include "display/registration.h"

#include "display/custom_graphics.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "display/graphics_file.h"
#include "display/level_graphics.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/view_service.h"
#include "display/viewport.h"
#include "dungeon/game_memory.h"
#include "frame/routines.h"

void RegisterDisplaySubsystem() {
  RegisterRoutine(RID_FadePalette, FadePalette);
  RegisterRoutine(RID_PressEye, PressEye);
  SetGameMemoryRelease(RELEASE_MEMORY_POOL, FreeMemoryPool);
  // The graphics index and caches go with the game memory, before every game.
  SetGameMemoryRelease(RELEASE_GRAPHICS, ReleaseAllGraphics);
  view.SetPalette = SetStandardPalette;
  view.GetLogicalScreen = MainScreenImage;
  view.StandardPalette = [] { return static_cast<const uint16_t*>(standardPalette); };
  view.ShowGraphicsDebugMessage = ShowGraphicsDebugMessage;
  // The view, for the game loop and a game's start.
  view.DrawViewport = DrawViewport;
  view.DrawFloorAndCeiling = DrawFloorAndCeiling;
  view.LoadFloorSet = [](int16_t set) { LoadFloorSet(set); };
  view.LoadWallSet = [](int16_t set) { LoadWallSet(set); };
  view.PrepareLevelGraphics = PrepareLevelGraphics;
  gameTables.GetObjectType = GetObjectType;
  gameTables.TorchTypeOffset = TorchTypeOffset;
  gameTables.MonsterTypeFlags = MonsterTypeFlags;
}

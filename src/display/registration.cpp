#include "display/registration.h"

#include "common/game_record.h"

#include "display/alternate_creatures.h"
#include "display/custom_graphics.h"
#include "display/dialog_box.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "display/graphics_file.h"
#include "display/level_graphics.h"
#include "display/message_area.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/overlay.h"
#include "display/pool.h"
#include "display/sections.h"
#include "display/sound.h"
#include "display/title_entrance.h"
#include "display/vbl_task.h"
#include "display/view_service.h"
#include "display/view_drawing_service.h"
#include "display/view_furnishings.h"
#include "display/view_things.h"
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
  // What the display programs draw on walls, floors and squares.
  viewDrawing.DrawWallDecoration = DrawWallDecoration;
  viewDrawing.DrawFloorDecoration = [](int32_t decoration, int32_t position) {
    DrawFloorDecoration(decoration, position);
  };
  viewDrawing.DrawCeilingPit = DrawCeilingPit;
  viewDrawing.DrawCellThings = DrawCellThings;
  viewDrawing.DrawDoorButton = DrawDoorButton;
  viewDrawing.DrawTeleporterField = DrawTeleporterField;
  viewDrawing.DrawDoor = DrawDoor;
  AddGraphicsReleaseStep(ReleaseCustomGraphicCache);
  AddGraphicsReleaseStep(FreeAllAlternateMonsterGraphics);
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
  // What a game's start and the game loop ask of the blank task, the message
  // area and the pointer. The font is kept outside the game record, whose
  // reset before every game forgets d's pointers.
  view.EnableVBLTask = EnableVBLTask;
  view.InitMessageArea = [] {
    static uint8_t font[kFontBytes];
    d.font = font;
    InitMessageArea();
  };
  view.UpdateMessageArea = UpdateMessageArea;
  view.PrintMessage = [](int16_t colour, const char* text) { PrintMessage(colour, text); };
  view.UnflashButton = UnflashButton;
  view.AllocatePointerBuffers = AllocatePointerBuffers;
  view.ShowObjectPointer = [](const Bitmap& icon) { ShowObjectPointer(icon.bytes); };
  view.RefreshPointerShape = RefreshPointerShape;
  RegisterRoutine(RID_ShowDialogBox, ShowDialogBox);
  RegisterRoutine(RID_GetDialogChoice, GetDialogChoice);
  RegisterRoutine(RID_FlashButton, FlashButton);
  // The custom designs: skins, sections, masks and sprites.
  RegisterSectionServices();
  // Viewport overlays for the painter and the saved game.
  RegisterOverlayServices();
  RegisterSound();
  RegisterTitleAndEntrance();
}

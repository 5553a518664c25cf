/*
 * Supplies the table of default view functions and the live table `view`, which starts as a copy
 * of it. Callers go through the slots of `view`, so a slot can be called before the display has
 * put its own function there. A default does nothing, returns a neutral answer, sets a flag or
 * reports a missing service.
 */
#include "display/view_service.h"

#include <cstdio>

#include "common/game_file_settings.h"
#include "frame/messages.h"
#include "common/game_record.h"
#include "frame/services.h"
#include "frame/vbl.h"

namespace {

void DebugGraphicsBox(const char* text, int32_t value) {
  char buffer[300];
  // The text is cut to fit the 300 bytes, and a null text becomes an empty line above the value.
  std::snprintf(buffer, sizeof buffer, "%s\n%d", text ? text : "", value);
  ShowMessageBox(buffer, "Debug Graphics", MBF_OK);
}

// Until the graphics give their standard palette: grey levels.
const uint16_t* GreyPalette() {
  // Static, so the returned pointer stays good after the call.
  static const uint16_t grey[16] = {0x000, 0x000, 0x111, 0x111, 0x222, 0x222, 0x333, 0x333,
                                    0x444, 0x444, 0x555, 0x555, 0x666, 0x666, 0x777, 0x777};
  return grey;
}

}  // namespace

const ViewService kViewDefaults = {
    .RunVBLTask = [] { ReportMissingService("The vertical-blank task"); },
    .ShowGraphicsDebugMessage = DebugGraphicsBox,
    .SetPalette = [](const uint16_t*) {},
    .GetLogicalScreen = []() -> uint8_t* { return nullptr; },
    .StandardPalette = GreyPalette,
    .HideMousePointer = [](int32_t) {},
    .ShowMousePointer = [] {},
    .GetViewportOverlay = [](const uint16_t*, const uint8_t**, const uint16_t**, bool*) { return false; },
    .SelectViewportOverlay = [](int32_t, int32_t, int32_t, int32_t, int32_t) { fileSettings.overlayActive = false; },
    .GetViewportOverlayParameters =
        [](int32_t* id, int32_t parameters[4]) {
          *id = -1;
          // The outputs are filled even though the answer is false, so a caller that stores them
          // gets id -1 and four zeros.
          for (int i = 0; i < 4; ++i) parameters[i] = 0;
          return false;
        },
    .HideViewportOverlay = [] {},
    .FreeViewportOverlay = [] {},
    .CheckGraphicsFile = [] {},
    .TAG02076e =
        [] {
          if (d.characterCount > 0) ReportMissingService("TAG02076e (the side panels put to rest)");
        },
    // Drawing only: a game without them plays the same.
    .RedrawGameScreen = [] {},
    .DrawWakeUp = [] {},
    .PresentViewport = [](int16_t) {},
    .ScaleMessageTimes = [](int32_t, int32_t) {},
    .RebaseMessageTimes = [](uint32_t) {},
    .EnableVBLTask = [] { vblTaskEnabled = true; },
    .LoadFloorSet = [](int16_t) {},
    .LoadWallSet = [](int16_t) {},
    .InitMessageArea = [] {},
    .AllocatePointerBuffers = [] {},
    .PrepareLevelGraphics = [] {},
    .DrawViewport = [](int16_t, Square) {},
    .DrawFloorAndCeiling = [] {},
    .UpdateMessageArea = [] {},
    .PrintMessage = [](int16_t, const char*) {},
    .ShowObjectPointer = [](const Bitmap&) {},
    .RefreshPointerShape = [] {},
    .UnflashButton = [] {},
    .PlayPendingSound = [] {},
};

// A separate copy: filling a slot here leaves kViewDefaults as it was.
ViewService view = kViewDefaults;

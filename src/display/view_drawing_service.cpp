#include "display/view_drawing_service.h"

// The lookups that return a pointer also set their count to 0, while GetSkinWord and
// GetSkinListItem leave *value unwritten, so callers must test the answer first.
const ViewDrawingService kViewDrawingDefaults = {
    .DrawWallDecoration = [](int32_t, int32_t, RN, int32_t, int32_t) -> int32_t { return 0; },
    .DrawFloorDecoration = [](int32_t, int32_t) {},
    .DrawCeilingPit = [](int32_t, int32_t, int32_t) {},
    .DrawCellThings = [](RN, int32_t, int32_t, int32_t, int32_t, uint16_t) {},
    .DrawDoorButton = [](int32_t, int32_t) {},
    .DrawTeleporterField = [](const uint8_t*, const uint8_t*) {},
    .DrawDoor = [](int32_t, int32_t, const uint16_t*, int32_t, int32_t, const uint8_t*) {},
    .GetCustomProgramSet = [](int32_t, int32_t* words) -> const uint16_t* {
      *words = 0;
      return nullptr;
    },
    .GetSkinWord = [](int32_t, int32_t, int32_t*) { return false; },
    .GetSkinListItem = [](int32_t, int32_t, int32_t*) { return false; },
    .GetSection = [](int32_t, int32_t* bytes) -> const uint8_t* {
      *bytes = 0;
      return nullptr;
    },
    .GetSectionItem = [](int32_t, int32_t, int32_t* bytes) -> const uint8_t* {
      *bytes = 0;
      return nullptr;
    },
    .BlitMaskedPicture = [](int32_t, int32_t, int32_t) {},
    .BlitSpriteToViewport = [](int32_t, int32_t, int32_t) {},
    .MakeScaledSection = [](int32_t, int32_t, int32_t, int32_t) {},
    .CreateVirtualAffineMask = [](const int16_t*, int32_t, int32_t) {},
    .CreateVirtualMask = [](const int16_t*, int32_t, int32_t) { return false; },
    .MakeAffineSection = [](int32_t, int32_t, const int16_t*, int32_t, int32_t) {},
    .GetPortraitBitmap = [](int32_t) -> const uint8_t* { return nullptr; },
};

// The live table is a separate copy: filling a slot here leaves kViewDrawingDefaults unchanged.
ViewDrawingService viewDrawing = kViewDrawingDefaults;

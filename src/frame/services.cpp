#include "frame/services.h"

#include <cstdio>

#include "common/game_record.h"
#include "frame/messages.h"
#include "frame/settings.h"

namespace {

void DefaultShowGraphicsDebugMessage(const char* text, int32_t value) {
  char buffer[300];
  std::snprintf(buffer, sizeof buffer, "%s\n%d", text ? text : "", value);
  ShowMessageBox(buffer, "Debug Graphics", MBF_OK);
}

void DefaultSetPalette(const uint16_t*) {}
int32_t DefaultLookupKeyMapping(int32_t, int32_t, int32_t) { return 0; }
void DefaultPutKey(int32_t) {}
void DefaultOnMouseSwitchAction(int32_t buttons, int32_t, int32_t) {
  d.MouseSwitches = static_cast<uint16_t>(buttons);
}

bool DefaultWindowToGamePoint(int32_t wx, int32_t wy, int32_t* gx, int32_t* gy) {
  const int32_t s = displaySize > 0 ? displaySize : 1;
  if (wx >= 0 && wy >= 0 && wx / s < 320 && wy / s < 200) {
    *gx = wx / s;
    *gy = wy / s;
    return true;
  }
  *gx = 0;
  *gy = 200;
  return false;
}

bool DefaultFalse2(int32_t, int32_t) { return false; }
void DefaultNothing() {}
void DefaultTimeArea(int32_t* x, int32_t* y) { *x = 0; *y = 0; }
bool DefaultFalse() { return false; }
void DefaultClick(int32_t, int32_t, int32_t) {}
void DefaultShowItemsRemaining(int32_t) {
  ShowMessageBox("The item lists are not available in this build.", "Items Remaining", MBF_OK);
}
void DefaultStartStop(bool) {}
void DefaultRecordLine(const char*) {}
uint8_t* DefaultGetLogicalScreen() { return nullptr; }
void DefaultHideMousePointer(int32_t) {}

constexpr FrameServices kDefaults = {
    nullptr,
    DefaultShowGraphicsDebugMessage,
    DefaultSetPalette,
    DefaultLookupKeyMapping,
    DefaultPutKey,
    DefaultOnMouseSwitchAction,
    DefaultWindowToGamePoint,
    DefaultFalse2,
    DefaultFalse2,
    DefaultNothing,
    DefaultNothing,
    DefaultTimeArea,
    DefaultNothing,
    DefaultFalse,
    DefaultClick,
    DefaultClick,
    DefaultShowItemsRemaining,
    DefaultStartStop,
    DefaultRecordLine,
    DefaultStartStop,
    DefaultFalse,
    DefaultNothing,
    DefaultGetLogicalScreen,
    DefaultNothing,
    DefaultHideMousePointer,
    DefaultNothing,
};

}  // namespace

FrameServices services = kDefaults;

void ResetServices() { services = kDefaults; }

void ReportMissingService(const char* what) {
  char buffer[300];
  std::snprintf(buffer, sizeof buffer, "%s is not built into this program.", what);
  SystemError(0, buffer);
}

#include "frame/services.h"

#include <cstdio>

#include "common/game_record.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/screen_areas.h"
#include "frame/settings.h"
#include "frame/window.h"

namespace {

void DefaultShowGraphicsDebugMessage(const char* text, int32_t value) {
  char buffer[300];
  std::snprintf(buffer, sizeof buffer, "%s\n%d", text ? text : "", value);
  ShowMessageBox(buffer, "Debug Graphics", MBF_OK);
}

void DefaultSetPalette(const uint16_t*) {}
int32_t LookupInKeyMapTable(int32_t key, int32_t context, int32_t mode) {
  return LookupKeyMapping(&keyMapTable, key, context, mode);
}

void DefaultNothing() {}
bool DefaultFalse() { return false; }
void DefaultQueueClick(int32_t, int32_t, int32_t) {}
void DefaultTrace(int32_t) {}
bool DefaultReadTextFile(const char*, std::string*) { return false; }
int32_t DefaultAddDiscardParameters(const char*, int32_t, double, double, double) { return 0; }
void DefaultClick(int32_t, int32_t, int32_t) {}
void DefaultShowItemsRemaining(int32_t) {
  ShowMessageBox("The item lists are not available in this build.", "Items Remaining", MBF_OK);
}
void DefaultDiscardPass(bool) {}
void DefaultSetTraceOption(int32_t, bool) {}
void DefaultWriteTrace(const char*) {}
uint8_t* DefaultGetLogicalScreen() { return nullptr; }

constexpr FrameServices kDefaults = {
    .RunVBLTask = nullptr,
    .ShowGraphicsDebugMessage = DefaultShowGraphicsDebugMessage,
    .SetPalette = DefaultSetPalette,
    .LookupKeyMapping = LookupInKeyMapTable,
    .PutKey = PutKey,
    .OnMouseSwitchAction = OnMouseSwitchAction,
    .WindowToGamePoint = WindowToGamePoint,
    .IsInPortraitHandStrip = IsInPortraitHandStrip,
    .IsOverScrollingText = IsOverScrollingText,
    .PaintWindow = DefaultNothing,
    .ForceFullRepaint = ForceFullRepaint,
    .GetTimeAreaWindowPosition = GetTimeAreaWindowPosition,
    .QueueClick = DefaultQueueClick,
    .QueueMouseButtonUp = DefaultNothing,
    .IsGameFrozen = DefaultFalse,
    .PostUtilityClick = DefaultClick,
    .PostHintClick = DefaultClick,
    .ShowItemsRemaining = DefaultShowItemsRemaining,
    .StartStopRecording = StartStopRecording,
    .RecordLine = RecordLine,
    .StartStopPlayback = StartStopPlayback,
    .IsPlaybackActive = IsPlaybackActive,
    .EditGameInformation = EditGameInformation,
    .GameInformationChanged = DefaultNothing,
    .AreItemListsAvailable = DefaultFalse,
    .ArmRecordLineQueue = ArmRecordLineQueue,
    .PlaybackDiscardPass = DefaultDiscardPass,
    .TraceMouseSwitches = DefaultTrace,
    .SetTraceOption = DefaultSetTraceOption,
    .IsTimerTraceOn = DefaultFalse,
    .WriteTrace = DefaultWriteTrace,
    .HideMousePointer = DefaultTrace,
    .ShowMousePointer = DefaultNothing,
    .ReadTextFile = DefaultReadTextFile,
    .AddDiscardParameters = DefaultAddDiscardParameters,
    .GetLogicalScreen = DefaultGetLogicalScreen,
    .SetClickZoneListPointers = DefaultNothing,
    .BuildColourChannelTables = DefaultNothing,
};

}  // namespace

FrameServices services = kDefaults;

void ResetServices() { services = kDefaults; }

void ReportMissingService(const char* what) {
  char buffer[300];
  std::snprintf(buffer, sizeof buffer, "%s is not built into this program.", what);
  SystemError(0, buffer);
}

#include "frame/services.h"

#include <cstdio>

#include "common/game_record.h"
#include "frame/files.h"
#include "frame/input.h"
#include "frame/trace.h"
#include "frame/messages.h"
#include "frame/paint.h"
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
// A text file found in the search directories, read whole.
bool ReadWholeTextFile(const char* name, std::string* text) {
  const int h = OpenFile(name, "r");
  if (h < 0) return false;
  text->clear();
  char chunk[4096];
  int32_t n;
  while ((n = ReadFile(h, sizeof chunk, chunk)) > 0) text->append(chunk, static_cast<size_t>(n));
  CloseFile(h);
  return true;
}

void TraceMouseSwitchLine(int32_t buttons) {
  if (!timerTrace || !TraceStream()) return;
  std::fprintf(TraceStream(), " Set MouseSwitches to 0x%02x in OnMouseSwitchAction\n",
               static_cast<unsigned>(buttons));
}

// The play file's trace switches: 0 timer, 1 monster AI, 2 scripts.
void SetTraceOption(int32_t kind, bool on) {
  if (kind == 2) {
    if (!on) services.StopDSATrace();
    dsaTrace = on;
    return;
  }
  SwitchTrace(kind == 0 ? TRACE_TIMER : TRACE_AI, on);
  if (kind == 0) services.SetSmartDiscardTrace(on && timerTrace);
}

bool TimerTraceOn() { return timerTrace && TraceStream(); }

void WriteTraceText(const char* text) {
  if (TraceStream()) std::fputs(text, TraceStream());
}

void DefaultSetSmartDiscardTrace(bool) {}
int32_t DefaultAddDiscardParameters(const char*, int32_t, double, double, double) { return 0; }
void DefaultClick(int32_t, int32_t, int32_t) {}
void DefaultShowItemsRemaining(int32_t) {
  ShowMessageBox("The item lists are not available in this build.", "Items Remaining", MBF_OK);
}
void DefaultDiscardPass(bool) {}
uint8_t* DefaultGetLogicalScreen() { return nullptr; }

// Until the graphics code gives its standard palette: grey levels.
const uint16_t* DefaultStandardPalette() {
  static uint16_t grey[16];
  for (int i = 0; i < 16; ++i) {
    const uint16_t c = static_cast<uint16_t>(i / 2);
    grey[i] = static_cast<uint16_t>(c << 8 | c << 4 | c);
  }
  return grey;
}

bool DefaultGetViewportOverlay(const uint16_t*, const uint8_t**, const uint16_t**, bool*) {
  return false;
}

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
    .PaintWindow = PaintWindow,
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
    .TraceMouseSwitches = TraceMouseSwitchLine,
    .SetTraceOption = SetTraceOption,
    .IsTimerTraceOn = TimerTraceOn,
    .WriteTrace = WriteTraceText,
    .StopDSATrace = DefaultNothing,
    .SetSmartDiscardTrace = DefaultSetSmartDiscardTrace,
    .HideMousePointer = DefaultTrace,
    .ShowMousePointer = DefaultNothing,
    .ReadTextFile = ReadWholeTextFile,
    .AddDiscardParameters = DefaultAddDiscardParameters,
    .GetLogicalScreen = DefaultGetLogicalScreen,
    .SetClickZoneListPointers = DefaultNothing,
    .BuildColourChannelTables = BuildColourChannelTables,
    .StandardPalette = DefaultStandardPalette,
    .GetViewportOverlay = DefaultGetViewportOverlay,
};

}  // namespace

FrameServices services = kDefaults;

void ResetServices() { services = kDefaults; }

void ReportMissingService(const char* what) { ReportNotBuilt(what); }

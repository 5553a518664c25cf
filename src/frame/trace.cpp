/*
 * Keeps one text file open while the timer, attack or AI trace is on, and writes trace lines into
 * it. SwitchTrace opens the file before the first switch goes on and closes it after the last goes
 * off. Writers get the stream from TraceStream, which notices an earlier write error and shuts
 * tracing down. The growable scratch buffer is managed here as well.
 */
#include "frame/trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "dsa/script_service.h"
#include "dungeon/discard_service.h"

#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

constexpr int kTraceNumbers = 100;
// The traces folder first, then the search directory itself.
const char* const kTraceDirectories[2] = {"traces\\", ""};

// Hands out the switch itself, so SwitchTrace can both read and set it; an unknown value gives
// null, which SwitchTrace answers with false.
bool* SwitchOf(TraceSwitch which) {
  switch (which) {
    case TRACE_TIMER: return &timerTrace;
    case TRACE_ATTACK: return &attackTrace;
    case TRACE_AI: return &aiTrace;
  }
  return nullptr;
}

// dsaTrace is not counted, so the scripts' trace neither opens this file nor keeps it open.
bool AnySharedTraceOn() { return timerTrace || attackTrace || aiTrace; }

}  // namespace

bool OpenTraceFile() {
  char name[300];
  bool allTaken = false;
  for (int dir = 0; dir < 2; ++dir) {
    allTaken = true;
    for (int i = 0; i < kTraceNumbers; ++i) {
      std::snprintf(name, sizeof name, "%sTRACE%03d.txt", kTraceDirectories[dir], i);
      // A name is taken when it opens for reading. With TRACE000.txt and TRACE001.txt present, the
      // third pass creates TRACE002.txt.
      const int existing = OpenFile(name, "r");
      if (existing >= 0) {
        CloseFile(existing);
        continue;
      }
      allTaken = false;
      const int h = CreateFile(name, "w", false, FILE_OWNER_PERSISTENT);
      if (h >= 0) {
        traceFile = static_cast<int16_t>(h);
        return true;
      }
      // A failed creation in the traces folder stays silent, because the second directory is still
      // to be tried.
      if (dir == 1) {
        char text[400];
        std::snprintf(text, sizeof text, "Cannot open file %s for Trace", name);
        ShowMessageBox(text, "", MBF_OK);
      }
      break;
    }
  }
  if (allTaken) ShowMessageBox("Too many Trace files", "", MBF_OK);
  return false;
}

namespace {

// A trace that can no longer be written stops, with one box a run.
void StopFailedTrace(const std::string& path) {
  traceFile = -1;
  timerTrace = attackTrace = aiTrace = false;
  if (traceFailureReported) return;
  traceFailureReported = true;
  const std::string box = "Cannot write to the trace file " + path + "; tracing stopped.";
  ShowMessageBox(box.c_str(), nullptr, MBF_OK);
}

}  // namespace

void CloseTraceFile() {
  if (traceFile < 0) return;
  // The name is copied before CloseFile, since the failure box needs it after the handle is gone.
  const char* name = GetFileName(traceFile);
  const std::string path = name ? name : "";
  FILE* f = GetFileStream(traceFile);
  // The error flag has to be read while the stream is still open. The close is a separate
  // statement, so it happens even when the stream has already failed.
  const bool streamFailed = f && std::ferror(f);
  const bool closeFailed = CloseFile(traceFile) != 0;
  const bool failed = streamFailed || closeFailed;
  traceFile = -1;
  if (failed) StopFailedTrace(path);
}

bool SwitchTrace(TraceSwitch which, bool on) {
  bool* s = SwitchOf(which);
  if (!s) return false;
  if (on == *s) return *s;
  if (on) {
    // Returning before the switch is set keeps it off when no file could be opened.
    if (!AnySharedTraceOn() && !OpenTraceFile()) return false;
    *s = true;
    return true;
  }
  *s = false;
  if (!AnySharedTraceOn()) CloseTraceFile();
  return false;
}

// Every use of the stream checks it: once a write to it failed (a full disk,
// a size limit), the trace is closed and the failure reported.
FILE* TraceStream() {
  FILE* f = traceFile >= 0 ? GetFileStream(traceFile) : nullptr;
  // The error flag stays set after a failed write, so the next use finds it here; CloseTraceFile
  // then sees it too and turns the switches off.
  if (f && std::ferror(f)) {
    CloseTraceFile();
    return nullptr;
  }
  return f;
}

void GrowScratchBuffer(int32_t n) {
  if (n <= scratchBufferSize) return;
  // The result goes into p first, so a failure leaves the old buffer and size in place.
  void* p = ReallocateMemory(scratchBuffer, static_cast<size_t>(n));
  if (!p) {
    SystemError(19197, nullptr);
    return;
  }
  scratchBuffer = static_cast<uint8_t*>(p);
  scratchBufferSize = n;
}

void FreeScratchBuffer() {
  FreeMemory(scratchBuffer);
  scratchBuffer = nullptr;
  scratchBufferSize = 0;
}

void WriteTrace(const char* text) {
  if (FILE* t = TraceStream()) std::fputs(text, t);
}

void WriteTraceF(const char* format, ...) {
  FILE* t = TraceStream();
  if (!t) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(t, format, args);
  va_end(args);
}

bool IsTimerTraceOn() { return timerTrace && TraceStream(); }

void SetTraceOption(int32_t kind, bool on) {
  if (kind == 2) {
    if (!on) scripts.StopDSATrace();
    dsaTrace = on;
    return;
  }
  // The SmartDiscard trace follows the timer and AI options: either one
  // switched on starts it, either off-option stops it.
  const bool was = kind == 0 ? timerTrace : aiTrace;
  // SwitchTrace returns the real new state, so a failed open, or a switch that was already on,
  // does not start the SmartDiscard trace.
  const bool now = SwitchTrace(kind == 0 ? TRACE_TIMER : TRACE_AI, on);
  if (!on)
    discard.SetSmartDiscardTrace(false);
  else if (!was && now)
    discard.SetSmartDiscardTrace(true);
}

void TraceMouseSwitches(int32_t buttons) {
  if (IsTimerTraceOn()) WriteTraceF(" Set MouseSwitches to 0x%02x in OnMouseSwitchAction\n", static_cast<unsigned>(buttons));
}

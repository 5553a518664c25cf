// Trace files: one shared text file that the diagnostic traces (timer
// events, attacks, monster AI, files opened, ...) write into while their
// switches are on; and the growable drawing scratch buffer.
#pragma once

#include <cstdint>
#include <cstdio>

// The handle of the trace file; negative while none is open.
extern int16_t traceFile;

// The three switches that share the trace file, and the scripting machine's.
extern bool timerTrace;
extern bool attackTrace;
extern bool aiTrace;
extern bool dsaTrace;
// The view's drawing trace (decorations drawn and where): off, and no menu
// command or play-file option switches it on; its lines go into the trace
// file while it is on and a file is open.
extern bool graphicTrace;

enum TraceSwitch : int {
  TRACE_TIMER = 0,
  TRACE_ATTACK = 1,
  TRACE_AI = 2,
};

// Opens a new trace file "TRACE%03d.txt" (000 to 099, the first number not
// taken), in the traces folder of the first search directory when that
// folder exists and has a free number, else in the first search directory
// itself. True on success; the failures show their box.
bool OpenTraceFile();
// Closes the trace file; traceFile becomes -1.
void CloseTraceFile();
// The sharing rule: switching one of the three on while the other two are off
// opens a trace file first, and the switch goes on only when that succeeds;
// switching the last one off closes the file. Returns the switch's new state.
bool SwitchTrace(TraceSwitch which, bool on);
// The trace file's stream, null while none is open.
FILE* TraceStream();
// The one way every trace reaches the file: the text written into the trace
// file, nothing while none is open; the printf form of the same.
void WriteTrace(const char* text);
void WriteTraceF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The timer trace is on and its file open: timer, move and save lines go in.
bool IsTimerTraceOn();
// The play file's trace switches: 0 timer, 1 monster AI, 2 scripts. The
// timer switch also switches SmartDiscard's lines; the scripts' switch stops
// the scripting machine's trace when it goes off.
void SetTraceOption(int32_t kind, bool on);
// The "Set MouseSwitches" line of the stylus, under the timer trace.
void TraceMouseSwitches(int32_t buttons);

// The drawing scratch buffer and its size in bytes.
extern uint8_t* scratchBuffer;
extern int32_t scratchBufferSize;
// Makes scratchBuffer at least n bytes long, keeping its contents. Out of
// memory: the fatal error, and the buffer and its recorded size stay as they
// were.
void GrowScratchBuffer(int32_t n);
void FreeScratchBuffer();

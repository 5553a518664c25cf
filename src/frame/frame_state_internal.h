// The frame's variables that only the frame's own modules name. Each module
// sees its own through `using namespace frame_internal;`; all of them are
// defined in frame_state.cpp, beside the frame's one reset (ResetFrame,
// frame/host.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/screen_areas.h"
#include "platform/platform.h"

namespace frame_internal {

// host.cpp: the backend chosen at start-up (kept by the reset), a quit posted.
extern const platform::Api* api;
extern bool quitPosted;

// routines.cpp: the registered routines (filled by the registration, kept by
// the reset), the routine and event stacks, the blank waits' state words.
extern RoutineFunction registry[kRoutineIdCount];
extern RoutineFrame frames[kRoutineStackFrames];
extern int depth;
extern EngineEvent events[kEventStackSlots];
extern int eventCount;
extern int waitForVBLState;
extern uint32_t waitForVBLSaved;
extern int waitVBLsState;
extern int32_t waitVBLsCounter;

// vbl.cpp: the pacing clock.
extern uint64_t referenceTime;
extern uint64_t realBlanks;
extern uint64_t emulatedBlanks;
extern uint32_t lastTick;
extern uint64_t tickHigh;    // the 32-bit tick count widened to 64 bits
extern bool synchronised;    // the first call always resynchronises
extern bool nothingWasDue;   // the last EmulateVBL made no blank ...
extern uint32_t nothingDueAt;  // ... at this tick count

// dispatcher.cpp: the last character key.
extern int lastCharacter;

// config.cpp: the PLAY= playback starts once a run.
extern bool playStarted;

// input.cpp: the key queue.
extern int32_t keySlots[3];
extern int readIndex;
extern int writeIndex;

// messages.cpp: a fatal error shown, and its code.
extern bool fatalPending;
extern SystemErrorCode lastCode;
// messages.cpp: the window is being painted under a box (a box the paint
// itself shows paints nothing).
extern bool paintingUnderBox;

// helpers.cpp: allocations made to fail (tests), the screen's base (set by
// the display, kept by the reset).
extern int failAllocations;
extern void* screenBase;

// paint.cpp: what the painter copied last.
extern uint16_t lastPalettes[2][16];
extern bool palettesKnown;
extern int32_t lastScreenType;
// The converted pixels of each area at its last copy: an area is copied again
// only when these, its palette or the screen type changed. (A kept copy, not
// a hash, so that no change is ever missed.)
extern std::vector<uint8_t> keptPixels[kScreenAreaCount];
extern bool keptValid[kScreenAreaCount];
// For each window pixel, the area on top there (record + 1; 0 for none).
extern std::vector<uint8_t> owner;
// Whether no area above covers any of an area's window pixels (with owner).
extern bool areaUncovered[kScreenAreaCount];
// The screen bytes the last paint that copied read, numbered by paintSerial;
// for each area the place its kept pixels were read from and the paint that
// last found them current. An area whose bytes have not changed since that
// paint has its kept pixels still: it is not read again.
struct KeptPlace {
  int16_t x = 0, y = 0, width = 0, height = 0;
  uint64_t paint = 0;
};
extern std::vector<uint8_t> lastPaintedScreen;
extern uint64_t paintSerial;
extern KeptPlace keptPlaces[kScreenAreaCount];

// playback.cpp: one warning a run for each signature kind (version,
// graphics, custom graphics, dungeon); the annotation file.
extern bool signatureWarned[4];
extern int16_t annotationHandle;
extern int32_t nextAnnotationTime;
extern bool annotationOpened;

// recording.cpp: the full command queue reported once.
extern bool queueFullWarned;

// files.cpp: why the last open was refused, when a file of the name is there
// but is no file to read.
extern std::string openRefusal;

// trace.cpp: a trace that could no longer be written reported once.
extern bool traceFailureReported;

// whole_files.cpp: the temporary name of the last whole-file write.
extern std::string lastTemporary;

}  // namespace frame_internal

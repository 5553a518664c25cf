/*
 * Keeps the two screens, the drawing screen and the standard palette, with the small drawing and
 * fading operations built on them. A request for a screen returns the base that was set, or takes
 * an owned buffer made on first use; DestroyScreenBuffers drops both, so that a later request
 * starts afresh. Icons pass through a temporary pool block and BlitToScreen to d.screen. The fade
 * works on standardPalette itself and keeps its progress in module state between calls.
 */
#include "display/planar.h"

#include <cstring>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/pool.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/services.h"
#include "champions/champion_service.h"
#include "frame/paint.h"
#include "display/display_state_internal.h"

using namespace display_internal;  // this module's variables (defined in display_state.cpp)

namespace {

// Takes the owned buffer when the base is null; the failure is fatal.
uint8_t* TakeScreen(uint8_t** base, uint8_t** buffer, SystemErrorCode code) {
  // A base that was set wins over the owned buffer. When the base is cleared and asked for again,
  // the old buffer comes back with its former picture, since only a new buffer is zeroed.
  if (*base) return *base;
  if (!*buffer) {
    *buffer = static_cast<uint8_t*>(AllocateMemory(kScreenBytes));
    if (!*buffer) {
      ShowMessageBox("Cannot allocate memory", nullptr, MBF_OK);
      SystemError(code, nullptr);
      return nullptr;
    }
    std::memset(*buffer, 0, kScreenBytes);
  }
  *base = *buffer;
  return *base;
}

}  // namespace

ScreenRect ReadScreenRect(const void* rect) {
  const auto* b = static_cast<const uint8_t*>(rect);
  ScreenRect r;
  if (d.byteRects) {
    r.x1 = b[0];
    r.x2 = b[1];
    r.y1 = b[2];
    r.y2 = b[3];
  } else {
    // Words are signed: the bytes FF FF read as -1, which the byte form cannot express.
    r.x1 = static_cast<int16_t>(b[0] | b[1] << 8);
    r.x2 = static_cast<int16_t>(b[2] | b[3] << 8);
    r.y1 = static_cast<int16_t>(b[4] | b[5] << 8);
    r.y2 = static_cast<int16_t>(b[6] | b[7] << 8);
  }
  return r;
}

// ---- screens ----------------------------------------------------------------

ScreenBuffers::~ScreenBuffers() {
  FreeMemory(bufferA);
  FreeMemory(bufferB);
  logicalBase = physicalBase = bufferA = bufferB = nullptr;
}

void DestroyScreenBuffers() {
  FreeMemory(screenBuffers.bufferA);
  FreeMemory(screenBuffers.bufferB);
  screenBuffers.logicalBase = screenBuffers.physicalBase = nullptr;
  screenBuffers.bufferA = screenBuffers.bufferB = nullptr;
}

uint8_t* GetLogicalScreen() {
  return TakeScreen(&screenBuffers.logicalBase, &screenBuffers.bufferA, 24529);
}

uint8_t* GetPhysicalScreen() {
  return TakeScreen(&screenBuffers.physicalBase, &screenBuffers.bufferB, 28627);
}

void SetScreenBases(intptr_t physical, intptr_t logical) {
  if (logical != -1) screenBuffers.logicalBase = reinterpret_cast<uint8_t*>(logical);
  if (physical != -1) screenBuffers.physicalBase = reinterpret_cast<uint8_t*>(physical);
}

uint8_t* MainScreenImage() { return mainScreen; }

void SetDrawingScreen(uint8_t* screen) {
  d.screen = screen;
  if (!d.font) {
    d.font = static_cast<uint8_t*>(AllocateMemory(768));
    if (d.font) std::memset(d.font, 0, 768);
  }
}

void BlitToScreen(const uint8_t* bitmap, ScreenRect rect, int16_t sourceStride,
                  int16_t transparent) {
  d.byteRects = 0;
  BlitBitmap(bitmap, d.screen, rect, 0, 0, sourceStride, kScreenStride, transparent);
}

void DrawIconOnScreen(int16_t icon, Square at) {
  uint8_t* block = AllocatePoolMemory(kIconBytes, POOL_TEMPORARY);
  if (!block) return;
  champions.ExtractObjectIcon(icon, block);
  const ScreenRect rect = {at.x, static_cast<int16_t>(at.x + 15), at.y, static_cast<int16_t>(at.y + 15)};
  BlitToScreen(block, rect, 8, -1);
  // The length has to match the allocation, and no later temporary block may still be open, or the
  // pool reports an error.
  ReleasePoolMemory(kIconBytes);
}

// ---- palettes ---------------------------------------------------------------

void SetStandardPalette(const uint16_t* colours) {
  std::memcpy(standardPalette, colours, sizeof standardPalette);
}

void FadePaletteStep(uint16_t* palette, const uint8_t* target) {
  static constexpr uint16_t kMasks[3] = {0x007, 0x070, 0x700};
  static constexpr uint16_t kUnits[3] = {0x001, 0x010, 0x100};
  for (int i = 0; i < 16; ++i) {
    const uint16_t want = static_cast<uint16_t>(target[2 * i] | target[2 * i + 1] << 8);
    uint16_t have = palette[i];
    for (int c = 0; c < 3; ++c) {
      // Each channel is compared in its own bits, so a step cannot carry into its neighbour: 0x730
      // towards 0x077 becomes 0x641.
      const uint16_t t = want & kMasks[c];
      const uint16_t h = have & kMasks[c];
      if (t < h) have = static_cast<uint16_t>(have - kUnits[c]);
      else if (t > h) have = static_cast<uint16_t>(have + kUnits[c]);
    }
    palette[i] = have;
  }
}

void FadePalette(const RoutineFrame& frame, const EngineEvent&) {
  // The first call only arms the fade and waits for a blank; the steps are done when the routine
  // is entered again.
  if (fadeState != FadeStep::kFading) {
    fadePalette = standardPalette;
    fadeSteps = 0;
    fadeState = FadeStep::kFading;
    CallRoutine0(RID_WaitForVBL);
    return;
  }
  PaintWindow();  // shows the previous step
  const auto* target = frame.Pointer<const uint8_t>(0);
  if (target) FadePaletteStep(fadePalette, target);
  // Channels differ by at most 7, so seven steps reach the target and the eighth paint can already
  // show it.
  if (++fadeSteps >= 8) {
    fadeState = FadeStep::kStart;
    ReturnFromRoutine();
    return;
  }
  CallRoutine0(RID_WaitForVBL);
}

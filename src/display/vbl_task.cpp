#include "display/vbl_task.h"

#include <cstring>

#include "common/game_record.h"
#include "display/message_area.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/paint.h"
#include "frame/playback.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "game/simulation_service.h"

namespace {

constexpr int kViewTopRow = 33;
constexpr int32_t kUnflashSpins = 1 << 22;

int16_t Clamp(int16_t v, int16_t low, int16_t high) { return v < low ? low : v > high ? high : v; }

void CopyFinishedView() {
  d.viewportReady = 0;
  if (d.paletteChanged) {
    d.paletteChanged = 0;
    const int index = Clamp(d.lightPaletteIndex, 0, 5);
    std::memcpy(d.palettes[1], d.tablesItem562.lightPalettes[index], sizeof d.palettes[1]);
  }
  const uint32_t offered = vblTask.viewsOffered++;
  // Above multiplier 1 the game runs many blanks a message: every third view
  // is enough, except when racing (99).
  const bool copy = vblMultiplier == 1 || vblMultiplier == kMaxVBLMultiplier || offered % 3 == 0;
  if (!copy || !d.screen || !d.viewportBuffer) return;
  for (int row = 0; row < kViewportHeight; ++row)
    std::memcpy(d.screen + (kViewTopRow + row) * kScreenStride, d.viewportBuffer + row * kViewportStride,
                kViewportStride);
}

// Two counts of blanks: d.vblCount counts the blanks of the current game tick
// (the game loop sets it to 0 at each tick); the frame's vblCount counts every
// blank since the program started.
void PaceTicks() {
  int16_t& blanksThisTick = d.vblCount;
  ++blanksThisTick;
  if (quickPlay != 0) {
    if (d.gameTime >= static_cast<uint32_t>(quickPlay)) {
      quickPlay = 0;
      SetVBLMultiplier(1);
    }
    d.tickDue = 1;
    return;
  }
  if (blanksThisTick >= d.vblsPerTick)
    d.tickDue = 1;
  else if (playerClock && blanksThisTick > 10 && !simulation.IsCommandQueueEmpty() && !IsPlaybackActive())
    d.tickDue = 1;
}

}  // namespace

void EnableVBLTask() { vblTaskEnabled = true; }

void RunVBLTask() {
  if (d.viewportReady) d.viewportMode = d.requestedViewportMode;
  if (vblTask.running) return;
  vblTask.running = true;
  // The task may run under code that draws with word rectangles.
  const int16_t savedByteRects = d.byteRects;
  if (!d.pointerBusy) {
    // Positions written by a play file are kept on the screen as well.
    d.pointerLatchedX = Clamp(d.pointerLatchedX, 0, kScreenWidth - 1);
    d.pointerLatchedY = Clamp(d.pointerLatchedY, 0, kScreenHeight - 1);
    if (!IsPlaybackActive()) {
      d.pointerLatchedX = Clamp(d.mouseX, 0, kScreenWidth - 1);
      d.pointerLatchedY = Clamp(d.mouseY, 0, kScreenHeight - 1);
    }
    const int16_t x = d.pointerLatchedX, y = d.pointerLatchedY;
    if (d.marchingOrderPick && (x < 274 || y > 28)) PutBackMarchingOrderIcon();
    bool redraw = d.pointerEraseRequest != 0;
    d.pointerEraseRequest = 0;
    if (d.pointerShown2 && !d.pointerImageChanged && x == pointer.drawnX && y == pointer.drawnY) {
      d.pointerShown2 = 0;
      redraw = true;  // the image is still good; it is only drawn again
    }
    ErasePointerIfNeeded(&redraw, pointer.drawnX, pointer.drawnY);
    const bool mayDraw = d.pointerHideCount == 0;
    if (redraw && y <= 15) {
      if (mayDraw) DrawPointer();
      redraw = false;
    }
    StepMessageScroll(d.screen);
    if (d.viewportReady) CopyFinishedView();
    if (d.flashPending) {
      d.flashPending = 0;
      d.flashPhase = static_cast<int16_t>(~d.flashPhase);
      vblFlashButn(vblTask.flash);
    }
    if (redraw && mayDraw) DrawPointer();
    if (d.pointerShown2) {
      d.pointerShown2 = 0;
      d.pointerEraseRequest = 1;
      d.pointerImageChanged = 0;
      BuildPointerImage();
    }
  }
  PaceTicks();
  d.byteRects = savedByteRects;
  vblTask.running = false;
}

void FlashButton(const RoutineFrame& frame, const EngineEvent&) {
  if (vblTask.flashButtonState == 0) {
    vblTask.flash = ScreenRect{frame.Short(0), frame.Short(1), frame.Short(2), frame.Short(3)};
    d.flashPending = 1;
    vblTask.flashButtonState = 1;
    CallRoutine0(RID_WaitForVBL);
    return;
  }
  PaintWindow();
  vblTask.flashButtonState = 0;
  ReturnFromRoutine();
}

void UnflashButton() {
  // A flash the task has not shown yet is shown first, then taken off again.
  for (int pass = 0; pass < 2; ++pass) {
    if (!d.flashPending && d.flashPhase == 0) return;
    d.flashPending = 1;
    const uint32_t allBlanksBefore = vblCount;  // every blank since the start, not d.vblCount
    // The blank comes within 17 ms of real time; a clock that stands still
    // (or a task that is not enabled) gets the flash undone here.
    for (int32_t spins = 0; vblCount == allBlanksBefore && vblTaskEnabled && spins < kUnflashSpins; ++spins) {
      if (FatalErrorPending()) return;
      if (vblMultiplier == 1) SleepStub(20);
      EmulateVBL();
      if (!BlankMayStillCome()) break;  // a virtual clock that stands still: no blank can come
    }
    if (d.flashPending) {
      d.flashPending = 0;
      d.flashPhase = static_cast<int16_t>(~d.flashPhase);
      vblFlashButn(vblTask.flash);
    }
  }
}

void vblFlashButn(ScreenRect r) {
  uint8_t* screen = d.screen;
  if (!screen) return;
  r.x1 = Clamp(r.x1, 0, kScreenWidth - 1);
  r.x2 = Clamp(r.x2, 0, kScreenWidth - 1);
  r.y1 = Clamp(r.y1, 0, kScreenHeight - 1);
  r.y2 = Clamp(r.y2, 0, kScreenHeight - 1);
  if (r.Empty()) return;
  const uint16_t left = static_cast<uint16_t>(0xFFFFu >> (r.x1 % 16));
  const uint16_t right = static_cast<uint16_t>(0xFFFFu << (15 - r.x2 % 16));
  const int g1 = r.x1 / 16, g2 = r.x2 / 16;
  for (int y = r.y1; y <= r.y2; ++y) {
    uint8_t* row = screen + y * kScreenStride + 4;  // plane 2 of each group
    auto flip = [&](int g, uint16_t mask) {
      StorePlane(row + 8 * g, static_cast<uint16_t>(LoadPlane(row + 8 * g) ^ mask));
    };
    if (g1 == g2) {
      flip(g1, static_cast<uint16_t>(left & right));
      continue;
    }
    flip(g1, left);
    for (int g = g1 + 1; g < g2; ++g) flip(g, 0xFFFF);
    flip(g2, right);
  }
}

void PresentViewport(int16_t mode) {
  d.requestedViewportMode = mode == 2 ? d.viewportMode : mode;
  d.viewportReady = 1;
  RunVBLTask();
}

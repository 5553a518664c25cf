#include "frame/vbl.h"

#include "common/game_record.h"
#include "frame/dispatcher.h"
#include "frame/host.h"
#include "platform/platform.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "display/view_service.h"
#include "frame/playback.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

uint64_t Now() {
  const uint32_t t = GetTickCount();
  if (t < lastTick) tickHigh += uint64_t{1} << 32;
  lastTick = t;
  return tickHigh | t;
}

bool BlankIsDue() {
  if (quickPlay != 0) return true;
  const uint64_t now = Now();
  const uint64_t elapsed = now - referenceTime;
  if (elapsed >= 1000 || !synchronised) {
    synchronised = true;
    // The first call, or a pause of a second or more: the gap is dropped.
    referenceTime = now;
    emulatedBlanks = realBlanks;
    return true;
  }
  const uint64_t k = elapsed / msPerVBL;
  referenceTime += msPerVBL * k;  // the remainder under 17 ms carries over
  realBlanks += k;
  if (realBlanks <= emulatedBlanks) return false;
  if (realBlanks - emulatedBlanks < 10)
    ++emulatedBlanks;
  else
    emulatedBlanks = realBlanks - 4;  // skip most of a long lag, make the last four
  return true;
}

void PollStylus() {
  if (quickPlay != 0 && vblCount % 200 != 0) return;
  const GamePoint p = GetMousePosition();
  if (p.x < 0 || p.x >= 320 || p.y < 0 || p.y >= 200) return;
  const bool playing = IsPlaybackActive();
  if (!playing) {
    d.mouseX = static_cast<int16_t>(p.x);
    d.mouseY = static_cast<int16_t>(p.y);
    d.pointerLatchedX = d.mouseX;
    d.pointerLatchedY = d.mouseY;
  }
  if (d.pointerShown1) d.pointerShown2 = 1;
}

}  // namespace

void InitPacingTables() {
  static constexpr int32_t speeds[7] = {1000, 55, 33, 22, 15, 11, 7};
  static constexpr VolumeEntry volumes[5] = {{1, 0}, {2, 6}, {4, 12}, {8, 18}, {65535, 100}};
  for (int i = 0; i < 7; ++i) SpeedTable[i] = speeds[i];
  for (int i = 0; i < 5; ++i) volumeTable[i] = volumes[i];
}

void SetVBLMultiplier(int64_t value) {
  if (value < 1) value = 1;
  if (value > kMaxVBLMultiplier) value = kMaxVBLMultiplier;
  vblMultiplier = static_cast<int>(value);
}

void SetGameSpeed(int value) {
  if (value < 0) value = 0;
  if (value > 6) value = 6;
  gameSpeed = value;
}

void EmulateVBL() {
  const bool blank = BlankIsDue();
  nothingWasDue = !blank;
  nothingDueAt = lastTick;
  PollStylus();
  if (!blank) return;
  if (quickPlay == 0 ? (vblCount % 2 == 0) : (vblCount % 20 == 0)) InvalidateWindow(false);
  ++vblCount;
  PostEvent(UIM_VBL);
  if (vblTaskEnabled) {
    view.RunVBLTask();
    InvalidateWindow(false);
  }
}

// Once a call at some tick count found nothing due, every later call at the
// same count finds nothing either: the count of blanks real time allowed was
// brought up to date and the remainder left is under one blank. So a wait for
// a blank on a clock that stands still between events can stop there.
bool BlankMayStillCome() {
  if (!nothingWasDue || !HasPlatform() || !Host().clockStandsStillBetweenEvents) return true;
  return Host().TickCount() != nothingDueAt;
}

uint64_t RealBlanks() { return realBlanks; }
uint64_t EmulatedBlanks() { return emulatedBlanks; }

// Emulated vertical blanks: the game counts time in blanks of 17 ms; the host
// has no such interrupt, so EmulateVBL turns real time into blanks, at most one
// a call, catching up after short gaps and resynchronising after long ones.
#pragma once

#include <cstdint>

constexpr uint32_t msPerVBL = 17;
constexpr int kMaxVBLMultiplier = 99;

extern int vblPerTimerTick;   // EmulateVBL calls per timer message at multiplier 1
extern int vblMultiplier;     // 1 to 99
extern int quickPlay;         // non-zero: no real-time pacing
extern uint32_t vblCount;     // blanks since start (wraps; compare with == only)
extern bool vblTaskEnabled;   // set once by EnableVBLTask
extern int gameSpeed;         // 0 Glacial to 6 Quick
extern int soundVolume;       // 0 Full to 4 Off

extern int32_t SpeedTable[7];
struct VolumeEntry {
  int32_t divisor;
  int32_t attenuation;
};
extern VolumeEntry volumeTable[5];

// Fills the speed and volume tables (the window shell does it at start-up).
void InitPacingTables();
// The one way to set the multiplier: values below 1 become 1, above 99 become 99.
void SetVBLMultiplier(int64_t value);
// Sets the multiplier with the clamp, and gameSpeed within 0-6.
void SetGameSpeed(int value);

// At most one blank; see the implementation for the rule.
void EmulateVBL();

// False when calling EmulateVBL again, with no event delivered in between,
// cannot make a blank: the last call found none due and the host's clock is
// virtual and has not moved since. A loop waiting for a blank may stop then;
// spinning on would change nothing.
bool BlankMayStillCome();

// Blanks that real time allowed and blanks made (for diagnostics and tests).
uint64_t RealBlanks();
uint64_t EmulatedBlanks();

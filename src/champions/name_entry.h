// The name and title a reincarnated champion is given: an on-screen keyboard
// in the viewport, keys from the key queue or taps on the keyboard, and
// every character written to the record file so that a play file repeats
// the entry without taps.
#pragma once

#include <cstdint>

#include "frame/routines.h"

// The character a tap at (x, y) of the game screen gives: a key of the
// keyboard, 8 for backspace, 13 for Enter; kTapIgnored for a gap or a place
// outside; kTapOk for the OK button.
constexpr int32_t kTapIgnored = -1;
constexpr int32_t kTapOk = -2;
int32_t NameEntryTapCharacter(int32_t x, int32_t y, bool okAllowed);

// Routine: one pointer argument, the Character being named.
void EnterChampionName(const RoutineFrame& frame, const EngineEvent& event);

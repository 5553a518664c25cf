// The vertical-blank task: the screen work of every emulated blank (the
// pointer, the message scroll, the copy of a finished view with its palette,
// a button flash) and the count of blanks towards the next game tick; the
// button flash itself, an XOR of bit plane 2 over a rectangle; and the hand
// over of a finished viewport to the task.
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "frame/routines.h"

struct VBLTaskState {
  bool running = false;        // the re-entry guard
  uint32_t viewsOffered = 0;   // finished views handed to the task so far
  ScreenRect flash{0, 0, 0, 0};
  int16_t flashButtonState = 0;  // FlashButton's state word
};
extern VBLTaskState vblTask;  // display_state.cpp

// From the first game on, every emulated blank runs the task.
void EnableVBLTask();
void RunVBLTask();

// Routine 73: arguments x1, x2, y1, y2. The flash stays until UnflashButton.
void FlashButton(const RoutineFrame& frame, const EngineEvent& event);
// Takes a showing flash off the screen by running blanks until it is gone;
// returns at once (running no blank) when none is showing.
void UnflashButton();
// Every colour c in the rectangle of d.screen becomes c XOR 4.
void vblFlashButn(ScreenRect r);

// The viewport buffer is finished: mode 1 a dungeon view, 0 something else,
// 2 the previous mode. The task copies it into the screen at once.
void PresentViewport(int16_t mode);

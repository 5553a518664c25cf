// The single entry from the window into the game.
#pragma once

#include <cstdint>

#include "frame/ui_message.h"

// Acts on one UI message, runs its budget of blanks and drains the event
// stack. Returns 1 to go on, 2 to quit.
int DispatchUIMessage(UIMessage& m);

// Message boxes and the game-information dialog bracket themselves with
// these, so that nothing of the game runs under them.
int SuspendUIDispatch();
void ResumeUIDispatch(int saved);
extern int uiDispatchEnabled;

// The game point of the last stylus press.
struct GamePoint {
  int32_t x, y;
};
extern GamePoint lastStylusPoint;
GamePoint GetMousePosition();

// The status line: "%d, ASCII=0x%02x, scancode=0x%02x".
void DrawStatusLine();

// Read by tests and the status line.
struct LastKeyDown {
  uint32_t virtualKey;
  int32_t scancode;
};
extern LastKeyDown lastKeyDown;
extern bool focusFreezePending;
extern int holdWindowX, holdWindowY, holdTicks;

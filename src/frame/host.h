// The frame's hold on the host: the platform backend chosen at start-up, the
// window procedure that turns host events into UI messages, and the message
// loop. Nothing outside src/frame reaches the platform.
#pragma once

#include <cstdint>

namespace platform {
struct Api;
struct HostEvent;
}

// Chooses the backend (once, before anything else runs).
void UsePlatform(const platform::Api* api);
const platform::Api& Host();
bool HasPlatform();

// Host services in the names the game code uses.
void InvalidateWindow(bool erase);
void PostQuitMessage(int exitCode);
bool QuitPosted();
uint32_t GetTickCount();

// Dispatches one UI message; on a quit result the quit is posted and the
// result is false.
bool DispatchFromHost(uint32_t kind, uint32_t p1 = 0, int32_t p2 = 0);

// Turns one host event into a UI message and dispatches it; returns false
// when the dispatcher asked to quit (the quit has then been posted).
bool WindowProcedure(const platform::HostEvent& e);

// Runs the message loop until the quit; returns the exit code.
int RunMessageLoop();

// Every variable of the frame (frame_state.cpp) back to its start: the frame's part of
// ResetProgramState (program_state.h).
void ResetFrame();

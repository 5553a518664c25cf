// Start-up registration of the screen, graphics and sound: the routines and services
// it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterDisplaySubsystem();

// Every variable of the subsystem (display_state.cpp) back to a fresh start (a part of
// ResetProgramState, program_state.h).
void ResetDisplayState();

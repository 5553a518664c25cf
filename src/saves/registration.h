// Start-up registration of saved games: the routines that choose, save and
// load a game file.
#pragma once

void RegisterSavesSubsystem();

// Every variable of the subsystem (saves_state.cpp) back to a fresh start (a part of
// ResetProgramState, program_state.h).
void ResetSavesState();

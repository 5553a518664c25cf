// Start-up registration of saved games: the routines that choose, save and
// load a game file.
#pragma once

void RegisterSavesSubsystem();

// Every piece of state of the subsystem back to a fresh start (a part of
// ResetProgramState, program_state.h).
void ResetSavesState();

// Start-up registration of the dungeon scripting machine: the routines and services
// it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterDSASubsystem();

// Every variable of the subsystem (dsa_state.cpp) back to a fresh start (a part of
// ResetProgramState, program_state.h).
void ResetScriptState();

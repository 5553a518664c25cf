// Start-up registration of the dungeon database and persistence: the routines and services
// it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterDungeonSubsystem();

// Every variable of the subsystem (dungeon_state.cpp) back to a fresh start (a part of
// ResetProgramState, program_state.h).
void ResetDungeonState();

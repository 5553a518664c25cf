// Start-up registration of the dungeon database and persistence: the routines and services
// it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterDungeonSubsystem();

// Every piece of state of the subsystem back to a fresh start (a part of
// ResetProgramState, program_state.h).
void ResetDungeonState();

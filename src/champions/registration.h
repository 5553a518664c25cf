// Start-up registration of the champions, combat and magic: the routines and services
// it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterChampionsSubsystem();

// Puts every mutable variable of the champions back as the program starts
// (champions/champions_state.cpp).
void ResetChampionsState();

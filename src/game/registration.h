// Start-up registration of the game simulation: the routines and frame
// services it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterGameSubsystem();

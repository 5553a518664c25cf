// Start-up registration of the dungeon scripting machine: the routines and frame
// services it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterDSASubsystem();

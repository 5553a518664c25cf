// Start-up registration of the dungeon database and persistence: the routines and frame
// services it provides, filled by explicit calls (never static initialisers).
#pragma once

void RegisterDungeonSubsystem();

// Stand-ins for routines and services of parts that are not built yet, so
// that a game can be started and played: each is replaced by the part that
// builds it (its registration runs after the game's and takes the slot).
#pragma once

// Registers every stand-in routine: the tools and the end-of-game screen.
void RegisterGameStandIns();

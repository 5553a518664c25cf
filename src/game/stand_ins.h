// Stand-ins for routines and services of parts that are not built yet, so
// that a game can be started and played: each is replaced by the part that
// builds it (its registration runs after the game's and takes the slot).
#pragma once

#include <cstdint>

// Registers every stand-in routine and fills the stand-in services.
void RegisterGameStandIns();
// Their state words back to 0 (tests).
void ResetGameStandIns();

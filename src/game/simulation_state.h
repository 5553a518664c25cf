// The simulation's own state that no other part names: the party mover's
// routine state. Every mutable variable of the simulation is defined in
// simulation_state.cpp, which also holds its one reset (ResetSimulationState,
// game/registration.h).
#pragma once

#include <cstdint>

#include "dungeon/levels.h"

// The steps of TurnParty (routine 12).
enum class TurnPartyStep : int16_t { kStart = 0, kFlashingLeft = 2, kFlashingRight = 3 };
extern TurnPartyStep turnPartyState;  // TurnParty's step
extern CellFlags turnPartyFlags;  // the party's square as the turn began

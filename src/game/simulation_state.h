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

// The moves and sensors: the one-time note of a teleporter loop ("" until
// the first of a run) and whether the illegal-target warning has had its turn.
extern char infiniteTeleportation[48];
extern bool illegalTargetWarned;


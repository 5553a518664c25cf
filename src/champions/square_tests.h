// Tests of one square of the current level that the cage and fuse actions
// and the endgame ask: each answers for a square outside the level as for
// stone or as empty, without reading outside the map.
#pragma once

#include <cstdint>

#include "common/rn.h"

bool IsInsideLevel(int32_t x, int32_t y);
// Stone or a false wall, whatever the false wall's state; outside: true.
bool IsSolidSquare(int32_t x, int32_t y);
bool IsOpenOrPitSquare(int32_t x, int32_t y);
// A monster group stands there, or the party does (on its own level).
bool IsSquareOccupied(int32_t x, int32_t y);
// A cage cloud (type 50) lies there; never on stone or stairs.
bool CageOnSquare(int32_t x, int32_t y);
// The group on the square when it is of the lord's monster type (23), else 0.
RN FindLordOnSquare(int32_t x, int32_t y);

constexpr int32_t kLordMonsterType = 23;
constexpr int32_t kCageCloudType = 50;

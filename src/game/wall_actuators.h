// The actuators on a wall side that the leader touches: switches, keyholes,
// receptacles, exchangers, dispensers and mirrors.
#pragma once

#include <cstdint>

#include "common/rn.h"

// The wall in front of the party, when it lies inside the level: d.tickDue
// takes whether anything there was set off.
void TouchFrontWall();
// 1 when at least one actuator at the side was triggered.
int32_t OperateWallActuators(int32_t x, int32_t y, int32_t side);
// The first monster or item after the square's fixtures at the position with
// the object type; RNnul when none.
RN FindObjectInCell(int32_t x, int32_t y, int32_t position, int32_t objectType);

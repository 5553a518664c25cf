// Messages queued to a square of any level by the actuators outside the
// sensors (portraits) and by the scripts: the timer that the square's room
// type takes messages by, due after the delay.
#pragma once

#include <cstdint>

// Queues the message (a MessageAction) to (level, x, y); the position is kept
// only for walls and false walls. A square whose room type takes no message,
// or one outside the level, gets the illegal-target warning and nothing else.
void QueueCellMessage(int32_t delay, int32_t action, int32_t level, int32_t x, int32_t y, int32_t position);

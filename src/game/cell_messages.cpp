/*
 * Checks a message's square, looks up the timer type for its room type in the shared game record
 * and queues that timer on the square's level.
 */
#include "game/cell_messages.h"

#include "common/game_record.h"
#include "dungeon/levels.h"
#include "game/sensors.h"
#include "game/timer_queue.h"

void QueueCellMessage(int32_t delay, int32_t action, int32_t level, int32_t x, int32_t y, int32_t position) {
  if (x < 0 || y < 0 || x >= LevelWidth(level) || y >= LevelHeight(level)) {
    WarnIllegalActuatorTarget(-1, -1, x, y);
    return;
  }
  const int32_t room = RoomTypeOf(GetCellFlagsOnLevel(level, x, y));
  if (room != ROOM_STONE && room != ROOM_FALSEWALL) position = 0;
  // The table is indexed by room type; a zero entry means no timer is queued.
  const int32_t type = static_cast<int8_t>(d.tablesItem562.roomTypeTimerTypes[room & 7]);
  if (type == 0) {
    WarnIllegalActuatorTarget(-1, -1, x, y);
    return;
  }
  QueueCellTimerOnLevel(level, type, x, y, position, action, d.gameTime + static_cast<uint32_t>(delay));
}

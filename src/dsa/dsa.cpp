/*
 * Entry points that start a dungeon script, all passing through the RunDSA slot of the service
 * table. Timer messages get a zeroed local block and filter flag 0, while filters use the caller's
 * locals and flag 1.
 */
#include "dsa/dsa.h"

#include <cstring>

#include "common/game_record.h"
#include "dsa/script_service.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/timer_record.h"

// ---- running scripts -------------------------------------------------------------------

void ClearDSALocalFlags(DSALocalVariables* locals) { std::memset(locals->flags, 0, sizeof locals->flags); }

void RunDSA(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y, int32_t position,
            int32_t filterFlag, DSALocalVariables* locals) {
  // The slot is looked up on each call, so an executor registered later is used at once.
  scripts.RunDSA(actuator, timer, level, x, y, position, filterFlag, locals);
}

void RunDSAForCellMessage(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y,
                          int32_t position) {
  DSALocalVariables locals;
  // The block lives on the stack and is cleared first, so nothing carries over from one message to
  // the next.
  std::memset(&locals, 0, sizeof locals);
  RunDSA(actuator, timer, level, x, y, position, 0, &locals);
}

void RunDSAForCellFlag(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y,
                       int32_t position) {
  DSALocalVariables locals;
  std::memset(&locals, 0, sizeof locals);
  RunDSA(actuator, timer, level, x, y, position, 0, &locals);
}

void RunFilterDSA(RN actuator, const TimerRecord* timerLike, int32_t level, int32_t x, int32_t y,
                  int32_t position, uint8_t* busyFlag, DSALocalVariables* locals) {
  // The flag is up only during the script, and ends at 0 whatever it held before.
  if (busyFlag) *busyFlag = 1;
  RunDSA(actuator, timerLike, level, x, y, position, 1, locals);
  if (busyFlag) *busyFlag = 0;
}


void StopDSATrace() {}

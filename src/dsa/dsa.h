// The dungeon scripting machine: the entry points that run a script for a
// timer or as a filter. The data the scripts work on (the DSA table, packed
// locations, the filter parameter block) is the dungeon's:
// dungeon/script_data.h. Lower layers reach the machine through its table,
// dsa/script_service.h.
#pragma once

#include <cstdint>

#include "common/rn.h"
#include "dungeon/script_data.h"

struct TimerRecord;  // the timer queue's record

// ---- running scripts ---------------------------------------------------------------
// DSALocalVariables: dungeon/script_data.h.
void ClearDSALocalFlags(DSALocalVariables* locals);

// Runs the script of a type-47 actuator for the message the timer record
// carries. filterFlag 0 for timer handlers.
void RunDSA(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y, int32_t position,
            int32_t filterFlag, DSALocalVariables* locals);
// The same for a cell-message timer and for a cell-flag timer, each with a
// fresh local-variable block.
void RunDSAForCellMessage(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y,
                          int32_t position);
void RunDSAForCellFlag(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y,
                       int32_t position);
// Runs one script actuator as a filter over the current parameter block, with
// the filter flag on; the busy flag (when given) is set while it runs.
void RunFilterDSA(RN actuator, const TimerRecord* timerLike, int32_t level, int32_t x, int32_t y,
                  int32_t position, uint8_t* busyFlag, DSALocalVariables* locals);

// The play file's "#DSATraceOff": the scripts keep nothing open for their
// trace, so nothing is to be closed.
void StopDSATrace();

// The monster AI's busy flag for its filter and post-filter.
extern uint8_t aiFilterFlag;

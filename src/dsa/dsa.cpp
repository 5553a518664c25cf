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
  scripts.RunDSA(actuator, timer, level, x, y, position, filterFlag, locals);
}

void RunDSAForCellMessage(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y,
                          int32_t position) {
  DSALocalVariables locals;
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
  if (busyFlag) *busyFlag = 1;
  RunDSA(actuator, timerLike, level, x, y, position, 1, locals);
  if (busyFlag) *busyFlag = 0;
}


// ---- filters -------------------------------------------------------------------------------

void FilterPartyMove(int32_t event[13]) {
  constexpr int32_t kWords = 13;
  int32_t* words = nullptr;
  if (FindKeyedRecord(KEY_MOVE_FILTER, &words) < 1) return;
  const Location at = UnpackLocation(words[0]);
  if (at.level >= LevelCount() || at.x >= LevelWidth(at.level) || at.y >= LevelHeight(at.level)) return;
  RN filter = RNeof;
  for (RN r = GetFirstObjectOnLevel(at.level, at.x, at.y); r != RNeof && r != RNnul; r = NextObject(r)) {
    if (GetDBNumber(r) == DB_ACTUATOR && GetActuatorRecord(r)->Type() == ACTUATOR_DSA) {
      filter = r;
      break;
    }
  }
  if (filter == RNeof) return;
  FilterParameterBlock block;
  FilterParameterBlock* previous = BeginFilterParameters(&block, kWords);
  for (int32_t i = 0; i < kWords; ++i) SetFilterParameter(i + 1, event[i]);
  const int32_t level = d.currentLevel;
  SetCurrentLevel(at.level);
  TimerRecord message = {};
  SetTimerTimeAndLevel(&message, 0, static_cast<uint8_t>(at.level));
  message.x = static_cast<uint8_t>(at.x);
  message.y = static_cast<uint8_t>(at.y);
  DSALocalVariables locals;
  ClearDSALocalFlags(&locals);
  RunFilterDSA(filter, &message, at.level, at.x, at.y, at.position, nullptr, &locals);
  for (int32_t i = 0; i < kWords; ++i) event[i] = GetFilterParameter(i + 1);
  if (level >= 0) SetCurrentLevel(level);
  EndFilterParameters(previous);
}

void StopDSATrace() {}

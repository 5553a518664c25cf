/*
 * Runs dungeon scripts over a caller's words and hands the changed words back. RunScriptFilter
 * turns a key into a square, and RunScriptFilterAt walks that square's objects and runs its script
 * actuators over one shared parameter block. For the run it swaps in its own block and the
 * square's level, and puts both back afterwards.
 */
#include "game/filters.h"

#include <cstring>

#include "common/game_record.h"
#include "dsa/script_service.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "game/timer_queue.h"

bool RunScriptFilter(uint32_t key, int32_t* words, int32_t count, uint8_t action, bool firstOnly) {
  int32_t* stored = nullptr;
  if (FindKeyedRecord(key, &stored) <= 0 || stored == nullptr) return false;
  return RunScriptFilterAt(UnpackLocation(stored[0]), words, count, action, firstOnly);
}

bool RunScriptFilterAt(const Location& where, int32_t* words, int32_t count, uint8_t action, bool firstOnly) {
  if (!IsLocationValid(where)) return false;  // a place outside the dungeon runs nothing
  // Words beyond the capacity are neither passed to the script nor copied back.
  if (count > kFilterParameterCapacity) count = kFilterParameterCapacity;

  const int32_t callerLevel = d.currentLevel;
  FilterParameterBlock own{};
  // The block in use before is kept for EndFilterParameters, so a filter can run inside another
  // filter's script.
  FilterParameterBlock* previous = BeginFilterParameters(&own, count);
  for (int32_t i = 0; i < count; ++i) own.word[1 + i] = words[i];
  SetCurrentLevel(where.level);

  TimerRecord message;
  std::memset(&message, 0, sizeof message);
  SetTimerTimeAndLevel(&message, 0, static_cast<uint8_t>(where.level));
  message.x = static_cast<uint8_t>(where.x);
  message.y = static_cast<uint8_t>(where.y);
  message.action = action;

  bool ran = false;
  // The chain walk is bounded by the index, so a damaged chain cannot loop.
  const int32_t limit = ChainStepLimit();
  RN r = GetFirstObjectOnLevel(where.level, where.x, where.y);
  for (int32_t steps = 0; r != RNeof && r != RNnul && steps < limit; ++steps) {
    if (GetDBNumber(r) == DB_ACTUATOR) {
      const ActuatorRecord* a = GetActuatorRecord(r);
      if (a != nullptr && a->Type() == ACTUATOR_DSA) {
        DSALocalVariables locals;
        std::memset(locals.flags, 0, sizeof locals.flags);  // a fresh run
        scripts.RunDSA(r, &message, where.level, where.x, where.y, where.position, 1, &locals);
        ran = true;
        if (firstOnly) break;
      }
    }
    r = NextObject(r);
  }

  // The words sit one place up in the block, words[0] in word[1]. As the scripts share the block,
  // a later one sees what an earlier one wrote.
  for (int32_t i = 0; i < count; ++i) words[i] = own.word[1 + i];
  EndFilterParameters(previous);
  SetCurrentLevel(callerLevel);
  return ran;
}

void FilterPartyMove(int32_t event[13]) { RunScriptFilter(KEY_MOVE_FILTER, event, 13); }

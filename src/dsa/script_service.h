// The dungeon scripting machine as the layers below it reach it: the
// executor, the filters the simulation runs, and the DSA blocks of the game
// files. Its data (the DSA table, locations, the filter parameter block) is
// the dungeon's own, dungeon/script_data.h, and used directly.
#pragma once

#include <cstdint>

#include "common/rn.h"

struct TimerRecord;
struct DSADescriptor;
struct DSALocalVariables;

// The words of the party-move event exchanged with the designer's filter.
constexpr int32_t kPartyMoveEventWords = 13;

struct ScriptService {
  // The executor: runs the script of a type-47 actuator. Default: the
  // missing-service failure (a dungeon with scripts would silently lose them).
  void (*RunDSA)(RN actuator, const TimerRecord* timer, int32_t level, int32_t x, int32_t y, int32_t position,
                 int32_t filterFlag, DSALocalVariables* locals);
  // The party-move filter over the event (words changed in place). Default:
  // the missing-service failure.
  void (*FilterPartyMove)(int32_t event[kPartyMoveEventWords]);
  // The "game was loaded" object event (kind 1) for the object in hand,
  // through the object-event filters. Default: nothing (no filters run
  // without the machine, and a dungeon without scripts has none).
  void (*AnnounceLoadedObject)(RN objectInHand);
  // One DSA through the checked stream of the game files; false on a
  // damaged block (after its message). Defaults: the missing-service
  // failure, since a game without its scripts plays differently (callers
  // ask AreDSABlocksBuilt first and refuse the file with its own message).
  bool (*ReadDSA)(DSADescriptor* descriptor);
  bool (*WriteDSA)(const DSADescriptor* descriptor);
  // The scripts' trace stops (the play file's "#DSATraceOff"). Default:
  // nothing (no trace is written without the machine).
  void (*StopDSATrace)();
  // The custom display design (skin) of a square and of a level; 0 the
  // built-in one. Defaults: 0 (every square drawn by the built-in programs).
  int32_t (*GetCellSkin)(int32_t level, int32_t x, int32_t y);
  int32_t (*GetLevelSkin)(int32_t level);
  // The monster AI's filter and post-filter: the script actuator runs as a
  // filter with the machine's monster-AI busy flag set while it runs.
  // Default: the executor's slot with the filter flag on (without the
  // machine there is no busy flag to set, and the executor's own default
  // reports the missing machine).
  void (*RunMonsterAIFilter)(RN actuator, const TimerRecord* timerLike, int32_t level, int32_t x, int32_t y,
                             int32_t position, DSALocalVariables* locals);
};

extern const ScriptService kScriptDefaults;
extern ScriptService scripts;

// The scripting machine's registration filled the DSA blocks' slots: a game
// file that holds scripts can be read and written. Without them such a file
// is refused before a byte of it is read or written.
inline bool AreDSABlocksBuilt() {
  return scripts.ReadDSA != kScriptDefaults.ReadDSA && scripts.WriteDSA != kScriptDefaults.WriteDSA;
}

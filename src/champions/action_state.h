// The state of the action area and the champions' actions, defined in the
// simulation's state file (champions/champions_state.cpp) beside its reset.
#pragma once

#include <cstdint>

#include "champions/attack_record.h"

enum class ExecuteAttackStep : int16_t;

// UpdateActionArea: 0 at work, 1 back from the result display.
enum class ActionAreaStep : int16_t { kIdle = 0, kAfterResult = 1 };
// HandleActionAreaClick: 0 start, 1 the pass box flashing, 2 the pass run,
// 3-5 a menu line flashing, 6 the line's action run.
enum class ActionClickStep : int16_t {
  kStart = 0, kPassFlashing = 1, kPassing = 2, kLineFlashing = 3, kActing = 6
};
enum class ChosenAttackStep : int16_t { kStart = 0, kActing = 1 };
enum class AttackResultStep : int16_t { kStart = 0, kWaiting = 1 };

extern ActionAreaStep actionAreaState;
extern ActionClickStep actionClickState;
extern int16_t actionClickLine;      // the menu line being chosen
extern ChosenAttackStep chosenAttackState;
extern int16_t chosenAttackType;     // the type being carried out
extern AttackResultStep attackResultState;
extern ExecuteAttackStep executeAttackState;
extern int32_t executeAttackResult;  // kept across the fuse
extern AttackRecord attackRecord;    // the record of the action under way
extern bool partyAttackErrorShown;   // the filter's error box, once a run
extern char actionOverrideText[100];  // the action-text filter's text shown

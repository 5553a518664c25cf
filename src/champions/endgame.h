// How the game is won: the final creature (monster type 23) shut in by
// cages and fused. The square tests the cage and fuse actions use, the fuse
// itself, the closing sequence it starts when the creature cannot get away,
// and the clock step that runs between the sequence's steps.
#pragma once

#include <cstdint>

#include "champions/square_tests.h"
#include "common/rn.h"
#include "frame/routines.h"

constexpr int32_t kFinalCreatureType = 23;

// Routine: two arguments, the square the fuse is used on.
void AttemptFuse(const RoutineFrame& frame, const EngineEvent& event);
// Routine: the closing sequence on the creature AttemptFuse found.
void RunEndgame(const RoutineFrame& frame, const EngineEvent& event);
// Routine: one step of the game clock during the sequence.
void RunEndgameTick(const RoutineFrame& frame, const EngineEvent& event);

// The steps and what the three keep between their calls.
struct EndgameState {
  int16_t fuseStep = 0;       // 0, or 3 while the sequence runs
  int16_t fuseX = 0, fuseY = 0;
  RN creature = RNnul;        // the creature the fuse found
  int16_t step = 0;           // RunEndgame's state
  int16_t tx = 0, ty = 0;     // the creature's square
  int16_t strength = 0, group = 0, flashes = 0, countdown = 0;
  char letter = 'A';
  int16_t searches = 0;
  int16_t textCount = 0;      // the texts on square (0, 0)
  int16_t tickStep = 0;       // RunEndgameTick's state
};
extern EndgameState endgame;

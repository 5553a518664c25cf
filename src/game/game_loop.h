// The game loop: the routine that plays a game once it has been entered. It
// lets the command processor take the player's commands between ticks and
// runs one game tick whenever the vertical-blank task has counted the blanks
// of one: the level change and the due timers, the view, game time, the
// periodic upkeep and the watchdog.
#pragma once

#include <cstdint>

#include "frame/routines.h"

// The state word of RunGameLoop.
enum GameLoopState : int16_t {
  GL_TICK = 0,          // run one tick (any unknown value acts so)
  GL_VICTORY = 1,       // the victory pause is over
  GL_END_SCREEN = 2,    // the end-of-game screen returned
  GL_ACTION_AREA = 4,   // the action area is updated: the tick's second half
  GL_COMMANDS = 7,      // the command processor returned
  GL_WAITING = 8,       // between ticks
  GL_SAVE = 9,          // the save returned
};
extern int16_t gameLoopState;

// Set by the end-of-game screen when the player leaves it.
extern bool gameEnded;

// The start value of d.watchdogTime: no watchdog timer has run yet, so the
// watchdog cannot fire.
constexpr uint32_t kWatchdogUnarmed = 0xFFFFFF;
// Blanks of the pause after a victory.
constexpr int32_t kVictoryBlanks = 300;

// Routine 74; returns when the party is dead or the end-of-game screen was
// left.
void RunGameLoop(const RoutineFrame& frame, const EngineEvent& event);

// Makes level the party's level: its monster groups become the active ones,
// its graphics and light are prepared. A level the dungeon does not have is a
// fatal error and changes nothing.
void ChangePartyLevel(int32_t level);

// True when the watchdog time has fallen behind game time (timers stopped).
// Times are compared as a difference, so the test holds across the 24-bit
// limit of timer times.
bool WatchdogHasFallenBehind();

// Rebuilds the game screen after a pause, a menu or a load: the wake-up panel
// while the party rests, else the spell and action areas and the view (or
// the open inventory), then the pointer.
void RedrawGameScreen();

// How a game ends: the victory screen with every champion's levels, the
// death screen with the offer to restart from the last saved game, and the
// end picture that waits for the player.
#pragma once

#include <cstdint>

#include "frame/routines.h"

// One colour of a 12-bit palette (three 3-bit channels) one step darker:
// each channel that is not 0 falls by one.
uint16_t DarkenColour(uint16_t colour);
// A text of the end screen, at most 51 characters, A-Z drawn with the
// font's codes 1-26.
void DrawEndScreenText(int16_t x, int16_t y, int16_t colour, const char* text, int32_t length = 51);

// True while the end screen shows a picture that only a player at the
// keyboard or the mouse can leave (the victory screen, the end picture): a
// run with no player, such as a headless playback, can stop there, as
// nothing it does would change.
bool EndScreenAwaitsPlayer();

// Routine: one argument, set for a game that ended by victory or death, 0
// for the end picture alone.
void ShowEndOfGame(const RoutineFrame& frame, const EngineEvent& event);

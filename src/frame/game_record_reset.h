// Resetting the game record before a game starts afresh (the main menu, a
// new play-through, the end-of-game screen).
#pragma once

// Zeroes d and sets the values every game starts from, in a fixed order. The
// random state is seeded from the host's tick count, so tests fix it through
// the clock. The steps that belong to later parts of the program (hiding the
// pointer, the click-zone list pointers, the main screen) go through their
// providers' tables (display/view_service.h, game/simulation_service.h).
void ResetGameRecord();

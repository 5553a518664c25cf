// Everything that flies starts here: a missile record carrying an object or
// a spell, put into one cell of a square with the timer that moves it (the
// missile flight in game/missiles.h flies it). Champions launch from the
// party's square; every action keeps its champion from acting for a while.
#pragma once

#include <cstdint>

#include "common/rn.h"

// What kind of launch: a thrown or shot thing and a champion's spell take
// their first step without an impact test on the start square; a wall
// launcher's missile tests it.
enum class LaunchKind : int16_t { kFromParty = 0, kFromWall = 1 };

// Launches `thing` from cell `position` of square (x, y) of the current
// level in `direction`. Energy is the range in squares (held to 0-255),
// damage the blow (0-255), step the loss of energy a square (0-15). The
// index of the missile's move timer, or -1 when no missile record is free
// or the square is not on the level (then nothing changes).
int32_t LaunchProjectile(RN thing, int32_t x, int32_t y, int32_t position, int32_t direction, int32_t energy,
                         int32_t damage, int32_t step, LaunchKind kind);
// From the party's square in the champion's facing, from the front cell on
// its side of the square.
int32_t LaunchFromChampion(int32_t champion, RN thing, int32_t energy, int32_t damage, int32_t step);
// The front cell on the champion's side for a champion standing in `position`
// facing `facing`.
int32_t LaunchPosition(int32_t position, int32_t facing);
// A spell launched by a champion who pays `manaCost`: the timer's index, or
// -1 when the champion has too little mana or no missile record is free.
int32_t CastProjectileSpell(int32_t champion, RN spell, int32_t energy, int32_t manaCost);
// The champion cannot act for `ticks` more ticks (merged with a delay already
// running); the index of its action timer.
int32_t DisableChampionAction(int32_t champion, int32_t ticks);

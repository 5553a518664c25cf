// Sound, as the screen, graphics and sound subsystem provides it to every
// layer (the dungeon's monster groups, the simulation, the scripts). A game
// without sound plays the same, so the default is silence.
#pragma once

#include <cstdint>

#include "common/game_codes.h"
#include "common/geometry.h"

struct SoundService {
  // Asks for sound `sound` at square `at` of the current level; the mode says
  // on which level it is heard and whether it waits (common/game_codes.h).
  void (*RequestSound)(SoundId sound, Square at, SoundMode mode);
};

extern const SoundService kSilentSound;
extern SoundService sound;  // starts as kSilentSound; the display's registration fills it

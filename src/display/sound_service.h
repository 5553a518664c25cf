// Sound, as the screen, graphics and sound subsystem provides it to every
// layer (the dungeon's monster groups, the simulation, the scripts). A game
// without sound plays the same, so the default is silence.
#pragma once

#include <cstdint>

struct SoundService {
  // Plays sound number `sound` at square (x, y) of the current level; mode
  // says how it is heard (0 everywhere, 1 by distance from the party).
  void (*RequestSound)(int32_t sound, int32_t x, int32_t y, int32_t mode);
};

extern const SoundService kSilentSound;
extern SoundService sound;  // starts as kSilentSound; the display's registration fills it

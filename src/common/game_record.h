// The game record d: nearly all state of the running game in one global
// record. This first form holds the fields the execution frame uses; the
// groups of the other subsystems join it as they are built.
#pragma once

#include <cstdint>

struct GameRecord {
  // random state
  uint32_t RandomNumber;

  // monsters and time
  uint32_t gameTime;

  // pointer and buttons
  int16_t mouseSwitchBusy;  // re-entry flag of OnMouseSwitchAction
  int16_t pointerShown1;
  int16_t pointerShown2;
  int16_t pointerLatchedY;
  int16_t pointerLatchedX;
  int16_t mouseY;
  int16_t mouseX;
  uint16_t MouseSwitches;

  // game-state words
  int16_t tickDue;
  int16_t vblsPerTick;
  int16_t vblCount;

  // dungeon fields
  uint8_t* dungeonHeader;  // the DungeonHeader in memory order (words 6-21: record counts)
  int16_t partyFacing;
};

extern GameRecord d;

// Start-up: every field starts at 0.
void ConstructGameRecord();

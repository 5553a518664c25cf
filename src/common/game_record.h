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
  int16_t gameRunning;
  int16_t tickDue;
  int16_t vblsPerTick;
  int16_t vblCount;

  // display fields
  // game memory pool
  int32_t poolValue;
  uint8_t* poolStart;
  uint8_t* poolMark1;
  uint8_t* poolMark2;
  int32_t poolBytesFree;
  // pool ends
  uint8_t* poolTop;
  uint8_t* poolEnd;
  // graphics cache: the slot array holds 1275 block pointers; the two
  // expanded-graphic tables hold 730 little-endian 16-bit entries each
  uint8_t* cacheSlots;
  uint8_t* expandedSizes;
  uint8_t* expandedSlots;
  // name tables
  uint8_t* font;
  // display buffers
  uint8_t* screen;
  // drawing mode: rectangles are read as four bytes while it is non-zero
  int16_t byteRects;
};

extern GameRecord d;

// Start-up: every field starts at 0.
void ConstructGameRecord();

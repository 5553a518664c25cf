// The things on a square of the view: objects on the floor and in alcoves,
// the creature group standing there, missiles flying through it and its
// explosions and clouds, each scaled for its distance, placed by the tables
// of item 558 and mirrored or flipped by fixed rules, back to front in the
// order the display program asks for.
#pragma once

#include <cstdint>

#include "common/rn.h"

// Options: with bit 3 set the mode is 2 (bit 0 set) or 1 and the position
// list is bits 4-15; else mode 0 and the list is the whole word. The list
// holds one relative position + 1 a nibble, lowest first; an empty list is
// the alcove pass.
void DrawCellThings(RN first, int32_t facing, int32_t x, int32_t y, int32_t viewSlot, uint16_t options);

// Swaps rows i and rows - 1 - i in place.
void FlipBitmapVertically(uint8_t* bitmap, int32_t bytesPerRow, int32_t rows);

// The picture of a thing: v >= 0 the object graphic record v, v < 0 the
// missile graphic record -v - 1; kNoThingGraphic when it has none.
constexpr int32_t kNoThingGraphic = 1000;
int32_t GetThingGraphicIndex(RN thing);

// How a missile is shown: its picture variant and whether it is flipped top
// to bottom and mirrored, for an orientation mode, the travel direction, the
// party's facing, the position index in the square (0-3), the column of the
// square (0 centre, 1 left, 2 right), the square's parity and whether the
// record lets the left side be mirrored.
struct MissileLook {
  int32_t variant;
  bool flipped;
  bool mirrored;
};
MissileLook MissileOrientation(int32_t mode, int32_t direction, int32_t facing, int32_t index, int32_t column,
                               int32_t parity, bool mirrorLeft);

// Which picture a creature member shows and whether it is mirrored.
enum class CreatureView : int32_t { kFront = 0, kSide = 1, kBack = 2, kAttack = 3 };
struct CreatureLook {
  CreatureView view;
  bool mirrored;        // drawn mirrored
  bool mirroredFront;   // the kept mirrored front copy
};
// pictureFlags: the type's picture flags; relativeFacing 0 away from the
// party, odd from the side; state: the member's animation byte; scale 32,
// 20 or 16.
CreatureLook CreatureOrientation(uint16_t pictureFlags, int32_t relativeFacing, uint8_t state, int32_t scale);

// The summary of one of the 21 squares that the view shows, and the square
// codes and drawing columns of the summaries.
#pragma once

#include <cstdint>

#include "common/rn.h"

constexpr int kViewCellCount = 21;
constexpr int kViewCellKinds = 8;  // columns of the display-program table

// What a square looks like from the party's place and facing.
enum ViewSquareCode : int32_t {
  VSQ_WALL = 0,
  VSQ_FLOOR = 1,
  VSQ_PIT = 2,
  VSQ_TELEPORTER = 5,
  VSQ_TYPE7 = 7,
  VSQ_DOOR_SIDE = 16,
  VSQ_DOOR_FRONT = 17,
  VSQ_STAIRS_A = 18,
  VSQ_STAIRS_B = 19,
};

// The display-program column of a square code; 255 for codes without one.
int32_t ViewCellKindOf(int32_t squareCode);

struct ViewCell {
  int32_t x = 0, y = 0;       // the square shown
  int32_t cellNumber = 0;     // 0-20
  int32_t skin = 0;           // 0: the built-in programs
  int32_t squareCode = 0;     // ViewSquareCode
  int32_t portrait = 0;       // walls: portrait on the front face + 1
  int32_t kind = 0;           // the column of the program table
  RN firstThing = RNnul;      // the first thing drawn; RNeof none
  int32_t info1 = 0, info2 = 0, info3 = 0;
  RN text1 = RNnul, text2 = RNnul, text3 = RNnul;  // wall texts by relative side
};

// The depth (squares ahead) and lateral step (squares to the right) of each
// view cell, farthest first.
struct ViewCellPlace {
  int8_t depth;
  int8_t lateral;
};
extern const ViewCellPlace kViewCellPlaces[kViewCellCount];

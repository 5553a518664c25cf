// The demo pictures: simple original placeholder art drawn by code, one
// compressed picture per picture item, each of the size that the tables and
// readers expect and marked with what it is.
#pragma once

#include <cstdint>
#include <vector>

#include "builder/canvas.h"

namespace builder {

// Colours of the demo art, by index into the palettes of item 562 and the
// standard palette. The darkest grey is drawn in colour 5, dark in every
// palette: colour 4 is the light colour the game writes its texts on black
// in (the action area, the burst's damage, the frozen game).
enum DemoColour : int {
  kWhite = 0, kRed = 1, kGreen = 2, kBlue = 3, kGrey1 = 5, kGrey2 = 5, kGrey3 = 6, kGrey4 = 7,
  kGrey5 = 8, kBlack = 9, kNavy = 10, kForest = 11, kMaroon = 12, kRust = 13, kOlive = 14, kSea = 15,
};

Canvas DrawPictureItem(int item);

}  // namespace builder

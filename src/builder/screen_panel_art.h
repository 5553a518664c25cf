// The game screen's own pictures around the view: the movement arrows under
// their six click zones, the damage splashes over a status box and over the
// shown champion's panel, and the facing arrows of the marching order.
#pragma once

#include "builder/canvas.h"
#include "builder/demo_layout.h"

namespace builder {

// Colours of the game screen (its light palette): 0 is black and 9 white.
namespace screen_colour {
constexpr int kBlack = 0, kRed = 1, kShadow = 0, kDarkStone = 5, kStone = 6, kLightStone = 7, kRim = 8,
              kWhite = 9, kClear = 10, kRust = 13, kGold = 14;
}  // namespace screen_colour

// The six arrows of item 13 (96 x 45, drawn at screen column 224): the
// buttons' boxes in the picture, in the window's order (turn left, forward,
// turn right; slide left, back, slide right).
struct ArrowButton {
  int x1, x2, y1, y2;
};
constexpr ArrowButton kArrowButtons[6] = {{9, 37, 0, 21},   {38, 65, 0, 21},  {66, 95, 0, 21},
                                          {9, 37, 22, 44},  {38, 65, 22, 44}, {66, 95, 22, 44}};

// Draws item 13, 15, 16 or 28; false for any other item.
bool DrawScreenPanelPicture(int item, const PictureShape& s, Canvas& c);

}  // namespace builder

// The pictures of champions joining and of the end of the game: the sheet
// of 24 portraits, the keyboard of the name entry (its keys where the game
// takes the taps), the mirror panel's three buttons (where its zones are),
// the game-over picture and the champion frame of the victory screen.
#pragma once

#include "builder/canvas.h"
#include "builder/demo_layout.h"

namespace builder {

namespace joining_layout {

// The mirror panel lies in the inventory's lower panel, from viewport
// (80, 53); the viewport is at screen row 33.
constexpr int kMirrorPanelX = 80, kMirrorPanelY = 53 + 33;
// Button k (0 resurrect, 1 reincarnate, 2 send back), in the panel's picture.
constexpr Box MirrorButton(int k) { return Box{8, 135, 8 + 20 * k, 24 + 20 * k}; }

// The keyboard picture goes to viewport (76, 81), so that key (row, column)
// lies under the screen's taps at x 107 + 10 * column, y 116 + 10 * row.
constexpr int kKeyboardX = 76, kKeyboardY = 81;
constexpr Box Key(int row, int column) {
  return Box{107 + 10 * column - kKeyboardX, 115 + 10 * column - kKeyboardX, 116 - 33 + 10 * row - kKeyboardY,
             124 - 33 + 10 * row - kKeyboardY};
}

}  // namespace joining_layout

// Draws `item` when it is one of these pictures; false otherwise.
bool DrawJoiningPicture(int item, Canvas& c);

}  // namespace builder

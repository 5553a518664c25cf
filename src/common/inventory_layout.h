// Our layout of the inventory panel and the status boxes, shared by the data
// builder (which writes the slot boxes, the zones and the pictures from it)
// and the game (which draws the mouth, the eye and the arrows' shade there).
// Viewport coordinates unless said otherwise.
#pragma once

#include <cstdint>

#include "common/geometry.h"

namespace inventory_layout {

// The mouth and the eye: 16 x 16 pictures of the panel.
constexpr ScreenRect kMouth{4, 19, 50, 65};
constexpr ScreenRect kEye{4, 19, 14, 29};
// The movement arrows on the screen (graphics item 13, 96 x 45).
constexpr ScreenRect kMovementArrows{224, 319, 124, 168};
// The slot boxes' top-left corners: 0-7 the two hands in each status box on
// the screen, 8-37 the possession slots 0-29, 38-45 the chest slots.
struct Corner {
  int16_t x, y;
};
constexpr Corner SlotBoxCorner(int box) {
  if (box < 8) return {static_cast<int16_t>(69 * (box / 2) + 4 + 20 * (box % 2)), 10};
  if (box >= 38) {
    const int i = box - 38;
    return {static_cast<int16_t>(112 + 18 * (i % 4)), static_cast<int16_t>(72 + 22 * (i / 4))};
  }
  const int slot = box - 8;
  // The body in a grid of three columns left of the backpack, the eye and
  // the mouth in its first column.
  constexpr int8_t kColumn[13] = {0, 2, 1, 1, 1, 1, 2, 0, 0, 1, 2, 2, 2};
  constexpr int8_t kRow[13] = {1, 1, 0, 1, 2, 3, 2, 3, 4, 4, 0, 3, 4};
  if (slot < 13) return {static_cast<int16_t>(4 + 18 * kColumn[slot]), static_cast<int16_t>(14 + 18 * kRow[slot])};
  const int i = slot - 13;  // the backpack: two rows of nine and eight
  return {static_cast<int16_t>(62 + 18 * (i % 9)), static_cast<int16_t>(14 + 18 * (i / 9))};
}

}  // namespace inventory_layout

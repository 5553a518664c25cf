/*
 * Draws a dim status-box outline straight onto the screen for each place from the party's count up
 * to the fourth.
 */
#include "champions/empty_places.h"

#include <cstdint>

#include "common/game_record.h"
#include "common/geometry.h"
#include "display/draw.h"
#include "display/pointer.h"

namespace {

constexpr int16_t kBoxStep = 69, kBoxShownWidth = 64, kBoxShownRightEdge = 59, kBoxHeight = 29;
constexpr uint16_t kOutline = 6, kGround = 0;
constexpr int16_t kScreenStrideBytes = 160;

void Line(int16_t x1, int16_t x2, int16_t y1, int16_t y2, uint16_t colour) {
  FillRectangle(d.screen, ScreenRect{x1, x2, y1, y2}, colour, kScreenStrideBytes);
}

}  // namespace

void DrawEmptyChampionPlaces() {
  if (d.screen == nullptr) return;
  // The count is held to 0 to 4 so that the loop stays on the four places.
  const int first = d.characterCount < 0 ? 0 : d.characterCount > 4 ? 4 : d.characterCount;
  if (first >= 4) return;
  HideMousePointer(0);
  for (int c = first; c < 4; ++c) {
    // The window shows the box's first 64 columns squeezed into 60, its
    // columns 58 and 59 last: the right edge is column 59.
    const int16_t x1 = static_cast<int16_t>(kBoxStep * c), x2 = static_cast<int16_t>(x1 + kBoxShownWidth - 1);
    const int16_t right = static_cast<int16_t>(x1 + kBoxShownRightEdge);
    // The ground is cleared 67 columns wide, more than the outline's 64, so what stood there
    // before goes too. Place 1 clears columns 69 to 135.
    Line(x1, static_cast<int16_t>(x1 + kBoxStep - 3), 0, kBoxHeight - 1, kGround);
    Line(x1, x2, 0, 0, kOutline);
    Line(x1, x2, kBoxHeight - 1, kBoxHeight - 1, kOutline);
    Line(x1, x1, 0, kBoxHeight - 1, kOutline);
    Line(right, right, 0, kBoxHeight - 1, kOutline);
  }
  ShowMousePointer();
}

// Small value types that signatures pass instead of loose numbers: a square of
// a level, a square on a named level, a screen rectangle and a view of a
// four-plane picture.
#pragma once

#include <cstdint>

// A square of the current level: column x, row y.
struct Square {
  int16_t x = 0;
  int16_t y = 0;
  friend constexpr bool operator==(Square, Square) = default;
};

// A square together with the level it lies on.
struct LevelSquare {
  int16_t level = 0;
  Square at;
  friend constexpr bool operator==(LevelSquare, LevelSquare) = default;
};

// A rectangle of the screen {x1, x2, y1, y2}, inclusive at both ends. The field
// order is that of the rectangles the game tables store in their word form
// (four 16-bit words); see ReadScreenRect for reading a stored one.
struct ScreenRect {
  int16_t x1, x2, y1, y2;

  constexpr int16_t Width() const { return static_cast<int16_t>(x2 - x1 + 1); }
  constexpr int16_t Height() const { return static_cast<int16_t>(y2 - y1 + 1); }
  constexpr bool Empty() const { return x2 < x1 || y2 < y1; }
  constexpr bool Contains(Square s) const {
    return s.x >= x1 && s.x <= x2 && s.y >= y1 && s.y <= y2;
  }
  // The rectangle kept inside a picture of that size (it may come out empty).
  constexpr ScreenRect ClippedTo(int width, int height) const {
    ScreenRect r = *this;
    if (r.x1 < 0) r.x1 = 0;
    if (r.y1 < 0) r.y1 = 0;
    if (r.x2 > width - 1) r.x2 = static_cast<int16_t>(width - 1);
    if (r.y2 > height - 1) r.y2 = static_cast<int16_t>(height - 1);
    return r;
  }
  friend constexpr bool operator==(ScreenRect, ScreenRect) = default;
};
static_assert(sizeof(ScreenRect) == 8);

// A view of a four-plane picture that someone else owns. Rows lie one below the
// other, `stride` bytes apart; a row holds width/16 rounded up groups of 16
// pixels, each group four big-endian plane words (8 bytes), so the stride of a
// picture stored without padding is PlanarStride(width) = (width + 15) / 16 * 8.
// A larger stride views part of a wider picture (the screen's stride is 160).
struct Bitmap {
  uint8_t* bytes = nullptr;
  int16_t width = 0;
  int16_t height = 0;
  int16_t stride = 0;  // bytes from the start of one row to the start of the next
};

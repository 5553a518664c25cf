/*
 * Draws shapes, text and digits into a four-plane bitmap and hands it to the picture encoder.
 * Every drawing method ends in Pixel, directly or through Fill, so shapes may run over the edges
 * and are clipped there, one pixel at a time. Only the constructor writes past the visible width,
 * to colour the row padding. Label picks between Text and SmallNumber by the room the picture has.
 */
#include "builder/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "builder/demo_font.h"
#include "builder/picture_encoder.h"

namespace builder {

// Sixteen pixels take 8 bytes, two for each plane, and a partial group counts as whole: a width of
// 20 gives a stride of 16 bytes, or 32 pixels. The bitmap's size uses stride, so stride must stay
// declared before bitmap.
Canvas::Canvas(int32_t w, int32_t h, int background)
    : width(w), height(h), stride((w + 15) / 16 * 8), bitmap(static_cast<size_t>(stride) * h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < stride * 2; ++x) SetPlanarPixel(bitmap.data(), stride, x, y, background);
}

void Canvas::Pixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  SetPlanarPixel(bitmap.data(), stride, x, y, colour);
}

int Canvas::ColourAt(int x, int y) const {
  // For x = 20 this is group 1, bit 11: the leftmost pixel of a group sits in the top bit of each
  // plane's big-endian word.
  const int g = x / 16, bit = 15 - x % 16;
  int colour = 0;
  for (int p = 0; p < 4; ++p) {
    const uint8_t* w = bitmap.data() + static_cast<size_t>(y) * stride + 8 * g + 2 * p;
    colour |= (((w[0] << 8 | w[1]) >> bit) & 1) << p;
  }
  return colour;
}

void Canvas::Fill(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Pixel(x, y, colour);
}

void Canvas::Frame(int x1, int y1, int x2, int y2, int colour) {
  Fill(x1, y1, x2, y1, colour);
  Fill(x1, y2, x2, y2, colour);
  Fill(x1, y1, x1, y2, colour);
  Fill(x2, y1, x2, y2, colour);
}

void Canvas::Line(int x0, int y0, int x1, int y1, int colour) {
  // Bresenham's method with dy kept negative, so one error term serves all directions. From (0, 0)
  // to (3, 1), err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Pixel(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Ellipse(int cx, int cy, int rx, int ry, int colour, bool filled) {
  if (rx <= 0 || ry <= 0) {
    Pixel(cx, cy, colour);
    return;
  }
  const int64_t rx2 = int64_t{rx} * rx, ry2 = int64_t{ry} * ry;
  for (int y = -ry; y <= ry; ++y)
    for (int x = -rx; x <= rx; ++x) {
      // The ellipse equation multiplied out by both squared radii, which avoids division; 64 bits
      // hold the fourth-power products.
      const int64_t v = x * x * ry2 + y * y * rx2, r = rx2 * ry2;
      if (v > r) continue;
      if (!filled) {
        // On the outline when a neighbour lies outside.
        const int64_t out = (std::abs(x) + 1) * (std::abs(x) + 1) * ry2 + y * y * rx2;
        // By symmetry only the two neighbours farther from the centre need testing, one sideways
        // and one up or down.
        const int64_t down = x * x * ry2 + (std::abs(y) + 1) * (std::abs(y) + 1) * rx2;
        if (out <= r && down <= r) continue;
      }
      Pixel(cx + x, cy + y, colour);
    }
}

void Canvas::Text(int x, int y, const std::string& text, int colour, int scale) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = static_cast<unsigned char>(text[i]) & 0x7F;
    for (int r = 0; r < kFontRows; ++r) {
      const uint8_t bits = GlyphRow(c, r);
      for (int px = 0; px < 5; ++px)
        if (bits & (0x10 >> px))
          Fill(x + (static_cast<int>(i) * 6 + px) * scale, y + r * scale,
               x + (static_cast<int>(i) * 6 + px) * scale + scale - 1, y + r * scale + scale - 1, colour);
    }
  }
}

void Canvas::SmallNumber(int x, int y, int value, int colour) {
  static const char* const kDigits[10][5] = {
      {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
      {"###", "..#", "###", "#..", "###"}, {"###", "..#", ".##", "..#", "###"},
      {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
      {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
      {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"}};
  const std::string digits = std::to_string(value);
  for (size_t i = 0; i < digits.size(); ++i)
    for (int r = 0; r < 5; ++r)
      for (int px = 0; px < 3; ++px)
        if (kDigits[digits[i] - '0'][r][px] == '#') Pixel(x + static_cast<int>(i) * 4 + px, y + r, colour);
}

void Canvas::Label(const std::string& text, int colour) {
  const int cells = static_cast<int>(text.size());
  // "12" in a 32 by 16 picture fails at 4 and 3 (36 > 30) and settles on 2, drawn from (5, 3).
  int scale = 4;
  while (scale > 1 && (cells * 6 * scale > width - 2 || 6 * scale > height - 2)) --scale;
  const int w = cells * 6 * scale - scale, h = 5 * scale;
  // Scale 1 is reached without passing the margin test, so the bare size decides here. "123" needs
  // 17 pixels and falls back to the small digits in a picture 16 wide.
  if (w > width || h > height) {
    SmallNumber(1, std::max(0, (height - 5) / 2), std::atoi(text.c_str()), colour);
    return;
  }
  Text((width - w) / 2, (height - h) / 2, text, colour, scale);
}

std::vector<uint8_t> Canvas::Encode() const { return EncodePicture(bitmap.data(), width, height); }

}  // namespace builder

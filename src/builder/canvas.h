// A four-plane picture being drawn by the builder: simple shapes and text in
// the demo font, then encoded as a compressed picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace builder {

struct Canvas {
  int32_t width, height, stride;
  std::vector<uint8_t> bitmap;

  // Every pixel, the padding of each row's last group included, starts in
  // the background colour.
  Canvas(int32_t w, int32_t h, int background);

  void Pixel(int x, int y, int colour);  // clipped to the picture
  int ColourAt(int x, int y) const;      // the colour of a pixel inside the picture
  void Fill(int x1, int y1, int x2, int y2, int colour);   // inclusive corners
  void Frame(int x1, int y1, int x2, int y2, int colour);  // outline only
  void Line(int x0, int y0, int x1, int y1, int colour);
  void Ellipse(int cx, int cy, int rx, int ry, int colour, bool filled);
  // Text in the demo font with each pixel drawn as a scale x scale block;
  // (x, y) is the top left of the first cell, cells 6 * scale apart.
  void Text(int x, int y, const std::string& text, int colour, int scale = 1);
  // Decimal number in a 3 by 5 digit face (for pictures too small for text).
  void SmallNumber(int x, int y, int value, int colour);
  // Text centred in the picture at the largest scale (up to 4) that fits.
  void Label(const std::string& text, int colour);

  std::vector<uint8_t> Encode() const;  // the compressed picture
};

}  // namespace builder

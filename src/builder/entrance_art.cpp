#include "builder/entrance_art.h"

#include <algorithm>
#include <string>

namespace builder {

namespace {

// Colours of the entrance palette (item 562's, the view's colours).
enum EntranceColour : int {
  kDark = 0, kRedE = 1, kGreenE = 2, kBlueE = 3, kStone1 = 4, kStone2 = 5, kStone3 = 6, kStone4 = 7,
  kStone5 = 8, kLight = 9, kRust = 13, kMoss = 14,
};

// Colours of the title: its palette is set by hand (words 3-6 and 8 the
// logo's golds, 15 the line and then the logo's rim, 10 and 12 the band's
// shadow and letters, shown only at the end; 0 the ground).
enum TitleColour : int {
  kGround = 0, kGold1 = 3, kGold2 = 4, kGold3 = 5, kGold4 = 6, kGold5 = 8, kBandShadow = 10, kBandText = 12,
  kRim = 15,
};

int PixelOf(const Canvas& c, int x, int y) {
  const uint8_t* g = c.bitmap.data() + static_cast<size_t>(y) * c.stride + (x / 16) * 8;
  const int bit = 15 - x % 16;
  int colour = 0;
  for (int p = 0; p < 4; ++p)
    if (((g[2 * p] << 8 | g[2 * p + 1]) >> bit) & 1) colour |= 1 << p;
  return colour;
}

void Bricks(Canvas& c, int x1, int y1, int x2, int y2, int brick, int mortar) {
  c.Fill(x1, y1, x2, y2, brick);
  for (int y = y1; y <= y2; y += 10) {
    c.Fill(x1, y, x2, y, mortar);
    const int shift = ((y - y1) / 10) % 2 ? 12 : 0;
    for (int x = x1 + shift; x <= x2; x += 24) c.Line(x, y, x, std::min(y2, y + 9), mortar);
  }
}

void Button(Canvas& c, int x1, int x2, int y1, int y2, const std::string& text) {
  c.Fill(x1, y1, x2, y2, kStone2);
  c.Frame(x1, y1, x2, y2, kLight);
  c.Frame(x1 + 1, y1 + 1, x2 - 1, y2 - 1, kStone4);
  const int w = static_cast<int>(text.size()) * 6 - 1;
  c.Text((x1 + x2 + 1 - w) / 2, (y1 + y2 + 1 - 5) / 2, text, kLight);
}

}  // namespace

void DrawTitle(Canvas& c) {
  // The logo: three large letters, rimmed, in five golds from top to bottom.
  const int scale = 9, x = (320 - 3 * 6 * scale + scale) / 2, y = 14;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) c.Text(x + dx, y + dy, "VYR", kRim, scale);
  c.Text(x, y, "VYR", kGold5, scale);
  static const int kGolds[5] = {kGold5, kGold3, kGold1, kGold4, kGold2};
  for (int py = 0; py < 80; ++py)
    for (int px = 0; px < 320; ++px)
      if (PixelOf(c, px, py) == kGold5) c.Pixel(px, py, kGolds[std::min(4, std::max(0, (py - y) * 5 / (5 * scale)))]);
  // The band, drawn over the zoomed logo with the ground colour clear.
  const std::string words = "THE DUNGEON WAITS";
  const int w = static_cast<int>(words.size()) * 12;
  c.Text((320 - w) / 2 + 1, 118, words, kBandShadow, 2);
  c.Text((320 - w) / 2, 117, words, kBandText, 2);
  // The line shown first.
  c.Fill(16, 137, 303, 137, kRim);
}

void DrawEntranceDoor(Canvas& c, bool left) {
  // A door is 101 pixels wide in its 128-pixel picture: the left half's
  // shifted frames hold its pixels 0-104, the right half shows from pixel 0.
  const int x1 = 0, x2 = left ? 104 : 100;
  c.Fill(0, 0, c.width - 1, c.height - 1, kDark);
  c.Fill(x1, 0, x2, 160, kRust);
  for (int x = x1 + 8; x < x2; x += 12) c.Fill(x, 0, x, 160, kStone1);
  for (int y : {24, 80, 136}) c.Fill(x1, y, x2, y + 3, kStone3);
  for (int y : {24, 80, 136})
    for (int x = x1 + 4; x < x2; x += 12) c.Pixel(x, y + 1, kLight);
  c.Frame(x1, 0, x2, 160, kDark);
  const int ring = left ? 88 : 12;
  c.Ellipse(ring, 96, 6, 6, kStone5, false);
  c.Ellipse(ring, 96, 5, 5, kStone4, false);
}

void DrawEntrance(Canvas& c) {
  Bricks(c, 0, 0, 319, 199, kStone2, kStone1);
  // The door frame around the doorway (the door area, 0-231 by 30-190).
  c.Fill(0, 24, 231, 196, kStone3);
  c.Frame(0, 24, 231, 196, kStone5);
  c.Fill(15, 30, 216, 190, kDark);
  c.Frame(14, 29, 217, 191, kStone1);
  c.Text(60, 6, "THE DUNGEON", kLight, 2);
  // The three buttons, where the entrance's click zones are.
  Button(c, 244, 298, 45, 58, "ENTER");
  Button(c, 244, 298, 76, 93, "RESUME");
  Button(c, 248, 293, 187, 199, "INFO");
}

void DrawEntrancePicture(Canvas& c) {
  c.Fill(0, 0, 319, 199, kDark);
  c.Frame(6, 6, 313, 193, kStone4);
  c.Text(40, 30, "VYR", kLight, 4);
  c.Text(40, 80, "A REAL-TIME DUNGEON GAME", kMoss);
  c.Text(40, 100, "ENTER STARTS A NEW GAME,", kLight);
  c.Text(40, 112, "RESUME LOADS A SAVED ONE.", kLight);
  c.Text(40, 170, "TAP TO GO BACK", kRedE);
  c.Ellipse(260, 60, 24, 24, kGreenE, false);
  c.Ellipse(260, 60, 16, 16, kBlueE, true);
}

}  // namespace builder

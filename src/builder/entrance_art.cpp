#include "builder/entrance_art.h"

#include <algorithm>
#include <string>

namespace builder {

namespace {

// Colours of the entrance palette (item 562's, the view's colours).
// Colour 4 is the game's light text colour: the darkest stone is 5.
enum EntranceColour : int {
  kDark = 0, kRedE = 1, kGreenE = 2, kBlueE = 3, kStone1 = 5, kStone2 = 5, kStone3 = 6, kStone4 = 7,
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
  // The line shown first, inside the columns the window shows.
  c.Fill(entrance_layout::kTitleFirstShownColumn + 8, 137, entrance_layout::kTitleLastShownColumn - 8, 137, kRim);
}

void DrawEntranceDoor(Canvas& c, bool left) {
  // A door is 71 pixels wide; while it slides the left one shows up to four
  // pixels more of its picture, so it is drawn 75 wide. Planks, three iron
  // bands with their nails and a ring where the two doors meet.
  const int w = entrance_layout::kDoorWidth, x2 = left ? w + 3 : w - 1;
  c.Fill(0, 0, c.width - 1, c.height - 1, kDark);
  c.Fill(0, 0, x2, 160, kRust);
  for (int x = 7; x < x2; x += 9) c.Fill(x, 0, x, 160, kStone1);
  for (int y : {20, 76, 132}) {
    c.Fill(0, y, x2, y + 4, kStone3);
    c.Fill(0, y + 4, x2, y + 4, kStone1);
    for (int x = 3; x < x2; x += 9) c.Pixel(x, y + 2, kLight);
  }
  c.Frame(0, 0, x2, 160, kDark);
  // The meeting edge: a darker post.
  const int post = left ? w - 3 : 0;
  c.Fill(post, 1, post + 2, 159, kStone1);
  const int ring = left ? w - 12 : 11;
  c.Fill(ring - 3, 100, ring + 3, 103, kStone4);  // the ring's plate
  c.Ellipse(ring, 110, 6, 6, kStone5, false);
  c.Ellipse(ring, 110, 5, 5, kStone4, false);
}

void DrawEntrance(Canvas& c) {
  using namespace entrance_layout;
  Bricks(c, 0, 0, 319, 199, kStone2, kStone1);
  // The heading on a dark plaque, in the middle of the shown columns.
  const std::string heading = "THE DUNGEON";
  const int hw = static_cast<int>(heading.size()) * 12 - 2;
  const int hx = kFirstShownColumn + (320 - kFirstShownColumn - hw) / 2;
  c.Fill(hx - 6, 2, hx + hw + 5, 19, kDark);
  c.Frame(hx - 6, 2, hx + hw + 5, 19, kStone4);
  c.Text(hx + 1, 6, heading, kStone1, 2);
  c.Text(hx, 5, heading, kLight, 2);
  // The door frame: a stone surround with a lintel, and the dark doorway
  // where the doors stand (they are drawn by the game).
  c.Fill(kDoorAreaX1 - 8, kDoorTop - 8, kDoorwayX2 + 6, kDoorBottom + 6, kStone3);
  c.Frame(kDoorAreaX1 - 8, kDoorTop - 8, kDoorwayX2 + 6, kDoorBottom + 6, kStone5);
  for (int y = kDoorTop + 10; y < kDoorBottom; y += 20) {
    c.Fill(kDoorAreaX1 - 8, y, kDoorAreaX1 - 1, y, kStone1);
    c.Fill(kDoorwayX2 + 1, y, kDoorwayX2 + 6, y, kStone1);
  }
  c.Fill(kDoorAreaX1, kDoorTop, kDoorwayX2, kDoorBottom, kDark);
  c.Frame(kDoorAreaX1 - 1, kDoorTop - 1, kDoorwayX2 + 1, kDoorBottom + 1, kStone1);
  // A torch in its iron ring on the wall between the buttons.
  c.Fill(269, 128, 273, 130, kDark);          // the ring
  c.Fill(270, 118, 272, 142, kRust);          // the handle
  c.Fill(269, 116, 273, 118, kStone1);        // the head's band
  c.Ellipse(271, 110, 4, 7, kRedE, true);     // the flame
  c.Ellipse(271, 112, 2, 4, kLight, true);
  c.Pixel(271, 104, kRedE);
  // The three buttons, where the entrance's click zones are.
  Button(c, 244, 298, 45, 58, "ENTER");
  Button(c, 244, 298, 76, 93, "RESUME");
  Button(c, 248, 293, 187, 199, "INFO");
}

void DrawEntrancePicture(Canvas& c) {
  // Shown through the window's middle columns (40-279). The entrance's INFO
  // button shows it, and so does the end of a game without a saved one, so
  // it speaks of the game, not of the entrance's buttons.
  using namespace entrance_layout;
  const int x1 = kTitleFirstShownColumn, x2 = kTitleLastShownColumn;
  c.Fill(0, 0, 319, 199, kDark);
  c.Frame(x1 + 2, 6, x2 - 2, 193, kStone4);
  c.Frame(x1 + 4, 8, x2 - 4, 191, kStone2);
  c.Text(x1 + 14, 24, "VYR", kLight, 4);
  c.Ellipse(x2 - 40, 38, 20, 20, kGreenE, false);
  c.Ellipse(x2 - 40, 38, 13, 13, kBlueE, true);
  c.Text(x1 + 14, 80, "A REAL-TIME DUNGEON GAME", kMoss);
  c.Text(x1 + 14, 100, "FOUR CHAMPIONS WAIT IN", kLight);
  c.Text(x1 + 14, 112, "THE MIRRORS. THE DEEP", kLight);
  c.Text(x1 + 14, 124, "DUNGEON WAITS FOR THEM.", kLight);
  c.Text(x1 + 14, 170, "TAP TO GO ON", kRedE);
}

}  // namespace builder

#include "builder/screen_panel_art.h"

#include <cstdlib>

namespace builder {

namespace {

using namespace screen_colour;

constexpr int kNameBandWidth = 43;  // a status box's name band, columns 0-42

enum class Way { kUp, kDown, kLeft, kRight };

// A straight arrow 13 pixels long with its head toward `way`, about (cx, cy).
void StraightArrow(Canvas& c, int cx, int cy, Way way, int colour) {
  for (int a = -6; a <= 6; ++a)
    for (int b = -5; b <= 5; ++b) {
      const bool head = a <= -1 && std::abs(b) <= a + 6;
      const bool shaft = a >= 0 && std::abs(b) <= 1;
      if (!head && !shaft) continue;
      switch (way) {
        case Way::kUp: c.Pixel(cx + b, cy + a, colour); break;
        case Way::kDown: c.Pixel(cx + b, cy - a, colour); break;
        case Way::kLeft: c.Pixel(cx + a, cy + b, colour); break;
        case Way::kRight: c.Pixel(cx - a, cy + b, colour); break;
      }
    }
}

// A turning arrow: up from below, bending over toward the side it turns to,
// its head pointing that way. Drawn for a right turn and mirrored for a left.
void TurnArrow(Canvas& c, int cx, int cy, bool right, int colour) {
  const auto put = [&](int dx, int dy) { c.Pixel(right ? cx + dx : cx - dx, cy + dy, colour); };
  for (int dy = -1; dy <= 6; ++dy)
    for (int dx = -5; dx <= -3; ++dx) put(dx, dy);  // the shaft
  for (int dy = -6; dy <= -1; ++dy)
    for (int dx = -6; dx <= 0; ++dx) {              // the bend, a quarter ring about (0, -1)
      const int r2 = dx * dx + (dy + 1) * (dy + 1);
      if (r2 >= 9 && r2 <= 30) put(dx, dy);
    }
  for (int dx = 0; dx <= 2; ++dx)
    for (int dy = -6; dy <= -4; ++dy) put(dx, dy);  // toward the head
  for (int k = 0; k <= 4; ++k)
    for (int dy = -5 - (4 - k); dy <= -5 + (4 - k); ++dy) put(3 + k, dy);  // the head
}

// A raised stone key: light rim above and left, shadow below and right.
void Key(Canvas& c, const ArrowButton& b) {
  c.Fill(b.x1, b.y1, b.x2, b.y2, kStone);
  c.Fill(b.x1, b.y1, b.x2, b.y1, kRim);
  c.Fill(b.x1, b.y1, b.x1, b.y2, kRim);
  c.Fill(b.x1 + 1, b.y2, b.x2, b.y2, kShadow);
  c.Fill(b.x2, b.y1 + 1, b.x2, b.y2, kShadow);
  c.Fill(b.x1 + 1, b.y2 - 1, b.x2 - 1, b.y2 - 1, kDarkStone);
}

void MovementArrows(Canvas& c) {
  c.Fill(0, 0, c.width - 1, c.height - 1, kBlack);
  for (int i = 0; i < 6; ++i) {
    const ArrowButton& b = kArrowButtons[i];
    Key(c, b);
    const int cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
    // The shadow one pixel down and right, then the arrow.
    for (int pass = 0; pass < 2; ++pass) {
      const int x = cx + (pass == 0), y = cy + (pass == 0), colour = pass == 0 ? kShadow : kWhite;
      switch (i) {
        case 0: TurnArrow(c, x, y, false, colour); break;
        case 1: StraightArrow(c, x, y, Way::kUp, colour); break;
        case 2: TurnArrow(c, x, y, true, colour); break;
        case 3: StraightArrow(c, x, y, Way::kLeft, colour); break;
        case 4: StraightArrow(c, x, y, Way::kDown, colour); break;
        default: StraightArrow(c, x, y, Way::kRight, colour); break;
      }
    }
  }
}

// A ragged red splash about (cx, cy) with the clear colour around it; the
// game writes the damage in its middle on a grey box.
void Splash(Canvas& c, int cx, int cy, int rx, int ry) {
  c.Ellipse(cx, cy, rx, ry, kRed, true);
  static const int kSpikes[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (const auto& s : kSpikes) c.Line(cx, cy, cx + s[0] * (rx + 3), cy + s[1] * (ry + 3), kRed);
  c.Ellipse(cx, cy, rx, ry, kRust, false);
}

// Four cells of 19 by 14: an arrow up (the way the party looks), right, down
// and left, black rimmed white, on the clear colour over the champion's colour.
void FacingArrows(Canvas& c) {
  static const Way kWays[4] = {Way::kUp, Way::kRight, Way::kDown, Way::kLeft};
  for (int k = 0; k < 4; ++k) {
    const int cx = 19 * k + 9, cy = 7;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) StraightArrow(c, cx + dx, cy + dy, kWays[k], kBlack);
    StraightArrow(c, cx, cy, kWays[k], kWhite);
  }
}

}  // namespace

bool DrawScreenPanelPicture(int item, const PictureShape& s, Canvas& c) {
  switch (item) {
    case 13:
      MovementArrows(c);
      return true;
    case 15: {  // over the name band of a status box (48 x 7)
      // Only over the band's 43 columns: hiding the damage redraws the band
      // alone, so a wider splash would leave a piece behind.
      const int x2 = kNameBandWidth - 1;
      c.Fill(2, 0, x2 - 2, s.height - 1, kRed);
      c.Fill(0, 2, x2, s.height - 3, kRed);
      c.Fill(4, s.height - 1, x2 - 4, s.height - 1, kRust);
      return true;
    }
    case 16:  // over the shown champion's portrait (32 x 29)
      Splash(c, s.width / 2, s.height / 2, s.width / 2 - 5, s.height / 2 - 4);
      return true;
    case 28:
      FacingArrows(c);
      return true;
    default:
      return false;
  }
}

}  // namespace builder

#include "builder/joining_art.h"

#include <algorithm>
#include <string>

#include "builder/demo_art.h"

namespace builder {

namespace {

using namespace joining_layout;

// Colours as the game's first light palette shows them: kBlack (9) is a
// light grey there and kWhite (0) black.
void Button(Canvas& c, const Box& b, const std::string& label, int ground, int ink) {
  c.Fill(b.x1, b.y1, b.x2, b.y2, ground);
  c.Frame(b.x1, b.y1, b.x2, b.y2, kBlack);
  c.Line(b.x1 + 1, b.y2 - 1, b.x2 - 1, b.y2 - 1, kWhite);  // a shadow along the foot
  const int width = static_cast<int>(label.size()) * 6 - 1;
  c.Text((b.x1 + b.x2 + 1 - width) / 2, (b.y1 + b.y2 + 1 - 7) / 2, label, ink);
}

// 24 faces told apart by skin, hair, eyes and beard.
void DrawPortraits(Canvas& c) {
  static const int kSkin[4] = {kGrey5, kRust, kOlive, kGrey4};
  static const int kHair[6] = {kBlack, kMaroon, kOlive, kWhite, kRed, kNavy};
  static const int kEyes[3] = {kBlue, kForest, kBlack};
  for (int n = 0; n < 24; ++n) {
    const int x = (n % 8) * 32, y = (n / 8) * 29;
    const int skin = kSkin[n % 4], hair = kHair[n % 6], eyes = kEyes[n / 8];
    c.Fill(x, y, x + 31, y + 28, n % 2 ? kSea : kGrey1);
    c.Fill(x + 6, y + 23, x + 25, y + 28, n % 3 == 0 ? kNavy : n % 3 == 1 ? kMaroon : kForest);  // shoulders
    c.Ellipse(x + 15, y + 13, 8, 10, skin, true);
    switch (n / 4 % 3) {  // hair
      case 0: c.Fill(x + 7, y + 2, x + 23, y + 6, hair); break;                            // cropped
      case 1: c.Fill(x + 5, y + 2, x + 25, y + 5, hair), c.Fill(x + 5, y + 6, x + 7, y + 20, hair),
              c.Fill(x + 23, y + 6, x + 25, y + 20, hair); break;                          // long
      default: c.Ellipse(x + 15, y + 3, 6, 2, hair, true); break;                          // a top knot
    }
    c.Fill(x + 11, y + 10, x + 12, y + 11, eyes);
    c.Fill(x + 18, y + 10, x + 19, y + 11, eyes);
    if (n % 5 == 1 || n % 5 == 3) c.Fill(x + 10, y + 18, x + 20, y + 22, hair);  // a beard
    else c.Line(x + 13, y + 18, x + 17, y + 18, kMaroon);                         // a mouth
    if (n >= 12) c.Line(x + 9, y + 8, x + 13, y + 8, hair), c.Line(x + 17, y + 8, x + 21, y + 8, hair);  // brows
  }
}

// The keys A-K, L-U and Enter, V-Z and five signs, then backspace and OK
// below; the ground (colour 4) is left out when it is drawn.
void DrawKeyboard(Canvas& c) {
  static const char kSigns[] = ".,;:_";
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 11; ++column) {
      const int k = row * 11 + column;
      if (column == 10 && row > 0) continue;  // the Enter key, drawn whole below
      std::string label(1, k < 21 ? static_cast<char>('A' + k) : k < 27 ? static_cast<char>('V' + k - 22)
                                                                     : kSigns[k - 27]);
      const Box b = Key(row, column);
      c.Fill(b.x1, b.y1, b.x2, b.y2, kGrey5);
      c.Frame(b.x1, b.y1, b.x2, b.y2, kBlack);
      c.Text(b.x1 + 2, b.y1 + 1, label, kMaroon);
    }
  const Box top = Key(1, 10), bottom = Key(2, 10);
  c.Fill(top.x1, top.y1, bottom.x2, bottom.y2, kGrey3);
  c.Frame(top.x1, top.y1, bottom.x2, bottom.y2, kBlack);
  c.Line(top.x1 + 4, top.y1 + 3, top.x1 + 4, bottom.y2 - 4, kWhite);  // the return arrow, dark
  c.Line(top.x1 + 2, bottom.y2 - 4, top.x1 + 6, bottom.y2 - 4, kWhite);
  // Backspace under screen x 107-175 and OK under 197-215, rows 147-155.
  const int y1 = 147 - 33 - kKeyboardY, y2 = 155 - 33 - kKeyboardY;
  Button(c, Box{107 - kKeyboardX, 175 - kKeyboardX, y1, y2}, "BACK", kGrey3, kMaroon);
  const Box ok{197 - kKeyboardX, 215 - kKeyboardX, y1, y2};
  Button(c, ok, "OK", kGreen, kMaroon);
}

void DrawMirrorPanel(Canvas& c) {
  c.Frame(0, 0, c.width - 1, c.height - 1, kGrey5);
  Button(c, MirrorButton(0), "RESURRECT", kForest, kGrey5);
  Button(c, MirrorButton(1), "REINCARNATE", kNavy, kGrey5);
  Button(c, MirrorButton(2), "CANCEL", kMaroon, kGrey5);
}

// The final creature (type 23), its form between flashes (25) and its last
// form (26), each from the front, the side and attacking: a horned, robed
// figure; the flash form the same shape burning white; the last a crowned
// figure in gold under a halo.
void DrawFinalCreature(int form, int view, Canvas& c) {
  const int w = c.width, h = c.height, cx = w / 2;
  const bool side = view == 1, attack = view == 2;
  // (Colour 10 is the creatures' transparent colour.)
  const int robe = form == 0 ? kMaroon : form == 1 ? kGrey5 : kRust;
  const int trim = form == 0 ? kBlack : form == 1 ? kGrey4 : kOlive;
  const int skin = form == 1 ? kGrey5 : form == 0 ? kGrey3 : kGrey4;
  // The robe, wider at the hem, and its trim.
  for (int y = h / 3; y < h; ++y) {
    const int half = w / 6 + (y - h / 3) * (w / 3) / std::max(1, h - h / 3);
    c.Fill(cx - half + (side ? w / 10 : 0), y, cx + half - (side ? w / 10 : 0), y, robe);
  }
  c.Fill(cx - 1, h / 3, cx + 1, h - 1, trim);
  // The head and its eyes (one from the side).
  const int hr = std::max(2, w / 8), hy = h / 3 - hr;
  c.Ellipse(cx, hy, hr, hr, skin, true);
  const int eye = form == 1 ? kBlack : kRed;
  if (side) {
    c.Fill(cx + hr / 2, hy - 1, cx + hr / 2 + 1, hy, eye);
  } else {
    c.Fill(cx - hr / 2 - 1, hy - 1, cx - hr / 2, hy, eye);
    c.Fill(cx + hr / 2, hy - 1, cx + hr / 2 + 1, hy, eye);
  }
  if (form == 2) {  // a crown and a halo
    c.Ellipse(cx, hy - hr, hr + 3, std::max(1, hr / 2), kGrey5, false);
    for (int k = -1; k <= 1; ++k) c.Line(cx + k * hr / 2, hy - hr, cx + k * hr / 2, hy - hr - 3, kOlive);
  } else {  // two horns
    c.Line(cx - hr, hy - hr / 2, cx - hr - 3, hy - hr - 4, form == 1 ? kGrey4 : kGrey5);
    if (!side) c.Line(cx + hr, hy - hr / 2, cx + hr + 3, hy - hr - 4, form == 1 ? kGrey4 : kGrey5);
  }
  // Arms: down at the sides, or raised with a burst between the hands.
  if (attack) {
    c.Line(cx - w / 5, h / 2, cx - w / 3, h / 5, robe);
    c.Line(cx + w / 5, h / 2, cx + w / 3, h / 5, robe);
    c.Ellipse(cx, std::max(2, hy - hr - 4), std::max(2, w / 10), std::max(2, h / 16), form == 1 ? kGrey4 : kRed, true);
  } else {
    c.Line(cx - w / 5, h / 2, cx - w / 4, 3 * h / 4, trim);
    if (!side) c.Line(cx + w / 5, h / 2, cx + w / 4, 3 * h / 4, trim);
  }
  if (form == 1) c.Frame(0, 0, w - 1, h - 1, kGrey5);  // the flash fills its cell's edge
}

}  // namespace

bool DrawJoiningPicture(int item, Canvas& c) {
  // The final creature's three forms are creature records 23, 25 and 26.
  for (int form = 0; form < 3; ++form) {
    const int record = form == 0 ? 23 : 24 + form;
    const int first = CreatureFirstItem(record);  // no back view: front, side, attack
    if (item >= first && item < first + CreatureViewCount(record)) {
      DrawFinalCreature(form, item - first, c);
      return true;
    }
  }
  switch (item) {
    case 26: DrawPortraits(c); return true;
    case 27: DrawKeyboard(c); return true;
    case 40: DrawMirrorPanel(c); return true;
    case 6:  // shown in a palette where only colour 15 is lit
      c.Frame(0, 0, c.width - 1, c.height - 1, kSea);
      c.Text((c.width - 53) / 2, (c.height - 7) / 2, "GAME OVER", kSea);
      return true;
    case 208:  // the champion's frame on the victory screen, a gilded border
      c.Frame(0, 0, c.width - 1, c.height - 1, kOlive);
      c.Frame(1, 1, c.width - 2, c.height - 2, kRust);
      c.Frame(2, 2, c.width - 3, c.height - 3, kOlive);
      return true;
    default: return false;
  }
}

}  // namespace builder

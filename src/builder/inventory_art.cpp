#include "builder/inventory_art.h"

#include <string>

#include "builder/demo_art.h"
#include "common/inventory_layout.h"

namespace builder {

namespace {

void Well(Canvas& c, int x, int y) {
  c.Fill(x - 1, y - 1, x + 16, y + 16, kGrey1);
  c.Frame(x - 1, y - 1, x + 16, y + 16, kBlack);
}

// An outline of a body part for an empty slot, red when it is wounded.
void Outline(Canvas& c, int part, int x, int y, int colour) {
  switch (part) {
    case 0:  // a hand, fingers up
    case 1:
      c.Fill(x + 4, y + 7, x + 11, y + 13, colour);
      for (int f = 0; f < 4; ++f) c.Fill(x + 4 + 2 * f, y + 2 + (f % 3), x + 4 + 2 * f, y + 7, colour);
      c.Line(x + 3, y + 9, x + 1, y + 6, colour);
      break;
    case 2: c.Ellipse(x + 7, y + 7, 5, 6, colour, false); break;                  // head
    case 3: c.Frame(x + 3, y + 2, x + 12, y + 14, colour); break;                 // torso
    case 4: c.Frame(x + 4, y + 1, x + 6, y + 14, colour); c.Frame(x + 9, y + 1, x + 11, y + 14, colour); break;  // legs
    default: c.Fill(x + 2, y + 10, x + 13, y + 13, colour); c.Fill(x + 2, y + 4, x + 5, y + 10, colour); break;   // feet
  }
}

}  // namespace

void DrawObjectIcon(Canvas& c, int icon, int x, int y) {
  if (icon >= 212 && icon <= 223) {
    Outline(c, (icon - 212) / 2, x, y, (icon - 212) % 2 ? kRed : kGrey4);
    return;
  }
  switch (icon) {
    case 201: Outline(c, 0, x, y, kWhite); return;  // the bare hand of the action area
    case 202:  // the closed eye
      c.Line(x + 2, y + 8, x + 13, y + 8, kWhite);
      for (int i = 0; i < 4; ++i) c.Line(x + 4 + 2 * i, y + 9, x + 3 + 2 * i, y + 12, kWhite);
      return;
    case 203: c.Ellipse(x + 7, y + 8, 6, 3, kWhite, false); c.Ellipse(x + 7, y + 8, 1, 1, kBlue, true); return;
    case 204: c.Frame(x + 3, y + 3, x + 12, y + 12, kGrey4); return;  // any empty slot
    case 205: c.Line(x + 3, y + 8, x + 12, y + 8, kRust); return;     // the mouth shut
    case 206: c.Ellipse(x + 7, y + 8, 5, 3, kRust, true); return;     // the mouth open
    case 208: c.Ellipse(x + 7, y + 6, 5, 5, kGrey4, false); c.Fill(x + 7, y + 11, x + 8, y + 13, kGrey4); return;  // neck
    case 209: c.Ellipse(x + 7, y + 9, 5, 4, kGrey4, false); c.Line(x + 5, y + 4, x + 10, y + 4, kGrey4); return;  // pouch
    case 210: c.Frame(x + 5, y + 1, x + 10, y + 14, kGrey4); c.Line(x + 7, y + 0, x + 7, y + 5, kGrey4); return;  // quiver
    case 211: c.Frame(x + 2, y + 3, x + 13, y + 14, kGrey4); c.Line(x + 5, y + 3, x + 5, y + 1, kGrey4); return;  // pack
    default: break;
  }
  if (icon >= 4 && icon <= 7) {  // a torch: unlit, then burning brighter
    c.Fill(x + 7, y + 6, x + 8, y + 15, kRust);
    if (icon > 4) c.Ellipse(x + 7, y + 4, icon - 3, icon - 2, icon == 7 ? kWhite : kOlive, true);
    return;
  }
  if (icon == 144 || icon == 145) {  // a chest, closed or open
    c.Fill(x + 1, y + 7, x + 14, y + 14, kRust);
    c.Frame(x + 1, y + 7, x + 14, y + 14, kBlack);
    if (icon == 144) c.Fill(x + 1, y + 4, x + 14, y + 6, kMaroon);
    else c.Frame(x + 1, y + 1, x + 14, y + 5, kMaroon);
    return;
  }
  if (icon >= 2 && icon <= 22) {  // potions, one colour a kind
    static const int kColours[7] = {kRed, kGreen, kBlue, kOlive, kSea, kRust, kWhite};
    c.Fill(x + 6, y + 1, x + 9, y + 5, kGrey4);
    c.Ellipse(x + 7, y + 10, 5, 5, kColours[icon % 7], true);
    c.Ellipse(x + 7, y + 10, 5, 5, kBlack, false);
    return;
  }
  if (icon >= 168 && icon <= 175) {  // foods
    c.Ellipse(x + 7, y + 8, 6, 4 + icon % 3, icon % 2 ? kOlive : kRust, true);
    c.SmallNumber(x + 1, y + 10, icon, kWhite);
    return;
  }
  // Everything else: one of four shapes, numbered.
  const int colour = 1 + icon % 8;
  switch (icon % 4) {
    case 0: c.Line(x + 2, y + 13, x + 13, y + 2, colour); c.Line(x + 3, y + 13, x + 13, y + 3, colour); break;
    case 1: c.Ellipse(x + 7, y + 7, 6, 6, colour, false); break;
    case 2: c.Frame(x + 2, y + 2, x + 13, y + 13, colour); break;
    default: c.Fill(x + 5, y + 2, x + 10, y + 13, colour); c.Fill(x + 3, y + 6, x + 12, y + 13, colour); break;
  }
  c.SmallNumber(x + 1, y + 10, icon, kWhite);
}

void DrawInventoryArt(int item, Canvas& c) {
  const int w = c.width, h = c.height;
  switch (item) {
    case 8:  // the dead champion's box
      c.Fill(0, 0, 66, h - 1, kGrey2);
      c.Frame(0, 0, 66, h - 1, kGrey4);
      c.Ellipse(52, 17, 7, 7, kWhite, true);
      c.Fill(49, 15, 50, 16, kBlack);
      c.Fill(54, 15, 55, 16, kBlack);
      c.Text(4, 14, "DEAD", kGrey4);
      break;
    case 33:
    case 34:
    case 35:  // the frames around a slot: plain, wounded, acting
      c.Frame(0, 0, 17, 17, item == 33 ? kGrey4 : item == 34 ? kRed : kGreen);
      break;
    case 37:
    case 38:
    case 39: {  // shields over a status box: of the party, of fire, of spells
      const int colour = item == 37 ? kBlue : item == 38 ? kRust : kGreen;
      c.Frame(0, 0, 66, h - 1, colour);
      c.Frame(1, 1, 65, h - 2, colour);
      break;
    }
    case 17: {  // the inventory panel
      c.Fill(0, 0, w - 1, h - 1, kGrey2);
      c.Frame(0, 0, w - 1, h - 1, kGrey5);
      for (int box = 8; box < 38; ++box) {
        const inventory_layout::Corner k = inventory_layout::SlotBoxCorner(box);
        Well(c, k.x, k.y);
      }
      const ScreenRect m = inventory_layout::kMouth, e = inventory_layout::kEye;
      c.Frame(m.x1 - 1, m.y1 - 1, m.x2 + 1, m.y2 + 1, kBlack);
      c.Frame(e.x1 - 1, e.y1 - 1, e.x2 + 1, e.y2 + 1, kBlack);
      DrawObjectIcon(c, 206, m.x1, m.y1);
      DrawObjectIcon(c, 203, e.x1, e.y1);
      c.Frame(79, 52, 223, 126, kGrey4);  // the lower panel
      break;
    }
    default: break;
  }
}

}  // namespace builder

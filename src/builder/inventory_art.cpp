#include "builder/inventory_art.h"

#include <algorithm>
#include <string>

#include "builder/demo_art.h"
#include "builder/object_catalogue.h"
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

// The icon sheets' palette: index 0 shows black, 9 white.
constexpr int kDark = kWhite, kBright = kBlack;

int LiquidColour(const std::string& name) {
  static const struct {
    const char* name;
    int colour;
  } kLiquids[] = {{"red", kRed},       {"blue", kBlue},     {"green", kGreen}, {"olive", kOlive},
                  {"sea", kSea},       {"maroon", kMaroon}, {"forest", kForest}, {"grey", kGrey5},
                  {"white", kBright},  {"rust", kRust},     {"navy", kNavy}};
  for (const auto& l : kLiquids)
    if (name == l.name) return l.colour;
  return kGrey4;
}

// One object drawn in a 16 x 16 cell at (x, y); `state` is the torch's
// flame (0 unlit, 1-3 brighter), the compass's facing, or 1 for a full,
// lit or open object.
void DrawObjectShape(Canvas& c, const CatalogueArt& art, int state, int x, int y) {
  const std::string& s = art.shape;
  auto px = [&](int dx, int dy, int colour) { c.Pixel(x + dx, y + dy, colour); };
  auto fill = [&](int x1, int y1, int x2, int y2, int colour) { c.Fill(x + x1, y + y1, x + x2, y + y2, colour); };
  auto line = [&](int x1, int y1, int x2, int y2, int colour) { c.Line(x + x1, y + y1, x + x2, y + y2, colour); };
  auto oval = [&](int cx, int cy, int rx, int ry, int colour, bool filled) {
    c.Ellipse(x + cx, y + cy, rx, ry, colour, filled);
  };
  if (s == "torch") {
    fill(7, 6, 8, 15, kRust);
    fill(6, 5, 9, 6, kMaroon);
    if (state > 0) {  // the flame grows as the torch burns brighter
      oval(7, 4 - state / 2, 1 + state, 1 + state + state / 2, kRed, true);
      oval(7, 4 - state / 2, state, state + state / 2, kOlive, true);
      if (state == 3) oval(7, 3, 1, 2, kBright, true);
    }
  } else if (s == "potion" || s == "flask") {
    fill(6, 1, 9, 2, kRust);   // the cork
    fill(6, 3, 9, 5, kGrey4);  // the neck
    oval(7, 10, 5, 5, kGrey4, true);
    if (s == "potion") oval(7, 11, 4, 4, LiquidColour(art.colour), true);
    oval(7, 10, 5, 5, kDark, false);
    px(5, 8, kBright);
  } else if (s == "chest") {
    fill(1, 7, 14, 14, kRust);
    c.Frame(x + 1, y + 7, x + 14, y + 14, kDark);
    if (state == 0) {
      fill(1, 3, 14, 6, kMaroon);
      c.Frame(x + 1, y + 3, x + 14, y + 7, kDark);
      fill(7, 6, 8, 9, kOlive);  // the lock
    } else {
      fill(1, 0, 14, 3, kMaroon);  // the lid thrown back
      c.Frame(x + 1, y + 0, x + 14, y + 3, kDark);
      fill(2, 8, 13, 9, kDark);  // the dark inside
    }
  } else if (s == "scroll") {
    if (state == 0) {  // rolled up and tied
      fill(2, 6, 13, 10, kGrey5);
      oval(2, 8, 1, 2, kGrey4, true);
      oval(13, 8, 1, 2, kGrey4, true);
      fill(7, 6, 8, 10, kRed);
    } else {  // open, with lines of writing
      fill(3, 2, 12, 13, kGrey5);
      fill(2, 1, 13, 2, kGrey4);
      fill(2, 13, 13, 14, kGrey4);
      for (int r = 0; r < 4; ++r) line(5, 4 + 2 * r, 10 - r % 2, 4 + 2 * r, kDark);
    }
  } else if (s == "sword" || s == "dagger") {
    const int tip = s == "sword" ? 1 : 6;
    line(tip, tip, 10, 10, kGrey5);
    line(tip + 1, tip, 11, 10, kBright);
    line(8, 13, 13, 8, kOlive);  // the guard
    line(11, 11, 14, 14, kRust);  // the grip
  } else if (s == "axe") {
    line(3, 14, 11, 3, kRust);
    oval(11, 4, 3, 3, kGrey5, true);
    line(9, 1, 14, 6, kDark);
  } else if (s == "mace") {
    line(3, 14, 9, 6, kRust);
    oval(10, 5, 3, 3, kGrey4, true);
    px(10, 1, kGrey4), px(14, 5, kGrey4), px(10, 9, kGrey4), px(6, 5, kGrey4);
  } else if (s == "staff" || s == "wand") {
    line(3, 14, 12, 2, kRust);
    if (s == "wand") oval(12, 2, 1, 1, kSea, true);
    else oval(12, 2, 2, 2, kOlive, false);
  } else if (s == "orb") {
    oval(7, 7, 5, 5, kSea, true);
    px(5, 5, kBright);
  } else if (s == "spear") {
    line(2, 14, 12, 4, kRust);
    c.Fill(x + 11, y + 1, x + 14, y + 4, kGrey5);
  } else if (s == "bow" || s == "crossbow") {
    if (s == "bow") {
      for (int i = 0; i < 14; ++i) px(4 + (i - 7) * (i - 7) / 8, 1 + i, kRust);
      line(4, 1, 4, 14, kBright);  // the string
    } else {
      line(2, 8, 13, 8, kRust);
      line(4, 3, 4, 13, kGrey4);
      line(4, 3, 9, 8, kBright);
      line(4, 13, 9, 8, kBright);
    }
  } else if (s == "arrow" || s == "bolt" || s == "dart") {
    for (int k = 0; k < (s == "arrow" ? 2 : 1); ++k) {
      const int o = 4 * k;
      line(2 + o, 13, 12 + o, 3, kRust);
      line(11 + o, 2, 13 + o, 2, kGrey5), line(13 + o, 2, 13 + o, 4, kGrey5);  // the head
      line(1 + o, 12, 3 + o, 14, kBright);  // the feathers
    }
  } else if (s == "sling") {
    line(2, 2, 7, 11, kRust);
    line(13, 2, 8, 11, kRust);
    oval(7, 12, 2, 2, kMaroon, true);
  } else if (s == "whip") {
    fill(2, 11, 4, 14, kRust);
    for (int i = 0; i < 12; ++i) px(4 + i, 10 - i * (12 - i) / 6, kMaroon);
  } else if (s == "star") {
    line(7, 1, 7, 13, kGrey5), line(1, 7, 13, 7, kGrey5), line(3, 3, 11, 11, kGrey5), line(11, 3, 3, 11, kGrey5);
  } else if (s == "stone" || s == "boulder") {
    const int r = s == "stone" ? 3 : 6;
    oval(7, 13 - r, r + 1, r, kGrey3, true);
    oval(7, 13 - r, r + 1, r, kDark, false);
  } else if (s == "helmet") {  // a dome with its rim and nose guard
    static const int kHalf[7] = {2, 4, 5, 5, 6, 6, 6};
    for (int r = 0; r < 7; ++r) fill(7 - kHalf[r], 3 + r, 8 + kHalf[r], 3 + r, kGrey4);
    fill(1, 10, 14, 11, kGrey5);
    fill(7, 5, 8, 14, kGrey3);
  } else if (s == "mail") {
    fill(4, 2, 11, 14, kGrey4);
    fill(1, 2, 4, 8, kGrey4), fill(11, 2, 14, 8, kGrey4);  // the sleeves
    fill(6, 2, 9, 3, kDark);  // the neck
    for (int r = 4; r < 14; r += 2) line(5, r, 10, r, kGrey3);
  } else if (s == "trousers") {
    fill(4, 1, 11, 4, kForest);
    fill(4, 4, 7, 14, kForest), fill(8, 4, 11, 14, kForest);
    line(4, 2, 11, 2, kRust);  // the belt
  } else if (s == "boots") {
    fill(3, 1, 7, 12, kRust), fill(3, 12, 11, 14, kRust);
    fill(3, 14, 11, 14, kDark);
  } else if (s == "shield") {
    fill(2, 1, 13, 8, kBlue);
    for (int r = 9; r < 15; ++r) fill(2 + (r - 8), r, 13 - (r - 8), r, kBlue);
    line(7, 2, 7, 12, kOlive), line(3, 5, 12, 5, kOlive);  // the cross
  } else if (s == "gloves") {
    fill(3, 6, 11, 14, kRust);
    for (int f = 0; f < 4; ++f) fill(3 + 2 * f, 1 + f % 2, 4 + 2 * f, 6, kRust);
    fill(12, 7, 13, 10, kRust);
  } else if (s == "necklace") {
    oval(7, 6, 5, 5, kOlive, false);
    oval(7, 12, 2, 2, state ? kBright : kSea, true);  // the stone, glowing when lit
    if (state) oval(7, 12, 3, 3, kOlive, false);
  } else if (s == "compass") {
    oval(7, 7, 6, 6, kOlive, true);
    oval(7, 7, 5, 5, kGrey5, true);
    static const int kDx[4] = {0, 4, 0, -4}, kDy[4] = {-4, 0, 4, 0};  // the needle points north
    const int f = (4 - state) % 4;
    line(7, 7, 7 + kDx[f], 7 + kDy[f], kRed);
  } else if (s == "waterskin") {
    oval(7, 9, state ? 6 : 4, state ? 5 : 3, kRust, true);
    fill(6, 2, 9, 5, kRust);
    fill(6, 1, 9, 1, kDark);
    if (state) px(5, 7, kSea), px(6, 7, kSea);
  } else if (s == "key") {
    oval(4, 7, 3, 3, kOlive, false);
    line(7, 7, 14, 7, kOlive);
    line(12, 7, 12, 10, kOlive), line(14, 7, 14, 9, kOlive);
  } else if (s == "coin") {
    oval(7, 8, 5, 5, kOlive, true);
    oval(7, 8, 3, 3, kRust, false);
  } else if (s == "gem") {
    for (int r = 0; r < 6; ++r) fill(7 - r, 3 + r, 8 + r, 3 + r, kRed);
    for (int r = 0; r < 5; ++r) fill(3 + r, 9 + r, 12 - r, 9 + r, kMaroon);
  } else if (s == "bones") {
    line(2, 12, 12, 4, kGrey5);
    oval(2, 12, 1, 1, kGrey5, true), oval(12, 4, 1, 1, kGrey5, true);
    oval(10, 11, 3, 2, kGrey5, true);  // a skull
    px(9, 11, kDark), px(11, 11, kDark);
  } else if (s == "rope") {
    oval(7, 8, 5, 4, kRust, false);
    oval(7, 8, 3, 2, kRust, false);
  } else if (s == "mirror") {
    oval(7, 6, 4, 5, kGrey3, true);
    oval(7, 6, 3, 4, kSea, true);
    fill(7, 11, 8, 15, kRust);
  } else if (s == "horn") {
    for (int i = 0; i < 12; ++i) fill(2 + i, 8 - i / 3, 2 + i, 8 + i / 4, kOlive);
  } else if (s == "candle") {
    fill(6, 5, 9, 14, kBright);
    oval(7, 3, 1, 2, kOlive, true);
  } else if (s == "feather") {
    line(3, 14, 12, 2, kGrey5);
    for (int i = 0; i < 8; ++i) line(5 + i, 10 - i, 8 + i, 12 - i, kBright);
  } else if (s == "book") {
    fill(3, 2, 12, 14, kMaroon);
    fill(4, 3, 12, 13, kGrey5);
    fill(3, 2, 4, 14, kDark);
  } else if (s == "apple") {
    oval(7, 9, 5, 5, kRed, true);
    line(7, 3, 8, 1, kRust);
    px(9, 3, kGreen), px(10, 2, kGreen);
  } else if (s == "bread") {  // a loaf with its cuts
    oval(7, 9, 7, 4, kRust, true);
    oval(7, 8, 6, 3, kOlive, true);
    for (int k = 0; k < 3; ++k) line(3 + 4 * k, 9, 5 + 4 * k, 6, kRust);
  } else if (s == "cheese") {
    for (int r = 0; r < 9; ++r) fill(2, 5 + r, 2 + r + 4, 5 + r, kOlive);
    px(4, 10, kRust), px(6, 12, kRust);
  } else if (s == "meat") {
    oval(8, 7, 5, 4, kMaroon, true);
    line(3, 11, 1, 14, kBright);  // the bone
  } else if (s == "fish") {
    oval(7, 8, 5, 3, kSea, true);
    line(12, 8, 14, 5, kSea), line(12, 8, 14, 11, kSea);
    px(4, 7, kDark);
  } else if (s == "egg") {
    oval(7, 8, 4, 5, kBright, true);
  } else if (s == "berry") {
    oval(5, 9, 2, 2, kBlue, true), oval(10, 9, 2, 2, kBlue, true), oval(7, 5, 2, 2, kBlue, true);
  } else if (s == "corn") {
    oval(7, 7, 3, 6, kOlive, true);
    line(4, 14, 7, 10, kGreen), line(10, 14, 7, 10, kGreen);
  } else if (s == "root") {
    line(7, 1, 7, 14, kRust), line(7, 8, 3, 13, kRust), line(7, 8, 11, 13, kRust);
  } else {  // anything else: a small bundle
    oval(7, 9, 5, 4, kGrey4, true);
    line(5, 4, 10, 4, kGrey4);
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
  if (icon < 0 || icon >= kCatalogueTypes) return;
  const ObjectCatalogue& catalogue = BuiltInObjectCatalogue();
  // The types the game shows for a state of another: the compass's other
  // facings, a burning torch, a full water skin, a lit necklace, an open
  // scroll and an open chest.
  int base = icon, state = 0;
  if (icon >= 1 && icon <= 3) base = 0, state = icon;
  else if (icon >= 5 && icon <= 7) base = 4, state = icon - 4;
  else if (icon == 9 || icon == 13 || icon == 31 || icon == 145) base = icon - 1, state = 1;
  const CatalogueArt& art = catalogue.arts[static_cast<size_t>(base)];
  if (art.shape.empty()) return;  // no object shows this icon
  DrawObjectShape(c, art, state, x, y);
}

namespace {

// The eye of the description icon, pressed or not.
void DescriptionEye(Canvas& c, bool pressed) {
  c.Fill(0, 0, 15, 15, pressed ? kGrey4 : kGrey2);
  c.Frame(0, 0, 15, 15, pressed ? kGrey2 : kGrey5);
  c.Ellipse(7, 8, 6, 3, kBright, true);
  c.Ellipse(7, 8, 2, 2, pressed ? kRed : kBlue, true);
}

}  // namespace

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
    case 18:
    case 19:  // the description's eye, at rest and pressed
      DescriptionEye(c, item == 19);
      break;
    case 20:  // the description's background: a plate, a rule under the name
      c.Fill(0, 0, w - 1, h - 1, kGrey2);
      c.Frame(0, 0, w - 1, h - 1, kGrey4);
      c.Line(4, 25, w - 5, 25, kGrey4);
      break;
    case 23: {  // the open scroll: a sheet between its two rolls
      c.Fill(18, 4, w - 19, h - 5, 15);
      for (int side = 0; side < 2; ++side) {
        const int x = side ? w - 19 : 10;
        c.Fill(x, 1, x + 8, h - 2, kGrey4);
        c.Frame(x, 1, x + 8, h - 2, kBlack);
      }
      break;
    }
    case 25: {  // the open chest: its lid thrown back, eight wells inside
      c.Fill(20, 2, w - 21, 11, kMaroon);
      c.Frame(20, 2, w - 21, 11, kBlack);
      c.Fill(20, 13, w - 21, h - 2, kRust);
      c.Frame(20, 13, w - 21, h - 2, kBlack);
      for (int i = 0; i < 8; ++i) {
        const inventory_layout::Corner k = inventory_layout::SlotBoxCorner(38 + i);
        Well(c, k.x - 80, k.y - 53);  // the lower panel begins at (80, 53)
      }
      break;
    }
    case 29:  // the plate behind the described object's icon
      c.Fill(0, 0, 17, 15, kGrey1);
      c.Frame(0, 0, 17, 15, kGrey4);
      break;
    default: break;
  }
}

}  // namespace builder

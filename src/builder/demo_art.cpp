/*
 * Draws one numbered picture of the demo and returns it as a canvas. The item's shape gives the
 * size, background colour, art kind and label, and the canvas made from it is offered to three
 * specialised drawers in turn. An item they all decline goes to a switch on its art kind, where
 * some cases paint in place and others hand the canvas on. Later strokes cover earlier ones, so
 * the order of calls within a case is part of the picture.
 */
#include "builder/demo_art.h"

#include <algorithm>
#include <string>

#include "builder/demo_font.h"
#include "builder/demo_layout.h"
#include "builder/demo_things.h"
#include "builder/entrance_art.h"
#include "builder/inventory_art.h"
#include "builder/joining_art.h"
#include "builder/screen_panel_art.h"
#include "builder/view_design.h"
#include "builder/world_art.h"

namespace builder {

namespace {

// Counts 6 pixels a character less the last gap, and keeps a pixel free at each side: five
// characters take 29 pixels and so need a width of 31. Below 7 rows nothing is drawn.
void LabelFitting(Canvas& c, const std::string& text, int colour) {
  // The whole text when it fits, else its first character, else nothing.
  if (static_cast<int>(text.size()) * 6 - 1 <= c.width - 2 && c.height >= 7) {
    c.Label(text, colour);
  } else if (!text.empty() && c.width >= 7 && c.height >= 7) {
    c.Label(text.substr(0, 1), colour);
  }
}

// Mortar runs along the top row of each course and down the left column of each brick, with odd
// courses shifted by half a brick: for 16 by 8 bricks the joints of the course at row 8 stand at
// columns 8, 24, 40. Both sizes are loop steps and must be above zero.
void Bricks(Canvas& c, int brick, int mortar, int bw, int bh) {
  c.Fill(0, 0, c.width - 1, c.height - 1, brick);
  for (int y = 0; y < c.height; y += bh) {
    c.Fill(0, y, c.width - 1, y, mortar);
    const int shift = (y / bh) % 2 ? bw / 2 : 0;
    // The lower end is held to the last row, since the bottom course may be cut short: at height
    // 20 the course at row 16 ends at row 19, not 23.
    for (int x = shift; x < c.width; x += bw) c.Fill(x, y, x, std::min(c.height - 1, y + bh - 1), mortar);
  }
}

}  // namespace

Canvas DrawPictureItem(int item) {
  const PictureShape s = ShapeOfItem(item);
  Canvas c(s.width, s.height, s.background);
  if (DrawJoiningPicture(item, c)) return c;  // before the things: the final creature's forms
  // A true result means the picture is finished, so the switch sees just the items declined here.
  // Cases below that don't fill the canvas leave the shape's background showing around their
  // drawing.
  if (DrawThingPicture(item, s, c)) return c;
  if (DrawScreenPanelPicture(item, s, c)) return c;
  const int w = s.width, h = s.height;
  switch (s.art) {
    case Art::kDialog:
      c.Fill(0, 0, w - 1, h - 1, kDialogPanel);
      c.Frame(0, 0, w - 1, h - 1, kWhite);
      c.Frame(3, 3, w - 4, h - 4, kGrey4);
      // The three-choice boxes; the game copies pieces of this picture to
      // make the other counts (demo_layout.h).
      for (int choice = 1; choice <= 3; ++choice) {
        const Box b = DialogChoiceBox(3, choice);
        c.Frame(b.x1, b.y1, b.x2, b.y2, kDialogFrame);
      }
      break;
    case Art::kTitle:
      DrawTitle(c);
      break;
    case Art::kEntranceDoor:
      DrawEntranceDoor(c, s.label == "L");
      break;
    case Art::kEntrance:
      if (item == 5) DrawEntrancePicture(c);
      else DrawEntrance(c);
      break;
    case Art::kIconSheet:
      // Each sheet holds 32 icons, two rows of 16, numbered on from the sheet before; item 42
      // starts at icon 0. For item 43, i = 17 draws icon 49 at (16, 16).
      for (int i = 0; i < 32; ++i) DrawObjectIcon(c, (item - 42) * 32 + i, (i % 16) * 16, (i / 16) * 16);
      break;
    case Art::kPortraits:
      for (int n = 0; n < 24; ++n) {
        // Eight portraits a row in cells of 32 by 29: n = 13 lands at (160, 29), with face colour
        // 2 + 13 % 6 = 3.
        const int x = (n % 8) * 32, y = (n / 8) * 29;
        c.Fill(x, y, x + 31, y + 28, kGrey1);
        c.Ellipse(x + 15, y + 12, 8, 10, 2 + n % 6, true);  // a face
        c.Fill(x + 11, y + 9, x + 12, y + 10, kBlack);
        c.Fill(x + 18, y + 9, x + 19, y + 10, kBlack);
        c.SmallNumber(x + 2, y + 22, n, kWhite);
      }
      break;
    case Art::kFloor:
      c.Fill(0, 0, w - 1, h - 1, kGrey2);
      for (int y = 0; y < h; y += 10) c.Fill(0, y, w - 1, y, kGrey1);
      // The lines spread from a quarter of the spacing at the top to the full 56 at the bottom,
      // around the upright one at column 112: the line ending at x = 0 starts at 84. Ends run past
      // both sides so that slanted lines also cross the outer parts.
      for (int x = -224; x < 448; x += 56) c.Line(112 + (x - 112) / 4, 0, x, h - 1, kGrey1);
      c.Text(4, 2, "FLOOR", kGrey4);
      break;
    case Art::kCeiling:
      c.Fill(0, 0, w - 1, h - 1, kGrey1);
      // The floor's fan upside down, wide at the top and narrow at the bottom.
      for (int x = -224; x < 448; x += 56) c.Line(x, 0, 112 + (x - 112) / 4, h - 1, kBlack);
      c.Text(4, 20, "CEILING", kGrey3);
      break;
    case Art::kWall:
      Bricks(c, kGrey3, kGrey1, 16, 8);
      c.Frame(0, 0, w - 1, h - 1, kBlack);
      LabelFitting(c, s.label, kWhite);
      break;
    case Art::kStairs:
      // Each step is 8 rows high and 5 columns narrower at both sides than the one below: i = 2
      // fills rows h - 24 to h - 17, columns 10 to w - 11.
      for (int i = 0; i < 6; ++i) c.Fill(i * 5, h - 8 - i * 8, w - 1 - i * 5, h - 1 - i * 8, i % 2 ? kGrey3 : kGrey4);
      c.Text(2, 1, "ST", kWhite);
      break;
    case Art::kDoor:
      c.Fill(0, 0, w - 1, h - 1, kRust);
      for (int x = 0; x < w; x += 8) c.Fill(x, 0, x, h - 1, kMaroon);
      c.Frame(0, 0, w - 1, h - 1, kBlack);
      LabelFitting(c, s.label, kWhite);
      break;
    case Art::kWallFont:
      // 36 glyphs of 8 by 8: letters, space, dot, then four more signs.
      for (int g = 0; g < 36; ++g) {
        // Glyphs 28 to 35 index the eight characters of the string, so g = 32 gives '0'. A longer
        // set needs both the loop count and the string extended.
        const int code = g < 26 ? 'A' + g : g == 26 ? ' ' : g == 27 ? '.' : "!?-'0123"[g - 28];
        c.Text(g * 8 + 1, 1, std::string(1, static_cast<char>(code)), kWhite);
      }
      break;
    case Art::kPit:
    case Art::kCeilingPit:
      c.Ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, kBlack, true);
      c.Ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, kGrey4, false);
      break;
    case Art::kMask:
      c.Ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, kRed, true);  // plane 0 set inside
      break;
    case Art::kPattern:
      DrawFieldPatternArt(c);
      break;
    case Art::kWallDecoration:
      c.Fill(1, 1, w - 2, h - 2, kOlive);
      c.Frame(0, 0, w - 1, h - 1, kGreen);
      // The label must begin with a number here and for kObject, as std::stoi throws otherwise.
      c.SmallNumber(2, 2, std::stoi(s.label), kWhite);
      break;
    case Art::kFloorDecoration:
      c.Ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, kForest, true);
      c.Ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, kGreen, false);
      break;
    case Art::kDoorOrnament:
      c.Ellipse(w / 2, h / 2, w / 2 - 2, h / 2 - 2, kGrey4, true);
      c.Ellipse(w / 2, h / 2, w / 2 - 2, h / 2 - 2, kBlack, false);
      LabelFitting(c, s.label, kRed);
      break;
    case Art::kDoorButton:
      c.Fill(2, 2, w - 3, h - 3, kGrey3);
      c.Frame(2, 2, w - 3, h - 3, kBlack);
      c.Ellipse(w / 2, h / 2, 3, 3, kRed, true);
      break;
    case Art::kMissile:
      // The smaller side sets both radii, which keeps the ball round: 32 by 20 gives radii 9 and
      // 5.
      c.Ellipse(w / 2, h / 2, std::min(w, h) / 2 - 1, std::min(w, h) / 2 - 1, kRed, true);
      c.Ellipse(w / 2, h / 2, std::min(w, h) / 4, std::min(w, h) / 4, kWhite, true);
      break;
    case Art::kExplosion:
      for (int a = 0; a < 16; ++a) {
        static const int kDx[16] = {8, 7, 6, 3, 0, -3, -6, -7, -8, -7, -6, -3, 0, 3, 6, 7};
        static const int kDy[16] = {0, 3, 6, 7, 8, 7, 6, 3, 0, -3, -6, -7, -8, -7, -6, -3};
        // The tables hold directions in eighths of the half size. Multiplying before dividing
        // keeps the precision: at w = 64 an offset of 7 reaches 7 * 31 / 8 = 27 columns.
        c.Line(w / 2, h / 2, w / 2 + kDx[a] * (w / 2 - 1) / 8, h / 2 + kDy[a] * (h / 2 - 1) / 8, a % 2 ? kRed : kOlive);
      }
      c.Ellipse(w / 2, h / 2, w / 6, h / 6, kWhite, true);
      break;
    case Art::kObject:
      c.Fill(1, h / 3, w - 2, h - 2, kGrey5);
      c.Frame(1, h / 3, w - 2, h - 2, kBlack);
      c.SmallNumber(2, h / 3 + 2, std::stoi(s.label), kBlack);
      break;
    case Art::kCreature: {
      // The remainder gives the view, so a creature's views must have consecutive item numbers.
      // Views 2 and 3 get no eyes, and view 2 has the red body.
      const int view = (item - kFirstCreatureItem) % kCreatureViews;
      c.Ellipse(w / 2, h / 2 + 2, w / 2 - 2, h / 2 - 3, view == 2 ? kRed : kForest, true);  // body
      if (view == 0) {  // two eyes in front
        c.Ellipse(w / 3, h / 3, 2, 2, kWhite, true);
        c.Ellipse(2 * w / 3, h / 3, 2, 2, kWhite, true);
      } else if (view == 1) {  // one eye from the side
        c.Ellipse(3 * w / 4, h / 3, 2, 2, kWhite, true);
      }
      c.Text(w / 2 - 2, h / 2, s.label, kWhite);
      break;
    }
    case Art::kSpellFrame:
      // The spell area's frame: the tab row, the rune row over its six
      // buttons, the chosen runes in the cast button and the delete button.
      c.Fill(0, 0, w - 1, h - 1, kWhite);
      c.Frame(0, 8, w - 1, h - 1, kGrey3);
      for (int i = 0; i < 6; ++i) c.Frame(11 + 14 * i, 9, 22 + 14 * i, 19, kGrey4);
      c.Frame(10, 21, 79, 31, kGrey4);
      c.Frame(81, 21, 94, 31, kGrey4);
      c.Line(84, 26, 91, 26, kRed);
      break;
    case Art::kSpellStrips:
      // Four strips of 12 rows: the rune row's background, the chosen runes'
      // background, the work strip and one unused.
      c.Fill(0, 0, w - 1, h - 1, kWhite);
      // The boxes of kSpellFrame moved up 8 rows, rows 9 to 19 becoming 1 to 11 and 21 to 31
      // becoming 13 to 23, so each set lies within its own strip. The columns must stay equal in
      // both cases.
      for (int i = 0; i < 6; ++i) c.Frame(11 + 14 * i, 1, 22 + 14 * i, 11, kGrey4);
      c.Frame(10, 13, 79, 23, kGrey4);
      c.Frame(81, 13, 94, 23, kGrey4);
      c.Line(84, 18, 91, 18, kRed);
      break;
    case Art::kPanel:
      // A background other than 0 is kept as the panel's colour.
      if (s.background == 0) c.Fill(0, 0, w - 1, h - 1, kGrey2);
      c.Frame(0, 0, w - 1, h - 1, kGrey5);
      LabelFitting(c, s.label, kWhite);
      break;
    case Art::kDesigned:
      view::DrawDesigned(item, c);
      break;
    case Art::kInventory:
      DrawInventoryArt(item, c);
      break;
    case Art::kActionMenu:
      // The champion's name band (colour 4) with the pass box at its right,
      // and three lines of colour 0 framed in colour 4, where the action
      // area writes the name and the actions.
      c.Fill(0, 0, w - 1, h - 1, 0);
      c.Fill(0, 0, 59, 6, 4);
      c.Frame(61, 0, 95, 6, 4);
      c.Line(74, 1, 82, 5, 4);
      c.Line(74, 5, 82, 1, 4);
      for (int line = 0; line < 3; ++line) c.Frame(10, 9 + 12 * line, 94, 19 + 12 * line, 4);
      break;
    case Art::kBurst: {
      // A star of rays about a clear middle, where the damage is written.
      c.Fill(0, 0, w - 1, h - 1, 0);
      const int cx = w / 2, cy = h / 2;
      static const int kRays[16][2] = {{0, -22}, {8, -20}, {16, -16}, {30, -14}, {46, 0}, {30, 14}, {16, 16}, {8, 20},
                                       {0, 22},  {-8, 20}, {-16, 16}, {-30, 14}, {-46, 0}, {-30, -14}, {-16, -16},
                                       {-8, -20}};
      // Each ray is three lines side by side. With the sideways shift they reach 47 columns and 22
      // rows from the centre, so the whole star needs 95 by 45 pixels.
      for (const auto& ray : kRays)
        for (int k = -1; k <= 1; ++k) c.Line(cx + k, cy, cx + ray[0] + k, cy + ray[1], k == 0 ? kRust : kRed);
      c.Ellipse(cx, cy, 30, 13, kOlive, true);
      // Clearing comes last: it removes the inner ends of the rays and leaves the olive as a ring.
      c.Ellipse(cx, cy, 20, 7, 0, true);
      break;
    }
    case Art::kSpare:
      c.Fill(0, 0, w - 1, h - 1, kGrey1);
      c.Frame(0, 0, w - 1, h - 1, kGrey4);
      // Shows the item number itself, so a spare picture needs no label.
      c.SmallNumber(3, 5, item, kWhite);
      break;
  }
  return c;
}

}  // namespace builder

#include "builder/world_art.h"
#include "builder/pen.h"

#include <algorithm>
#include <cmath>

#include "builder/demo_art.h"

namespace builder {

namespace {

// In the view colour 0 is black, 10 transparent and the lightest grey
// stands for white. The walls are greys 7 and 8, so fittings show in darker
// greys and in colour.
constexpr int kInk = 0, kLight = kGrey5, kClear = 10;
constexpr int kBrass = kRust;  // the nearest the palette has to brass and gold



void Alcove(Pen& p) {  // a dark recess under an arch, with a stone shelf
  p.Fill(1, 8, 31, 31, kGrey2);
  p.Oval(16, 9, 15, 8, kGrey2);
  p.Fill(4, 10, 28, 28, kInk);
  p.Oval(16, 10, 12, 6, kInk);
  p.Fill(3, 28, 29, 31, kGrey3);
  p.Line(3, 28, 29, 28, kGrey1);
}

void Fountain(Pen& p) {
  // A carved head on a plate spouts water into a stone basin.
  p.Fill(9, 0, 23, 14, kGrey3);
  p.Frame(9, 0, 23, 14, kGrey1);
  p.Oval(16, 6, 5, 5, kGrey4);          // the head
  p.Oval(14, 5, 1, 1, kInk);
  p.Oval(18, 5, 1, 1, kInk);
  p.Oval(16, 9, 2, 1.5, kInk);          // the mouth
  p.Fill(15, 10, 17, 24, kSea);         // the stream
  p.Line(16, 11, 16, 23, kLight);
  p.Oval(16, 25, 14, 5, kGrey2);        // the basin
  p.Fill(2, 25, 30, 31, kGrey2);
  p.Frame(2, 25, 30, 31, kInk);
  p.Oval(16, 24, 12, 2.5, kBlue);       // the water in it
  p.Oval(12, 24, 2, 0.8, kSea);
  p.Line(2, 31, 30, 31, kGrey1);
  for (double x : {11.0, 21.0}) p.Oval(x, 21, 0.8, 0.8, kSea);  // splashes
}

void Altar(Pen& p) {  // a stone table with a red cloth and two candles
  p.Fill(2, 14, 30, 18, kGrey2);
  p.Frame(2, 14, 30, 18, kInk);
  p.Fill(6, 18, 26, 31, kGrey3);
  p.Fill(10, 14, 22, 24, kRed);
  for (double x : {6.0, 26.0}) {
    p.Fill(x - 1, 6, x + 1, 14, kLight);
    p.Oval(x, 4, 1, 2, kOlive);
  }
}

void Lever(Pen& p, bool up) {
  // An iron plate with a slot; the handle stands up or has been pulled down.
  p.Fill(2, 6, 30, 26, kGrey2);
  p.Frame(2, 6, 30, 26, kInk);
  p.Fill(14, 8, 18, 24, kInk);          // the slot
  const double knob = up ? 0 : 31;
  p.Fill(13, std::min(16.0, knob), 19, std::max(16.0, knob), kBrass);
  p.Oval(16, knob, 5, 3, kRed);
  p.Oval(16, 16, 4, 2, kGrey4);         // the pivot
}

void Keyhole(Pen& p) {  // a keyhole in a brass plate
  p.Fill(4, 2, 28, 30, kBrass);
  p.Frame(4, 2, 28, 30, kMaroon);
  for (double y : {4.0, 28.0}) p.Oval(16, y, 1, 1, kGrey4);
  p.Oval(16, 12, 5, 5, kInk);
  p.Fill(13, 12, 19, 25, kInk);
}

void TorchHolder(Pen& p) {  // an iron bracket with its burning torch
  p.Fill(11, 20, 21, 24, kGrey2);
  p.Fill(14, 10, 18, 30, kMaroon);
  p.Oval(16, 6, 6, 6, kRed);
  p.Oval(16, 7, 3, 3, kRust);
}

void Mirror(Pen& p) {
  // A tall glass in a gilded frame: the glass shows pale streaks of light.
  p.Oval(16, 16, 15, 16, kBrass);
  p.Oval(16, 16, 15, 16, kMaroon, false);
  p.Oval(16, 16, 12, 13, kSea);
  p.Oval(16, 16, 12, 13, kMaroon, false);
  for (int i = 0; i < 3; ++i) p.Line(9 + 3 * i, 12 + 3 * i, 14 + 3 * i, 6 + 3 * i, kLight);
  p.Oval(16, 1, 3, 2, kBrass);          // the crest
  p.Oval(16, 1, 1, 1, kRed);
}

void WallButton(Pen& p) {  // a square stone with a round button in it
  p.Fill(3, 3, 29, 29, kGrey3);
  p.Frame(3, 3, 29, 29, kInk);
  p.Oval(16, 16, 8, 8, kGrey1);
  p.Oval(16, 16, 6, 6, kRed);
  p.Oval(14, 14, 2, 2, kLight);
}

void Grate(Pen& p) {  // an iron grate over a dark shaft
  p.Fill(3, 6, 29, 26, kInk);
  for (int i = 0; i < 6; ++i) p.Fill(4 + 4.5 * i, 6, 5 + 4.5 * i, 26, kGrey2);
  p.Frame(3, 6, 29, 26, kGrey2);
}

void Cracks(Pen& p) {  // the stones cracked, a piece fallen out
  static const double kCrack[][4] = {{6, 2, 14, 12}, {14, 12, 11, 21}, {11, 21, 17, 30}, {14, 12, 25, 16}, {25, 16, 30, 26}};
  for (const auto& k : kCrack)
    for (double d = -0.6; d <= 0.6; d += 0.6) p.Line(k[0] + d, k[1], k[2] + d, k[3], kInk);
  p.Fill(17, 18, 26, 25, kGrey1);
  p.Fill(18, 19, 25, 24, kInk);
  p.Fill(3, 27, 9, 31, kGrey2);  // rubble at its foot
}

void Chain(Pen& p) {  // a rusty chain hanging from an iron plate, a shackle at its end
  p.Fill(10, 0, 22, 4, kGrey1);
  for (int i = 0; i < 6; ++i) {
    const double y = 7 + 3.8 * i, rx = i % 2 ? 3.5 : 5.5;
    p.Oval(16, y, rx, 2.5, kMaroon);
    if (i % 2 == 0) p.Oval(16, y, rx - 2, 1, kClear);
  }
  p.Oval(16, 29, 7, 3, kGrey1);
  p.Oval(16, 29, 4, 1.5, kClear);
}

void Skull(Pen& p) {  // a skull set in a dark niche
  p.Fill(1, 2, 31, 31, kGrey1);
  p.Frame(1, 2, 31, 31, kGrey3);
  p.Oval(16, 14, 7, 7, kLight);
  p.Oval(13, 13, 2, 2.5, kInk);
  p.Oval(19, 13, 2, 2.5, kInk);
  p.Fill(13, 20, 19, 23, kLight);
  for (int i = 0; i < 3; ++i) p.Line(14 + 2 * i, 21, 14 + 2 * i, 23, kInk);
}

void Moss(Pen& p) {  // moss creeping over the stones
  for (int i = 0; i < 7; ++i) p.Oval(4 + 4 * i, 24 - (i % 3) * 5, 4, 6, i % 2 ? kForest : kGreen);
}

void Banner(Pen& p) {  // a red banner with a sign on it
  p.Fill(4, 1, 28, 2, kBrass);
  p.Fill(7, 2, 25, 26, kMaroon);
  for (int i = 0; i < 3; ++i) p.Fill(7 + 6 * i, 26, 12 + 6 * i, 30, kMaroon);
  p.Oval(16, 13, 5, 5, kBrass, false);
  p.Line(16, 7, 16, 19, kBrass);
}

void Ring(Pen& p) {  // a heavy iron ring on a plate, to tie a rope to
  p.Fill(9, 1, 23, 11, kGrey2);
  p.Frame(9, 1, 23, 11, kInk);
  p.Oval(16, 19, 10, 12, kGrey1);
  p.Oval(16, 19, 6, 8, kClear);
  p.Oval(13, 12, 2, 2, kGrey3);  // the light on its rim
}

void Plaque(Pen& p) {  // a carved stone plaque with runes
  p.Fill(3, 5, 29, 27, kGrey3);
  p.Frame(3, 5, 29, 27, kInk);
  for (int i = 0; i < 3; ++i) {
    p.Line(7 + 7 * i, 10, 10 + 7 * i, 14, kInk);
    p.Line(10 + 7 * i, 14, 7 + 7 * i, 20, kInk);
    p.Line(7 + 7 * i, 20, 11 + 7 * i, 22, kInk);
  }
}

}  // namespace

void DrawWallDecorationArt(int id, bool front, Canvas& c) {
  Pen p{c};
  switch (id) {
    case 1: Alcove(p); break;
    case 2: Fountain(p); break;
    case 3: Altar(p); break;
    case kLeverUpDecoration: Lever(p, true); break;
    case kKeyholeDecoration: Keyhole(p); break;
    case kTorchHolderDecoration: TorchHolder(p); break;
    case kMirrorDecoration: Mirror(p); break;
    case kLeverDownDecoration: Lever(p, false); break;
    case kWallButtonDecoration: WallButton(p); break;
    default: {
      // The rest: the ordinary fittings of a dungeon's walls, in turn.
      static void (*const kFittings[])(Pen&) = {Grate, Cracks, Chain, Skull, Moss, Banner, Ring, Plaque};
      kFittings[id % 8](p);
      break;
    }
  }
  if (!front) {  // seen edge-on: a shade darker, as the side walls are
    static const int kShade[16] = {kInk, kMaroon, kForest, kBlue, kInk, kGrey1, kGrey2, kGrey3,
                                   kGrey4, 9, kClear, kForest, kMaroon, kMaroon, kForest, kBlue};
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) c.Pixel(x, y, kShade[c.ColourAt(x, y)]);
  }
}

void DrawFloorDecorationArt(int id, Canvas& c) {
  Pen p{c};
  switch (id) {
    case 0:  // a puddle
      p.Oval(16, 16, 15, 14, kSea);
      p.Oval(13, 13, 6, 5, kBlue);
      break;
    case 1:  // moss
      for (int i = 0; i < 5; ++i) p.Oval(5 + 5.5 * i, 12 + (i % 2) * 8, 4, 8, i % 2 ? kForest : kGreen);
      break;
    case 2:  // bones
      for (double d = -1; d <= 1; d += 1) {
        p.Line(2, 10 + d, 28, 26 + d, kLight);
        p.Line(6, 28 + d, 26, 6 + d, kLight);
      }
      for (double x : {2.0, 28.0, 6.0, 26.0}) p.Oval(x, x == 2 ? 10 : x == 28 ? 26 : x == 6 ? 28 : 6, 2, 3, kLight);
      p.Oval(16, 16, 5, 8, kLight);
      break;
    case 3:  // a drain
      p.Oval(16, 16, 14, 14, kInk);
      for (int i = 0; i < 4; ++i) p.Line(6 + 6 * i, 4, 6 + 6 * i, 28, kGrey3);
      break;
    case kPressurePadDecoration:  // a raised stone plate, its edge lit and its foot in shadow
      p.Fill(4, 2, 28, 30, kGrey4);
      p.Fill(4, 24, 28, 31, kGrey1);
      p.Fill(4, 2, 28, 6, kLight);
      p.Frame(4, 2, 28, 31, kInk);
      break;
    case kRuneCircleDecoration:  // a circle of glowing runes
      p.Oval(16, 16, 15, 15, kSea, false);
      p.Oval(16, 16, 11, 11, kSea, false);
      for (int i = 0; i < 6; ++i) {
        const double a = i * 1.0472;
        p.Oval(16 + 13 * std::cos(a), 16 + 13 * std::sin(a), 1.5, 2.5, kLight);
      }
      break;
    case 6:  // rubble
      for (int i = 0; i < 6; ++i) p.Oval(5 + 4.5 * i, 14 + (i * 7) % 12, 3 + i % 2, 4, i % 2 ? kGrey2 : kGrey3);
      break;
    case 7:  // a grate in the floor
      p.Fill(4, 4, 28, 28, kInk);
      for (int i = 0; i < 5; ++i) p.Fill(5 + 5 * i, 4, 6 + 5 * i, 28, kGrey3);
      p.Frame(4, 4, 28, 28, kGrey3);
      break;
    default:  // a round stone plate
      p.Oval(16, 16, 14, 13, kGrey4);
      p.Oval(16, 19, 14, 10, kGrey1, false);
      p.Oval(16, 14, 9, 7, kGrey5, false);
      break;
  }
}

void DrawDoorButtonArt(Canvas& c) {
  Pen p{c};
  p.Fill(4, 4, 28, 28, kGrey2);
  p.Frame(4, 4, 28, 28, kInk);
  p.Oval(16, 16, 7, 7, kRed);
  p.Oval(16, 16, 7, 7, kMaroon, false);
  p.Oval(14, 14, 2, 2, kLight);
}

void DrawFieldPatternArt(Canvas& c) {
  // Sparks of blue, sea-blue and white over the view behind (colour 10 is
  // seen through): the view cycles the pattern, so the field shimmers.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const unsigned h = (static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u) ^ 0x5bd1e995u;
      const unsigned v = (h ^ (h >> 13)) * 1274126177u >> 24;
      const int colour = v < 20 ? kLight : v < 70 ? kSea : v < 110 ? kBlue : kClear;
      c.Pixel(x, y, colour);
    }
}

}  // namespace builder

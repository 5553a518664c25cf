#include "builder/creature_art.h"
#include "builder/pen.h"

#include <algorithm>
#include <cmath>

#include "builder/demo_art.h"

namespace builder {

namespace {

// In the view colour 0 is black, 9 belongs to the level's creature maps and
// 10 is transparent; the lightest grey stands for white.
constexpr int kInk = 0, kLight = kGrey5;


enum class Design { kSlime, kRat, kSkeleton, kSpider, kEye, kKnight, kBat, kSerpent, kThief, kMage, kGhost };

// The demo's creature types by the part they play: the spitters and
// archers (1) are serpents, the thief (2) a hooded cutpurse, the levitating
// biters that see in the dark (3) bats, the guards (4) knights, the hunter
// (9) a spider, the caster (14) a robed mage, the one fire does not burn
// (20) a skeleton, the immaterial one (21) a ghost and the fire-spitting
// droppers (24) slimes. Types the demo does not use take the six designs in
// turn.
Design DesignOf(int record) {
  switch (record) {
    case 1: return Design::kSerpent;
    case 2: return Design::kThief;
    case 3: return Design::kBat;
    case 4: return Design::kKnight;
    case 9: return Design::kSpider;
    case 14: return Design::kMage;
    case 20: return Design::kSkeleton;
    case 21: return Design::kGhost;
    case 24: return Design::kSlime;
    default: break;
  }
  static const Design kTurn[6] = {Design::kSlime, Design::kRat, Design::kSkeleton, Design::kSpider, Design::kEye, Design::kKnight};
  return kTurn[record % 6];
}

void Slime(Pen& p, bool side, bool attack) {
  p.Oval(16, 23, 15, 9, kGreen);
  p.Oval(16, 19, 11, 10, kForest);
  p.Oval(16, 24, 14, 4, kGreen);
  for (double x : {6.0, 14.0, 24.0}) p.Oval(x, 30, 2, 2, kForest);  // drips
  const double e = side ? 22 : 11;
  p.Oval(e, 15, 3, 3, kLight);
  p.Oval(e + 1, 15, 1, 1, kInk);
  if (!side) {
    p.Oval(21, 15, 3, 3, kLight);
    p.Oval(22, 15, 1, 1, kInk);
  }
  if (attack) {  // a gaping mouth with a glob of fire
    p.Oval(16, 23, 7, 4, kInk);
    p.Oval(16, 23, 4, 2, kRed);
  } else {
    p.Line(11, 23, 21, 23, kInk);
  }
}

void Rat(Pen& p, bool side, bool attack) {
  if (side) {
    p.Oval(15, 21, 12, 8, kGrey3);
    p.Oval(27, 18, 5, 4, kGrey3);
    p.Oval(25, 12, 2, 3, kGrey4);
    p.Line(3, 22, 0, 31, kMaroon);
    p.Oval(28, 16, 1, 1, kRed);
    p.Fill(8, 27, 10, 31, kGrey4);
    p.Fill(20, 27, 22, 31, kGrey4);
    if (attack) p.Fill(29, 20, 31, 23, kLight);
    return;
  }
  p.Oval(16, 21, 12, 10, kGrey3);
  p.Oval(8, 8, 4, 4, kGrey4);
  p.Oval(24, 8, 4, 4, kGrey4);
  p.Oval(16, 15, 8, 7, kGrey3);
  p.Oval(12, 14, 2, 2, kRed);
  p.Oval(20, 14, 2, 2, kRed);
  p.Oval(16, 19, 2, 2, kMaroon);
  if (attack) p.Fill(13, 22, 19, 26, kLight);
}

void Skeleton(Pen& p, bool side, bool attack) {
  p.Oval(side ? 18 : 16, 5, 5, 5, kLight);  // the skull
  if (!side) {
    p.Oval(14, 5, 1, 1, kInk);
    p.Oval(18, 5, 1, 1, kInk);
  } else {
    p.Oval(21, 5, 1, 1, kInk);
  }
  p.Fill(14, 9, 18, 10, kLight);               // the jaw
  p.Fill(15, 10, 17, 22, kLight);              // the spine
  for (int i = 0; i < 4; ++i) p.Line(10, 12 + 2.5 * i, 22, 12 + 2.5 * i, kLight);  // ribs
  p.Fill(11, 21, 21, 23, kLight);              // the pelvis
  p.Thick(12, 23, 10, 31, kLight);
  p.Thick(20, 23, 22, 31, kLight);
  p.Thick(10, 12, attack ? 6 : 7, attack ? 3 : 22, kLight);
  p.Thick(22, 12, attack ? 28 : 25, attack ? 2 : 22, kLight);
  if (attack) p.Fill(27, 0, 29, 14, kGrey4);   // a raised blade
  else p.Fill(24, 16, 26, 31, kGrey4);         // a blade held low
}

void Spider(Pen& p, bool side, bool attack) {
  for (int i = 0; i < 4; ++i) {
    const double y = 8 + 6 * i;
    p.Thick(16, 18, 4, y - 4, kInk);
    p.Line(4, y - 4, 1, y + 4, kInk);
    p.Thick(16, 18, 28, y - 4, kInk);
    p.Line(28, y - 4, 31, y + 4, kInk);
  }
  p.Oval(16, side ? 20 : 19, 9, 8, kGrey1);
  p.Oval(16, 20, 4, 3, kRed);                   // the mark on its back
  p.Oval(side ? 24 : 16, 12, 5, 4, kGrey2);
  if (!side) {
    for (double x : {13.0, 15.0, 17.0, 19.0}) p.Oval(x, 11, 0.6, 0.6, kRed);
  } else {
    p.Oval(26, 11, 1, 1, kRed);
  }
  if (attack) {  // fangs bared
    p.Line(14, 15, 13, 20, kLight);
    p.Line(18, 15, 19, 20, kLight);
  }
}

void Eye(Pen& p, bool side, bool attack) {
  p.Oval(16, 15, 14, 13, kMaroon);
  p.Oval(side ? 22 : 16, 15, side ? 5 : 9, 8, kLight);
  p.Oval(side ? 24 : 16, 15, 3, 4, attack ? kRed : kBlue);
  p.Oval(side ? 24 : 16, 15, 1, 1, kInk);
  for (int i = 0; i < 3; ++i) p.Line(10 + 6 * i, 27, 8 + 6 * i, 31, kMaroon);
}

void Knight(Pen& p, bool side, bool attack) {
  p.Oval(16, 5, 5, 5, kGrey4);                       // the helm
  p.Fill(side ? 17 : 12, 4, side ? 21 : 20, 5, kInk);  // its slit
  p.Fill(15, 0, 17, 1, kRed);                        // the plume
  p.Fill(9, 10, 23, 22, kGrey3);                     // the breastplate
  p.Fill(9, 10, 23, 11, kGrey4);
  p.Fill(10, 20, 22, 22, kRust);                     // the belt
  p.Fill(10, 22, 14, 31, kGrey4);
  p.Fill(18, 22, 22, 31, kGrey4);
  if (!side) p.Oval(6, 18, 4, 7, kMaroon);           // the shield
  if (attack) {
    p.Thick(24, 12, 30, 0, kLight);
    p.Fill(22, 11, 26, 13, kOlive);
  } else {
    p.Thick(25, 10, 25, 30, kLight);
    p.Fill(23, 10, 27, 11, kOlive);
  }
}

void Bat(Pen& p, bool side, bool attack) {
  const double lift = attack ? -4 : 0;
  if (side) {  // wings folded up and back
    p.Triangle(14, 14, 4, 2 + lift, 2, 20, kGrey1);
    p.Oval(18, 16, 6, 5, kGrey2);
    p.Oval(24, 13, 3, 3, kGrey2);
    p.Oval(25, 12, 1, 1, kRed);
    p.Line(18, 21, 17, 25, kGrey3);
    return;
  }
  p.Triangle(13, 13, 0, 4 + lift, 2, 22, kGrey1);   // the wings, their ribs lighter
  p.Triangle(19, 13, 32, 4 + lift, 30, 22, kGrey1);
  p.Line(13, 14, 1, 6 + lift, kGrey3);
  p.Line(19, 14, 31, 6 + lift, kGrey3);
  p.Oval(16, 16, 5, 7, kGrey2);                     // the body
  p.Triangle(12, 10, 13, 4, 15, 9, kGrey2);         // ears
  p.Triangle(20, 10, 19, 4, 17, 9, kGrey2);
  p.Oval(14, 12, 1, 1, kRed);
  p.Oval(18, 12, 1, 1, kRed);
  if (attack) {
    p.Oval(16, 17, 2, 2, kInk);
    p.Line(15, 17, 15, 19, kLight);
    p.Line(17, 17, 17, 19, kLight);
  }
  p.Line(14, 23, 13, 27, kGrey3);
  p.Line(18, 23, 19, 27, kGrey3);
}

void Serpent(Pen& p, bool side, bool attack) {
  // Coils on the floor, the neck reared up, a hood behind the head.
  p.Oval(16, 27, 14, 4, kForest);
  p.Oval(16, 26, 10, 3, kGreen);
  const double hx = side ? 22 : 16;
  p.Thick(16, 25, hx, 10, kGreen);
  p.Thick(15, 25, hx - 1, 10, kGreen);
  p.Oval(hx, 10, side ? 4 : 7, 6, kForest);  // the hood
  p.Oval(hx + (side ? 2 : 0), 8, 3, 3, kGreen);
  if (side) {
    p.Oval(hx + 3, 7, 1, 1, kRed);
  } else {
    p.Oval(hx - 1.5, 7, 1, 1, kRed);
    p.Oval(hx + 1.5, 7, 1, 1, kRed);
  }
  if (attack) {  // the jaws wide and venom flying
    p.Oval(hx + (side ? 4 : 0), 11, 2, 2, kInk);
    p.Oval(hx + (side ? 8 : 0), side ? 11 : 15, 1.5, 1.5, kOlive);
  } else {
    p.Line(hx + (side ? 4 : 0), 11, hx + (side ? 6 : 0), 13, kRed);  // the tongue
  }
}

void Thief(Pen& p, bool side, bool attack) {
  p.Triangle(16, 2, 6, 31, 26, 31, kGrey2);       // the cloak
  p.Line(16, 12, 16, 31, kGrey1);
  p.Oval(16, 8, 6, 6, kGrey2);                    // the hood
  p.Oval(side ? 18 : 16, 9, 4, 4, kInk);          // the shadowed face
  if (side) {
    p.Oval(20, 9, 0.8, 0.8, kOlive);
  } else {
    p.Oval(14.5, 9, 0.8, 0.8, kOlive);
    p.Oval(17.5, 9, 0.8, 0.8, kOlive);
  }
  p.Fill(14, 18, 18, 20, kRust);                  // the belt and its purse
  p.Oval(19, 22, 2, 2, kOlive);
  if (attack) {  // a snatching hand with a dagger
    p.Thick(22, 16, 29, 12, kGrey2);
    p.Fill(29, 6, 30, 12, kLight);
  } else {
    p.Thick(10, 16, 8, 24, kGrey2);
    p.Fill(7, 24, 8, 28, kLight);
  }
  p.Fill(12, 29, 14, 31, kInk);
  p.Fill(18, 29, 20, 31, kInk);
}

void Mage(Pen& p, bool side, bool attack) {
  p.Triangle(16, 8, 7, 31, 25, 31, kSea);  // the robe
  p.Triangle(16, -2, 11, 7, 21, 7, kBlue);                       // the pointed hat
  p.Fill(10, 6, 22, 7, kBlue);
  p.Oval(side ? 18 : 16, 9, 3, 3, kRust);                        // the face
  p.Triangle(13, 11, 19, 11, 16, 20, kLight);                    // the beard
  if (!side) {
    p.Oval(15, 9, 0.6, 0.6, kInk);
    p.Oval(17, 9, 0.6, 0.6, kInk);
  }
  p.Fill(15, 18, 17, 31, kOlive);                                // the robe's trim
  // The staff with its glowing head; raised and flaring when casting.
  const double top = attack ? 0 : 6;
  p.Thick(26, top, 26, 31, kRust);
  p.Oval(26, top, attack ? 4 : 2, attack ? 4 : 2, attack ? kRed : kSea);
  if (attack) p.Oval(26, top, 2, 2, kOlive);
  p.Thick(22, 16, 26, top + 8, kBlue);                           // the arm
}

void Ghost(Pen& p, bool side, bool attack) {
  // A pale shroud with a ragged hem, hollow eyes; its arms reach out to strike.
  p.Oval(16, 12, 10, 11, kGrey4);
  p.Fill(6, 12, 26, 26, kGrey4);
  for (int i = 0; i < 5; ++i) p.Triangle(6 + 4 * i, 26, 10 + 4 * i, 26, 8 + 4 * i, 31, kGrey4);
  p.Oval(16, 10, 7, 7, kLight);
  const double ex = side ? 20 : 13;
  p.Oval(ex, 10, 2, 3, kInk);
  if (!side) p.Oval(19, 10, 2, 3, kInk);
  p.Oval(side ? 21 : 16, 17, 2, attack ? 3 : 1, kInk);
  if (attack) {
    p.Thick(6, 14, 0, 8, kGrey4);
    p.Thick(26, 14, 31, 8, kGrey4);
  }
}

// The backs: what a party sees of a creature that walks away.
void SerpentBack(Pen& p) {
  p.Oval(16, 27, 14, 4, kForest);
  p.Oval(16, 26, 10, 3, kGreen);
  p.Thick(16, 25, 16, 10, kGreen);
  p.Thick(15, 25, 15, 10, kGreen);
  p.Oval(16, 10, 7, 6, kForest);  // the hood from behind, with its markings
  for (double y : {8.0, 11.0}) p.Line(12, y, 20, y, kOlive);
  p.Line(3, 28, 0, 24, kGreen);   // the tail's tip
}

void ThiefBack(Pen& p) {
  p.Triangle(16, 2, 6, 31, 26, 31, kGrey2);  // the cloak, the hood up
  p.Oval(16, 8, 6, 6, kGrey2);
  p.Line(16, 3, 16, 31, kGrey1);
  p.Fill(10, 14, 22, 16, kRust);             // the strap of a sack
  p.Oval(21, 20, 4, 5, kMaroon);             // the sack of what it stole
  p.Fill(12, 29, 14, 31, kInk);
  p.Fill(18, 29, 20, 31, kInk);
}

void BatBack(Pen& p) {
  p.Triangle(13, 13, 0, 4, 2, 22, kGrey1);
  p.Triangle(19, 13, 32, 4, 30, 22, kGrey1);
  p.Line(13, 14, 1, 6, kGrey2);
  p.Line(19, 14, 31, 6, kGrey2);
  p.Oval(16, 16, 5, 7, kGrey1);               // the furred back, no face
  p.Triangle(12, 10, 13, 4, 15, 9, kGrey1);
  p.Triangle(20, 10, 19, 4, 17, 9, kGrey1);
  p.Line(14, 23, 13, 27, kGrey2);
  p.Line(18, 23, 19, 27, kGrey2);
}

void KnightBack(Pen& p) {
  p.Oval(16, 5, 5, 5, kGrey4);
  p.Fill(15, 0, 17, 4, kRed);                 // the plume hangs down the back
  p.Fill(9, 10, 23, 22, kGrey3);
  p.Fill(15, 10, 17, 22, kGrey2);             // the backplate's ridge
  p.Fill(10, 20, 22, 22, kRust);
  p.Fill(10, 22, 14, 31, kGrey4);
  p.Fill(18, 22, 22, 31, kGrey4);
  p.Oval(26, 17, 4, 7, kMaroon);              // the shield slung on the other arm
  p.Thick(6, 10, 6, 30, kLight);              // the blade, point down
}

void MageBack(Pen& p) {
  p.Triangle(16, 8, 7, 31, 25, 31, kSea);
  p.Triangle(16, -2, 11, 7, 21, 7, kBlue);
  p.Fill(10, 6, 22, 7, kBlue);
  p.Oval(16, 9, 3, 3, kBlue);                 // the hat's back, no face
  p.Line(16, 10, 16, 31, kBlue);
  p.Thick(6, 6, 6, 31, kRust);                // the staff in the other hand
  p.Oval(6, 6, 2, 2, kSea);
}

void SkeletonBack(Pen& p) {
  p.Oval(16, 5, 5, 5, kLight);               // the skull from behind
  p.Fill(15, 9, 17, 22, kLight);              // the spine, the ribs curving forward
  for (int i = 0; i < 4; ++i) {
    p.Line(15, 12 + 2.5 * i, 10, 13 + 2.5 * i, kLight);
    p.Line(17, 12 + 2.5 * i, 22, 13 + 2.5 * i, kLight);
  }
  for (double x : {11.0, 21.0}) p.Oval(x, 11, 2, 2, kLight);  // the shoulder blades
  p.Fill(11, 21, 21, 23, kLight);
  p.Thick(12, 23, 10, 31, kLight);
  p.Thick(20, 23, 22, 31, kLight);
  p.Thick(10, 12, 7, 22, kLight);
  p.Thick(22, 12, 25, 22, kLight);
  p.Fill(6, 16, 8, 31, kGrey4);
}

}  // namespace

void DrawCreatureArt(int record, int view, Canvas& c) {
  Pen p{c};
  const bool attack = view == 2, side = view == 1;
  if (view == 3) {
    switch (DesignOf(record)) {
      case Design::kSerpent: SerpentBack(p); return;
      case Design::kThief: ThiefBack(p); return;
      case Design::kBat: BatBack(p); return;
      case Design::kKnight: KnightBack(p); return;
      case Design::kMage: MageBack(p); return;
      case Design::kSkeleton: SkeletonBack(p); return;
      default: break;  // the same from behind
    }
  }
  switch (DesignOf(record)) {
    case Design::kSlime: Slime(p, side, attack); break;
    case Design::kRat: Rat(p, side, attack); break;
    case Design::kSkeleton: Skeleton(p, side, attack); break;
    case Design::kSpider: Spider(p, side, attack); break;
    case Design::kEye: Eye(p, side, attack); break;
    case Design::kKnight: Knight(p, side, attack); break;
    case Design::kBat: Bat(p, side, attack); break;
    case Design::kSerpent: Serpent(p, side, attack); break;
    case Design::kThief: Thief(p, side, attack); break;
    case Design::kMage: Mage(p, side, attack); break;
    case Design::kGhost: Ghost(p, side, attack); break;
  }
}

}  // namespace builder

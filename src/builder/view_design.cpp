#include "builder/view_design.h"

#include <algorithm>
#include <cmath>

#include "builder/demo_layout.h"

namespace builder::view {

namespace {

constexpr int kW = 224, kH = 136;
constexpr int kTop[5] = {-61, 0, 17, 25, 30};
constexpr int kBottom[5] = {194, 110, 87, 75, 70};
// Left lane edges X = -2.5, -1.5, -0.5 at each boundary; the right edges
// mirror them (x(+X) = 224 - x(-X)).
constexpr int kLeftEdge[5][3] = {{-500, -277, -71}, {-450, -128, 32}, {-143, -41, 61}, {-75, 0, 75}, {-37, 23, 82}};

int Edge(int k, double X) {
  // X one of -2.5 ... 2.5
  const int i = static_cast<int>(std::lround(X + 2.5));  // 0..5
  return i < 3 ? kLeftEdge[k][i] : kW - kLeftEdge[k][5 - i];
}
double HalfLane(int k) { return Edge(k, 0.5) - 112.0; }

// Floor coordinates of a view pixel: lane position X (0 the middle lane's
// centre, 1 a square) and depth zq (0 the party's square's near face, 1 the
// next boundary). False above the floor's last boundary.
bool FloorAt(int x, int y, double* X, double* zq) {
  const double yy = y + 0.5;
  for (int k = 0; k < 4; ++k)
    if (yy <= kBottom[k] && (yy >= kBottom[k + 1] || (k == 3 && yy > 48))) {
      const double t = (kBottom[k] - yy) / (kBottom[k] - kBottom[k + 1]);
      *zq = k + t;
      const double hw = HalfLane(k) + t * (HalfLane(k + 1) - HalfLane(k));
      *X = (x + 0.5 - 112) / (2 * hw);
      return true;
    }
  return false;
}

bool CeilingAt(int x, int y, double* X, double* zq) {
  const double yy = y + 0.5;
  for (int k = 0; k < 4; ++k)
    if (yy >= kTop[k] && yy <= kTop[k + 1]) {
      const double t = (yy - kTop[k]) / (kTop[k + 1] - kTop[k]);
      *zq = k + t;
      const double hw = HalfLane(k) + t * (HalfLane(k + 1) - HalfLane(k));
      *X = (x + 0.5 - 112) / (2 * hw);
      return true;
    }
  return false;
}

double Frac(double v) { return v - std::floor(v); }

// Flagstones (the floor, and the ceiling's stones): two rows of slabs to a
// square, each row's joints shifted against the next (so that a mirrored
// plane shows), each slab one of the two colours by a fixed scatter; the
// joints are the line colour.
int FlagstoneColour(double X, double zq, int a, int b, int line, double lineWidthX, double lineWidthZ) {
  const double across = X + 0.5, along = zq * 2;
  const int row = static_cast<int>(std::floor(along));
  const double shift = (row & 1) ? 0.3 : 0.0;
  const double fx = Frac(across * 2 + shift), fz = Frac(along);
  if (fx < lineWidthX * 2 || fx > 1 - lineWidthX * 2 || fz < lineWidthZ * 2 || fz > 1 - lineWidthZ * 2) return line;
  const int column = static_cast<int>(std::floor(across * 2 + shift));
  const unsigned h = static_cast<unsigned>(row * 73 + column * 151 + 7) * 2654435761u;
  return (h >> 13) % 3 == 0 ? b : a;
}

enum class Shape { kPit, kHiddenPit, kStairsDown, kStairsUp, kStairsSide };

struct Footprint {
  Shape shape;
  int depth, lateral;
  bool leftHalf;
};

// The colour of a footprint at a view pixel, -1 outside it.
int FootprintColour(const Footprint& f, int x, int y) {
  double X, zq;
  const bool onFloor = FloorAt(x, y, &X, &zq);
  const double lx = onFloor ? X - f.lateral : 9, lz = onFloor ? zq - f.depth : 9;
  if (f.leftHalf && lx > 0) return -1;
  switch (f.shape) {
    case Shape::kPit:
    case Shape::kHiddenPit: {
      if (std::fabs(lx) > 0.42 || lz < 0.08 || lz > 0.92) return -1;
      const bool rim = std::fabs(lx) > 0.34 || lz < 0.16 || lz > 0.84;
      if (f.shape == Shape::kHiddenPit) return rim && (static_cast<int>(lx * 40 + lz * 40) & 1) ? kPitRim : -1;
      return rim ? kPitRim : kPitHole;
    }
    case Shape::kStairsDown:
    case Shape::kStairsSide:
      if (std::fabs(lx) > 0.45 || lz < 0.05 || lz > 0.95) return -1;
      if (f.shape == Shape::kStairsDown) return Frac(lz * 5) < 0.18 ? kStairEdge : kStairs;
      return Frac((lx + 0.5) * 5) < 0.18 ? kStairEdge : kStairs;
    case Shape::kStairsUp: {
      if (onFloor && std::fabs(lx) <= 0.45 && lz >= 0.05 && lz <= 0.95) return Frac(lz * 5) < 0.18 ? kStairEdge : kStairs;
      // The flight rising at the far boundary.
      const int k = f.depth + 1;
      const double laneX = (x + 0.5 - 112) / (2 * HalfLane(k)) - f.lateral;
      if (f.leftHalf && laneX > 0) return -1;
      const double bottom = kBottom[k], top = kBottom[k] - 0.7 * (kBottom[k] - kTop[k]);
      if (std::fabs(laneX) > 0.45 || y + 0.5 < top || y + 0.5 > bottom) return -1;
      return Frac((bottom - (y + 0.5)) / (bottom - top) * 5) < 0.15 ? kStairEdge : kStairs;
    }
  }
  return -1;
}

struct Box {
  int x1 = kW, x2 = -1, y1 = kH, y2 = -1;
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};

Box BoxOf(const Footprint& f) {
  // Hidden pits take the box of the pit they stand for.
  Footprint g = f;
  if (g.shape == Shape::kHiddenPit) g.shape = Shape::kPit;
  Box b;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (FootprintColour(g, x, y) >= 0) {
        b.x1 = std::min(b.x1, x);
        b.x2 = std::max(b.x2, x);
        b.y1 = std::min(b.y1, y);
        b.y2 = std::max(b.y2, y);
      }
  return b;
}

struct FootprintItem {
  int item;
  Footprint f;
};
const FootprintItem kFootprints[] = {
    {49, {Shape::kPit, 3, -1, false}},        {50, {Shape::kPit, 3, 0, false}},
    {51, {Shape::kPit, 2, -1, false}},        {52, {Shape::kPit, 2, 0, false}},
    {53, {Shape::kPit, 1, -1, false}},        {54, {Shape::kPit, 1, 0, false}},
    {55, {Shape::kPit, 0, -1, false}},        {56, {Shape::kPit, 0, 0, false}},
    {57, {Shape::kHiddenPit, 2, -1, false}},  {58, {Shape::kHiddenPit, 2, 0, false}},
    {59, {Shape::kHiddenPit, 1, -1, false}},  {60, {Shape::kHiddenPit, 1, 0, false}},
    {61, {Shape::kHiddenPit, 0, -1, false}},  {62, {Shape::kHiddenPit, 0, 0, false}},
    {90, {Shape::kStairsUp, 3, -1, false}},   {91, {Shape::kStairsUp, 3, 0, false}},
    {92, {Shape::kStairsUp, 2, -1, false}},   {93, {Shape::kStairsUp, 2, 0, false}},
    {94, {Shape::kStairsUp, 1, -1, false}},   {95, {Shape::kStairsUp, 1, 0, false}},
    {96, {Shape::kStairsUp, 0, 0, true}},     {97, {Shape::kStairsDown, 3, -1, false}},
    {98, {Shape::kStairsDown, 3, 0, false}},  {99, {Shape::kStairsDown, 2, -1, false}},
    {100, {Shape::kStairsDown, 2, 0, false}}, {101, {Shape::kStairsDown, 1, -1, false}},
    {102, {Shape::kStairsDown, 1, 0, false}}, {103, {Shape::kStairsDown, 0, 0, true}},
    {104, {Shape::kStairsSide, 2, -1, false}}, {105, {Shape::kStairsSide, 1, -1, false}},
    {106, {Shape::kStairsSide, 1, -1, false}}, {107, {Shape::kStairsSide, 0, -1, false}},
};

const FootprintItem* FootprintOf(int item) {
  for (const FootprintItem& f : kFootprints)
    if (f.item == item) return &f;
  return nullptr;
}

// The three wall rows: element, boundary, content start, side and front widths.
struct WallRow {
  int item, k, start, side, front;
};
const WallRow kWallRows[3] = {{77 + 11, 3, 14, 7, 75}, {77 + 10, 2, 3, 14, 102}, {77 + 9, 1, 19, 29, 160}};

const WallRow* WallRowOf(int item) {
  for (const WallRow& r : kWallRows)
    if (r.item == item) return &r;
  return nullptr;
}

// A side face of a wall between boundaries k and k + 1 at the lane edge X =
// -0.5 or -1.5, seen at screen column x: its top and bottom rows.
void SideFaceRows(int k, double X, int x, double* top, double* bottom) {
  const int xa = Edge(k, X), xb = Edge(k + 1, X);
  const double t = (x + 0.5 - xa) / (xb - xa);
  *top = kTop[k] + t * (kTop[k + 1] - kTop[k]);
  *bottom = kBottom[k] + t * (kBottom[k + 1] - kBottom[k]);
}

// Paints screen column x of a left wall's side face into picture column c,
// the picture's row 0 being screen row `row0`.
void PaintSide(Canvas& c, int column, int k, double X, int x, int row0) {
  double top, bottom;
  SideFaceRows(k, X, x, &top, &bottom);
  const int y1 = std::max(0, static_cast<int>(std::ceil(top - 0.5))), y2 = std::min(kH - 1, static_cast<int>(std::floor(bottom - 0.5)));
  const double t = (x + 0.5 - Edge(k, X)) / (Edge(k + 1, X) - Edge(k, X));
  for (int y = y1; y <= y2; ++y) {
    const double f = (y + 0.5 - top) / (bottom - top);
    // Six courses of bricks, the joints of each course between the next's.
    const int course = static_cast<int>(std::floor(f * 6));
    const double joint = Frac(t * 2 + (course & 1 ? 0.5 : 0.0));
    const bool mortar = Frac(f * 6) < 0.1 || joint < 0.04 || joint > 0.96;
    c.Pixel(column, y - row0, mortar ? kSideMortar : kSideWall);
  }
}

void PaintFront(Canvas& c, int x0, int width, int height) {
  const int bh = std::max(3, height / 6), bw = std::max(6, width / 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int row = y / bh;
      const int shift = row % 2 ? bw / 2 : 0;
      const bool mortar = y % bh == 0 || (x + shift) % bw == 0;
      c.Pixel(x0 + x, y, mortar ? kMortar : kFrontWall);
    }
}

// The door frames. A door face-on at depth d (1-3) stands in the front face
// of its square (boundary d) between two posts, bottom-aligned with the face
// and as wide as the face leaves beside the door; the lintel sits above the
// door's middle. Elements: 1, 2, 3 the posts at depths 1, 2, 3 (the right post
// is the left one mirrored); 5, 6 the lintels at depths 1 and 2; 4 the inner
// post of a door beside the lane at depth 3; 0 the frame beside the party
// standing in a doorway.
struct FramePiece {
  int element;
  int width, height;  // of the piece inside its picture (from its top left)
};

int DoorWidth(int depth) { return DoorPieceSize(3 - depth).w; }
int PostWidth(int depth) { return (Edge(depth, 0.5) - Edge(depth, -0.5) - DoorWidth(depth)) / 2; }

FramePiece FramePieceOf(int element) {
  const Size s = WallElementSize(element);
  switch (element) {
    case 1: return {1, PostWidth(1), s.h};
    case 2: return {2, PostWidth(2), s.h};
    case 3: return {3, PostWidth(3), s.h};
    case 4: return {4, PostWidth(3), WallElementSize(3).h};  // as tall as the posts ahead
    case 0: return {0, 16, s.h};
    default: return {element, s.w, s.h};  // the lintels fill their pictures
  }
}

void PaintDoorFrame(Canvas& c, int item) {
  const FramePiece f = FramePieceOf(item - 77);
  const bool lintel = f.element == 5 || f.element == 6;
  const int w = std::min(f.width, c.width), h = std::min(f.height, c.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int colour = kFrame;
      if (x == 0 || x == w - 1 || y == 0 || (lintel && y == h - 1)) colour = kFrameEdge;
      else if (lintel ? y == 1 : x == w - 2) colour = kFrameLight;  // the edge that catches the light
      else if (lintel ? (x == w / 2 && y > 2) : (w >= 8 && x == w / 2 && y % 12 == 6)) colour = lintel ? kFrameEdge : kFrameBolt;
      c.Pixel(x, y, colour);
    }
}

}  // namespace

bool DesignedSize(int item, int* width, int* height) {
  if (item == 75) { *width = 224; *height = 70; return true; }
  if (item == 76) { *width = 224; *height = 29; return true; }
  if (item >= 77 && item <= 89) {
    const Size s = WallElementSize(item - 77);
    *width = s.w;
    *height = s.h;
    return true;
  }
  if (const FootprintItem* f = FootprintOf(item)) {
    const Box b = BoxOf(f->f);
    *width = std::max(1, b.Width());
    *height = std::max(1, b.Height());
    return true;
  }
  return false;
}

void DrawDesigned(int item, Canvas& c) {
  if (item == 75) {
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        double X = 0, zq = 0;
        FloorAt(x, y + 66, &X, &zq);
        c.Pixel(x, y, FlagstoneColour(X, zq, kFloorA, kFloorB, kFloorLine, 0.012, 0.02));
      }
    return;
  }
  if (item == 76) {
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        double X = 0, zq = 0;
        CeilingAt(x, y, &X, &zq);
        c.Pixel(x, y, FlagstoneColour(X, zq, kCeilingA, kCeilingB, kCeilingLine, 0.012, 0.02));
      }
    return;
  }
  if (const WallRow* r = WallRowOf(item)) {
    const int height = kBottom[r->k] - kTop[r->k] + 1;
    // [left side of a wall on the right][front][right side of a wall on the left]
    for (int j = 0; j < r->side; ++j) {
      PaintSide(c, r->start + r->side + r->front + j, r->k, -0.5, Edge(r->k, -0.5) + j, kTop[r->k]);
    }
    for (int j = 0; j < r->side; ++j)  // the mirror image of the right side
      for (int y = 0; y < height; ++y) {
        const int from = r->start + r->side + r->front + (r->side - 1 - j);
        // Read back what was painted: planar pixel of the canvas.
        const int g = from / 16, bit = 15 - from % 16;
        int colour = 0;
        for (int p = 0; p < 4; ++p) {
          const uint8_t* w = c.bitmap.data() + static_cast<size_t>(y) * c.stride + 8 * g + 2 * p;
          colour |= (((w[0] << 8 | w[1]) >> bit) & 1) << p;
        }
        c.Pixel(r->start + j, y, colour);
      }
    PaintFront(c, r->start + r->side, r->front, height);
    return;
  }
  if (item == 77 + 12) {  // the far left side face, two lanes out
    for (int j = 0; j < c.width; ++j) PaintSide(c, j, 3, -1.5, 7 + j, 27);
    return;
  }
  if (item == 77 + 8 || item == 77 + 7) {  // the walls beside the party
    for (int j = 0; j < 32; ++j) PaintSide(c, item == 85 ? j : 31 - j, 0, -0.5, j, 0);
    return;
  }
  if (item >= 77 && item <= 83) {
    PaintDoorFrame(c, item);
    return;
  }
  if (const FootprintItem* f = FootprintOf(item)) {
    const Box b = BoxOf(f->f);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int colour = FootprintColour(f->f, b.x1 + x, b.y1 + y);
        if (colour >= 0) c.Pixel(x, y, colour);
      }
  }
}

std::vector<Placement> Placements() {
  std::vector<Placement> out;
  auto rectOffset = [](int n) {
    static const int kFirst[14] = {4276, 4180, 4172, 4188, 4268, 4204, 4196, 4212, 4228, 4220, 4236, 4252, 4244, 4260};
    if (n <= 13) return kFirst[n];
    if (n <= 25) return 4452 - 8 * (n - 14);
    if (n <= 36) return 4604 - 8 * (n - 26);
    if (n <= 47) return 4692 - 8 * (n - 37);
    if (n <= 67) return 4516 - 8 * (n - 60);
    static const int k85[8] = {4164, 4156, 4108, 4116, 4124, 4132, 4140, 4148};
    if (n <= 73) return 4092 - 8 * (n - 68);
    if (n == 74) return 4100;
    return k85[n - 85];  // 85 to 92
  };
  auto add = [&](int rect, int item, int x1, int x2, int y1, int y2, int sx, bool mirrored) {
    int w = 0, h = 0;
    DesignedSize(item, &w, &h);
    out.push_back({rect, rectOffset(rect), item, x1, x2, y1, y2, BytesPerRow(w), h, sx, 0, mirrored});
  };
  // Walls.
  add(0, 89, 7, 22, 27, 75, 0, false);
  add(4, 89, kW - 1 - 22, kW - 1 - 7, 27, 75, 0, true);
  for (const WallRow& r : kWallRows) {
    const int k = r.k, top = kTop[k], bottom = kBottom[k];
    const int frontStart = r.start + r.side;
    const int leftRect = k == 3 ? 1 : k == 2 ? 5 : 8, centreRect = leftRect + 1, rightRect = leftRect + 2;
    // The wall on the left: the visible end of its front, then its side.
    const int leftFront = Edge(k, -0.5) - std::max(0, Edge(k, -1.5));
    add(leftRect, r.item, std::max(0, Edge(k, -1.5)), Edge(k + 1, -0.5) - 1, top, bottom,
        frontStart + r.front - leftFront, false);
    add(centreRect, r.item, Edge(k, -0.5), Edge(k, 0.5) - 1, top, bottom, frontStart, false);
    add(rightRect, r.item, Edge(k + 1, 0.5), std::min(kW, Edge(k, 1.5)) - 1, top, bottom, r.start, false);
  }
  add(11, 85, 0, 31, 0, kH - 1, 0, false);
  add(13, 84, kW - 32, kW - 1, 0, kH - 1, 0, false);
  // Pits, then stairs: rectangle, item, mirrored.
  struct Foot {
    int rect, item;
    bool mirrored;
  };
  static const Foot kFeet[] = {
      {14, 49, false}, {15, 50, false}, {16, 49, true}, {17, 51, false}, {18, 52, false}, {19, 51, true},
      {20, 53, false}, {21, 54, false}, {22, 53, true}, {23, 55, false}, {24, 56, false}, {25, 55, true},
      {26, 97, false}, {27, 98, false}, {28, 97, true}, {29, 99, false}, {30, 100, false}, {31, 99, true},
      {32, 101, false}, {33, 102, false}, {34, 101, true}, {35, 103, false}, {36, 103, true},
      {37, 90, false}, {38, 91, false}, {39, 90, true}, {40, 92, false}, {41, 93, false}, {42, 92, true},
      {43, 94, false}, {44, 95, false}, {45, 94, true}, {46, 96, false}, {47, 96, true},
      {60, 104, false}, {61, 104, true}, {62, 105, false}, {63, 105, true}, {64, 106, false}, {65, 106, true},
      {66, 107, false}, {67, 107, true},
  };
  for (const Foot& f : kFeet) {
    const Box b = BoxOf(FootprintOf(f.item)->f);
    const int w = b.Width(), padded = BytesPerRow(w) * 2;
    if (f.mirrored) add(f.rect, f.item, kW - 1 - b.x2, kW - 1 - b.x1, b.y1, b.y2, padded - w, true);
    else add(f.rect, f.item, b.x1, b.x2, b.y1, b.y2, 0, false);
  }
  // Door frames: a piece at x1 (left) or ending at x2 (mirrored, right),
  // bottom-aligned at row `bottom` or top-aligned at `top`.
  auto frame = [&](int rect, int element, int x1, int y1, bool mirrored) {
    const FramePiece f = FramePieceOf(element);
    const int item = 77 + element, padded = BytesPerRow(WallElementSize(element).w) * 2;
    const int x2 = x1 + f.width - 1, y2 = y1 + f.height - 1;
    if (x2 < 0 || x1 >= kW) {  // wholly outside the view: nothing is drawn
      out.push_back({rect, rectOffset(rect), item, 0, 0, 0, 0, 0, 0, 0, 0, mirrored});
      return;
    }
    add(rect, item, x1, x2, y1, y2, mirrored ? padded - f.width : 0, mirrored);
  };
  for (int depth = 1; depth <= 3; ++depth) {
    const int post = depth == 1 ? 1 : depth == 2 ? 2 : 3;
    const FramePiece p = FramePieceOf(post);
    const int y1 = kBottom[depth] - p.height + 1;
    const int left = depth == 1 ? 88 : depth == 2 ? 90 : 92, right = depth == 1 ? 87 : depth == 2 ? 89 : 91;
    frame(left, post, Edge(depth, -0.5), y1, false);
    frame(right, post, Edge(depth, 0.5) - p.width, y1, true);
  }
  // Lintels over the doors ahead and beside, at depths 1 (71-73) and 2 (68-70).
  for (int depth = 1; depth <= 2; ++depth) {
    const int element = depth == 1 ? 5 : 6, first = depth == 1 ? 71 : 68;
    const FramePiece l = FramePieceOf(element);
    const int doorTop = kBottom[depth] - DoorPieceSize(3 - depth).h + 1;
    const int y1 = std::max(kTop[depth], doorTop - l.height);
    for (int lateral = -1; lateral <= 1; ++lateral) {
      const int centre = (Edge(depth, lateral - 0.5) + Edge(depth, lateral + 0.5)) / 2;
      frame(first + lateral + 1, element, centre - l.width / 2, y1, false);
    }
  }
  // The inner posts of the doors beside the lane at depth 3 (85 left, 86 right).
  {
    const FramePiece p = FramePieceOf(4);
    const int y1 = kBottom[3] - p.height + 1;
    frame(85, 4, Edge(3, -0.5) - p.width, y1, false);
    frame(86, 4, Edge(3, 0.5), y1, true);
  }
  // Standing in a doorway: the frame at the left edge of the view.
  frame(74, 0, 0, kH - FramePieceOf(0).height, false);
  return out;
}

int FaceTop(int k) { return kTop[std::clamp(k, 0, 4)]; }
int FaceBottom(int k) { return kBottom[std::clamp(k, 0, 4)]; }
int LaneEdge(int k, double X) { return Edge(std::clamp(k, 0, 4), X); }

void MirrorRects(uint8_t rect4284[4], uint8_t rect4288[4]) {
  // Picture 10 mirrored is moved 8 pixels left, picture 11 eleven: the whole
  // picture less those columns.
  rect4284[0] = 0; rect4284[1] = 144 - 8 - 1; rect4284[2] = 0; rect4284[3] = 70;
  rect4288[0] = 0; rect4288[1] = 128 - 11 - 1; rect4288[2] = 0; rect4288[3] = 50;
}

namespace {


Canvas DesignedCanvas(int item) {
  int w = 0, h = 0;
  DesignedSize(item, &w, &h);
  Canvas c(w, h, 10);
  DrawDesigned(item, c);
  return c;
}

}  // namespace

Probe ProbeOf(int rect, const std::string& name) {
  for (const Placement& p : Placements()) {
    if (p.rect != rect) continue;
    const int x = (p.x1 + p.x2) / 2, y = (p.y1 + p.y2) / 2;
    const Canvas c = DesignedCanvas(p.item);
    int px = p.sourceX + x - p.x1;
    if (p.mirrored) px = p.bytesPerRow * 2 - 1 - px;
    const int colour = c.ColourAt(px, p.sourceY + y - p.y1);
    std::vector<int> colours{colour};
    if (colour == kStairs || colour == kStairEdge) colours = {kStairs, kStairEdge};
    if (colour == kFrontWall || colour == kMortar) colours = {kFrontWall, kMortar};
    if (colour == kFrame || colour == kFrameLight || colour == kFrameBolt) colours = {kFrame, kFrameLight, kFrameBolt};
    if (colour == kSideWall) colours = {kSideWall, kSideMortar};
    return {name, x, y, colours};
  }
  return {name, 0, 0, {}};
}

std::vector<ParityProbe> ParityProbes() {
  const Canvas floor = DesignedCanvas(75), ceiling = DesignedCanvas(76);
  std::vector<ParityProbe> out;
  for (int x = 60; x < 112 && out.empty(); ++x) {
    const int a = floor.ColourAt(x, 60), b = floor.ColourAt(kW - 1 - x, 60);
    if (a != b && a != kFloorLine && b != kFloorLine) out.push_back({"floor", x, 66 + 60, a, b});
  }
  for (int x = 60; x < 112 && out.size() < 2; ++x) {
    const int a = ceiling.ColourAt(x, 4), b = ceiling.ColourAt(kW - 1 - x, 4);
    if (a != b && a != kCeilingLine && b != kCeilingLine) out.push_back({"ceiling", x, 4, a, b});
  }
  return out;
}

}  // namespace builder::view

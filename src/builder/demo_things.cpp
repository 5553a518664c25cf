/*
 * Works out where things stand in the dungeon view and draws their pictures. PlaceViewThings fills
 * tables of item 558: it turns a view slot or position number into a depth and lane, projects that
 * onto the screen through FloorPoint and MiddleAt, and stores rectangles or points at fixed
 * offsets. DrawThingPicture goes the other way, from a graphics item number to a drawing routine
 * that paints the canvas it is given. The two halves share no mutable state, but they meet in the
 * picture sizes and the record numbering, so a change to a size or a record range affects both the
 * stored rectangles and the art.
 */
#include "builder/demo_things.h"
#include "builder/pen.h"
#include "builder/object_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "builder/creature_art.h"
#include "builder/demo_art.h"
#include "builder/demo_tables.h"
#include "builder/view_design.h"
#include "builder/world_art.h"

namespace builder {

namespace {

using view::FaceBottom;
using view::FaceTop;
using view::LaneEdge;

// Offsets in item 558 that the file format fixes.
constexpr size_t kImpactPlaces = 0, kExplosionPlaces = 24, kCloudPlaces = 84, kCentredClouds = 204;
constexpr size_t kCreaturePlaces = 264, kObjectPlaces = 1156, kExplosionScales = 1488, kMissileScales = 1494;
// The tables from here to the wall decorations abut: 85 records of 6 bytes end at 2152, 4 buttons
// of 6 at 2176, 4 ornaments of 18 at 2248 and 3 floor descriptors of 54 at 2410. One more entry in
// any of them would overwrite the next table.
constexpr size_t kObjectGraphicRecords = 1642, kDoorButtons = 2152, kDoorOrnaments = 2176;
constexpr size_t kFloorDecorations = 2248, kWallDecorations = 2410, kWallExpandedOffset = 3222;
constexpr size_t kDoorPlaces = 3332, kPartyExplosionRect = 4716, kCeilingPitRects = 4292;

// Half the width in pixels of the middle lane at face k, measured from the view's centre column
// 112. A whole lane is therefore 2 * HalfLane(k) wide, which is the step used to move a centre one
// lane sideways.
double HalfLane(int k) { return LaneEdge(k, 0.5) - 112.0; }
int Round(double v) { return static_cast<int>(std::lround(v)); }

// The floor under depth z (squares from the party's near face) and lane X.
void FloorPoint(double z, double X, double* x, double* y) {
  // Face k and face k + 1 bound the square, and t is the fraction of the way between them: z = 2.5
  // gives k = 2, t = 0.5. The clamp keeps k + 1 at 4 or less, so depth 4.5 gives k = 3 and t = 1.5
  // and extends the last span in a straight line.
  const int k = std::clamp(static_cast<int>(std::floor(z)), 0, 3);
  const double t = z - k;
  *y = FaceBottom(k) + t * (FaceBottom(k + 1) - FaceBottom(k));
  *x = 112 + X * 2 * (HalfLane(k) + t * (HalfLane(k + 1) - HalfLane(k)));
}
// The middle height of the space over depth z.
double MiddleAt(double z) {
  // The same span and fraction as in FloorPoint, so a height taken here matches a floor point
  // taken at the same z, beyond face 4 too.
  const int k = std::clamp(static_cast<int>(std::floor(z)), 0, 3);
  const double t = z - k;
  const double top = FaceTop(k) + t * (FaceTop(k + 1) - FaceTop(k));
  const double bottom = FaceBottom(k) + t * (FaceBottom(k + 1) - FaceBottom(k));
  return (top + bottom) / 2;
}

// A view slot's depth and lane.
void SlotPlace(int slot, int* depth, int* lane) {
  // The remainder of a negative number is negative in C++, so 3 is added before the second modulo:
  // slot -1 gives column 2 and lane 1. Columns run middle, left, right. Slot 4 is column 1 at
  // depth 3 - 1 = 2, in the left lane; slots -3 to -1 are the row at depth 4.
  const int column = ((slot % 3) + 3) % 3;
  *depth = slot < 0 ? 4 : 3 - slot / 3;
  *lane = column == 0 ? 0 : column == 1 ? -1 : 1;
}
// Where position index i lies inside its square: depth and lane offsets.
void IndexOffset(int i, double* dz, double* dX) {
  *dz = i <= 1 ? 0.75 : i <= 3 ? 0.25 : 0.5;
  *dX = i == 0 || i == 3 ? -0.25 : i == 4 ? 0 : 0.25;
}

// Six bytes: inclusive left, right, top and bottom, then the source's bytes per row and its
// height. The clamps bring a corner back to the edge of the 224 by 136 view without changing the
// row count, so a rectangle that sticks out is cut while its source size stays whole.
void Rect6(ByteImage& b, size_t at, int x1, int x2, int y1, int y2, int bytesPerRow, int rows) {
  b.U8(at, std::clamp(x1, 0, 223));
  b.U8(at + 1, std::clamp(x2, 0, 223));
  b.U8(at + 2, std::clamp(y1, 0, 135));
  b.U8(at + 3, std::clamp(y2, 0, 135));
  b.U8(at + 4, bytesPerRow);
  b.U8(at + 5, rows);
}
// A picture w x h centred on (cx, cy), kept inside the view.
void CentredRecord(ByteImage& b, size_t at, double cx, double cy, int w, int h, int bytesPerRow) {
  // The picture is shifted, not cut, when it would cross an edge: a width of 32 centred on x = 5
  // starts at 0 and ends at 31. This needs w at most 224 and h at most 136, or the upper clamp
  // limit would fall below the lower one.
  const int x1 = std::clamp(Round(cx - w / 2.0), 0, 224 - w), y1 = std::clamp(Round(cy - h / 2.0), 0, 136 - h);
  Rect6(b, at, x1, x1 + w - 1, y1, y1 + h - 1, bytesPerRow, h);
}
// The 8-byte record of a picture whose full rectangle may stand out of the
// view: the visible part, with the source x and y of its first pixel.
void ClippedPlace(ByteImage& b, size_t at, int x1, int x2, int y1, int y2, int bytesPerRow, int rows, int sx, int sy) {
  // Cutting columns on the left moves the source start by as many: x1 = -20 and x2 = 43 leave
  // columns 0 to 43 with sx raised by 20. Only x is clipped here; y1 and y2 are stored as they
  // come.
  int cx1 = std::max(0, x1), cx2 = std::min(223, x2);
  sx += cx1 - x1;
  if (cx1 > 223 || cx2 < 0) {  // wholly outside: the one column at the edge
    cx1 = cx2 = cx1 > 223 ? 223 : 0;
    // On the left edge the picture's last column is kept, on the right edge its first. A 64-wide
    // picture at -70 to -7 gets sx = 70, then 69, and the limit below brings it to 63, its last
    // pixel.
    sx = cx1 == 0 ? std::max(0, sx - 1) : std::min(sx, bytesPerRow * 2 - 1);
  }
  b.U8(at, cx1);
  b.U8(at + 1, cx2);
  b.U8(at + 2, y1);
  b.U8(at + 3, y2);
  b.U8(at + 4, bytesPerRow);
  b.U8(at + 5, rows);
  // A row holds bytesPerRow * 2 pixels, so this bound keeps the last source pixel, sx + (cx2 -
  // cx1), inside the row. With 32 bytes per row and 44 columns shown, sx may be 20 at most.
  b.U8(at + 6, std::min(sx, bytesPerRow * 2 - 1 - (cx2 - cx1)));
  b.U8(at + 7, sy);
}

// The height of each descriptor's centre, as a fraction of the wall face from its top: 0.7 on a
// face from 20 to 120 puts the centre at 90. PortraitPlace reads the same table, so the portrait
// follows when the mirror's entry changes.
const double kDecorationCentre[8] = {0.45, 0.6, 0.55, 0.7, 0.5, 0.55, 0.42, 0.5};

void PlaceWallDecorations(ByteImage& b) {
  const double frontWidth1 = 2 * HalfLane(1);
  // The mean height of the side wall that runs from face n to face n + 1. Its ratio to the value
  // at n = 1 is the scale of the side pictures, since a side wall has no single height of its own.
  auto sideMid = [](int n) { return ((FaceBottom(n) - FaceTop(n)) + (FaceBottom(n + 1) - FaceTop(n + 1))) / 2.0; };
  for (int dsc = 0; dsc < 8; ++dsc) {
    const Size front = DecorationPictureSize(dsc, true), side = DecorationPictureSize(dsc, false);
    const double f = kDecorationCentre[dsc];
    // Each descriptor owns 78 bytes, which is 13 positions of 6 bytes, numbered 0 to 12.
    const size_t base = kWallDecorations + 78 * static_cast<size_t>(dsc);
    // Fronts: 2-4 at depth 3, 7-9 at depth 2, 12 ahead.
    static const int kFront[7][3] = {{2, 3, -1}, {3, 3, 0}, {4, 3, 1}, {7, 2, -1}, {8, 2, 0}, {9, 2, 1}, {12, 1, 0}};
    for (const auto& q : kFront) {
      const int p = q[0], n = q[1], lane = q[2];
      // Fronts shrink with the width of the wall face, measured against the face at depth 1, where
      // the art is used at its own size. The minimum of 2 pixels keeps a far copy from rounding
      // away to nothing.
      const double s = 2 * HalfLane(n) / frontWidth1;
      const int w = n == 1 ? front.w : std::max(2, Round(front.w * s)), h = n == 1 ? front.h : std::max(2, Round(front.h * s));
      const double cx = 112 + lane * 2 * HalfLane(n), cy = FaceTop(n) + f * (FaceBottom(n) - FaceTop(n));
      const int x1 = Round(cx - w / 2.0), y1 = Round(cy - h / 2.0);
      Rect6(b, base + 6 * p, x1, x1 + w - 1, y1, y1 + h - 1, BytesPerRow(w), h);
    }
    // Side faces: 0/1 at depth 3, 5/6 at depth 2, 10/11 at depth 1.
    static const int kSide[3][3] = {{0, 1, 3}, {5, 6, 2}, {10, 11, 1}};
    for (const auto& q : kSide) {
      const int n = q[2];
      const double s = sideMid(n) / sideMid(1);
      const int w = n == 1 ? side.w : std::max(2, Round(side.w * s)), h = n == 1 ? side.h : std::max(2, Round(side.h * s));
      const double cx = (LaneEdge(n, -0.5) + LaneEdge(n + 1, -0.5)) / 2.0;
      const double top = (FaceTop(n) + FaceTop(n + 1)) / 2.0, bottom = (FaceBottom(n) + FaceBottom(n + 1)) / 2.0;
      const int x1 = Round(cx - w / 2.0), y1 = Round(top + f * (bottom - top) - h / 2.0);
      Rect6(b, base + 6 * q[0], x1, x1 + w - 1, y1, y1 + h - 1, BytesPerRow(w), h);
      // The right wall mirrors the left about the view's middle, so the two edges swap: columns 20
      // to 35 become 188 to 203. Width and rows are unchanged.
      Rect6(b, base + 6 * q[1], 223 - (x1 + w - 1), 223 - x1, y1, y1 + h - 1, BytesPerRow(w), h);
    }
  }
  // Positions of one size share a scaled copy.
  static const int kShared[10] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3};
  // Positions 0 and 1 use copy 0, 2 to 4 copy 1, 5 and 6 copy 2, and 7 to 9 copy 3, matching the
  // depth and side groups above. Positions 10 to 12 are at depth 1, where no scaling is done, so
  // they have no entry.
  for (int p = 0; p < 10; ++p) b.U8(kWallExpandedOffset + p, kShared[p]);
}

void PlaceFloorDecorations(ByteImage& b) {
  // Picture sizes by position: the left and right squares of a row share a number and the middle
  // one has its own.
  static const int kPicture[9] = {0, 1, 0, 2, 3, 2, 4, 5, 4};
  for (int dsc = 0; dsc < 3; ++dsc)
    for (int p = 0; p < 9; ++p) {
      // Positions run left, middle, right from the farthest row to the nearest: p = 5 gives n = 3
      // - 1 = 2 and lane 1. The descriptor affects just the address, so the three descriptors
      // receive equal records.
      const int n = 3 - p / 3, lane = p % 3 - 1;
      double x, y;
      FloorPoint(n + 0.5, lane, &x, &y);
      const Size s = FloorDecorationSize(kPicture[p]);
      // The centre is chosen so that the bottom row lands on the floor point: with y = 100 and a
      // height of 12 the centre is 95, the top 89 and the bottom row 100, unless the view's edge
      // shifts it.
      CentredRecord(b, kFloorDecorations + 54 * dsc + 6 * p, x, y - s.h / 2.0 + 1, s.w, s.h, BytesPerRow(s.w));
    }
}

// The door in the middle of the square at depth n, lane L; picture size.
struct DoorBox {
  // The corners are inclusive and not yet clipped, so a door in a side lane may have x values
  // outside the view; ClippedPlace deals with those.
  int x1, x2, y1, y2;
};
// Size index 0 is the farthest piece and 2 the nearest, the reverse of the depth, so n = 1 asks
// for 2. The door's bottom row is one pixel above the floor line at the middle of the square.
DoorBox DoorAt(int n, int lane) {
  const Size s = DoorPieceSize(3 - n == 2 ? 2 : 3 - n == 1 ? 1 : 0);
  double x, y;
  FloorPoint(n + 0.5, lane, &x, &y);
  const int x1 = Round(x - s.w / 2.0), y2 = Round(y) - 1;
  return {x1, x1 + s.w - 1, y2 - s.h + 1, y2};
}

void PlaceDoors(ByteImage& b) {
  // Standard rectangles 75-83 (sets 8 down to 0): depth 3 left, centre,
  // right; depth 2; depth 1.
  static const int kDepth[9] = {3, 3, 3, 2, 2, 2, 1, 1, 1};
  static const int kLane[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
  for (int i = 0; i < 9; ++i) {
    // A set is 80 bytes, ten records of 8: the closed door first, then three rising states, three
    // for the left leaf and three for the right. The sets are stored in reverse, so i = 0 (depth
    // 3, left) is set 8.
    const size_t set = kDoorPlaces + 80 * static_cast<size_t>(8 - i);
    const int n = kDepth[i];
    const Size s = DoorPieceSize(n == 1 ? 2 : n == 2 ? 1 : 0);
    const int bpr = BytesPerRow(s.w);
    const DoorBox d = DoorAt(n, kLane[i]);
    ClippedPlace(b, set, d.x1, d.x2, d.y1, d.y2, bpr, s.h, 0, 0);
    for (int state = 1; state <= 3; ++state) {
      // Rising: the bottom state/4 of the door under the lintel.
      const int visible = std::max(1, s.h * state / 4);
      // The piece hangs from the door's top and reads the lower rows of the picture. With a height
      // of 88, state 1 shows 22 rows starting at source row 66, so the door's foot is what remains
      // visible.
      ClippedPlace(b, set + 8 * state, d.x1, d.x2, d.y1, d.y1 + visible - 1, bpr, s.h, 0, s.h - visible);
      // Sliding: each half shows its inner state/4.
      const int half = s.w / 2, shown = std::max(1, half * state / 4);
      // The leaf stays against its jamb and its outer part disappears. For a door 96 wide, state 1
      // shows 12 columns at the left edge, taken from source columns 36 to 47; the right leaf
      // takes 48 to 59 and ends at the right edge.
      ClippedPlace(b, set + 8 * (state + 3), d.x1, d.x1 + shown - 1, d.y1, d.y2, bpr, s.h, half - shown, 0);
      ClippedPlace(b, set + 8 * (state + 6), d.x2 - shown + 1, d.x2, d.y1, d.y2, bpr, s.h, half, 0);
    }
  }
  // Ornaments inside the door picture at distance 0 (far), 1 and 2 (near).
  for (int dsc = 0; dsc < 4; ++dsc)
    for (int dist = 0; dist < 3; ++dist) {
      const Size door = DoorPieceSize(dist), o = DoorOrnamentSize();
      // Sizes are in 32nds of the near picture, so an ornament at distance 1 is 20/32 of its width
      // and height, rounded down. The same three steps are used for the door button below.
      const int scale = dist == 2 ? 32 : dist == 1 ? 20 : 16;
      const int w = o.w * scale / 32, h = o.h * scale / 32;
      // These coordinates are relative to the door picture, not to the view: centred across it and
      // with the ornament's middle three tenths of the way down.
      const int x1 = door.w / 2 - w / 2, y1 = door.h * 3 / 10 - h / 2;
      Rect6(b, kDoorOrnaments + 18 * dsc + 6 * dist, x1, x1 + w - 1, y1, y1 + h - 1, BytesPerRow(w), h);
    }
  // The button beside the door: 0 depth 3 right, 1 depth 3 ahead, 2 depth 2
  // ahead, 3 ahead (full size).
  static const int kButtonDepth[4] = {3, 3, 2, 1}, kButtonLane[4] = {1, 0, 0, 0};
  for (int p = 0; p < 4; ++p) {
    const Size s = DoorButtonSize();
    const DoorBox d = DoorAt(kButtonDepth[p], kButtonLane[p]);
    const int scale = p == 3 ? 32 : p == 2 ? 20 : 16;
    const int w = s.w * scale / 32, h = s.h * scale / 32;
    // The gap beyond the door's right edge shrinks with the scale: 4 + 2 = 6 pixels ahead, and 2 +
    // 2 = 4 at both smaller scales. The first limit keeps the whole button inside the view when
    // the door stands near the right edge.
    const int x1 = std::min(223 - w, d.x2 + 4 * scale / 32 + 2), y1 = d.y1 + (d.y2 - d.y1) * 2 / 5;
    Rect6(b, kDoorButtons + 6 * p, x1, x1 + w - 1, y1, y1 + h - 1, BytesPerRow(w), h);
  }
}

// The pits of the level above, seen in the ceiling: record R(v) of view
// slot v, centred over the middle of its square.
void PlaceCeilingPits(ByteImage& b) {
  // Records go from near to far, and right, middle, left within a row, while slots go from far to
  // near. Slot 3, the middle at depth 2, is record 7. The loop starts at slot 3, so the -1 entries
  // for depth 3 are not used as an index.
  static const int kRecordOfSlot[12] = {-1, -1, -1, 7, 8, 6, 4, 5, 3, 1, 2, 0};
  for (int slot = 3; slot < 12; ++slot) {
    int n, lane;
    SlotPlace(slot, &n, &lane);
    const double z = n + 0.5;
    const int k = std::clamp(static_cast<int>(z), 0, 3);
    const double t = z - k;
    const double top = FaceTop(k) + t * (FaceTop(k + 1) - FaceTop(k));
    const double hw = HalfLane(k) + t * (HalfLane(k + 1) - HalfLane(k));
    const Size s = kCeilingPitSize;
    // The pit keeps one size at all depths; just its place changes. The clamps push it back inside
    // the view, since the centre of a side lane close by can lie past the edge.
    const int x1 = std::clamp(Round(112 + lane * 2 * hw - s.w / 2.0), 0, 224 - s.w);
    const int y1 = std::clamp(Round(top) + 2, 0, 136 - s.h);
    const size_t at = kCeilingPitRects + 8 * static_cast<size_t>(kRecordOfSlot[slot]);
    Rect6(b, at, x1, x1 + s.w - 1, y1, y1 + s.h - 1, BytesPerRow(s.w), s.h);
    // These two bytes hold the source x and y in the door records of the same length; here the
    // picture starts at its first pixel.
    b.U8(at + 6, 0);
    b.U8(at + 7, 0);
  }
}

void PlaceThings(ByteImage& b);

}  // namespace

// Writes 110 bytes from `at`: 11 places of 5 codes, each an x and a y byte. The caller picks the
// address, so one routine fills the tables of all three classes with equal values.
void WriteCreaturePlaces(ByteImage& b, size_t at) {
  // The x without the column's offset of -100 or +100, which the view adds.
  for (int ts = 0; ts < 11; ++ts)
    for (int code = 0; code < 5; ++code) {
      // Slot 9, the middle lane at depth 0 where the party stands, has no entry, so places 9 and
      // 10 are slots 10 and 11.
      const int slot = ts <= 8 ? ts : ts + 1;
      int n, lane;
      SlotPlace(slot, &n, &lane);
      double dz, dX, x, y;
      IndexOffset(code, &dz, &dX);
      FloorPoint(n + dz, lane + dX, &x, &y);
      // Taking the lane's offset away lets side columns fit a byte: 270 in the right lane is
      // stored as 170, and -30 in the left lane as 70. The view has to add back exactly this 100.
      x -= lane * 100;
      const size_t to = at + (static_cast<size_t>(ts) * 5 + code) * 2;
      b.U8(to, std::clamp(Round(x), 0, 255));
      b.U8(to + 1, std::clamp(Round(y), 1, 135));
    }
}

namespace {

void PlaceThings(ByteImage& b) {
  // Objects: 3 classes x 10 slots x 5 positions x {x, y bottom}.
  for (int cls = 0; cls < 3; ++cls)
    for (int slot = 0; slot < 10; ++slot)
      for (int i = 0; i < 5; ++i) {
        int n, lane;
        SlotPlace(slot, &n, &lane);
        double dz, dX, x, y;
        IndexOffset(i, &dz, &dX);
        // The alcove belongs to the wall face at depth n, not to the floor of the square, so it
        // uses the face's own width and a height 72 hundredths of the way down instead of
        // FloorPoint.
        if (i == 4) {  // the shelf of an alcove in the wall's face
          x = 112 + lane * 2 * HalfLane(n);
          y = FaceTop(n) + 0.72 * (FaceBottom(n) - FaceTop(n));
        } else {
          FloorPoint(n + dz, lane + dX, &x, &y);
        }
        const size_t at = kObjectPlaces + ((cls * 10 + slot) * 5 + i) * 2;
        b.U8(at, std::clamp(Round(x), 1, 223));
        // Each class stands two pixels higher than the one before it, so class 2 is 4 pixels above
        // class 0. Clamping to 1 means a zero is not stored in either byte.
        b.U8(at + 1, std::clamp(Round(y) - 2 * cls, 1, 135));
      }
  // Creatures: 3 classes x 11 slots x 5 codes.
  for (int cls = 0; cls < 3; ++cls) WriteCreaturePlaces(b, kCreaturePlaces + static_cast<size_t>(cls) * 110);
  // Clouds by explosion slot (slot + 3): the left and right halves, the
  // middle; explosions and impacts with their sizes.
  for (int es = 0; es < 15; ++es) {
    int n, lane;
    // Subtracting 3 brings in the row at depth 4: es = 0 is slot -3, the middle lane there, and es
    // = 14 is slot 11, the right lane at depth 0.
    SlotPlace(es - 3, &n, &lane);
    double xl, xr, xc, y;
    FloorPoint(n + 0.5, lane - 0.25, &xl, &y);
    FloorPoint(n + 0.5, lane + 0.25, &xr, &y);
    FloorPoint(n + 0.5, lane, &xc, &y);
    // This replaces the floor heights that the three FloorPoint calls left in y, because clouds
    // float at mid-height. The limit of 120 holds the centre above the view's bottom rows. The x
    // values are not clamped, so a cloud may be centred outside the view.
    const int my = std::min(120, Round(MiddleAt(n + 0.5)));
    b.Be16(kCloudPlaces + 8 * es, Round(xl));
    b.Be16(kCloudPlaces + 8 * es + 2, my);
    b.Be16(kCloudPlaces + 8 * es + 4, Round(xr));
    b.Be16(kCloudPlaces + 8 * es + 6, my);
    b.Be16(kCentredClouds + 4 * es, Round(xc));
    b.Be16(kCentredClouds + 4 * es + 2, my);
    const int size = n <= 1 ? 32 : n == 2 ? 20 : n == 3 ? 14 : 10;
    if (es < 10) {
      b.Be16(kExplosionPlaces + 6 * es, Round(xc));
      b.Be16(kExplosionPlaces + 6 * es + 2, my);
      b.Be16(kExplosionPlaces + 6 * es + 4, size);
    }
    if (es >= 3 && es < 10) {
      b.Be16(kImpactPlaces + 6 * (es - 3), Round(xc));
      b.Be16(kImpactPlaces + 6 * (es - 3) + 2, my);
      b.Be16(kImpactPlaces + 6 * (es - 3) + 4, size);
    }
  }
  static const int kExplosionScale[6] = {12, 16, 22, 32, 32, 32};
  for (int i = 0; i < 6; ++i) b.U8(kExplosionScales + i, kExplosionScale[i]);
  static const int kMissileScale[8] = {10, 12, 16, 19, 24, 28, 32, 32};
  for (int i = 0; i < 8; ++i) b.U8(kMissileScales + i, kMissileScale[i]);
  // The party's own square: the whole view.
  b.U8(kPartyExplosionRect, 0);
  b.U8(kPartyExplosionRect + 1, 223);
  b.U8(kPartyExplosionRect + 2, 0);
  b.U8(kPartyExplosionRect + 3, 135);
  // Object graphic records.
  for (int r = 0; r < 85; ++r) {
    // The table has 85 records, and those past the drawn ones borrow picture 0 with its size and
    // flags.
    const int q = r < kDemoObjectRecords ? r : 0;  // spare records show the scroll
    const size_t at = kObjectGraphicRecords + 6 * static_cast<size_t>(r);
    const Size s = ObjectPictureSize(q);
    b.U8(at, q);
    // This takes r, not q: a spare record shares the scroll's picture but keeps its own numbers
    // for scaled copies, so two records don't claim the same ones. The largest base stays under
    // 178 and fits the byte.
    b.U8(at + 1, ObjectExpandedBase(r));
    b.U8(at + 2, BytesPerRow(s.w));
    b.U8(at + 3, s.h);
    b.U8(at + 4, (ObjectMayBeMirrored(q) ? 0x01 : 0) | (q == kTorchRecord ? 0x10 : 0));
    b.U8(at + 5, 0);
  }
}

}  // namespace

// ---- objects ---------------------------------------------------------------------

ObjectKind KindOfObjectRecord(int r) {
  if (r == 0) return ObjectKind::kScroll;
  if (r == 1) return ObjectKind::kChest;
  if (r < 10) return ObjectKind::kFlask;
  if (r < 22) return ObjectKind::kWeapon;
  if (r < 30) return ObjectKind::kArmour;
  if (r < 34) return ObjectKind::kKey;
  if (r < 38) return ObjectKind::kFood;
  if (r == kTorchRecord) return ObjectKind::kTorch;
  return ObjectKind::kMisc;
}

// One size serves a whole kind, so a new drawing of a kind must fit that kind's width and height.
Size ObjectPictureSize(int r) {
  switch (KindOfObjectRecord(r)) {
    case ObjectKind::kScroll: return {32, 12};
    case ObjectKind::kChest: return {32, 22};
    case ObjectKind::kFlask: return {16, 20};
    case ObjectKind::kWeapon: return {32, 14};
    case ObjectKind::kArmour: return {32, 22};
    case ObjectKind::kKey: return {16, 10};
    case ObjectKind::kFood: return {16, 14};
    case ObjectKind::kTorch: return {16, 24};
    case ObjectKind::kMisc: break;
  }
  return {16, 14};
}

// The budget of scaled copies (104-281) leaves room for two mirrored records
// and the torch's alcove copies beside two numbers for each of the 85.
bool ObjectMayBeMirrored(int r) { return r == 10 || r == 30; }

// Sums the numbers taken by the records before r: 2 each, 4 for a mirrored one and 6 for the
// torch. All 85 need 170 + 2 * 2 + 4 = 178, which fills 104 to 281 exactly, so another mirrored
// record would overrun the range.
int ObjectExpandedBase(int r) {
  int base = 0;
  for (int q = 0; q < r; ++q) base += q == kTorchRecord ? 6 : ObjectMayBeMirrored(q) ? 4 : 2;
  return base;
}

int ObjectRecordOfInfo(int info) {
  // An info index outside the catalogue falls back to record 0, the scroll, and so never reads
  // past the objects.
  if (info < 0 || info >= kCatalogueObjects) return 0;
  return BuiltInObjectCatalogue().objects[static_cast<size_t>(info)].picture;
}

// Side pictures have the height of their front and are 16 wide throughout. The mask wraps the
// descriptor into the 8 entries, so 8 reads entry 0.
Size DecorationPictureSize(int descriptor, bool front) {
  static const Size kFront[8] = {{32, 24}, {64, 40}, {48, 48}, {64, 44}, {16, 32}, {16, 20}, {16, 36}, {64, 43}};
  static const Size kSide[8] = {{16, 24}, {16, 40}, {16, 48}, {16, 44}, {16, 32}, {16, 20}, {16, 36}, {16, 43}};
  return (front ? kFront : kSide)[descriptor & 7];
}

// Decoration 43 gets descriptor 7 to itself, as a remainder by 7 cannot reach it; by the plain
// rule it would share descriptor 1. The others repeat through 0 to 6.
int WallDecorationDescriptor(int id) { return id == 43 ? 7 : id % 7; }

void PortraitPlace(int* x, int* y) {
  // The mirror's picture ahead (its place at position 12), its glass centred
  // in it.
  const int dsc = WallDecorationDescriptor(kMirrorDecoration);
  // This repeats the sum for position 12 in PlaceWallDecorations, unscaled, and the two must stay
  // in step or the portrait leaves its frame. The portrait is 32 by 29: in a 64 by 43 picture it
  // starts 16 pixels right of and 7 below the corner.
  const Size front = DecorationPictureSize(dsc, true);
  const double cy = FaceTop(1) + kDecorationCentre[dsc] * (FaceBottom(1) - FaceTop(1));
  const int x1 = Round(112 - front.w / 2.0), y1 = Round(cy - front.h / 2.0);
  *x = x1 + (front.w - 32) / 2;
  *y = y1 + (front.h - 29) / 2;
}

// The five steps write separate byte ranges of the table, up to offset 4719, so their order does
// not matter.
void PlaceViewThings(ByteImage& b) {
  PlaceWallDecorations(b);
  PlaceFloorDecorations(b);
  PlaceDoors(b);
  PlaceThings(b);
  PlaceCeilingPits(b);
}

}  // namespace builder

// ---- the art ---------------------------------------------------------------------------

namespace builder {

namespace {

// In the view colour 0 is black and 9 and 10 belong to the level's
// creatures (10 is transparent); the lightest grey stands for white.
constexpr int kInk = 0, kLight = kGrey5;


// Pen coordinates are laid out on a 32 by 32 grid whatever the picture's real size, while direct
// Canvas calls use its own pixels. Later shapes cover earlier ones, so outlines and gleams come
// after the fills.
void DrawObject(int record, Canvas& c) {
  Pen p{c};
  const int k = record;
  switch (KindOfObjectRecord(record)) {
    case ObjectKind::kScroll:
      p.Fill(4, 6, 28, 26, kLight);
      p.Oval(4, 16, 3, 12, kGrey3);
      p.Oval(28, 16, 3, 12, kGrey3);
      for (int i = 0; i < 3; ++i) p.Line(8, 10 + 6 * i, 24, 10 + 6 * i, kGrey4);
      break;
    case ObjectKind::kChest:
      p.Fill(2, 10, 30, 31, kRust);
      p.Fill(2, 2, 30, 10, kMaroon);
      p.Frame(2, 2, 30, 31, kInk);
      p.Line(2, 10, 30, 10, kInk);
      p.Fill(14, 8, 18, 16, kOlive);
      break;
    case ObjectKind::kFlask: {
      static const int kLiquid[8] = {kRed, kBlue, kGreen, kOlive, kSea, kMaroon, kForest, kGrey5};
      p.Fill(12, 1, 20, 5, kRust);            // the cork
      p.Fill(12, 5, 20, 13, kGrey4);          // the neck
      // Records 2 to 9 are the flasks, so k - 2 gives each of the eight its own liquid.
      p.Oval(16, 22, 13, 9, kLiquid[(k - 2) & 7]);
      p.Oval(16, 22, 13, 9, kInk, false);
      p.Oval(11, 19, 2, 2, kLight);           // a gleam
      break;
    }
    case ObjectKind::kWeapon:
      // Records 16 and 17 are taken out before the switch, where their remainders 0 and 1 would
      // draw a second sword and axe. Records 18 to 21 go on with the mace, dagger, bow and staff.
      if (k == 16) {  // arrows: two shafts with their heads and feathers
        for (int a = 0; a < 2; ++a) {
          const int y = 11 + 6 * a;
          p.Fill(6, y, 26, y + 1, kRust);
          p.Fill(26, y - 2, 30, y + 3, kGrey5);
          p.Line(1, y - 2, 6, y, kLight);
          p.Line(1, y + 3, 6, y + 1, kLight);
        }
        break;
      }
      if (k == 17) {  // a spear
        p.Fill(1, 15, 25, 16, kRust);
        p.Fill(25, 12, 31, 19, kGrey5);
        break;
      }
      switch ((k - 10) % 6) {
        case 0:  // a sword
          p.Fill(1, 14, 8, 18, kRust);
          p.Fill(8, 8, 10, 24, kOlive);
          p.Fill(10, 14, 30, 17, kGrey5);
          p.Line(30, 14, 31, 16, kLight);
          break;
        case 1:  // an axe
          p.Fill(1, 14, 26, 17, kRust);
          p.Oval(26, 15, 5, 14, kGrey5);
          p.Oval(26, 15, 5, 14, kInk, false);
          break;
        case 2:  // a mace
          p.Fill(1, 14, 22, 18, kRust);
          p.Oval(26, 16, 5, 14, kGrey3);
          for (int i = 0; i < 3; ++i) p.Fill(24, 4 + 10 * i, 28, 7 + 10 * i, kLight);
          break;
        case 3:  // a dagger
          p.Fill(4, 13, 11, 19, kMaroon);
          p.Fill(11, 10, 12, 22, kOlive);
          p.Fill(12, 14, 24, 17, kLight);
          break;
        case 4:  // a bow
          // The ellipse is centred on the bottom row, so its upper half forms the arch of the bow
          // and the line along the bottom is the string.
          c.Ellipse(c.width / 2, c.height - 1, c.width / 2 - 1, c.height - 2, kRust, false);
          p.Line(1, 31, 31, 31, kLight);
          break;
        default:  // a staff
          p.Fill(1, 14, 28, 17, kRust);
          p.Oval(29, 15, 3, 12, kSea);
          break;
      }
      break;
    case ObjectKind::kArmour:
      // Without this test record 26 would be a second helm, as (26 - 22) % 4 is 0; 27 to 29 then
      // repeat the shirt, shield and boots.
      if (k == 26) {  // leggings
        p.Fill(8, 2, 24, 9, kForest);
        p.Fill(8, 9, 15, 31, kForest);
        p.Fill(17, 9, 24, 31, kForest);
        p.Fill(8, 3, 24, 4, kRust);
        break;
      }
      switch ((k - 22) % 4) {
        case 0:  // a helm
          p.Oval(16, 20, 11, 12, kGrey4);
          p.Fill(5, 20, 27, 31, kGrey4);
          p.Fill(8, 18, 24, 22, kInk);
          p.Fill(15, 22, 17, 31, kGrey5);
          break;
        case 1:  // a mail shirt
          p.Fill(8, 2, 24, 31, kGrey3);
          p.Fill(1, 2, 31, 12, kGrey3);
          for (int y = 4; y < 31; y += 5) p.Line(8, y, 24, y, kGrey5);
          p.Oval(16, 3, 4, 3, kInk);
          break;
        case 2:  // a shield
          p.Oval(16, 16, 12, 15, kMaroon);
          p.Oval(16, 16, 12, 15, kOlive, false);
          p.Fill(15, 3, 17, 29, kOlive);
          p.Fill(6, 15, 26, 17, kOlive);
          break;
        default:  // boots
          p.Fill(4, 2, 12, 24, kRust);
          p.Fill(4, 24, 15, 31, kRust);
          p.Fill(18, 2, 26, 24, kMaroon);
          p.Fill(18, 24, 30, 31, kMaroon);
          break;
      }
      break;
    case ObjectKind::kKey: {
      static const int kMetal[4] = {kOlive, kGrey5, kRust, kLight};
      const int m = kMetal[(k - 30) & 3];
      p.Oval(6, 16, 5, 12, m, false);
      p.Fill(11, 14, 30, 18, m);
      p.Fill(22, 18, 24, 28, m);
      p.Fill(27, 18, 29, 31, m);
      break;
    }
    case ObjectKind::kFood:
      switch ((k - 34) & 3) {
        case 0:  // an apple
          p.Oval(16, 19, 13, 12, kRed);
          p.Fill(15, 1, 17, 8, kRust);
          p.Oval(21, 5, 4, 3, kGreen);
          break;
        case 1:  // a loaf
          p.Oval(16, 19, 15, 11, kRust);
          for (int i = 0; i < 3; ++i) p.Line(8 + 7 * i, 12, 11 + 7 * i, 22, kOlive);
          break;
        case 2:  // a wedge of cheese
          // The top edge climbs to the right: the column at x = 1 starts near 30 and the one at x
          // = 30 at 10, each filled down to 31.
          for (int x = 1; x < 31; ++x) p.Line(x, 31 - x * 0.7, x, 31, kOlive);
          p.Oval(12, 25, 2, 3, kRust);
          break;
        default:  // a piece of meat
          p.Oval(12, 14, 11, 12, kMaroon);
          p.Fill(20, 18, 30, 23, kLight);
          p.Oval(30, 20, 2, 5, kLight);
          break;
      }
      break;
    case ObjectKind::kTorch:
      p.Fill(13, 12, 19, 31, kRust);
      p.Oval(16, 7, 6, 7, kRed);
      p.Oval(16, 8, 3, 4, kOlive);
      break;
    case ObjectKind::kMisc:
      // Records 42 and 43 have drawings of their own; by k % 4 they would be a bone and an orb.
      if (k == 42) {  // a water skin
        p.Oval(16, 20, 12, 10, kRust);
        p.Fill(13, 2, 19, 10, kRust);
        p.Fill(12, 1, 20, 3, kInk);
        break;
      }
      if (k == 43) {  // a necklace with its stone
        p.Oval(16, 12, 11, 10, kOlive, false);
        p.Oval(16, 25, 5, 5, kSea);
        break;
      }
      switch (k % 4) {
        case 0:  // a gem
          for (int y = 4; y <= 28; ++y) {
            // The half width is 12 at the middle row and falls to 3 at rows 4 and 28, so the gem
            // has blunt ends instead of points.
            const double half = 12 - std::abs(16 - y) * 0.75;
            p.Line(16 - half, y, 16 + half, y, kSea);
          }
          p.Line(10, 12, 16, 6, kLight);
          break;
        case 1:  // a coin
          p.Oval(16, 16, 12, 12, kOlive);
          p.Oval(16, 16, 8, 8, kRust, false);
          break;
        case 2:  // a bone
          p.Fill(7, 14, 25, 18, kLight);
          for (double x : {5.0, 27.0}) {
            p.Oval(x, 11, 4, 5, kLight);
            p.Oval(x, 21, 4, 5, kLight);
          }
          break;
        default:  // an orb
          p.Oval(16, 16, 13, 13, kBlue);
          p.Oval(11, 11, 4, 4, kLight);
          break;
      }
      break;
  }
}

// A creature in front, side and attack views (creature_art.cpp).
void DrawCreature(int record, int view, Canvas& c) { DrawCreatureArt(record, view, c); }

// Wall and floor decorations (world_art.cpp).
void DrawWallDecoration(int id, bool front, Canvas& c) { DrawWallDecorationArt(id, front, c); }

void DrawFloorDecoration(int id, Canvas& c) { DrawFloorDecorationArt(id, c); }

void DrawFootprints(Canvas& c) {
  Pen p{c};
  for (int i = 0; i < 2; ++i) {
    const double x = 9 + 14 * i, y = i ? 10 : 20;
    p.Oval(x, y, 3, 8, kGrey1);
    p.Oval(x, y - 10, 2, 3, kGrey1);
  }
}

void DrawDoorPanel(int type, Canvas& c) {
  Pen p{c};
  const int w = c.width, h = c.height;
  switch (type & 3) {
    case 0:  // planks with iron bands
      c.Fill(0, 0, w - 1, h - 1, kRust);
      // The plank width is also the loop's step, so the picture must be at least 6 pixels wide: a
      // step of 0 would never end the loop.
      for (int x = w / 6; x < w; x += w / 6) c.Fill(x, 0, x, h - 1, kMaroon);
      for (double y : {5.0, 26.0}) {
        p.Fill(0, y, 31, y + 2, kGrey2);
        for (int i = 1; i < 6; ++i) p.Oval(i * 5.3, y + 1, 0.5, 0.5, kGrey5);
      }
      break;
    case 1:  // a portcullis: bars with gaps to see through
      // Colour 10 is transparent, so whatever the bars leave uncovered shows the view behind the
      // door.
      c.Fill(0, 0, w - 1, h - 1, 10);
      for (int x = 1; x < w; x += std::max(4, w / 8)) c.Fill(x, 0, x + std::max(1, w / 32), h - 1, kGrey3);
      for (int y = 1; y < h; y += std::max(4, h / 6)) c.Fill(0, y, w - 1, y + std::max(1, h / 40), kGrey2);
      // The same columns as the bars, drawn again over the last three rows to give them light
      // tips. Start, step and thickness must match the first loop: at a width of 96 the bars begin
      // 12 apart, from x = 1.
      for (int x = 1; x < w; x += std::max(4, w / 8)) c.Fill(x, h - 3, x + std::max(1, w / 32), h - 1, kGrey5);
      break;
    case 2:  // a carved stone slab
      c.Fill(0, 0, w - 1, h - 1, kGrey4);
      p.Frame(2, 2, 29, 29, kGrey2);
      p.Frame(4, 4, 27, 27, kGrey5);
      p.Line(4, 4, 27, 27, kGrey3);
      p.Line(27, 4, 4, 27, kGrey3);
      break;
    default:  // two leaves with gilded trim
      c.Fill(0, 0, w - 1, h - 1, kMaroon);
      p.Fill(15.5, 0, 16.5, 31, kInk);
      p.Frame(1, 1, 15, 30, kRust);
      p.Frame(17, 1, 30, 30, kRust);
      p.Oval(13, 17, 1, 1, kRust);
      p.Oval(19, 17, 1, 1, kRust);
      break;
  }
  c.Frame(0, 0, w - 1, h - 1, kInk);
}

void DrawOrnament(int item, Canvas& c) {
  Pen p{c};
  // Items 301 and 302 must return before the switch: item - 303 is negative for them, and a
  // negative remainder would fall through to the default drawing.
  if (item == 301) {  // a broken door: cracks
    p.Line(4, 2, 16, 16, kGrey1);
    p.Line(16, 16, 10, 30, kGrey1);
    p.Line(16, 16, 28, 24, kGrey1);
    return;
  }
  if (item == 302) {  // the shimmer of a spell on the door ahead
    for (int i = 0; i < 8; ++i) p.Line(16, 16, 16 + 14 * std::cos(i * 0.785), 16 + 14 * std::sin(i * 0.785), kSea);
    return;
  }
  switch ((item - 303) % 4) {
    case 0:  // a ring knocker
      p.Oval(16, 8, 5, 5, kGrey5);
      p.Oval(16, 18, 9, 9, kOlive, false);
      p.Oval(16, 18, 8, 8, kOlive, false);
      break;
    case 1:  // a skull
      p.Oval(16, 14, 11, 11, kLight);
      p.Oval(12, 13, 3, 3, kGrey1);
      p.Oval(20, 13, 3, 3, kGrey1);
      p.Fill(11, 24, 21, 29, kLight);
      break;
    case 2:  // a lock plate
      p.Fill(8, 4, 24, 28, kOlive);
      p.Oval(16, 12, 3, 3, kGrey1);
      p.Fill(15, 12, 17, 22, kGrey1);
      break;
    default:  // a star
      for (int i = 0; i < 5; ++i) {
        const double a = -1.5708 + i * 2.513, b = -1.5708 + (i + 2) * 2.513;
        p.Line(16 + 14 * std::cos(a), 16 + 14 * std::sin(a), 16 + 14 * std::cos(b), 16 + 14 * std::sin(b), kOlive);
      }
      break;
  }
}

void DrawMissilePicture(int record, int variant, Canvas& c) {
  Pen p{c};
  const int mode = MissileMode(record);
  // The sideways picture is variant 1 for mode 2 but variant 2 for modes 0 and 1, which have two
  // views along the line of flight first. Mode 3 looks the same from all sides and ignores the
  // variant.
  const bool across = (mode == 2 && variant == 1) || ((mode == 0 || mode == 1) && variant == 2);
  if (mode == 3) {  // a ball of fire
    p.Oval(16, 16, 14, 14, kRed);
    p.Oval(16, 16, 8, 8, kRust);
    p.Oval(14, 14, 3, 3, kLight);
    return;
  }
  if (across) {  // flying to the right
    if (mode == 2) {
      // Three puffs growing from radius 2 to 4 towards the ball make the trail, so the flight
      // reads as left to right.
      for (int i = 0; i < 3; ++i) p.Oval(6 + 4 * i, 16, 2 + i, 2 + i, kGrey4);
      p.Oval(24, 16, 7, 7, kGreen);
    } else {
      p.Fill(2, 15, 26, 17, mode == 1 ? kSea : kRust);
      for (int i = 0; i < 3; ++i) p.Line(26 + i, 10 + i, 31, 16, kLight), p.Line(26 + i, 22 - i, 31, 16, kLight);
      p.Line(2, 12, 6, 16, kLight);
      p.Line(2, 20, 6, 16, kLight);
    }
    return;
  }
  if (mode == 2) {  // a ball coming on
    p.Oval(16, 16, 12, 12, kGreen);
    p.Oval(12, 12, 3, 3, kLight);
    return;
  }
  if (mode == 1) {  // a bolt: its head towards, its tail away
    // Variant 0 has a light core; the other draws four lines to the corners (4, 4), (28, 4), (4,
    // 28) and (28, 28), the two bits of i choosing the side and the height.
    p.Oval(16, 16, 10, 10, variant == 0 ? kSea : kBlue);
    if (variant == 0) p.Oval(16, 16, 4, 4, kLight);
    else for (int i = 0; i < 4; ++i) p.Line(16, 16, 4 + 24 * (i & 1), 4 + 24 * (i >> 1), kBlue);
    return;
  }
  // Mode 0: a spinning blade, two turns.
  if (variant == 0) {
    p.Line(4, 4, 28, 28, kGrey5);
    p.Line(28, 4, 4, 28, kGrey5);
  } else {
    p.Line(16, 2, 16, 30, kGrey5);
    p.Line(2, 16, 30, 16, kGrey5);
  }
  p.Oval(16, 16, 3, 3, kRust);
}

void DrawExplosionPicture(int kind, Canvas& c) {
  Pen p{c};
  static const int kOuter[3] = {kRed, kGreen, kGrey3}, kInner[3] = {kRust, kForest, kLight};
  for (int a = 0; a < 12; ++a) {
    // Twelve rays a twelfth of a turn apart, with lengths of 11 and 15 in turn. The discs painted
    // afterwards hide their inner ends. `kind` must be 0 to 2, as it indexes the colour tables
    // directly.
    const double t = a * 0.5236, r = a % 2 ? 15 : 11;
    p.Line(16, 16, 16 + r * std::cos(t), 16 + r * std::sin(t), kOuter[kind]);
  }
  p.Oval(16, 16, 9, 9, kOuter[kind]);
  p.Oval(16, 16, 5, 5, kInner[kind]);
}

void DrawBurstPattern(int item, Canvas& c) {
  // Sparks over the whole view: three kinds, each in three strengths.
  const int kind = (item - 351) / 3, strength = (item - 351) % 3;
  static const int kSpark[3][2] = {{kRed, kRust}, {kGreen, kForest}, {kGrey4, kLight}};
  c.Fill(0, 0, c.width - 1, c.height - 1, 10);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      // A fixed sum of the coordinates stands in for chance, so the pattern is the same on each
      // build. Pixel (3, 1) gives 21 + 13 + 3 = 37, and 37 % 11 = 4: it is lit at strength 2,
      // where the limit is 6, but not at 0 or 1. A stronger picture thus keeps all the sparks of
      // the weaker ones.
      const int h = (x * 7 + y * 13 + (x * y) % 5) % 11;
      if (h < 2 + 2 * strength) c.Pixel(x, y, kSpark[kind % 3][h % 2]);
    }
}

}  // namespace

// Returns true once the item is drawn. On false the canvas has not been touched, so the caller can
// tell that the item belongs to no drawing here.
bool DrawThingPicture(int item, const PictureShape& s, Canvas& c) {
  switch (s.art) {
    case Art::kObject: {
      const int ordinal = item - kFirstObjectItem;
      if (ordinal > kAlcoveObjectRecord + 1) return false;
      if (ordinal == kAlcoveObjectRecord + 1) {  // the torch in an alcove: upright on a stand
        Pen p{c};
        DrawObject(kTorchRecord, c);
        // The stand is painted last, so it covers the lower end of the torch's shaft.
        p.Fill(8, 28, 24, 31, kGrey4);
      } else {
        DrawObject(ordinal, c);
      }
      return true;
    }
    case Art::kCreature: {
      int record = 0;
      CreatureViewKind view{};
      if (!CreaturePictureOf(item, &record, &view)) return false;
      DrawCreature(record, static_cast<int>(view), c);
      return true;
    }
    case Art::kWallDecoration: {
      // Decorations come in pairs from item 121, the side picture first and then the front. Item
      // 208 is 87 past the start, so it is the front of decoration 43.
      const int id = (item - 121) / 2;
      DrawWallDecoration(id, (item - 121) % 2 == 1, c);
      return true;
    }
    case Art::kFloorDecoration:
      // Items before 247 are footprints; after that each decoration has six pictures, the six
      // sizes PlaceFloorDecorations refers to, so item 253 begins decoration 1.
      if (item < 247) DrawFootprints(c);
      else DrawFloorDecoration((item - 247) / 6, c);
      return true;
    case Art::kDoor:
      // Three pictures per door type, one for each distance: item 113 is 5 / 3 = 1, the
      // portcullis.
      DrawDoorPanel((item - 108) / 3, c);
      return true;
    case Art::kDoorOrnament:
      DrawOrnament(item, c);
      return true;
    case Art::kDoorButton:
      DrawDoorButtonArt(c);
      return true;
    case Art::kMissile:
      // Searches for the record whose run of variants contains the item; the distance from the
      // run's start is the variant to draw.
      for (int r = 0; r < kMissileGraphics; ++r) {
        const int first = kFirstMissileItem + MissileOrdinal(r);
        if (item >= first && item < first + MissileVariants(r)) {
          DrawMissilePicture(r, item - first, c);
          return true;
        }
      }
      return false;
    case Art::kExplosion:
      DrawExplosionPicture(item - 348, c);
      return true;
    default:
      break;
  }
  // The burst patterns are recognised by item number, not by art kind, so this is reached only for
  // kinds that no case above has handled.
  if (item >= 351 && item <= 359) {
    DrawBurstPattern(item, c);
    return true;
  }
  if (s.art == Art::kCeilingPit) {  // a dark hole with a light rim, seen from below
    c.Ellipse(c.width / 2, c.height / 2, c.width / 2 - 1, c.height / 2 - 1, kGrey3, true);
    // The black ellipse is inset by 3 more pixels at the sides and 1 at the top and bottom, which
    // leaves the rim wider at the sides.
    c.Ellipse(c.width / 2, c.height / 2, c.width / 2 - 4, c.height / 2 - 2, kInk, true);
    return true;
  }
  return false;
}

}  // namespace builder

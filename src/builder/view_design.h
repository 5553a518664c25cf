// The demo's perspective design of the first-person view: one model of the
// corridor from which the pictures of wall set 0, the floor and the ceiling,
// the floor pits and the stairs, and the view rectangles that place them are
// all computed, so that side walls meet front walls edge to edge, wall bases
// lie on the floor's lines and mirrored views look right.
//
// The model: the eye looks down the middle lane; boundary k (0-4) is the near
// face of the squares k ahead. At boundary k a face spans rows kTop[k] to
// kBottom[k], and the lane edges X = -2.5 ... 2.5 meet the screen at
// kEdge[k][...] (exclusive right edges, symmetric about the view's centre).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/canvas.h"

namespace builder::view {

// Colours of the design (10 is the view's transparent colour, 9 the doors').
constexpr int kFrontWall = 7, kMortar = 8, kSideWall = 6, kSideMortar = 8;
// The floor is flagstones of two greys with dark joints; the ceiling dark
// stone between darker beams; stairs and pit rims worn stone.
// (Colour 4 is the texts' light colour, not a stone's.)
constexpr int kFloorA = 6, kFloorB = 5, kFloorLine = 0;
constexpr int kCeilingA = 6, kCeilingB = 5, kCeilingLine = 0;
constexpr int kPitHole = 0, kPitRim = 8, kStairs = 7, kStairEdge = 8;
constexpr int kFrame = 12, kFrameLight = 13, kFrameEdge = 0, kFrameBolt = 8;  // door frames: dark wood

// The size of a picture the design draws (items 49-62, 75-89, 90-107); false
// for other items.
bool DesignedSize(int item, int* width, int* height);
// Draws a designed picture into a canvas of its size (background 10).
void DrawDesigned(int item, Canvas& c);

// One place of the view that the design fills: standard rectangle `rect` (its
// record at `offset` in the item-558 block) holding `item`.
struct Placement {
  int rect;
  int offset;
  int item;  // the picture's item
  int x1, x2, y1, y2, bytesPerRow, rows, sourceX, sourceY;
  bool mirrored;  // drawn mirrored
};
std::vector<Placement> Placements();
// The byte rectangles through which PrepareLevelGraphics puts the mirrored
// pictures 10 and 11 together (offsets 4284 and 4288).
void MirrorRects(uint8_t rect4284[4], uint8_t rect4288[4]);

// A point of the view and the colours the design paints there.
struct Probe {
  std::string name;
  int x, y;
  std::vector<int> colours;
};
// The centre of the placement of a rectangle, with the colours its picture
// shows there.
Probe ProbeOf(int rect, const std::string& name);
// Points of the floor and ceiling whose colour differs between the two
// orientations: colour when drawn as stored, and mirrored.
struct ParityProbe {
  std::string name;
  int x, y;
  int stored, mirrored;
};
std::vector<ParityProbe> ParityProbes();

// The model's boundaries for the things drawn in the view: the rows a face
// at boundary k (0-4) spans, and where lane edge X (-2.5 ... 2.5) meets it.
int FaceTop(int k);
int FaceBottom(int k);
int LaneEdge(int k, double X);

}  // namespace builder::view

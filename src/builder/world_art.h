// The demo's fittings of the dungeon's walls and floors as the view draws
// them: wall decorations (alcoves, fountains, altars, levers, keyholes,
// torch holders, mirrors, wall buttons, grates and the like), floor
// decorations (puddles, moss, bones, drains, pressure pads, rune circles),
// the button beside a door and the shimmer of a teleporter's field. Drawn
// by code at any picture size.
#pragma once

#include "builder/canvas.h"

namespace builder {

// Wall decoration ids with a look of their own beyond the listed ones
// (1 the alcove, 2 the fountain, 3 the altar): the dungeon's lists name them.
constexpr int kLeverUpDecoration = 4, kKeyholeDecoration = 5, kTorchHolderDecoration = 6;
constexpr int kMirrorDecoration = 9, kLeverDownDecoration = 11, kWallButtonDecoration = 12;
// Floor decoration ids beyond puddle (0), moss (1), bones (2) and drain (3).
constexpr int kPressurePadDecoration = 4, kRuneCircleDecoration = 5;

// Wall decoration `id` seen face-on (`front`) or edge-on, over the canvas.
void DrawWallDecorationArt(int id, bool front, Canvas& c);
// Floor decoration `id`, flattened by the canvas's own height.
void DrawFloorDecorationArt(int id, Canvas& c);
// The button beside a door.
void DrawDoorButtonArt(Canvas& c);
// The pattern a teleporter's field shows through its mask.
void DrawFieldPatternArt(Canvas& c);

}  // namespace builder

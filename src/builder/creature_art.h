// The demo's creatures as the view draws them: a design for each creature
// type the demo dungeon uses, in the front, side, attack and back views, drawn by
// code at any picture size.
#pragma once

#include "builder/canvas.h"

namespace builder {

// Draws creature graphic record `record` (the creature type of the same
// number) in `view` (0 front, 1 side, 2 attack, 3 back) over the whole canvas.
void DrawCreatureArt(int record, int view, Canvas& c);

}  // namespace builder

// The pictures before play: the title (a logo in its top 320 x 80 that the
// game zooms, a band from row 80 and a line at row 137, in the colours the
// title sets by hand), the two door halves, the entrance with its three
// buttons, and the picture the entrance's third button shows.
#pragma once

#include "builder/canvas.h"

namespace builder {

void DrawTitle(Canvas& c);
void DrawEntranceDoor(Canvas& c, bool left);
void DrawEntrance(Canvas& c);
void DrawEntrancePicture(Canvas& c);

}  // namespace builder

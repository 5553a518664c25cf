// The demo's pictures of the champions' panels, drawn by code: the dead
// champion's box, the slot frames, the shields over a status box, the
// inventory panel with its wells, the mouth and the eye; and the object
// icons of the icon sheets.
#pragma once

#include "builder/canvas.h"

namespace builder {

void DrawInventoryArt(int item, Canvas& c);
// Icon `icon` (0-223) drawn at (x, y) of an icon sheet.
void DrawObjectIcon(Canvas& c, int icon, int x, int y);

}  // namespace builder

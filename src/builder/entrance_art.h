// The pictures before play: the title (a logo in its top 320 x 80 that the
// game zooms, a band from row 80 and a line at row 137, in the colours the
// title sets by hand), the two door halves, the entrance with its three
// buttons, and the picture the entrance's third button shows.
#pragma once

#include "builder/canvas.h"

namespace builder {

// The entrance's layout. The window shows the entrance through its
// PRISON_DOOR area, screen columns 80 to 319, so everything the player must
// see lies there: the heading, the door frame with its two doors, and the
// three buttons at the click zones the game keeps (ENTER, RESUME and INFO
// at columns 244-298). The door area is taken from the screen from column
// 92 to the right edge; the doorway is its first 142 columns, a door of 71
// each side, and the view behind shows the viewport's middle columns.
namespace entrance_layout {
constexpr int kFirstShownColumn = 80;
constexpr int kDoorAreaX1 = 92, kDoorAreaX2 = 319, kDoorTop = 30, kDoorBottom = 190;
constexpr int kDoorWidth = 71;
constexpr int kLeftDoorX1 = kDoorAreaX1, kRightDoorX1 = kDoorAreaX1 + kDoorWidth;
constexpr int kDoorwayX2 = kRightDoorX1 + kDoorWidth - 1;  // 233
// The viewport's column 112 (its middle) stands in the doorway's middle.
constexpr int kViewShift = 112 - kDoorWidth;  // viewport columns 41-182 show
constexpr int kTitleFirstShownColumn = 40, kTitleLastShownColumn = 279;
}  // namespace entrance_layout

void DrawTitle(Canvas& c);
void DrawEntranceDoor(Canvas& c, bool left);
void DrawEntrance(Canvas& c);
void DrawEntrancePicture(Canvas& c);

}  // namespace builder

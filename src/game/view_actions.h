// What the leader does with a tap in the viewport: throw the object in hand,
// put it down or into an alcove, pick up an object seen in the view, press a
// door's button, refill at a fountain, give bones to the rebirth altar, or
// touch the wall in front. Each tap is written to the record file with the
// centre of the zone it hit, so that a play file repeats the same choice.
#pragma once

#include <cstdint>

#include "common/table_images.h"

// x, y in screen coordinates.
void ClickInViewport(int16_t x, int16_t y);
// A throw by the zone the tap lies in (only for 47 <= y <= 102): 1 when thrown.
int32_t ThrowByClickZone(int32_t x, int32_t y);
// 1 when x1 <= x <= x2 and y1 <= y <= y2 (an empty rectangle has x1 255).
int32_t IsPointInRect(ByteRect rect, int32_t x, int32_t y);
// View cell 0-4 (0 and 1 the party's square, 2 and 3 the square in front, 4
// the wall in front).
void PickUpFromFloor(int32_t cell);
// Floor cell 0-3, or 4 for into the wall in front.
void DropObjectInHand(int32_t cell);

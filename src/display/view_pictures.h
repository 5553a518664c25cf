// The picture helpers the view's furnishings and things share: a basic
// picture with its size, its scaled copies kept as expanded pictures, and a
// blit that checks the rectangle against both bitmaps before it draws.
#pragma once

#include <cstdint>

#include "common/geometry.h"

namespace view_pictures {

// A four-plane picture: its bitmap, the bytes the bitmap holds, its width
// and height in pixels and the bytes of one row.
struct Picture {
  const uint8_t* bytes = nullptr;
  int32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  bool Valid() const { return bytes && width > 0 && height > 0 && stride * height <= size; }
};

constexpr int32_t RowBytes(int32_t width) { return (width + 15) / 16 * 8; }

uint8_t* Table558();
uint16_t Table558Word(int32_t offset);  // a word of the per-level entries, in memory order

// A basic graphic with the size its item's header gives; when the header is
// not at hand, the given size. Invalid (no bytes) when the bitmap is smaller.
Picture BasicPicture(uint16_t graphic, int32_t width, int32_t height);

// The copy of `source` scaled to width x height pixels through a colour map,
// kept as expanded picture n: made on first use (then mirrored in place when
// asked), taken as it is afterwards. Invalid when it cannot be made.
Picture ScaledCopy(int32_t n, const Picture& source, int32_t width, int32_t height, const uint8_t* colourMap,
                   bool mirrored);

// Whether every entry of a 16-entry colour map names a colour (a damaged
// table's map is not used: the picture is not drawn).
bool ValidColourMap(const uint8_t* map);

// Draws rect of `source` (from sourceX, sourceY) into a bitmap of
// destinationStride bytes a row and destinationRows rows; nothing when any
// part would lie outside either bitmap. transparent -1 is opaque.
bool BlitChecked(const Picture& source, uint8_t* destination, int32_t destinationStride, int32_t destinationRows,
                 ScreenRect rect, int32_t sourceX, int32_t sourceY, int16_t transparent);
// Into the viewport buffer.
bool BlitToViewport(const Picture& source, ScreenRect rect, int32_t sourceX, int32_t sourceY, int16_t transparent);

// A copy of the picture mirrored left-right in the scratch buffer.
Picture MirroredInScratch(const Picture& source);
// The columns a mirrored picture's padding moves to its left.
inline int32_t MirrorOffset(const Picture& p) { return p.stride * 2 - p.width; }

// The rectangle {x1, x2, y1, y2} of a place record's first four bytes.
inline ScreenRect PlaceRect(const uint8_t* r) {
  return ScreenRect{static_cast<int16_t>(r[0]), static_cast<int16_t>(r[1]), static_cast<int16_t>(r[2]),
                    static_cast<int16_t>(r[3])};
}

}  // namespace view_pictures

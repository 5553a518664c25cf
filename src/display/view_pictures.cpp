/*
 * Fetches basic pictures from the graphics pool, scales them into cached expanded pictures or
 * mirrors them in the scratch buffer, and draws the result. A caller usually starts with
 * BasicPicture, passes the Picture on to ScaledCopy or MirroredInScratch, and ends with a checked
 * blit. Failure travels along as a Picture without bytes, which the later steps refuse, so one
 * test at the end is enough. The scratch buffer is shared, so a picture held there lasts until the
 * next use of the buffer.
 */
#include "display/view_pictures.h"

#include <cstring>

#include "common/byte_order.h"
#include "common/game_record.h"
#include "display/draw.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pool.h"
#include "display/viewport.h"
#include "frame/trace.h"

namespace view_pictures {

uint8_t* Table558() { return ImageBytes(d.tablesItem558); }

// Copied byte by byte because the offset need not be aligned for a 16-bit read.
uint16_t Table558Word(int32_t offset) {
  uint16_t v;
  std::memcpy(&v, Table558() + offset, 2);
  return v;
}

Picture BasicPicture(uint16_t graphic, int32_t width, int32_t height) {
  Picture p;
  // A number a damaged table makes up names no picture: the view's pictures
  // lie below the sounds (items 533 on).
  constexpr int32_t kFirstSound = 533;
  if ((graphic & 0x7FFF) >= kFirstSound || !IsGraphicInFile(graphic & 0x7FFF)) return p;
  const uint8_t* raw = GetBasicGraphic(static_cast<uint16_t>(graphic | kRawGraphic), 0, 0);
  // The header is two big-endian words, width then height. The size test keeps the read inside an
  // item shorter than these four bytes.
  if (raw && GetUnpackedGraphicSize(graphic) >= 4) {
    width = LoadBE16(raw);
    height = LoadBE16(raw + 2);
  }
  p.bytes = GetBasicGraphic(graphic, 0, 0);
  p.size = p.bytes ? BasicGraphicBytes(graphic) : 0;
  p.width = width;
  p.height = height;
  p.stride = RowBytes(width);
  if (!p.Valid()) p.bytes = nullptr;
  return p;
}

// Map entries are colour numbers times ten: 150 gives colour 15 and passes, 160 gives 16 and is
// refused.
bool ValidColourMap(const uint8_t* map) {
  if (!map) return false;
  for (int i = 0; i < 16; ++i)
    if (map[i] / 10 > 15) return false;
  return true;
}

Picture ScaledCopy(int32_t n, const Picture& source, int32_t width, int32_t height, const uint8_t* colourMap,
                   bool mirrored) {
  Picture out;
  if (!source.Valid() || width <= 0 || height <= 0 || width > source.width || height > source.height ||
      !ValidColourMap(colourMap))
    return out;
  // The pool is given the size as a 16-bit number, so a larger copy is refused here instead of
  // being cut short. A row takes 8 bytes for each started 16 pixels: 20 pixels need 16 bytes.
  const int32_t need = RowBytes(width) * height;
  if (need > 0xFFFF || !IsValidExpandedGraphic(n)) return out;
  out.width = width;
  out.height = height;
  out.stride = RowBytes(width);
  // The cache knows a copy by n alone. Two sizes, colour maps or mirrorings of one picture
  // therefore need different numbers, or the first one made is returned for both.
  if (uint8_t* cached = GetExpandedGraphic(n)) {
    // A block made for a smaller picture under the same number is not used.
    if (GetExpandedGraphicSize(n) < need) return Picture{};
    out.bytes = cached;
    out.size = GetExpandedGraphicSize(n);
    return out;
  }
  // The block is sized for what is scaled into it.
  if (GetExpandedGraphicSize(n) < need) SetExpandedGraphicSize(n, static_cast<uint16_t>(need));
  if (AllocateExpandedGraphic(n) < 0) return Picture{};
  uint8_t* made = GetExpandedGraphic(n);
  if (!made || !ScaleBitmap(source.bytes, made, static_cast<int16_t>(source.width),
                            static_cast<int16_t>(source.height), static_cast<int16_t>(width),
                            static_cast<int16_t>(height), colourMap)) {
    // Without this release the next call would find the block under n and take its unfinished
    // pixels for a finished copy.
    if (made) ReleaseGraphic(static_cast<uint16_t>(n | kRawGraphic));
    return Picture{};
  }
  if (mirrored) MirrorBitmap(made, out.stride, height);
  out.bytes = made;
  out.size = GetExpandedGraphicSize(n);
  return out;
}

bool BlitChecked(const Picture& source, uint8_t* destination, int32_t destinationStride, int32_t destinationRows,
                 ScreenRect r, int32_t sourceX, int32_t sourceY, int16_t transparent) {
  if (!source.Valid() || !destination || r.Empty() || sourceX < 0 || sourceY < 0) return false;
  // The test covers the whole 16-pixel group holding the last column: x2 = 223 lies in group 13,
  // so 14 groups or 112 bytes a row are needed.
  if (r.x1 < 0 || r.y1 < 0 || r.y2 >= destinationRows || (r.x2 / 16 + 1) * 8 > destinationStride) return false;
  const int32_t lastX = sourceX + r.x2 - r.x1, lastY = sourceY + r.y2 - r.y1;
  if ((lastX / 16 + 1) * 8 > source.stride || lastY >= source.height) return false;
  BlitBitmap(source.bytes, destination, r, static_cast<int16_t>(sourceX), static_cast<int16_t>(sourceY),
             static_cast<int16_t>(source.stride), static_cast<int16_t>(destinationStride), transparent);
  return true;
}

bool BlitToViewport(const Picture& source, ScreenRect rect, int32_t sourceX, int32_t sourceY, int16_t transparent) {
  return BlitChecked(source, d.viewportBuffer, kViewportStride, kViewportHeight, rect, sourceX, sourceY,
                     transparent);
}

Picture MirroredInScratch(const Picture& source) {
  if (!source.Valid()) return Picture{};
  const int32_t bytes = source.stride * source.height;
  GrowScratchBuffer(bytes);
  if (scratchBufferSize < bytes) return Picture{};
  CopyMirrored(source.bytes, scratchBuffer, source.stride, source.height);
  Picture p = source;
  // The copy points at shared memory and takes over the whole buffer's size, so it must be drawn
  // before the buffer is filled again.
  p.bytes = scratchBuffer;
  p.size = scratchBufferSize;
  return p;
}

}  // namespace view_pictures

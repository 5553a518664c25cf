// The first, slow forms of the drawing primitives and the picture expander:
// the reference the fast forms are compared with, in the tests and in the
// benchmarks. Same arguments and results as the forms in src/display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry.h"
#include "display/expand.h"

namespace slow {

void BlitBitmap(const uint8_t* source, uint8_t* destination, ScreenRect rect, int16_t sourceX,
                int16_t sourceY, int16_t sourceStride, int16_t destinationStride,
                int16_t transparent);
void FillRectangle(uint8_t* bitmap, ScreenRect rect, uint16_t colour, int16_t stride);
bool ScaleBitmap(const uint8_t* source, uint8_t* destination, int16_t sourceWidth,
                 int16_t sourceHeight, int16_t destinationWidth, int16_t destinationHeight,
                 const uint8_t* colourMap);
ExpandStatus ExpandGraphic(const uint8_t* picture, size_t pictureBytes, uint8_t* destination,
                           int16_t x, int16_t y, int32_t maximum);

}  // namespace slow

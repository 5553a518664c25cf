// Writes compressed pictures: width and height (big-endian 16-bit), then
// pixel commands for every pixel of every row, the padding pixels of each
// row's last group included. Runs, copies from the row above and literal
// stretches are chosen greedily.
#pragma once

#include <cstdint>
#include <vector>

namespace builder {

// Colour of pixel (x, y) of a four-plane bitmap with the given stride.
int PlanarPixel(const uint8_t* bitmap, int32_t stride, int32_t x, int32_t y);
void SetPlanarPixel(uint8_t* bitmap, int32_t stride, int32_t x, int32_t y, int colour);

struct EncoderOptions {
  bool useRowCopies = true;
  bool useRuns = true;
};

// The bitmap has ceil(width / 16) * 8 bytes a row and `height` rows.
std::vector<uint8_t> EncodePicture(const uint8_t* bitmap, int32_t width, int32_t height,
                                   const EncoderOptions& options = {});

}  // namespace builder

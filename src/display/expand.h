// Compressed pictures: a header of width and height (big-endian 16-bit) and a
// stream of pixel commands covering every pixel of every row, the padding
// pixels of each row's last group included.
#pragma once

#include <cstddef>
#include <cstdint>

enum ExpandStatus : int32_t {
  EXPAND_OK = 0,
  EXPAND_BAD_HEADER = 1,        // fewer than 4 bytes
  EXPAND_INPUT_ENDED = 2,       // the commands end before the bitmap is full
  EXPAND_PAST_END = 3,          // a command runs past the picture's declared size
  EXPAND_COPY_ON_FIRST_ROW = 4, // a copy from the row above on the first row
  EXPAND_BAD_DESTINATION = 5,   // a screen picture that is not 320 wide, or no screen
};

// Expands `picture` (pictureBytes long) into `destination`, writing at most
// min(height * stride, maximum) bytes rounded down to whole groups. A null
// destination is the logical screen (320-wide pictures only, at most 32000
// bytes). x and y are 0 at every call. On an error the rest of the bytes it
// would have written are zeroed.
ExpandStatus ExpandGraphic(const uint8_t* picture, size_t pictureBytes, uint8_t* destination,
                           int16_t x, int16_t y, int32_t maximum);

// The bitmap bytes of a picture (height * stride), 0 when the header is short.
int64_t ExpandedPictureBytes(const uint8_t* picture, size_t pictureBytes);

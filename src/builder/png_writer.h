// Debug helper: writes a four-plane bitmap with a 16-colour palette (palette
// words: red in bits 8-10, green 4-6, blue 0-2) to a PNG file, so that a
// person can look at what was drawn.
#pragma once

#include <cstdint>

namespace builder {

// False (and no file left behind) when the file cannot be written.
bool WritePlanarPng(const char* path, const uint8_t* bitmap, int32_t width, int32_t height,
                    int32_t stride, const uint16_t* palette);

}  // namespace builder

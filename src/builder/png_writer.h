// Debug helper: writes a four-plane bitmap with a 16-colour palette (palette
// words: red in bits 8-10, green 4-6, blue 0-2) to a PNG file, so that a
// person can look at what was drawn.
#pragma once

#include <cstdint>
#include <string>

namespace builder {

// Written under a temporary name and renamed into place. False, with *why
// naming the file, when it cannot be written: the old file, if any, is kept
// and no partial file is left behind.
bool WritePlanarPng(const char* path, const uint8_t* bitmap, int32_t width, int32_t height,
                    int32_t stride, const uint16_t* palette, std::string* why = nullptr);

// A picture of 8-bit red, green and blue bytes, row after row (a window
// grab), written the same way.
bool WriteRgbPng(const char* path, const uint8_t* rgb, int32_t width, int32_t height, std::string* why = nullptr);

}  // namespace builder

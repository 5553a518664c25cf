// The demo 5 by 6 font (graphics item 557) and the 8 by 8 wall-text font
// picture (item 120), both drawn from one set of glyphs of our own design.
#pragma once

#include <cstdint>
#include <vector>

namespace builder {

constexpr int kFontCodes = 128;
constexpr int kFontRows = 6;

// Row r (0 top .. 5) of character c: bits 4..0 are its five pixels, bit 4
// leftmost. Lower-case letters from 0x66 on use the capitals' glyphs; codes
// 0x60 to 0x65 are the six rune signs.
uint8_t GlyphRow(int c, int r);

// Item 557: byte r * 128 + c is row r of character c.
std::vector<uint8_t> BuildFontItem();

}  // namespace builder

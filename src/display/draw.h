// The drawing primitives of the four-plane pictures: blits with a transparent
// colour, fills, colour-mapped scaling, cyclic patterns and text in the 5 x 6
// font. They work on whole 16-pixel groups and do not clip: rectangles lie
// inside both bitmaps.
#pragma once

#include <cstdint>

#include "common/geometry.h"

// The keep masks for 0 to 16 kept pixels from the left: 0x0000, 0x8000, ... 0xFFFF.
extern const uint16_t kLeftKeep[17];

// Rectangles come by value: a caller that takes one from a table reads it
// once with ReadScreenRect.

// Copies the rectangle; source pixel (sourceX + x - x1, sourceY + y - y1) goes
// to (x, y). A null destination is the logical screen. transparent < 0 copies
// every pixel; 0-15 leaves the destination where the source has that colour.
void BlitBitmap(const uint8_t* source, uint8_t* destination, ScreenRect rect, int16_t sourceX,
                int16_t sourceY, int16_t sourceStride, int16_t destinationStride,
                int16_t transparent);

// Colour in bits 0-3; bit 15 paints only the pixels whose x + y is odd.
void FillRectangle(uint8_t* bitmap, ScreenRect rect, uint16_t colour, int16_t stride);

// Shrinks (or keeps the size of) a picture through a colour map of 16 bytes
// (entry k is ten times the colour that k becomes, 0 to 159). Strides are those
// of the widths. Sizes that grow, are zero or shrink 64 times or more are
// refused (false, nothing drawn).
bool ScaleBitmap(const uint8_t* source, uint8_t* destination, int16_t sourceWidth,
                 int16_t sourceHeight, int16_t destinationWidth, int16_t destinationHeight,
                 const uint8_t* colourMap);

// Fills the caller's work buffer with pattern groups taken cyclically from
// the start index and blits it into the rectangle. Mode: low byte 0xFF opaque;
// bit 7 set: transparent colour mode & 0x7F; 0 or 10: masked (mask required).
void BlitCyclicPattern(const uint8_t* pattern, uint8_t* destination, const uint8_t* mask,
                       uint8_t* work, ScreenRect rect, int16_t patternLength, int16_t startIndex,
                       int16_t destinationStride, int16_t mode, int16_t sourceX, int16_t sourceY);

// A cell that straddles two groups is drawn with the text masks of the game
// tables (d.tablesItem562.textMasks: four second-group and then four
// first-group masks, two big-endian words each, planes 0-1 and planes 2-3; a
// 1 keeps the pixel).
// Draws a NUL-terminated 8-bit text with d.font; rows y - 4 to y + 1; at most
// maxCharacters characters. Codes 128 and above draw as a space. Rows above
// the bitmap (y < 4) are left out.
void DrawText(uint8_t* bitmap, int16_t stride, int16_t x, int16_t y, int16_t foreground,
              int16_t background, const char* text, int16_t maxCharacters, int16_t translate);

// The part of one character cell that lies in one group: the six glyph rows
// (font bytes 128 apart) shifted left by shiftLeft (right when negative) into
// the group at byte groupByte of each row from topRow; keep masks per plane
// pair. Rows above the bitmap are left out.
void DrawGlyph(uint8_t* bitmap, int32_t stride, int32_t groupByte, int32_t topRow, uint16_t keep01,
               uint16_t keep23, const uint8_t* glyph, int shiftLeft, int16_t foreground,
               int16_t background);

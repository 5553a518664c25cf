// Four-plane pictures, rectangles, the two owned screens, the drawing screen,
// the standard palette and its fade.
//
// Every picture of the game is stored row by row in 16-pixel groups of 8
// bytes: four big-endian plane words, plane 0 first; bit 15 of a plane word
// is the group's leftmost pixel. A pixel's colour is the sum of its plane
// bits times 2 to the power of the plane.
#pragma once

#include "common/geometry.h"      // ScreenRect, Square, Bitmap
#include "common/table_images.h"  // ByteRect

#include <cstddef>
#include <cstdint>

#include "frame/routines.h"

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kScreenStride = 160;
constexpr int kScreenBytes = 32000;
constexpr int kViewportWidth = 224;
constexpr int kViewportHeight = 136;
constexpr int kViewportStride = 112;
constexpr int kViewportBytes = 15232;
constexpr int kIconBytes = 128;

// Bytes a row of a picture `width` pixels wide: 8 for every group of 16.
constexpr int32_t PlanarStride(int32_t width) { return (width + 15) / 16 * 8; }

// Plane words are kept big-endian in memory on this little-endian host.
inline uint16_t LoadPlane(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline void StorePlane(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// A stored rectangle (ScreenRect, common/geometry.h) has two forms in memory:
// four 16-bit words low byte first (ScreenRect's own layout on the host) and
// four bytes (ByteRect); the drawing operations read the byte form while
// d.byteRects is non-zero.
static_assert(sizeof(ScreenRect) == 8 && sizeof(ByteRect) == 4);

// Reads a rectangle in the form that d.byteRects selects; byte by byte, so the
// rectangle may lie at any address.
ScreenRect ReadScreenRect(const void* rect);

// ---- screens ----------------------------------------------------------------

// The two screen bases and the two screens the object owns. A base may point
// at a screen that the object does not own; only bufferA and bufferB are freed.
struct ScreenBuffers {
  uint8_t* logicalBase = nullptr;
  uint8_t* physicalBase = nullptr;
  uint8_t* bufferA = nullptr;
  uint8_t* bufferB = nullptr;
  ~ScreenBuffers();
};
extern ScreenBuffers screenBuffers;

// The screen that the painter shows and that a blit without destination draws
// into; bufferA is taken when no base is set. Null after a fatal allocation
// failure (the caller must not draw).
uint8_t* GetLogicalScreen();
uint8_t* GetPhysicalScreen();
// Sets the logical and then the physical base; -1 leaves one as it is, null
// lets the next request take the owned buffer again.
void SetScreenBases(intptr_t physical, intptr_t logical);
// Frees the owned buffers and clears all four pointers (exit, tests).
void DestroyScreenBuffers();

// The static game screen that d.screen points at after a reset of the game record.
uint8_t* MainScreenImage();

// Makes `screen` the drawing screen; makes sure the 768-byte font buffer exists.
void SetDrawingScreen(uint8_t* screen);

// Copies a bitmap into d.screen (source at (0, 0), 160 bytes a row on the
// screen); transparent colour -1 copies every pixel. Rectangles read from a
// table afterwards are read in their word form (d.byteRects is cleared).
void BlitToScreen(const uint8_t* bitmap, ScreenRect rect, int16_t sourceStride,
                  int16_t transparent);
// Draws the 16 x 16 object icon of that number into d.screen, its top left at `at`.
void DrawIconOnScreen(int16_t icon, Square at);

// ---- palettes ---------------------------------------------------------------

// A palette word: red in bits 8-10, green in bits 4-6, blue in bits 0-2.
extern uint16_t standardPalette[16];
// The painter's palette: 16 words copied into standardPalette.
void SetStandardPalette(const uint16_t* colours);

// One fade step: every channel of every entry one unit towards the target
// (16 little-endian words, read byte by byte).
void FadePaletteStep(uint16_t* palette, const uint8_t* target);

// Resumable routine 76: eight fade steps of standardPalette towards the
// palette that argument 0 points at, one blank apart, each shown by a paint.
void FadePalette(const RoutineFrame& frame, const EngineEvent& event);

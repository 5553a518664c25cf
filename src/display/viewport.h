// The first-person view: the floor and wall sets it draws from, the blits that
// all view drawing uses, DrawViewport itself, and the food and water panel and
// the eye of the inventory, which draw into the same buffer.
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "display/display_program.h"
#include "display/planar.h"

constexpr int32_t kCeilingRows = 29;
constexpr int32_t kFloorFirstRow = 66;
constexpr int32_t kFloorRows = 70;
constexpr int32_t kFloorBytes = kViewportStride * kFloorRows;      // 7840
constexpr int32_t kCeilingBytes = kViewportStride * kCeilingRows;  // 3248
constexpr uint32_t kInitialDisplaySeed = 0x34175432;
// Bytes of the 13 pictures of a wall set.
extern const int32_t kWallElementBytes[13];

// The view's own state: its random seed, which keeps running across views and
// games, and the unmirrored wall pictures kept while a mirrored view draws.
struct ViewState {
  uint32_t displayRandomSeed = kInitialDisplaySeed;
  uint8_t* normalWallSet[5] = {};
  int16_t viewMirrored = 0;
  int16_t frontDecorationActive = 0;
  int16_t frontDecorationIsFountain = 0;
  int16_t frontDecorationIsAlcove = 0;
  int16_t warningsShown = 0;   // bit 0: the illegal wall graphic, once a game
  bool playbackEyePress = false;  // a play file asks for an eye press
  int16_t pressEyeState = 0;
  ViewCell lastCells[kViewCellCount];  // the summaries of the last view drawn
};
extern ViewState viewState;

// Draws the view from square `at` of the current level looking `facing` and
// presents it; the game's random state and draw count are left as they were.
void DrawViewport(int16_t facing, Square at);

void DrawFloorAndCeiling();
// Runs the program of view cell i from a custom program set (16-bit words;
// word 0 the offset of the start table); nothing when the table or the start
// lies outside the set.
void RunCustomProgram(const uint16_t* set, int32_t words, ViewCell* cells, int32_t i, int32_t facing);
void LoadFloorSet(int32_t n);
void LoadWallSet(int32_t n);
void SetLightPaletteColour(int32_t colour, int32_t entry);

// Mirrors each row of whole groups left-right in place.
void MirrorBitmap(uint8_t* bitmap, int32_t bytesPerRow, int32_t rows);
// n (at least 1) 16-pixel groups of one colour.
void FillBitmap(uint8_t* bitmap, int32_t colour, int32_t n);
void CopyMirrored(const uint8_t* source, uint8_t* destination, int32_t bytesPerRow, int32_t rows);

// The view blits: nothing when the record's source bytes a row is 0, or when
// the record does not fit the view or the source (a damaged table).
void DrawViewBitmap(StandardBitmap bitmap, const uint8_t* viewRect);
void DrawScratchToView(const uint8_t* viewRect);
void DrawViewBitmapMirrored(StandardBitmap bitmap, const uint8_t* viewRect);
void DrawViewGraphic(uint16_t graphic, const uint8_t* viewRect);
void DrawViewGraphicMirrored(uint16_t graphic, const uint8_t* viewRect);
// The bitmap bytes of a basic graphic (loading it); 0 when it has none.
int32_t BasicGraphicBytes(uint16_t graphic);
// The front wall of the party's square with the mark of graphic 41.
void DrawMarkedFrontWall();

void ClearViewportOnScreen();
void DrawIconInViewport(int32_t icon, int32_t x, int32_t y);
void DisplayFoodWater();
void DrawStatBar(int32_t value, int32_t y, int32_t colour);
// Routine 67.
void PressEye(const RoutineFrame& frame, const EngineEvent& event);

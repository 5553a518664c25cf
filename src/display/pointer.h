// The game's own mouse pointer, drawn into the drawing screen d.screen: the
// arrow, the hand, the object in the leader's hand, or a champion icon picked
// up from the marching-order area. Drawing code hides it around anything that
// could collide with it; the vertical-blank task builds, draws and erases it.
// Colour 12 is the transparent colour of every pointer image. Rows from screen
// row 29 down come from a second image in the view's colours while a dungeon
// view is shown, since the view has a palette of its own.
#pragma once

#include <cstdint>

#include "common/geometry.h"

constexpr int kPointerTransparent = 12;
constexpr int kPointerReasonRing = 32;
constexpr int kSaveUnderRows = 18;
constexpr int kSaveUnderBytes = 24;  // three groups a row

// Everything the pointer keeps besides the fields of d (the hide count, the
// shown, busy, drawn and request flags, the positions and the pick).
struct PointerState {
  // The images (32 x 18 object, 32 x 16 picked icon), the image shifted to the
  // pointer's pixel phase (48 x 18) and the screen saved under the pointer.
  uint8_t objectViewImage[288];
  uint8_t objectImage[288];
  uint8_t pickViewImage[256];
  uint8_t pickImage[256];
  uint8_t shiftBuffer[432];
  uint8_t saveUnder[kSaveUnderRows * kSaveUnderBytes];

  bool handShape = false;
  bool objectShape = false;
  bool objectShown = false;  // the image built last is the object image

  // The image built last: the position it was built for, its hot spot, rows,
  // width in groups and bytes.
  int16_t x = 0, y = 0;
  int16_t hotX = 0, hotY = 0;
  int16_t rows = 16;
  int16_t groups = 1;
  const uint8_t* image = nullptr;

  // Where the pointer was last drawn (tracked in playback too) and where the
  // save-under came from: the screen and the byte offset in it.
  int16_t drawnX = 0, drawnY = 0;
  uint8_t* saveScreen = nullptr;
  int32_t saveOffset = 0;

  // The last reasons for a hide, for diagnosis only.
  uint8_t reasons[kPointerReasonRing] = {};
  int reasonNext = 0;
  int unmatchedShows = 0;  // shows that found the count at 0
};
extern PointerState pointer;  // display_state.cpp

// A new game: the images and the save-under cleared (they are kept in
// `pointer`), the pointer at x 251, y 51.
void AllocatePointerBuffers();

void HideMousePointer(int32_t reason);
void ShowMousePointer();
void ShowArrowOrHandPointer(bool hand);
// icon: a 16 x 16 picture, 8 bytes a row.
void ShowObjectPointer(const uint8_t* icon);
void RefreshPointerShape();

// A tap on marching-order place 0 to 3, and the drop of a picked icon back
// into its place.
void ClickMarchingOrder(int16_t place);
void PutBackMarchingOrderIcon();

// The steps of the vertical-blank task.
void BuildPointerImage();
void DrawPointer();
void RestorePointerBackground();
// Erases the pointer when the blank's work would collide with it; sets redraw
// when it did (or when redraw was set on entry and the pointer is drawn).
void ErasePointerIfNeeded(bool* redraw, int16_t drawnX, int16_t drawnY);

// The object zone of the screen, where the leader's hand shows its object or
// the hand (status boxes, the viewport, the panel left of the action area).
bool InPointerObjectZone(int16_t x, int16_t y);

// Pixel access to four-plane pictures (tests and the pointer's own work).
int PlanarPixel(const uint8_t* bitmap, int32_t stride, int x, int y);
void SetPlanarPixel(uint8_t* bitmap, int32_t stride, int x, int y, int colour);

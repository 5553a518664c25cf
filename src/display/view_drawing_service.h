// The drawing operations that the display programs hand work to: wall and
// floor decorations, doors, pits in the ceiling, teleporter fields and the
// things on a square, and the custom designs of the second graphics file
// (skins, sections, masks and sprites). The view's later parts fill the slots;
// until then each default draws nothing or answers "absent".
#pragma once

#include <cstdint>

#include "common/rn.h"

struct ViewDrawingService {
  // Draws a wall decoration, wall text or portrait; 1 when the decoration is a
  // listed one (the programs then draw the things inside it). Default: 0.
  int32_t (*DrawWallDecoration)(int32_t decoration, int32_t position, RN text, int32_t portrait,
                                int32_t flag);
  void (*DrawFloorDecoration)(int32_t decoration, int32_t floorPosition);
  // A pit of the level above, seen in the ceiling of view slot `viewSlot`.
  void (*DrawCeilingPit)(int32_t viewSlot, int32_t x, int32_t y);
  // The things of a square from `thing` on, drawn in the order the options
  // word lists (one position a nibble).
  void (*DrawCellThings)(RN thing, int32_t facing, int32_t x, int32_t y, int32_t viewSlot,
                         uint16_t options);
  void (*DrawDoorButton)(int32_t button, int32_t position);
  // The two 8-byte records: the field's descriptor and its place.
  void (*DrawTeleporterField)(const uint8_t* descriptor, const uint8_t* place);
  // door: record number in the door database; state 0-5; pieces: the two door
  // piece items of the size; bytes: the picture's size; distance 0-2; place:
  // the door's ten place records.
  void (*DrawDoor)(int32_t door, int32_t state, const uint16_t* pieces, int32_t bytes,
                   int32_t distance, const uint8_t* place);

  // Custom designs. The program set of a skin as 16-bit words (null: none).
  const uint16_t* (*GetCustomProgramSet)(int32_t skin, int32_t* words);
  // Word i (0-7) of a skin's entry; false when absent.
  bool (*GetSkinWord)(int32_t skin, int32_t i, int32_t* value);
  bool (*GetSkinListItem)(int32_t skin, int32_t i, int32_t* value);
  // A section's bytes (null when missing).
  const uint8_t* (*GetSection)(int32_t section, int32_t* bytes);
  // Item i of a section: its bytes (null when it does not exist).
  const uint8_t* (*GetSectionItem)(int32_t section, int32_t i, int32_t* bytes);
  void (*BlitMaskedPicture)(int32_t picture, int32_t section, int32_t i);
  void (*BlitSpriteToViewport)(int32_t section, int32_t i, int32_t j);
  void (*MakeScaledSection)(int32_t source, int32_t made, int32_t section, int32_t i);
  void (*CreateVirtualAffineMask)(const int16_t* p, int32_t section, int32_t i);
  // Makes mask item i from the header words; true when it was made.
  bool (*CreateVirtualMask)(const int16_t* w, int32_t section, int32_t i);
  void (*MakeAffineSection)(int32_t source, int32_t j, const int16_t* p, int32_t section, int32_t i);

  // The 464-byte picture (32 x 29, 16 bytes a row) of custom portrait id.
  // Default: null (the portrait is not drawn).
  const uint8_t* (*GetPortraitBitmap)(int32_t id);
};

extern const ViewDrawingService kViewDrawingDefaults;
extern ViewDrawingService viewDrawing;

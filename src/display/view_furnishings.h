// The furnishings of the view: wall decorations, wall texts and portraits,
// floor decorations and footprints, doors with their ornaments and buttons,
// pits seen in the ceiling and the teleporter's field. Each is placed by the
// records of the item-558 tables and scaled for its distance; scaled copies
// stay in the expanded-picture cache until the level's graphics are prepared
// again.
#pragma once

#include <cstdint>

#include "common/rn.h"

// decoration: 0 none, 1-15 a level slot + 1, d.levelDecorationCount + 1 the
// wall text `text`; portrait 0 none, else 1 + its number (position 12 only).
// 1 when the decoration is one of the level's listed ones.
int32_t DrawWallDecoration(int32_t decoration, int32_t position, RN text, int32_t portrait, int32_t flag);
// decoration: 0 none, 1-16 a level slot + 1; bit 15 adds the footprints.
void DrawFloorDecoration(int32_t decoration, int32_t floorPosition);
void DrawDoor(int32_t door, int32_t state, const uint16_t* pieces, int32_t bytes, int32_t distance,
              const uint8_t* place);
// Into the door picture in the scratch buffer.
void DrawDoorOrnament(int32_t ornament, int32_t distance);
void DrawDoorButton(int32_t button, int32_t position);
void DrawCeilingPit(int32_t viewSlot, int32_t x, int32_t y);
void DrawTeleporterField(const uint8_t* descriptor, const uint8_t* place);

// The last scaled custom wall decoration, kept between views: the key is the
// custom id in bits 0-15 and the position in bits 16-31 (-1 none).
struct CustomGraphicCache {
  int32_t key = -1;
  uint8_t* buffer = nullptr;
  int32_t bytes = 0;
};
extern CustomGraphicCache customGraphicCache;
// Frees the buffer and forgets the key (a graphics release step).
void ReleaseCustomGraphicCache();

// The pictures of the door picture at each distance: bytes a row.
constexpr int32_t kDoorStride[3] = {24, 32, 48};

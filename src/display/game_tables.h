// The game tables of the main graphics file: the object names (item 556),
// the font (557) and the five table blocks (558 to 562) that are copied into
// the table images of d and turned from the file's big-endian order into the
// machine's, run by run; the view buffers taken from the pool with them; the
// sizes of the scaled pictures that the view will make.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_order.h"
#include "common/rn.h"

constexpr int32_t kObjectNamesItem = 556;
constexpr int32_t kFontItem = 557;
constexpr int32_t kTablesItem558 = 558;
constexpr int32_t kTablesItem559 = 559;
constexpr int32_t kTablesItem560 = 560;
constexpr int32_t kClickZoneItem = 561;
constexpr int32_t kTablesItem562 = 562;
constexpr int32_t kFontBytes = 768;
constexpr int32_t kObjectNamesScratch = 2786;  // the largest item 556 there is room for
constexpr int32_t kSlotBoxCount = 46;
constexpr int32_t kMonsterTypeCount = 27;
constexpr int32_t kFirstCreatureGraphic = 495;

// The view's buffers, taken from the pool by LoadGameTables (the mirrored
// wall set by AllocateSecondGraphicBuffers).
struct ViewBuffers {
  uint8_t* ceilingBuffer;         // 224 x 29
  uint8_t* floorBuffer;           // 224 x 70
  uint8_t* wallSetBitmaps[13];    // element 9 is d.workBuffer
  uint8_t* mirroredWallBitmap12;
  uint8_t* mirroredWallBitmap1;
  uint8_t* mirroredWallSet[5];    // the mirrored partners of elements 11 to 7
  uint8_t* viewportMiddle;        // row 29 of d.viewportBuffer
  uint8_t* viewportFloor;         // row 66 of d.viewportBuffer
};
extern ViewBuffers viewBuffers;

// The scaled size of a picture of w bytes a row and h rows at scale s/32.
int32_t ScaledGraphicSize(int32_t w, int32_t h, int32_t s);

// Buffers, items 558, 561, 560, 559 and 562 with their swaps and checks, and
// the expanded-graphic sizes. False after the error that stopped it.
bool LoadGameTables();
// The mirrored wall set, just before the graphics area is reserved.
void AllocateSecondGraphicBuffers();
// Item 557 into d.font (768 bytes, allocated once a run).
bool LoadFont();
// The pointer's object bitmap and the 199 names of item 556 into
// d.objectNames; then the discard parameters.
bool LoadObjectNames();

// 255 for RNnul and for things without an object-information entry.
int32_t GetObjectType(RN object);
// The icon of slot box n, -1 for a box that does not exist.
int32_t GetSlotBoxIcon(int32_t n);
// The flags word (byte 2) of a creature type, 0 outside 0-26.
uint16_t MonsterTypeFlags(int32_t monsterType);
// The torch table's entry for a torch's charges (0-15), 0 outside.
int32_t TorchTypeOffset(int32_t charges);

// Swaps the bytes of `count` 16-bit words at `p` (no alignment needed).

// Object transfers for the designer's scripts: one object moves from a
// square, the hand, a monster group's possessions, a champion's possession
// slot or a chest to a place of the same five kinds. Both sides are checked
// before anything changes.
#pragma once

#include <cstdint>

#include "common/rn.h"

enum TransferKind : int32_t {
  TK_SQUARE = 1,  // a PackedLocation
  TK_HAND = 2,
  TK_GROUP = 3,   // a monster group's possessions
  TK_SLOT = 4,    // a champion's possession slot 0-29
  TK_CHEST = 5,   // a chest's contents
};

// Refusals beyond the scripting word's own codes: an object that is not an
// item (databases 5-10) for the hand, a chest or a group; a chest put into
// itself or into a chest it holds.
constexpr int32_t kTransferNotAnItem = -16;
constexpr int32_t kTransferChestInItself = -17;

// 0 when moved; a positive code when the source refuses, a negative one when
// the destination does (nothing has changed then).
//   source:      square: srcA database mask, srcB position mask (-1 the
//                location's own), srcC PackedLocation, srcIndex matches to
//                skip; group and chest: srcA database mask, srcC the RN,
//                srcIndex; slot: srcB champion, srcC slot.
//   destination: square: dstB position mask (0 the location's own), dstC
//                PackedLocation; group and chest: dstC the RN; slot: dstB
//                champion, dstC slot; dstD must be 0 for square, group, chest.
int32_t TransferObject(int32_t srcKind, int32_t srcA, int32_t srcB, int32_t srcC, int32_t srcIndex,
                       int32_t dstKind, int32_t dstA, int32_t dstB, int32_t dstC, int32_t dstD);

// The party carries the object: in a possession slot, in the hand, or in a
// chest among these (chests within chests searched).
bool ScanCharacterPossessions(RN r);

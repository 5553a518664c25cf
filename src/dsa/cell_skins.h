// The skins of squares: a byte a square that chooses how the view draws it
// (0: the built-in look), kept in the keyed record store so that it is saved
// with the game, with a cache of one level's blocks in front of it, and the
// levels' default skins for squares whose own skin is 0.
//
// Store records: KEY_CELL_SKINS + level * 16 + x / 2 holds columns x and
// x + 1 (x even) as up to 16 words of four bytes (byte 0 the low byte of word
// 0), byte y * 2 + (x & 1) the skin of square (x, y); it is cut after its last
// skin that is not 0, and a block of zeros is not stored. KEY_LEVEL_SKINS
// holds byte n the default skin of level n; it comes with the dungeon.
#pragma once

#include <array>
#include <cstdint>

#include "dungeon/keyed_store.h"  // KEY_CELL_SKINS, KEY_LEVEL_SKINS

struct CellSkinStore {
  int32_t cachedLevel = -1;
  std::array<std::array<uint8_t, 64>, 16> blocks{};
  std::array<uint8_t, 16> fill{};  // valid bytes of each block, 255 while not loaded
  bool defaultsLoaded = false;
  std::array<uint8_t, 64> defaults{};
};
extern CellSkinStore cellSkins;

// Makes the cache hold block x / 2 of the level; returns the block's number.
int32_t LoadSkinBlock(int32_t level, int32_t x);
// The skin of a square, 0 off the map or without a record.
int32_t GetCellSkin(int32_t level, int32_t x, int32_t y);
// The default skin of a level (0 without a store or a record).
int32_t GetLevelSkin(int32_t level);
// Stores the low 8 bits of skin for the square.
void SetCellSkin(int32_t level, int32_t x, int32_t y, int32_t skin);
// The graphics' release step: the cache and the defaults are read again for
// the next game.
void ForgetCellSkins();

/*
 * Reads and writes the skin of single squares through a cache of one level, held as 16 blocks of
 * two columns each, with the keyed record store behind it. Lookups load a block on first use; a
 * change rebuilds the block from its record and stores it again without trailing zeros. Level
 * defaults are read once into a separate table until ForgetCellSkins drops both.
 */
#include "dsa/cell_skins.h"

#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"

#include <algorithm>

namespace {

uint32_t BlockKey(int32_t level, int32_t block) {
  // Each level owns 16 consecutive keys: level 2, block 5 is KEY_CELL_SKINS + 37.
  return KEY_CELL_SKINS + static_cast<uint32_t>(level) * 16 + static_cast<uint32_t>(block);
}

// Bytes of the words, byte 0 in the low byte of word 0.
int32_t WordsToBytes(const int32_t* words, int32_t n, uint8_t* bytes, int32_t limit) {
  int32_t copied = 0;
  for (int32_t i = 0; i < n && copied < limit; ++i)
    for (int b = 0; b < 4 && copied < limit; ++b)
      bytes[copied++] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (8 * b));
  return copied;
}

bool OnMap(int32_t level, int32_t x, int32_t y) {
  // The limit of 32 keeps the block number below 16 and the byte index below 64.
  return level >= 0 && x >= 0 && y >= 0 && level < LevelCount() && x < LevelWidth(level) && y < LevelHeight(level) &&
         x < 32 && y < 32;
}

}  // namespace

int32_t LoadSkinBlock(int32_t level, int32_t x) {
  CellSkinStore& s = cellSkins;
  if (level != s.cachedLevel) {
    s.cachedLevel = level;
    // 255 can mark a block as not loaded because a real fill is at most 64.
    s.fill.fill(255);
  }
  const int32_t b = x / 2;
  if (s.fill[b] != 255) return b;
  int32_t* words = nullptr;
  const int32_t n = FindKeyedRecord(BlockKey(level, b), &words);
  // A missing record is remembered as fill 0, so the store is not searched again for it.
  s.fill[b] = n > 0 ? static_cast<uint8_t>(WordsToBytes(words, n, s.blocks[b].data(), 64)) : 0;
  return b;
}

int32_t GetCellSkin(int32_t level, int32_t x, int32_t y) {
  if (!OnMap(level, x, y)) return 0;
  // Square (5, 3) is byte 3 * 2 + 1 = 7 of block 2.
  const int32_t b = LoadSkinBlock(level, x), i = y * 2 + (x & 1);
  return i < cellSkins.fill[b] ? cellSkins.blocks[b][i] : 0;
}

int32_t GetLevelSkin(int32_t level) {
  // Without a store this returns before defaultsLoaded is set, so a store that appears later is
  // still read.
  if (!KeyedRecordStoreExists() || level < 0 || level > 63) return 0;
  CellSkinStore& s = cellSkins;
  if (!s.defaultsLoaded) {
    s.defaultsLoaded = true;
    s.defaults.fill(0);
    int32_t* words = nullptr;
    const int32_t n = FindKeyedRecord(KEY_LEVEL_SKINS, &words);
    if (n > 0) WordsToBytes(words, n, s.defaults.data(), 64);
  }
  return s.defaults[level];
}

void SetCellSkin(int32_t level, int32_t x, int32_t y, int32_t skin) {
  if (!OnMap(level, x, y)) return;
  CellSkinStore& s = cellSkins;
  const int32_t b = LoadSkinBlock(level, x), i = y * 2 + (x & 1);
  const uint8_t value = static_cast<uint8_t>(skin);
  if ((i < s.fill[b] ? s.blocks[b][i] : 0) == value) return;
  int32_t words[16] = {};
  const int32_t n = TakeKeyedRecord(BlockKey(level, b), words, 16);
  const int32_t copied = n > 0 ? WordsToBytes(words, std::min(n, 16), s.blocks[b].data(), 64) : 0;
  // Bytes past the record may be left from another level, and the scan below looks at all 64.
  for (int32_t k = copied; k < 64; ++k) s.blocks[b][k] = 0;
  s.blocks[b][i] = value;
  int32_t last = -1;
  for (int32_t k = 63; k >= 0 && last < 0; --k)
    if (s.blocks[b][k] != 0) last = k;
  if (last < 0) {
    s.fill[b] = 0;
    return;
  }
  // Rounds up to whole words: last = 7 gives 2, last = 8 gives 3.
  const int32_t count = (last + 4) / 4;
  for (int32_t w = 0; w < count; ++w) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(s.blocks[b][4 * w + k]) << (8 * k);
    words[w] = static_cast<int32_t>(v);
  }
  StoreKeyedRecord(BlockKey(level, b), words, count);
  s.fill[b] = static_cast<uint8_t>(last + 1);
}

void ForgetCellSkins() {
  cellSkins.cachedLevel = -1;
  cellSkins.defaultsLoaded = false;
}

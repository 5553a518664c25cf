/*
 * Hands out memory from one pool and manages the cache of expanded graphics beside it. The pool's
 * free bytes form a gap that ends at d.poolTop: temporary and kept blocks take from its upper end,
 * bottom blocks from its lower end, and d.poolBytesFree is its length. SetUpMemoryPool has to run
 * first, since it also makes the tables of graphic sizes and cache slots. A graphic's size is
 * recorded, AllocateExpandedGraphic then makes its block outside the pool, and GetExpandedGraphic
 * finds the bitmap through its slot.
 */
#include "display/pool.h"

#include <cstdio>
#include <cstring>

#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "display/display_state_internal.h"

using namespace display_internal;  // this module's variables (defined in display_state.cpp)

namespace {

inline int32_t RoundUp4(int32_t n) { return (n + 3) & ~3; }

inline uint16_t ReadTableWord(const uint8_t* table, int32_t n) {
  return static_cast<uint16_t>(table[2 * n] | table[2 * n + 1] << 8);
}
inline void WriteTableWord(uint8_t* table, int32_t n, uint16_t v) {
  table[2 * n] = static_cast<uint8_t>(v);
  table[2 * n + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Write32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// ---- the pool ---------------------------------------------------------------

void SetUpMemoryPool(uint8_t* start, int32_t size, int32_t value) {
  pool = PoolState();
  temporaryDepth = 0;
  pool.graphicsAreaStart = start;
  d.poolStart = start;
  d.poolTop = d.poolEnd = start + size;
  d.poolBytesFree = size;
  d.poolValue = value;
  d.poolMark1 = d.poolMark2 = nullptr;
  // Cleared before the release of old graphics below, so that no table of an earlier pool is
  // written: the slot and size functions do nothing while these are null.
  d.expandedSlots = d.expandedSizes = nullptr;

  pool.blockBuffer = AllocatePoolMemory(kBlockBufferBytes, POOL_KEPT);
  pool.blockBufferNumber = -1;

  // The cache table lies outside the pool, so the old graphics have to be released before its
  // pointer is replaced.
  if (d.cacheSlots) ReleaseAllGraphics();
  d.cacheSlots = static_cast<uint8_t*>(AllocateMemory(kCacheSlotCount * sizeof(uint8_t*)));
  if (d.cacheSlots) std::memset(d.cacheSlots, 0, kCacheSlotCount * sizeof(uint8_t*));

  uint8_t* slots = AllocatePoolMemory(2 * kExpandedGraphicCount, POOL_KEPT);
  // A word of 0xFFFF reads as slot -1, the mark for a graphic without a block.
  if (slots) std::memset(slots, 0xFF, 2 * kExpandedGraphicCount);
  uint8_t* sizes = AllocatePoolMemory(2 * kExpandedGraphicCount, POOL_KEPT);
  if (sizes) std::memset(sizes, 0, 2 * kExpandedGraphicCount);
  d.expandedSlots = slots;
  d.expandedSizes = sizes;

  pool.graphicsAreaCount = 0;
  pool.graphicsAreaList = nullptr;
}

void InitMemoryPool(int32_t value) {
  FreeMemoryPool();
  gameHeap = static_cast<uint8_t*>(AllocateMemory(kPoolBytes));
  if (!gameHeap) return;
  SetUpMemoryPool(gameHeap, kPoolBytes, value);
}

void FreeMemoryPool() {
  FreeMemory(gameHeap);
  // Nothing may point into the freed block.
  if (gameHeap && d.poolStart == gameHeap) {
    d.poolStart = d.poolTop = d.poolEnd = d.poolMark1 = d.poolMark2 = nullptr;
    d.poolBytesFree = 0;
    d.expandedSlots = d.expandedSizes = nullptr;
    pool = PoolState();
    temporaryDepth = 0;
  }
  gameHeap = nullptr;
}

uint8_t* AllocatePoolMemory(int32_t length, int16_t kind) {
  if (length < 0 || !d.poolStart) {
    SystemError(40, nullptr);
    return nullptr;
  }
  const int32_t rounded = RoundUp4(length);
  // Room for a kept header is demanded for the other kinds too, so a temporary block may be
  // refused although its own bytes would fit.
  if (d.poolBytesFree < rounded + kKeptHeaderBytes) {
    SystemError(40, nullptr);
    return nullptr;
  }
  uint8_t* block;
  switch (kind) {
    case POOL_TEMPORARY:
      d.poolTop -= rounded;
      block = d.poolTop;
      d.poolBytesFree -= rounded;
      // Beyond kTrackedTemporaries the depth still counts, but ReleasePoolMemory can no longer
      // check the order.
      if (temporaryDepth < kTrackedTemporaries) temporaries[temporaryDepth] = {block, rounded};
      ++temporaryDepth;
      break;
    case POOL_KEPT: {
      // A kept block also lowers poolTop; made while a tracked temporary block is open, it makes
      // the order check fail when that block is released.
      d.poolTop -= rounded + kKeptHeaderBytes;
      uint8_t* header = d.poolTop;
      // The link is the previous header's offset in the pool (0xFFFFFFFF: none).
      const uint32_t link = pool.keptChainHead
                                ? static_cast<uint32_t>(pool.keptChainHead - d.poolStart)
                                : 0xFFFFFFFFu;
      Write32(header, link);
      Write32(header + 4, static_cast<uint32_t>(rounded));
      Write32(header + 8, kKeptGuard);
      pool.keptChainHead = header;
      block = header + kKeptHeaderBytes;
      d.poolBytesFree -= rounded + kKeptHeaderBytes;
      break;
    }
    case POOL_BOTTOM:
      // The gap's lower end is poolTop minus the free bytes. With top 1000 and 1000 free, a
      // request for 10 takes offset 0 and leaves 988; after a temporary block of 8, top 992 less
      // 980 gives offset 12 for the next one.
      block = d.poolTop - d.poolBytesFree;
      d.poolBytesFree -= rounded;
      break;
    default:
      SystemError(40, "Unknown kind of pool block");
      return nullptr;
  }
  std::memset(block, kPoolFill, rounded);
  return block;
}

void ReleasePoolMemory(int32_t length) {
  const int32_t rounded = RoundUp4(length);
  if (temporaryDepth <= 0) {
    SystemError(40, "A temporary pool block was given back twice");
    return;
  }
  if (temporaryDepth <= kTrackedTemporaries) {
    // Blocks go back last in, first out, with the length they were asked for; lengths that round
    // alike, such as 126 and 128, pass. On an error the pool stays unchanged.
    const TemporaryBlock& t = temporaries[temporaryDepth - 1];
    if (t.block != d.poolTop || t.length != rounded) {
      SystemError(40, "Temporary pool blocks were given back out of order");
      return;
    }
  }
  --temporaryDepth;
  d.poolTop += rounded;
  d.poolBytesFree += rounded;
}

int PoolTemporaryDepth() { return temporaryDepth; }

int32_t AdjustPoolFreeBytes(int32_t amount) {
  // The amount is rounded up to an even number (5 to 6, -5 to -4) and added in 64 bits, so the sum
  // cannot overflow before it is clamped.
  int64_t n = static_cast<int64_t>(d.poolBytesFree) + ((static_cast<int64_t>(amount) + 1) & ~1LL);
  const int64_t most = d.poolStart ? d.poolTop - d.poolStart : 0;
  if (n > most) n = most;
  if (n < 0) n = 0;
  d.poolBytesFree = static_cast<int32_t>(n);
  return d.poolBytesFree;
}

void ReserveGraphicsArea() {
  AllocateSecondGraphicBuffers();
  if (FatalErrorPending() || !d.poolStart) return;
  if (d.poolTop - d.poolStart < kGraphicsAreaReserve) {
    ShowMessageBox("Insufficient Memory Allocated", "Error", MBF_OK);
    SystemError(55251, nullptr);
    return;
  }
  uint8_t* limit = d.poolTop - kGraphicsAreaReserve;
  pool.graphicsAreaLimit = limit;
  d.poolMark1 = d.poolMark2 = limit;
  pool.graphicsAreaReserved = true;
  // Free space now runs from limit to poolTop, so later pool blocks stay above the graphics area
  // and bottom blocks start at limit.
  d.poolBytesFree = kGraphicsAreaReserve;
  pool.graphicsAreaSize = static_cast<int32_t>(limit - pool.graphicsAreaStart);
}

// ---- the graphic cache and the expanded graphics ---------------------------

uint8_t** GraphicCacheSlots() { return reinterpret_cast<uint8_t**>(d.cacheSlots); }

bool IsValidExpandedGraphic(int32_t n) {
  if (n >= 0 && n < kExpandedGraphicCount) return true;
  char text[80];
  std::snprintf(text, sizeof text, "Expanded graphic number out of range\nGraphic=0x%x",
                static_cast<unsigned>(n));
  ShowCountedWarning(&graphicRangeWarnings, 0, text);
  return false;
}

uint16_t GetExpandedGraphicSize(int32_t n) {
  if (!IsValidExpandedGraphic(n) || !d.expandedSizes) return 0;
  return ReadTableWord(d.expandedSizes, n);
}

int16_t GetExpandedGraphicSlot(int32_t n) {
  if (!IsValidExpandedGraphic(n) || !d.expandedSlots) return -1;
  return static_cast<int16_t>(ReadTableWord(d.expandedSlots, n));
}

void SetExpandedGraphicSize(int32_t n, uint16_t size) {
  if (!IsValidExpandedGraphic(n) || !d.expandedSizes) return;
  const uint16_t old = ReadTableWord(d.expandedSizes, n);
  if (old != 0 && GetExpandedGraphicSlot(n) != -1) {
    char text[120];
    std::snprintf(text, sizeof text,
                  "Doubly defined graphic size\nGraphic=0x%x, oldSize=0x%x, newSize=0x%x",
                  static_cast<unsigned>(n), old, size);
    ShowMessageBox(text, "Warning", MBF_OK);
    // While the graphic has a slot, its recorded size can only grow: 0x100 after 0x200 leaves
    // 0x200.
    if (size < old) size = old;
  }
  WriteTableWord(d.expandedSizes, n, size);
}

void SetExpandedGraphicSlot(int32_t n, int16_t slot) {
  if (!IsValidExpandedGraphic(n) || !d.expandedSlots) return;
  if (slot != -1 && GetExpandedGraphicSlot(n) != -1) {
    char text[80];
    std::snprintf(text, sizeof text, "Doubly defined graphic Index\nGraphic=0x%x",
                  static_cast<unsigned>(n));
    ShowMessageBox(text, "Warning", MBF_OK);
  }
  WriteTableWord(d.expandedSlots, n, static_cast<uint16_t>(slot));
  // Giving up the slot also forgets the size, except for graphics 0 to 3, which keep theirs.
  if (slot == -1 && n > 3 && d.expandedSizes) WriteTableWord(d.expandedSizes, n, 0);
}

int32_t AllocateExpandedGraphic(int32_t n) {
  if (!IsValidExpandedGraphic(n) || !d.expandedSlots) return -1;
  // The result is 1 for a graphic that already has a slot, 0 for a new block and -1 on failure.
  if (GetExpandedGraphicSlot(n) != -1) return 1;
  uint8_t** slots = GraphicCacheSlots();
  int slot = -1;
  for (int i = 0; slots && i < kCacheSlotCount; ++i)
    if (!slots[i]) {
      slot = i;
      break;
    }
  if (slot < 0) {
    SystemError(27774, "No space for ExpandedGraphic");
    return -1;
  }
  // The size has to be recorded beforehand; an unset size of 0 gives a block of overhead only. The
  // total is written at both ends of the block.
  const uint32_t total = GetExpandedGraphicSize(n) + static_cast<uint32_t>(kGraphicBlockOverhead);
  auto* block = static_cast<uint8_t*>(AllocateMemory(total));
  if (!block) return -1;
  std::memset(block, 0, total);
  Write32(block, total);
  Write32(block + total - 4, total);
  const uint16_t number = static_cast<uint16_t>(n | 0x8000);
  std::memcpy(block + kGraphicBlockNumber, &number, 2);
  slots[slot] = block;
  SetExpandedGraphicSlot(n, static_cast<int16_t>(slot));
  return 0;
}

uint8_t* GetExpandedGraphic(int32_t n) {
  const int16_t slot = GetExpandedGraphicSlot(n);
  uint8_t** slots = GraphicCacheSlots();
  if (slot < 0 || slot >= kCacheSlotCount || !slots || !slots[slot]) return nullptr;
  return slots[slot] + kGraphicBlockBitmap;
}

void FreeGraphicCache() {
  uint8_t** slots = GraphicCacheSlots();
  if (!slots) return;
  for (int i = 0; i < kCacheSlotCount; ++i) FreeMemory(slots[i]);
  FreeMemory(d.cacheSlots);
  // The slot words in the pool stay as they are; GetExpandedGraphic returns null from here on
  // because the table is gone.
  d.cacheSlots = nullptr;
}

// The game memory pool, the graphics area, the graphic cache shared by basic
// and expanded graphics, and the two tables of expanded graphics.
//
// The pool is one block taken at the start of the start menu and of every
// game. Pieces come from its top: temporary blocks (given back newest first),
// kept blocks (with a 12-byte header, kept until the next set-up) and pieces
// from the bottom of the free stretch. The pool fields live in d.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kPoolBytes = 1600000 - 20;
constexpr int32_t kKeptHeaderBytes = 12;
constexpr uint32_t kKeptGuard = 0xBADDADDE;
constexpr uint8_t kPoolFill = 0xBA;
constexpr int32_t kGraphicsAreaReserve = 10000;
constexpr int kCacheSlotCount = 1275;
constexpr int kExpandedGraphicCount = 730;
constexpr int kBlockBufferBytes = 1024;
// A graphic block: 32-bit size, 6 unused bytes, the graphic number at byte
// 10, the bitmap from byte 12, a 32-bit size trailer.
constexpr int kGraphicBlockOverhead = 16;
constexpr int kGraphicBlockNumber = 10;
constexpr int kGraphicBlockBitmap = 12;

enum PoolKind : int16_t {
  POOL_TEMPORARY = 0,
  POOL_KEPT = 1,
  POOL_BOTTOM = 2,
};

// The pool block itself (null until the first set-up; freed at exit and
// before every new one).
extern uint8_t* gameHeap;
// State that belongs with the pool but not in the game record.
struct PoolState {
  uint8_t* graphicsAreaStart = nullptr;
  uint8_t* graphicsAreaLimit = nullptr;
  int32_t graphicsAreaSize = 0;
  bool graphicsAreaReserved = false;
  int32_t graphicsAreaCount = 0;   // bookkeeping of the level graphics
  uint8_t* graphicsAreaList = nullptr;
  uint8_t* keptChainHead = nullptr;  // newest kept-block header
  uint8_t* blockBuffer = nullptr;    // the graphics file's 1024-byte read buffer
  int32_t blockBufferNumber = -1;    // the file block it holds, -1 none
};
extern PoolState pool;

// Frees the pool when set, takes a new one of kPoolBytes and sets it up.
void InitMemoryPool(int32_t value);
// Sets a pool up on a given block (InitMemoryPool's second half).
void SetUpMemoryPool(uint8_t* start, int32_t size, int32_t value);
void FreeMemoryPool();

// A block of `length` bytes (rounded up to 4, filled with 0xBA); null after
// SystemError 40 when fewer than rounded + 12 bytes are free.
uint8_t* AllocatePoolMemory(int32_t length, int16_t kind);
// Gives back the newest temporary block, which must be `length` bytes long:
// a release out of order is refused with SystemError 40.
void ReleasePoolMemory(int32_t length);
// Adds the amount, rounded up to even, to the free count (never beyond the
// stretch below the top, never below 0) and returns the new count.
int32_t AdjustPoolFreeBytes(int32_t amount);
// Takes all but 10000 free bytes as the graphics area.
void ReserveGraphicsArea();
// Number of temporary blocks not given back (tests and debug checks).
int PoolTemporaryDepth();

// ---- the graphic cache and the expanded graphics ---------------------------

// The cache's 1275 block pointers (null: free slot); null before the first set-up.
uint8_t** GraphicCacheSlots();

// Numbers outside 0-729 are refused: a warning once, then size 0, slot -1.
bool IsValidExpandedGraphic(int32_t n);
uint16_t GetExpandedGraphicSize(int32_t n);
int16_t GetExpandedGraphicSlot(int32_t n);
void SetExpandedGraphicSize(int32_t n, uint16_t size);
void SetExpandedGraphicSlot(int32_t n, int16_t slot);
// 1 when n is cached already, 0 when a block was made for it, -1 on failure
// (a bad number, no memory, or no free slot: SystemError 27774).
int32_t AllocateExpandedGraphic(int32_t n);
// The bitmap of n's cache block; null when n is not cached.
uint8_t* GetExpandedGraphic(int32_t n);

// Frees every block of the cache slot array, then the array.
void FreeGraphicCache();

/*
 * Checks the memory pool and the expanded graphics whose tables are kept in it. Temporary and kept
 * blocks come from the top of the free stretch and lower poolTop, while bottom blocks come from
 * its other end and change just the free count. Expanded graphics are found by number, through a
 * slot that leads to a cached block. Failures show up as a system error code and warnings as box
 * texts, so a test clears the fatal error before it checks that later calls raise none.
 */
#include "display/pool.h"

#include <cstring>

#include "display/graphics_file.h"
#include "display_fixture.h"
#include "display/game_tables.h"

namespace {

using vyrtest::DisplayTest;

// Sets up a new pool after the base fixture, so a test starts with the block buffer and the two
// tables already taken from the top.
class PoolTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    InitMemoryPool(0);
    ASSERT_NE(gameHeap, nullptr);
  }
};

TEST_F(PoolTest, SetUpTakesTheBlockBufferAndTheTwoTables) {
  EXPECT_EQ(d.poolStart, gameHeap);
  EXPECT_EQ(d.poolEnd, gameHeap + kPoolBytes);
  // 1024 + 12, then twice 1460 + 12
  EXPECT_EQ(d.poolEnd - d.poolTop, 1036 + 2 * 1472);
  EXPECT_EQ(d.poolBytesFree, kPoolBytes - 1036 - 2 * 1472);
  EXPECT_EQ(pool.blockBufferNumber, -1);
  EXPECT_EQ(GetExpandedGraphicSlot(0), -1);
  EXPECT_EQ(GetExpandedGraphicSlot(729), -1);
  EXPECT_EQ(GetExpandedGraphicSize(729), 0);
  ASSERT_NE(GraphicCacheSlots(), nullptr);
  for (int i = 0; i < kCacheSlotCount; ++i) ASSERT_EQ(GraphicCacheSlots()[i], nullptr);
}

TEST_F(PoolTest, AllocationsRoundAndComeFromTheTop) {
  // Lengths round up to a multiple of 4, and a kept block adds its 12-byte header: 1001 becomes
  // 1004, then 1016. The header lies below the block, so the block itself starts 1004 under the
  // old top. An offset of -1 marks the bottom block, which leaves poolTop where it was.
  struct Case {
    int32_t length;
    int16_t kind;
    int32_t topDrop, freeDrop, offsetBelowOldTop;
  } cases[] = {
      {5, POOL_TEMPORARY, 8, 8, 8},
      {8, POOL_TEMPORARY, 8, 8, 8},
      {4, POOL_KEPT, 16, 16, 4},
      {1001, POOL_KEPT, 1016, 1016, 1004},
      {6, POOL_BOTTOM, 0, 8, -1},
  };
  for (const auto& c : cases) {
    InitMemoryPool(0);
    uint8_t* top = d.poolTop;
    const int32_t before = d.poolBytesFree;
    uint8_t* block = AllocatePoolMemory(c.length, c.kind);
    ASSERT_NE(block, nullptr) << c.length;
    EXPECT_EQ(top - d.poolTop, c.topDrop) << c.length << " kind " << c.kind;
    EXPECT_EQ(before - d.poolBytesFree, c.freeDrop) << c.length << " kind " << c.kind;
    // The free stretch ends at the old top and is `before` bytes long, which gives its bottom as
    // top - before.
    if (c.offsetBelowOldTop >= 0) EXPECT_EQ(top - block, c.offsetBelowOldTop);
    else EXPECT_EQ(block, top - before);  // the bottom of the free stretch
    // The padding is filled as well: a request for 5 bytes has 8 to check.
    for (int i = 0; i < (c.length + 3) / 4 * 4; ++i) ASSERT_EQ(block[i], kPoolFill);
  }
  InitMemoryPool(0);
  uint8_t* kept = AllocatePoolMemory(4, POOL_KEPT);
  uint32_t guard;
  // The guard is the last word of the header, directly below the block, so a write just before the
  // block would damage it.
  std::memcpy(&guard, kept - 4, 4);
  EXPECT_EQ(guard, kKeptGuard);
  // The chain links headers, not the blocks handed out, hence the 12 bytes back.
  EXPECT_EQ(pool.keptChainHead, kept - 12);
}

TEST_F(PoolTest, TemporariesComeBackNewestFirst) {
  uint8_t* top = d.poolTop;
  const int32_t free = d.poolBytesFree;
  ASSERT_NE(AllocatePoolMemory(5, POOL_TEMPORARY), nullptr);
  ASSERT_NE(AllocatePoolMemory(100, POOL_TEMPORARY), nullptr);
  // Out of order: refused, nothing moves.
  uint8_t* mid = d.poolTop;
  // A release names a length, not an address, and it has to match the newest temporary, here the
  // one of 100 bytes.
  ReleasePoolMemory(5);
  EXPECT_EQ(LastSystemErrorCode(), 40);
  EXPECT_EQ(d.poolTop, mid);
  ClearFatalError();
  ReleasePoolMemory(100);
  ReleasePoolMemory(5);
  EXPECT_FALSE(FatalErrorPending());
  EXPECT_EQ(d.poolTop, top);
  EXPECT_EQ(d.poolBytesFree, free);
  // The kept blocks of the set-up still lie above poolTop, but they do not count as temporaries
  // and must not be given back.
  ReleasePoolMemory(4);  // nothing left to give back
  EXPECT_EQ(LastSystemErrorCode(), 40);
  EXPECT_EQ(d.poolTop, top);
}

TEST_F(PoolTest, ExhaustionIsSystemError40EvenWhenTheBlockWouldFit) {
  const int32_t free = d.poolBytesFree;
  // Leaves exactly 12 + 8 bytes: an 8-byte block fits, a 12-byte one does not.
  ASSERT_NE(AllocatePoolMemory(free - 20, POOL_TEMPORARY), nullptr);
  EXPECT_EQ(d.poolBytesFree, 20);
  // The block and its header need 24 bytes, and 20 are free.
  EXPECT_EQ(AllocatePoolMemory(12, POOL_KEPT), nullptr);
  EXPECT_EQ(LastSystemErrorCode(), 40);
  ClearFatalError();
  // 9 rounds up to 12, which is less than the 20 free, but 12 more must remain beside the block.
  // The 8-byte request below needs exactly 20 and passes.
  EXPECT_EQ(AllocatePoolMemory(9, POOL_TEMPORARY), nullptr);
  EXPECT_EQ(d.poolBytesFree, 20);
  ClearFatalError();
  EXPECT_NE(AllocatePoolMemory(8, POOL_TEMPORARY), nullptr);
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(PoolTest, TheGraphicsAreaLeavesTenThousandBytes) {
  ReserveGraphicsArea();
  EXPECT_EQ(d.poolBytesFree, kGraphicsAreaReserve);
  // The graphics area runs from poolStart up to this mark, and the reserve lies between the mark
  // and poolTop. Both marks start at the same place.
  EXPECT_EQ(d.poolMark1, d.poolTop - kGraphicsAreaReserve);
  EXPECT_EQ(d.poolMark2, d.poolMark1);
  EXPECT_TRUE(pool.graphicsAreaReserved);
  EXPECT_EQ(pool.graphicsAreaSize, d.poolMark1 - d.poolStart);
  // A pool that is used up has no room for it.
  uint8_t small[34000];  // the second buffers take 26936 of it
  // 34000 - 26936 leaves 7064 bytes, fewer than the reserve.
  SetUpMemoryPool(small, sizeof small, 0);
  ReserveGraphicsArea();
  // rfind from position 0 matches at the start of the text alone, so this is a prefix test.
  EXPECT_EQ(LastBox().rfind("System Error  55251", 0), 0u);
  EXPECT_EQ(LastSystemErrorCode(), 55251);
  EXPECT_FALSE(pool.graphicsAreaReserved);
  bool sawBox = false;
  // The system error's box came last, so this message has to be looked for among the earlier ones.
  for (const auto& t : vyrtest::BoxTexts()) sawBox |= t == "Insufficient Memory Allocated";
  EXPECT_TRUE(sawBox);
  FreeGraphicCache();
  d.poolStart = nullptr;  // the array block was on the stack
}

TEST_F(PoolTest, AdjustingTheFreeCountStaysInsideThePool) {
  // The loader gives bottom blocks back this way.
  const int32_t free = d.poolBytesFree;
  ASSERT_NE(AllocatePoolMemory(100, POOL_BOTTOM), nullptr);
  EXPECT_EQ(AdjustPoolFreeBytes(-3), free - 102);  // -3 rounds up to -2
  // Changes round up to an even number: 5 becomes 6, which takes the count from free - 102 to free
  // - 96.
  EXPECT_EQ(AdjustPoolFreeBytes(5), free - 96);
  // However large the change, the count stops at the length of the stretch below poolTop, and in
  // the other direction at 0.
  EXPECT_EQ(AdjustPoolFreeBytes(kPoolBytes), d.poolTop - d.poolStart);
  EXPECT_EQ(AdjustPoolFreeBytes(-2 * kPoolBytes), 0);
}

TEST_F(PoolTest, ExpandedGraphicTables) {
  SetExpandedGraphicSize(2, 1184);
  SetExpandedGraphicSize(200, 900);
  // The result is 0 for a newly cached graphic, 1 for one cached already and -1 on failure. The
  // size has to be recorded first, as the block is made from it.
  EXPECT_EQ(AllocateExpandedGraphic(200), 0);
  EXPECT_EQ(AllocateExpandedGraphic(2), 0);
  const int16_t slot = GetExpandedGraphicSlot(200);
  ASSERT_GE(slot, 0);
  uint8_t* block = GraphicCacheSlots()[slot];
  uint16_t number;
  std::memcpy(&number, block + kGraphicBlockNumber, 2);
  // A block stores its graphic number with the top bit set, so 200 (0xC8) is held as 0x80C8.
  EXPECT_EQ(number, 0x8000 | 200);
  EXPECT_EQ(GetExpandedGraphic(200), block + kGraphicBlockBitmap);
  // Cached already: nothing changes.
  EXPECT_EQ(AllocateExpandedGraphic(200), 1);
  EXPECT_EQ(GetExpandedGraphicSlot(200), slot);
  // A second size while cached warns and keeps the larger.
  SetExpandedGraphicSize(200, 100);
  EXPECT_EQ(GetExpandedGraphicSize(200), 900);
  EXPECT_NE(LastBox().find("Doubly defined graphic size\nGraphic=0xc8, oldSize=0x384, newSize=0x64"),
            std::string::npos);
  SetExpandedGraphicSlot(200, 7);
  EXPECT_EQ(LastBox(), "Doubly defined graphic Index\nGraphic=0xc8");
  // Goes on from the real slot, whichever of the two the warned call left.
  SetExpandedGraphicSlot(200, slot);
  // Letting go of the slot keeps a work buffer's size, clears the others.
  SetExpandedGraphicSlot(2, -1);
  SetExpandedGraphicSlot(200, -1);
  EXPECT_EQ(GetExpandedGraphicSize(2), 1184);
  EXPECT_EQ(GetExpandedGraphicSize(200), 0);
  EXPECT_EQ(GetExpandedGraphic(200), nullptr);
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(PoolTest, ExpandedGraphicNumbersAreRangeChecked) {
  // One below the range, one just past its end, and a number still carrying the block's top bit,
  // which the lookups do not strip.
  for (int32_t n : {-1, 730, 0x8000 | 5}) {
    SetExpandedGraphicSize(n, 10);
    SetExpandedGraphicSlot(n, 3);
    EXPECT_EQ(GetExpandedGraphicSize(n), 0);
    EXPECT_EQ(GetExpandedGraphicSlot(n), -1);
    EXPECT_EQ(AllocateExpandedGraphic(n), -1);
    EXPECT_EQ(GetExpandedGraphic(n), nullptr);
  }
  // One warning a run, and the tables are untouched.
  int warnings = 0;
  for (const auto& t : vyrtest::BoxTexts()) warnings += t.find("out of range") != std::string::npos;
  // An earlier test may have used up the run's one warning, so none at all is accepted here.
  EXPECT_LE(warnings, 1);
  // Looks through the whole table, because a refused slot 3 could otherwise have landed under
  // another number.
  for (int n = 0; n < kExpandedGraphicCount; ++n) ASSERT_EQ(GetExpandedGraphicSlot(n), -1);
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(PoolTest, AFullCacheIsSystemError27774) {
  // A null slot is a free one, so a pointer in each leaves the cache no room.
  for (int i = 0; i < kCacheSlotCount; ++i) GraphicCacheSlots()[i] = static_cast<uint8_t*>(AllocateMemory(16));
  SetExpandedGraphicSize(10, 64);
  EXPECT_EQ(AllocateExpandedGraphic(10), -1);
  EXPECT_EQ(LastSystemErrorCode(), 27774);
  EXPECT_EQ(GetExpandedGraphicSlot(10), -1);
}

TEST_F(PoolTest, ANewSetUpReleasesTheCacheAndFreeingForgetsThePool) {
  // Static, so that the lambda can count without a capture. It outlives the test body, hence the
  // reset below.
  static int releases;
  releases = 0;
  ClearGraphicsReleaseSteps();
  AddGraphicsReleaseStep([] { ++releases; });
  SetExpandedGraphicSize(300, 32);
  ASSERT_EQ(AllocateExpandedGraphic(300), 0);
  InitMemoryPool(0);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(GetExpandedGraphicSlot(300), -1);
  FreeMemoryPool();
  EXPECT_EQ(d.poolStart, nullptr);
  EXPECT_EQ(d.expandedSlots, nullptr);
  // With no pool a request fails with the same code as an exhausted one.
  EXPECT_EQ(AllocatePoolMemory(4, POOL_TEMPORARY), nullptr);
  EXPECT_EQ(LastSystemErrorCode(), 40);
}

}  // namespace

// The index entries the scrolls of older files get: entries whose record is
// free first, then free entries, then new ones, and never one handed out
// before in the same conversion.
#include "dungeon/old_forms.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "dungeon/level_fixture.h"

namespace vyrtest {
namespace {

class OldFormsTest : public LevelTest {};

TEST_F(OldFormsTest, ScrollTextEntriesAreTakenInOrderAndNeverTwice) {
  b().AddLevel(4, 4);
  const RN kept = b().Text(0, 0, 0);
  const RN loose1 = b().Text(0, 1, 0);
  const RN loose2 = b().Text(0, 2, 0);
  b().spareIndexEntries = 2;
  b().Build();
  // Two text entries whose records are free (not freed through the index).
  StoreWord(GetRecordAddress(loose2), RNnul);
  StoreWord(GetRecordAddress(loose1), RNnul);
  const int32_t count = ObjectIndirectIndex.objectIndexCount;
  std::vector<int32_t> freeEntries;
  for (int32_t e = 1; e < count; ++e)
    if (ObjectIndirectIndex.objectIndexRecord[e] == kIndexFreeRecord) freeEntries.push_back(e);
  ASSERT_EQ(freeEntries.size(), 2u);

  ResetOldFormConversions();
  // Each names text record 0, whose word 0 stays as it is; the entries of
  // free records come first in index order, then the free entries, then new ones.
  const std::vector<int32_t> want = {std::min(loose1, loose2), std::max(loose1, loose2), freeEntries[0],
                                     freeEntries[1], count, count + 1};
  std::set<int32_t> seen;
  for (int32_t expected : want) {
    const int32_t e = AllocateIndexEntry(DB_TEXT, 0);
    EXPECT_EQ(e, expected);
    EXPECT_TRUE(seen.insert(e).second);
    EXPECT_EQ(GetDBNumber(static_cast<RN>(e)), DB_TEXT);
    EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[e], 0);
  }
  EXPECT_EQ(ObjectIndirectIndex.objectIndexRecord[kept], 0);  // the kept text's own entry is untouched
  EXPECT_EQ(ObjectIndirectIndex.objectIndexCount, count + 2);
}

// 8-byte actuators widen from the last to the first; a script actuator's
// bits 14-15 of its words become the parameters' bits 16-17 in byte 8.
TEST_F(OldFormsTest, NarrowActuatorsAndScrollsWiden) {
  uint8_t actuators[3 * 10] = {};
  const uint8_t narrow[3][8] = {{0xff, 0xfe, 0x00, 0x2f, 0xc0, 0x05, 0x40, 0x06},   // type 47
                                {0x00, 0x01, 0x00, 0x03, 0xc0, 0x05, 0x40, 0x06},   // type 3
                                {0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};  // free
  std::memcpy(actuators, narrow, sizeof narrow);
  WidenActuators(actuators, 3);
  const uint8_t wide[3][10] = {{0xff, 0xfe, 0x00, 0x2f, 0x00, 0x05, 0x00, 0x06, 3 | 1 << 2, 0},
                               {0x00, 0x01, 0x00, 0x03, 0xc0, 0x05, 0x40, 0x06, 0, 0},
                               {0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0, 0}};
  EXPECT_EQ(std::memcmp(actuators, wide, sizeof wide), 0);
  uint8_t scrolls[2 * 6] = {1, 2, 3, 4, 5, 6, 7, 8};
  WidenScrolls(scrolls, 2);
  const uint8_t wideScrolls[12] = {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0};
  EXPECT_EQ(std::memcmp(scrolls, wideScrolls, sizeof scrolls), 0);
}

}  // namespace
}  // namespace vyrtest

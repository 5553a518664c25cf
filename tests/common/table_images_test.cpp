#include "common/table_images.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/game_record.h"

namespace {

// The typed views read what the loader puts at the file offsets: words as
// the machine stores them once the block has been converted.
void PutWord(uint8_t* block, size_t offset, int16_t v) { std::memcpy(block + offset, &v, 2); }

TEST(TableImages, ViewsReadTheBytesAtTheirOffsets) {
  ConstructGameRecord();
  uint8_t* b559 = ImageBytes(d.tablesItem559);
  PutWord(b559, kItem559DirectionDX + 2, 1);   // east: one step in x
  PutWord(b559, kItem559DirectionDY + 4, 1);   // south: one step in y
  PutWord(b559, kItem559ObjectInfo + 6 * 179, 198);
  b559[kItem559MonsterTypes + 26 * 26 + 6] = 9;
  EXPECT_EQ(d.tablesItem559.directionDX[1], 1);
  EXPECT_EQ(d.tablesItem559.directionDY[2], 1);
  EXPECT_EQ(d.tablesItem559.objectInfo[179].type, 198);
  EXPECT_EQ(d.tablesItem559.monsterTypes[26].bytes[6], 9);

  uint8_t* b560 = ImageBytes(d.tablesItem560);
  const uint32_t runes = 0x60666c00;
  std::memcpy(b560 + kItem560SpellDefinitions + 8 * 24, &runes, 4);
  EXPECT_EQ(d.tablesItem560.spellDefinitions[24].symbols, runes);
  b560[kItem560ManaTables + 29] = 77;
  EXPECT_EQ(d.tablesItem560.RuneManaCost[23], 77);

  uint8_t* b562 = ImageBytes(d.tablesItem562);
  PutWord(b562, kItem562ViewportRect + 2, 270);
  PutWord(b562, kItem562SlotBoxes + 6 * 45 + 4, 201);
  PutWord(b562, kItem562LightPalettes + 32 * 5 + 30, 0x777);
  EXPECT_EQ(d.tablesItem562.viewportRect.x2, 270);
  EXPECT_EQ(d.tablesItem562.slotBoxes[45].icon, 201);
  EXPECT_EQ(d.tablesItem562.lightPalettes[5][15], 0x777);
  ConstructGameRecord();
}

// The dialog lists in the order the dialogs index them: layout * 4 + count - 1.
TEST(TableImages, DialogListOrder) {
  const ClickZoneData& z = d.clickZoneData;
  const ClickZone* lists[8] = {z.dialog0x1, z.dialog0x2, z.dialog0x3, z.dialog0x4,
                               z.dialog1x1, z.dialog1x2, z.dialog1x3, z.dialog1x4};
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&z);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(lists[i]) - base, static_cast<ptrdiff_t>(kDialogZoneListOffsets[i]))
        << i;
  // The entrance list sits where an old 2004-byte block ends.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(z.entranceZones) - base, static_cast<ptrdiff_t>(kItem561OldSize));
}

}  // namespace

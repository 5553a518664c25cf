/*
 * Checks the saved form of champions and party, and the small accessors that work on their fields.
 * The layout tests copy a structure to raw bytes, convert it and compare the result with an image
 * built by hand, then convert again, since one routine serves both directions and must undo
 * itself. The block test does this on the global record d, while the accessor tests use local
 * objects and pin down wrapping, raw storage and list bounds.
 */
#include "common/champion_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/game_record.h"

namespace {

// A record filled with known values, and its saved image written out by hand
// from the format: big-endian words and skills, little-endian id and script
// flags, bytes as they are.
struct Sample {
  Character ch;
  uint8_t saved[800];
};

Sample MakeSample() {
  Sample s;
  // Both sides start from zero, so a byte that the conversion moves to a wrong offset shows up as
  // a mismatch, and padding cannot hold stray values.
  std::memset(&s.ch, 0, sizeof s.ch);
  std::memset(s.saved, 0, sizeof s.saved);
  std::strcpy(s.ch.name, "ALYS");
  std::memcpy(s.saved, "ALYS", 4);
  s.ch.facing = 2;
  s.saved[28] = 2;
  s.ch.currentAction = 255;
  s.saved[32] = 255;
  // Two equal bytes look the same in either order, so this value checks only the offset; the flags
  // below, 0x04 then 0x10, check the order.
  s.ch.actionTimer = 0xffff;
  s.saved[44] = 0xff, s.saved[45] = 0xff;
  s.ch.flags = 0x0410;
  s.saved[48] = 0x04, s.saved[49] = 0x10;
  s.ch.health = 0x0102;
  s.saved[52] = 0x01, s.saved[53] = 0x02;
  s.ch.water = -2;  // 0xfffe
  s.saved[68] = 0xff, s.saved[69] = 0xfe;
  s.ch.attributes[ATTR_STRENGTH] = {50, 45, 30};
  s.saved[73] = 50, s.saved[74] = 45, s.saved[75] = 30;
  s.ch.skills[3].temporaryExperience = 0x1234;
  s.ch.skills[3].experience = 0x0a0b0c0d;
  // Skill records take six bytes from offset 92: a two-byte temporary value, then a four-byte one.
  // Skill 3 therefore starts at 110, with its experience at 112 to 115.
  const int sk = 92 + 3 * 6;
  s.saved[sk] = 0x12, s.saved[sk + 1] = 0x34;
  s.saved[sk + 2] = 0x0a, s.saved[sk + 3] = 0x0b, s.saved[sk + 4] = 0x0c, s.saved[sk + 5] = 0x0d;
  // The last possession slot: 212 + 2 * 29 = 270, directly before the load at 272.
  s.ch.possessions[29] = 0x0203;
  s.saved[212 + 58] = 0x02, s.saved[212 + 59] = 0x03;
  s.ch.load = 0x0405;
  s.saved[272] = 0x04, s.saved[273] = 0x05;
  s.ch.shieldStrength = 0x0607;
  s.saved[274] = 0x06, s.saved[275] = 0x07;
  s.ch.scriptFlags = 0x11223344;
  s.saved[276] = 0x44, s.saved[277] = 0x33, s.saved[278] = 0x22, s.saved[279] = 0x11;
  s.ch.id = 0x5566;
  s.saved[280] = 0x66, s.saved[281] = 0x55;
  s.ch.reserved282[53] = 0x77;
  s.saved[335] = 0x77;
  s.ch.portrait[0] = 0x88;
  s.ch.portrait[463] = 0x99;
  s.saved[336] = 0x88, s.saved[799] = 0x99;
  return s;
}

TEST(ChampionBlock, CharacterRoundTripAgainstHandWrittenImage) {
  Sample s = MakeSample();
  uint8_t bytes[800];
  // The copy is compared by raw offset, so this holds only while Character is exactly 800 bytes in
  // the saved field order.
  std::memcpy(bytes, &s.ch, sizeof bytes);
  ConvertCharacterByteOrder(bytes);
  for (int i = 0; i < 800; ++i) ASSERT_EQ(bytes[i], s.saved[i]) << "offset " << i;
  ConvertCharacterByteOrder(bytes);
  EXPECT_EQ(std::memcmp(bytes, &s.ch, sizeof bytes), 0);
}

TEST(ChampionBlock, PartyRoundTripAgainstHandWrittenImage) {
  Party p;
  std::memset(&p, 0, sizeof p);
  uint8_t saved[128] = {};
  p.magicalLight = 0x0102;
  saved[0] = 0x01, saved[1] = 0x02;
  p.effect73Count = 3;
  saved[2] = 3;
  p.partyShield = 0x0405;  // little-endian
  saved[4] = 0x05, saved[5] = 0x04;
  p.spellShield = 0x0607;
  saved[8] = 0x07, saved[9] = 0x06;
  p.scentCount = 2;
  saved[10] = 2;
  // The three arguments are packed five bits apart: 3 + 4 * 32 + 5 * 1024 = 5251, which is 0x1483.
  p.scentPositions[0] = MakeScentPosition(3, 4, 5);  // 0x1483
  saved[14] = 0x14, saved[15] = 0x83;
  p.scentPositions[23] = 0xabcd;
  // The last position, at 14 + 2 * 23 = 60, ends just before the strengths, which start at 62.
  saved[14 + 46] = 0xab, saved[14 + 47] = 0xcd;
  p.scentStrengths[1] = 9;
  saved[63] = 9;
  p.effect71Count = 7;
  saved[86] = 7;

  uint8_t bytes[128];
  std::memcpy(bytes, &p, sizeof bytes);
  ConvertPartyByteOrder(bytes);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(bytes[i], saved[i]) << "offset " << i;
  ConvertPartyByteOrder(bytes);
  EXPECT_EQ(std::memcmp(bytes, &p, sizeof bytes), 0);
}

// The whole block in d: four records and the party in one piece, converted
// record by record.
TEST(ChampionBlock, BlockInTheGameRecordConvertsEachPart) {
  ConstructGameRecord();
  Sample s = MakeSample();
  for (int i = 0; i < 4; ++i) d.characters[i] = s.ch;
  d.party.magicalLight = 0x0102;
  // Converting a copy leaves d in memory order, so it can serve as the reference for the second
  // conversion.
  std::vector<uint8_t> bytes(ChampionBlock(), ChampionBlock() + kChampionBlockSize);
  ConvertChampionBlockByteOrder(bytes.data());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::memcmp(bytes.data() + 800 * i, s.saved, 800), 0) << "record " << i;
  // The party follows the four records, at 4 * 800 = 3200.
  EXPECT_EQ(bytes[3200], 0x01);
  EXPECT_EQ(bytes[3201], 0x02);
  ConvertChampionBlockByteOrder(bytes.data());
  EXPECT_EQ(std::memcmp(bytes.data(), ChampionBlock(), kChampionBlockSize), 0);
  // d outlives this test, so it is constructed anew instead of keeping the sample champions.
  ConstructGameRecord();
}

TEST(ChampionBlock, AttributeBytesAbove240ReadAsZeroAndAddersWrap) {
  Character ch{};
  const struct {
    uint8_t stored;
    int read;
  } cases[] = {{0, 0}, {1, 1}, {240, 240}, {241, 0}, {255, 0}};
  for (const auto& c : cases) {
    SetAttributeMaximum(ch, ATTR_WISDOM, c.stored);
    SetAttributeCurrent(ch, ATTR_WISDOM, c.stored);
    SetAttributeMinimum(ch, ATTR_WISDOM, c.stored);
    EXPECT_EQ(GetAttributeMaximum(ch, ATTR_WISDOM), c.read) << int(c.stored);
    EXPECT_EQ(GetAttributeCurrent(ch, ATTR_WISDOM), c.read) << int(c.stored);
    EXPECT_EQ(GetAttributeMinimum(ch, ATTR_WISDOM), c.read) << int(c.stored);
  }
  SetAttributeCurrent(ch, ATTR_LUCK, 250);
  // The sum uses the stored byte, not the zero a getter would return for 250: 260 - 256 = 4.
  AddToAttributeCurrent(ch, ATTR_LUCK, 10);
  EXPECT_EQ(ch.attributes[ATTR_LUCK].current, 4);
  EXPECT_EQ(ch.attributes[ATTR_WISDOM].maximum, 255);  // the neighbour is untouched
}

TEST(ChampionBlock, StatisticSettersStoreAndWrapWithoutClamping) {
  Character ch{};
  SetMaxHealth(ch, 32760);
  // 32770 does not fit in 16 signed bits and becomes 32770 - 65536 = -32766.
  EXPECT_EQ(AddToMaxHealth(ch, 10).maxHealth, -32766);
  EXPECT_EQ(SetHealth(ch, 5000).health, 5000);  // no cap here
  EXPECT_EQ(AddToHealth(ch, -6000).health, -1000);
  SetMana(ch, 10);
  SetMaxMana(ch, 5);
  EXPECT_EQ(AddToMana(ch, 3).mana, 13);  // may exceed the maximum
  EXPECT_EQ(AddToMaxMana(ch, -7).maxMana, -2);
  SetStamina(ch, 100);
  SetMaxStamina(ch, 9999);
  EXPECT_EQ(AddToMaxStamina(ch, 1).maxStamina, 10000);
  EXPECT_EQ(ch.stamina, 100);
  SetSkillExperience(ch, 19, 0xfffffff0u);
  SetSkillTemporaryExperience(ch, 19, 7);
  EXPECT_EQ(GetSkillExperience(ch, 19), 0xfffffff0u);
  EXPECT_EQ(GetSkillTemporaryExperience(ch, 19), 7);
}

TEST(ChampionBlock, RemovingAScentMovesTheRestAndTheFootprintBounds) {
  Party p{};
  p.scentCount = 6;
  for (int i = 0; i < 6; ++i) {
    p.scentPositions[i] = static_cast<uint16_t>(100 + i);
    p.scentStrengths[i] = static_cast<uint8_t>(10 + i);
  }
  p.footprintsStart = 3;
  p.footprintsEnd = 5;
  RemoveScentEntry(p, 0);
  EXPECT_EQ(p.footprintsStart, 2);
  EXPECT_EQ(p.footprintsEnd, 4);
  EXPECT_EQ(p.scentCount, 5);
  EXPECT_EQ(p.scentPositions[0], 101);
  EXPECT_EQ(p.scentStrengths[4], 15);

  // Bounds at or below the removed index stay; an index outside the list, or
  // a damaged count above the capacity, never reaches past the arrays.
  RemoveScentEntry(p, 2);
  // Only a bound above the removed index moves: start 2 stays, end 4 becomes 3.
  EXPECT_EQ(p.footprintsStart, 2);
  EXPECT_EQ(p.footprintsEnd, 3);
  // Four entries remain, so index 4 is just past the end and is ignored, as is -1.
  RemoveScentEntry(p, 4);
  RemoveScentEntry(p, -1);
  EXPECT_EQ(p.scentCount, 4);
  // The count is first cut to the capacity, so removing the last entry leaves one less than that,
  // not 199.
  p.scentCount = 200;
  RemoveScentEntry(p, 23);
  EXPECT_EQ(p.scentCount, kScentCapacity - 1);
}

}  // namespace

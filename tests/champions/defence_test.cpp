// The fights' formulas: the product helper, attribute scaling, luck,
// quickness, the throwing distance and the defence of a body part.
#include "champions/champion_defence.h"

#include <gtest/gtest.h>

#include "champion_test.h"

namespace {

using vyrtest::ChampionTest;

class DefenceTest : public ChampionTest {};

// The product is 32 bits wide over unsigned 16-bit operands and is read
// back as a signed 16-bit value.
TEST(MultiplyShiftTest, TheProductIsThirtyTwoBitsOfUnsignedSixteenBitOperands) {
  struct Case {
    int32_t value, shift, factor;
    int16_t result;
  } const cases[] = {
      {64, 6, 130, 130},
      {300, 6, 300, 1406},     // 90000 >> 6: the product passes 16 bits
      {1000, 7, 128, 1000},
      {-1, 8, 2, 511},         // 0xFFFF x 2 >> 8
      {0x1FFFF, 0, 1, -1},     // the operand's low 16 bits
      {40000, 0, 1, -25536},   // read back as signed
  };
  for (const Case& c : cases) EXPECT_EQ(MultiplyShift(c.value, c.shift, c.factor), c.result) << c.value;
  const uint8_t plate[4] = {0, 40, 0x85, 0};  // armour 40, alternate factor 5
  EXPECT_EQ(Tag009470(plate, false), 40);
  EXPECT_EQ(Tag009470(plate, true), 45);  // 40 x 9 / 8
}

TEST_F(DefenceTest, AttributeScalingPassesMoreBelow42AndAnEighthFrom154) {
  Build();
  Character& ch = d.characters[0];
  struct Case {
    int attribute;
    int32_t value;
    int16_t result;
  } const cases[] = {{42, 100, 100}, {160, 100, 12}, {154, 800, 100}, {10, 100, 125},
                     {42, 0, 0},     {42, -50, 0},   {160, -50, 0},   {0, 1000, 1328}};
  for (const Case& c : cases) {
    SetAttributeCurrent(ch, ATTR_VITALITY, static_cast<uint8_t>(c.attribute));
    EXPECT_EQ(Tag016426(ch, ATTR_VITALITY, c.value), c.result) << c.attribute << " " << c.value;
  }
}

// The free success draws random(100) only after a RandomBool of 1; the luck
// moves by 2 against the result, within its minimum and maximum.
TEST_F(DefenceTest, TheLuckTestDrawsOnlyWhatItNeedsAndMovesTheLuck) {
  Build();
  Character& ch = d.characters[0];
  int32_t withFree = 0, withoutFree = 0;
  for (uint32_t seed = 1; seed < 200; ++seed) {
    SetAttributeCurrent(ch, ATTR_LUCK, 30);
    d.RandomNumber = seed;
    const bool firstBit = (NextRandom() & 1) != 0;
    d.RandomNumber = seed;
    int32_t result = 0;
    const int32_t draws = Draws([&] { result = IsCharacterLucky(ch, 99, nullptr); });
    // A need of 99 never takes the free success, but its draw is made.
    EXPECT_EQ(draws, firstBit ? 3 : 2) << seed;
    ++(firstBit ? withFree : withoutFree);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetAttributeCurrent(ch, ATTR_LUCK), 32);
  }
  EXPECT_GT(withFree, 0);
  EXPECT_GT(withoutFree, 0);
  // A luck of 0 always fails and rises by 2 up to the maximum.
  SetAttributeCurrent(ch, ATTR_LUCK, 0);
  SetAttributeMinimum(ch, ATTR_LUCK, 0);
  SetAttributeMaximum(ch, ATTR_LUCK, 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(IsCharacterLucky(ch, 200, nullptr), 0);
  EXPECT_EQ(GetAttributeCurrent(ch, ATTR_LUCK), 3);
  // A success at the minimum stays at the minimum.
  SetAttributeMaximum(ch, ATTR_LUCK, 200);
  SetAttributeMinimum(ch, ATTR_LUCK, 199);
  SetAttributeCurrent(ch, ATTR_LUCK, 199);
  for (int i = 0; i < 20; ++i) {
    IsCharacterLucky(ch, -1, nullptr);
    EXPECT_EQ(GetAttributeCurrent(ch, ATTR_LUCK), 199);
  }
}

TEST_F(DefenceTest, QuicknessStaysWithinItsLimitsAndHalvesInSleep) {
  Build();
  Character& ch = d.characters[0];
  SetAttributeCurrent(ch, ATTR_DEXTERITY, 200);
  for (int i = 0; i < 50; ++i) {
    int32_t q = 0;
    EXPECT_EQ(Draws([&] { q = DetermineQuickness(ch, nullptr); }), 3);
    EXPECT_GE(q, 93);
    EXPECT_LE(q, 100);
  }
  d.partyResting = 1;
  for (int i = 0; i < 50; ++i) {
    const int32_t q = DetermineQuickness(ch, nullptr);
    EXPECT_GE(q, 50);  // (200 + 0..7) / 2 / 2
    EXPECT_LE(q, 51);
  }
  SetAttributeCurrent(ch, ATTR_DEXTERITY, 0);
  for (int i = 0; i < 20; ++i) EXPECT_GE(DetermineQuickness(ch, nullptr), 1);
  // A full load halves the quickness before the limits.
  d.partyResting = 0;
  SetAttributeCurrent(ch, ATTR_DEXTERITY, 100);
  ch.load = static_cast<uint16_t>(GetMaxLoad(0));
  for (int i = 0; i < 20; ++i) EXPECT_LE(DetermineQuickness(ch, nullptr), 27);
}

TEST_F(DefenceTest, ThrowingDistanceWeighsTheObjectAndItsWeaponClass) {
  Build();
  Character& ch = d.characters[0];
  int32_t weight = 0;
  static int32_t* weightOf = nullptr;
  weightOf = &weight;
  champions.GetObjectWeight = [](RN) { return *weightOf; };
  // Empty hand: strength + draw - 12, halved. Strength 42, max load 440: m = 27.
  d.RandomNumber = 0;
  const int32_t draw = NextRandom() & 15;
  d.RandomNumber = 0;
  EXPECT_EQ(ThrowingDistance(0, 0), (42 + draw - 12) / 2);
  // A weapon of class 2 adds the masteries of skills 4 and 10 (both cases).
  SetPossession(ch, 1, Weapon(2));
  d.tablesItem559.weaponTable[2] = WeaponInfo{10, 2, 0, 0, 0};
  SetSkillExperience(ch, 4, 2000);   // with class 0 experience 0: (2000) / 2 = 1000 -> 3
  SetSkillExperience(ch, 10, 4000);  // (4000) / 2 = 2000 -> 4
  weight = 20;
  d.RandomNumber = 0;
  EXPECT_EQ(ThrowingDistance(0, 1), (42 + draw + 20 - 12 + 2 * (3 + 4)) / 2);
  // Far heavier than the arm carries: the strength falls below 0, the result stays 0.
  weight = 400;
  EXPECT_EQ(ThrowingDistance(0, 1), 0);
  // A wounded hand halves the force.
  weight = 20;
  ch.wounds = 2;
  d.RandomNumber = 0;
  EXPECT_EQ(ThrowingDistance(0, 1), (42 + draw + 20 - 12 + 2 * (3 + 4)) / 2 / 2);
  EXPECT_EQ(ThrowingDistance(3, 0), 0);
}

// A held shield counts fully for its own hand and at half for the other
// body parts.
TEST_F(DefenceTest, ShieldsCountFullyForTheirHandAndHalfElsewhere) {
  Build();
  Character& ch = d.characters[0];
  champions.GetObjectWeight = [](RN) { return 0; };
  d.tablesItem559.clothingTable[3][1] = 20;
  d.tablesItem559.clothingTable[3][2] = 0x80;  // a shield
  for (int s = 0; s < 6; ++s) d.tablesItem562.slotDefenceFactors[s] = 16;
  SetAttributeCurrent(ch, ATTR_VITALITY, 0);  // no random defence: (vitality >> 3) + 1 = 1
  SetAttributeCurrent(ch, ATTR_STRENGTH, 40);
  SetPossession(ch, 0, Clothing(3));
  SetPossession(ch, 1, Clothing(3));
  // Each hand's force: (40 + draw - 12) / 2 plus armour 20; timesed by 16 >> 4 for the
  // hand asked for, >> 5 for the other.
  auto defence = [&](int slot) {
    const uint32_t seed = d.RandomNumber;
    const int32_t a0 = ThrowingDistance(0, 0) + 20;
    const int32_t a1 = ThrowingDistance(0, 1) + 20;
    NextRandom();  // the vitality draw
    const int32_t d6 = (a0 * 16 >> (slot == 0 ? 4 : 5)) + (a1 * 16 >> (slot == 1 ? 4 : 5));
    d.RandomNumber = seed;
    return std::min(100, d6 >> 1);
  };
  for (int slot : {0, 3}) {
    d.RandomNumber = 77;
    const int32_t expected = defence(slot);
    EXPECT_EQ(Tag01680a(0, slot), expected) << slot;
  }
  EXPECT_EQ(Tag01680a(0, 6), 0);
  EXPECT_EQ(Tag01680a(2, 0), 0);
}

}  // namespace

/*
 * Tests eating in steps: an object's effects are worked out into a record of 27 words, a filter
 * may alter that record, and the whole routine applies it to the champion and to the object in
 * hand. Worked stops after the first step, so its tests compare the record. Eat runs the routine
 * to its end and leaves the results in the shared game record d; the object must be on the cursor
 * before it is called.
 */
#include "champions/eating.h"

#include "frame/vbl.h"
#include "possessions_test.h"

namespace vyrtest {
namespace {

// Indexes into the eating record, counted from 0. SetFilterParameter counts the same words from 1,
// so its parameter 6 is P_FOOD at index 5.
enum : int { P_CONSUME = 0, P_EATER = 1, P_OBJECT = 4, P_FOOD = 5, P_WATER = 6, P_STRENGTH = 9, P_DEXTERITY = 10,
             P_STAMINA = 14, P_SHIELD = 15, P_SHIELD_TICKS = 16, P_MANA = 17, P_HEALTH = 18, P_WOUND_MASKS = 19,
             P_EMPTY_IT = 20, P_USE_UP = 21, P_CHEW = 22, P_SOUND = 23 };

TEST(AttributePotions, GainsHalveAbove120QuarterAbove150AndStopAt170) {
  // A gain is halved above 120, halved again above 150, then raised by 1: 151 + 10 gains 10 / 4 +
  // 1 = 3, while 150 + 10 still gains 5 + 1 = 6. A value already past 170 comes down to it, and a
  // loss stops at the minimum of 10.
  struct Case {
    int current, amount, after;
  } const cases[] = {{100, 10, 110}, {121, 10, 127}, {160, 12, 164}, {169, 10, 170}, {200, 1, 170},
                     {150, 10, 156}, {151, 10, 154}, {30, -50, 10}, {30, -5, 25}, {30, 0, 30}};
  for (const Case& c : cases) {
    Character ch{};
    SetAttributeMinimum(ch, ATTR_STRENGTH, 10);
    SetAttributeCurrent(ch, ATTR_STRENGTH, static_cast<uint8_t>(c.current));
    AdjustAttributeCapped(ch, ATTR_STRENGTH, c.amount);
    EXPECT_EQ(ch.attributes[ATTR_STRENGTH].current, c.after) << c.current << " + " << c.amount;
  }
}

class EatingTest : public PossessionsTest {
 protected:
  RN Potion(int type, int power) {
    const RN r = Make(DB_POTION, type, 150 + type);
    GetPotionRecord(r)->SetPower(power);
    return r;
  }
  // Routine 11 run to its end through the frame's events; the timer
  // messages it took.
  static int Eat() {
    quickPlay = 1;
    CallRoutine0(RID_EatOrDrink);
    int ticks = 0;
    EngineEvent e;
    // The limit of 200 blanks turns a routine that waits forever into a failed stack check instead
    // of a hang.
    while (RoutineStackDepth() > 0 && ticks < 200) {
      while (PopEvent(&e)) {
        ResumeRoutine(e);
      }
      if (RoutineStackDepth() == 0) break;
      EmulateVBL();
      ++ticks;
    }
    EXPECT_EQ(RoutineStackDepth(), 0);
    for (const std::string& box : BoxTexts()) ADD_FAILURE() << box;
    return ticks;
  }
  std::vector<int32_t> Worked(RN object, int eater = 0) {
    std::vector<int32_t> p(27);
    InitEatRecord(p.data());
    WorkOutEating(object, eater, p.data());
    return p;
  }
};

TEST_F(EatingTest, PotionsWorkOutTheirEffects) {
  BuildWithEvents();
  Character& ch = d.characters[0];
  ch.stamina = 1000;
  ch.maxStamina = 2000;
  auto p = Worked(Potion(11, 0));  // A 8, D 7
  EXPECT_EQ(p[P_STAMINA], 2000 / 7);
  ch.shieldStrength = 60;
  p = Worked(Potion(12, 100));  // A 12: 18, a quarter while shielded
  EXPECT_EQ(p[P_SHIELD], 4);
  EXPECT_EQ(p[P_SHIELD_TICKS], 16);
  ch.mana = 40;
  ch.maxMana = 50;
  p = Worked(Potion(13, 250));  // A 18: 40 + 28 = 68, half the excess over 50 kept
  // The record holds the gain, not the new mana: 68 less half of 18 is 59, so 19 is added and the
  // mana ends 9 over its maximum.
  EXPECT_EQ(p[P_MANA], 68 - 9 - 40);
  ch.health = 30;
  ch.maxHealth = 100;
  p = Worked(Potion(14, 84));
  EXPECT_EQ(p[P_WOUND_MASKS], 2);
  EXPECT_GT(p[P_HEALTH], 0);
  EXPECT_LE(30 + p[P_HEALTH], 100);
  p = Worked(Potion(7, 70));
  EXPECT_EQ(p[P_STRENGTH], 7);
  for (int t : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(Worked(Potion(t, 10))[P_CONSUME], 1) << t;
  const RN dull = Potion(3, 10);  // a potion that does nothing and is not marked consumable
  // Bit 0 is left clear here; the tests that eat an object set it with 0x0001. P_EMPTY_IT still
  // comes out as 1, so it alone does not tell that the object is consumed.
  d.tablesItem559.objectInfo[GetObjectInfoIndex(dull)].allowedSlots = 0x0400;
  EXPECT_EQ(Worked(dull)[P_CONSUME], 0);
  EXPECT_EQ(Worked(dull)[P_EMPTY_IT], 1);
}

TEST_F(EatingTest, WaterAndFoodWorkOutTheirValues) {
  BuildWithEvents();
  const RN skin = Make(DB_MISC, 3, 9);
  GetMiscRecord(skin)->SetCharges(2);
  auto p = Worked(skin);
  EXPECT_EQ(p[P_WATER], 800);
  EXPECT_EQ(p[P_SOUND], 8);
  EXPECT_EQ(p[P_EMPTY_IT], 1);
  GetMiscRecord(skin)->SetCharges(0);
  p = Worked(skin);  // empty: drunk, to no effect and without a sound
  EXPECT_EQ(p[P_CONSUME], 1);
  EXPECT_EQ(p[P_WATER], 0);
  EXPECT_EQ(p[P_SOUND], -1);
  d.tablesItem559.foodValues[2] = 555;
  const RN bread = Make(DB_MISC, 30, 170);
  p = Worked(bread);
  EXPECT_EQ(p[P_FOOD], 555);
  EXPECT_EQ(p[P_USE_UP], 1);
  EXPECT_EQ(p[P_CHEW], 1);
}

TEST_F(EatingTest, TheEatFilterChangesEffectsButNotWhoEatsWhat) {
  BuildWithEvents();
  PlaceFilter(KEY_EAT_FILTER);
  const RN bread = Make(DB_MISC, 30, 170);
  auto p = Worked(bread);
  script = [] {
    SetFilterParameter(2, 1);    // another eater
    SetFilterParameter(6, 999);  // more food
    SetFilterParameter(20, 70);  // wound masks beyond reason
  };
  FilterEating(p.data());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].words.size(), 27u);
  EXPECT_EQ(runs[0].words[P_OBJECT], bread);
  // The filter's eater is dropped and the one given to Worked stays, while 70 wound masks are cut
  // to 16.
  EXPECT_EQ(p[P_EATER], 0);
  EXPECT_EQ(p[P_FOOD], 999);
  EXPECT_EQ(p[P_WOUND_MASKS], 16);
}

TEST_F(EatingTest, BreadIsChewedInFourWaitsThenEatenAndAPotionLeavesAFlask) {
  BuildWithEvents();
  d.inventoryChampion = 1;
  d.inventoryPanel = 0;
  d.tablesItem559.foodValues[2] = 300;
  d.characters[0].food = 100;
  // The weight of 3 gives the load check below something to find: weightless bread would leave a
  // load of 0 either way.
  const RN bread = Make(DB_MISC, 30, 170, 3);
  d.tablesItem559.objectInfo[GetObjectInfoIndex(bread)].allowedSlots = 0x0001;
  ObjectToCursor(bread, false);
  const int chewing = Eat();
  EXPECT_EQ(d.characters[0].food, 400);
  EXPECT_GT(chewing, 4);
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(seen.back()[1], kObjectEventEaten);
  EXPECT_EQ(d.characters[0].load, 0);

  const RN potion = Potion(7, 70);
  d.tablesItem559.objectInfo[GetObjectInfoIndex(potion)].allowedSlots = 0x0001;
  ObjectToCursor(potion, false);
  EXPECT_LT(Eat(), chewing);
  EXPECT_EQ(GetAttributeCurrent(d.characters[0], ATTR_STRENGTH), 49);
  // The potion's own record becomes the flask, so the reference in the hand stays the same and the
  // power is kept.
  EXPECT_EQ(GetPotionRecord(potion)->Type(), 20);
  EXPECT_EQ(GetPotionRecord(potion)->Power(), 70);
  EXPECT_EQ(d.objectInHand, potion);
}

TEST_F(EatingTest, AHealthDrinkToZeroKillsAndTheMirrorsCandidateGainsNoHealth) {
  BuildWithEvents();
  PlaceFilter(KEY_EAT_FILTER);
  d.inventoryChampion = 2;
  const RN potion = Potion(14, 10);
  d.tablesItem559.objectInfo[GetObjectInfoIndex(potion)].allowedSlots = 0x0001;
  d.characters[1].health = 50;
  d.candidateChampion = 2;
  ObjectToCursor(potion, false);
  Eat();
  EXPECT_EQ(d.characters[1].health, 50);
  d.candidateChampion = 0;
  // The first drink left the flask in the hand, so setting its type back to 14 refills it for the
  // second. Parameter 19 is P_HEALTH, and 50 - 50 = 0.
  GetPotionRecord(potion)->SetType(14);
  script = [] { SetFilterParameter(19, -50); };
  Eat();
  EXPECT_EQ(d.characters[1].health, 0);
}

}  // namespace
}  // namespace vyrtest

// The champions' upkeep: the slow heartbeat, pending damage, poison,
// torches and the light, move times, the leader, the nearest champion, the
// scent trail; and the checks of a loaded champion block.
#include "champions/champion_upkeep.h"

#include <gtest/gtest.h>

#include <cstring>

#include "champion_test.h"
#include "champions/champion_load_checks.h"
#include "dungeon/levels.h"
#include "frame/screen_areas.h"
#include "game/timer_dispatch.h"

namespace {

using vyrtest::ChampionTest;

class UpkeepTest : public ChampionTest {
 protected:
  void SetUp() override {
    ChampionTest::SetUp();
    champions.GetObjectWeight = [](RN) { return 30; };
    champions.RemoveCharacterPossession = [](int16_t, int16_t) { return RNnul; };
    static const uint8_t kOrders[8][4] = {{0, 1, 3, 2}, {1, 0, 2, 3}, {1, 2, 0, 3}, {2, 1, 3, 0},
                                          {3, 2, 0, 1}, {2, 3, 1, 0}, {0, 3, 1, 2}, {3, 0, 2, 1}};
    std::memcpy(d.tablesItem562.positionOrders, kOrders, sizeof kOrders);
  }
  // A torch (base type 4) with that many charges.
  static RN Torch(int32_t charges) {
    d.tablesItem559.objectInfo[23 + 2].type = 4;
    const RN r = Weapon(2);
    GetWeaponRecord(r)->SetCharges(charges);
    GetWeaponRecord(r)->SetImportant(true);
    return r;
  }
};

// Food and water become stamina: the lower the stamina, the more passes; a
// pass costs food and water and gains stamina while they last.
TEST_F(UpkeepTest, FoodAndWaterTurnIntoStamina) {
  Build(1);
  struct Case {
    int16_t food, water, stamina;
    int16_t foodAfter, waterAfter, staminaAfter;
  } const cases[] = {
      {100, 100, 1000, 92, 96, 1048},      // n = 4: four passes of 2 food, 1 water, 12 stamina
      {100, 100, 1990, 98, 99, 2000},      // one pass reaches the maximum
      {1000, 1000, 100, 960, 964, 244},    // n = 12: twelve passes, more food at first
      {-600, 100, 1000, -608, 96, 1000},   // starving: what the water gives the food takes
      {-1023, -1023, 1000, -1024, -1024, 952},  // both gone: stamina falls; the floor
      {-600, 0, 1000, -608, -4, 982},      // water below 0 gives nothing
  };
  for (const Case& c : cases) {
    Character& ch = d.characters[0];
    ch.food = c.food;
    ch.water = c.water;
    ch.stamina = c.stamina;
    d.gameTime = 64;  // the cycle value 64: no mana or health this call
    d.partyMoveTime = 64;
    UpdateCharacters();
    EXPECT_EQ(ch.food, c.foodAfter) << c.food << " " << c.stamina;
    EXPECT_EQ(ch.water, c.waterAfter) << c.water << " " << c.stamina;
    EXPECT_EQ(ch.stamina, c.staminaAfter) << c.stamina;
  }
  // A party standing still for more than 80 ticks gains one more a unit.
  Character& ch = d.characters[0];
  ch.food = ch.water = 100;
  ch.stamina = 1000;
  d.gameTime = 64 + 100;
  UpdateCharacters();
  EXPECT_EQ(ch.stamina, 1000 + 4 * 14);
}

TEST_F(UpkeepTest, ManaRegeneratesAgainstTheCycleAndSurplusDrains) {
  Build(1);
  Character& ch = d.characters[0];
  ch.mana = 120;
  ch.maxMana = 100;
  d.gameTime = 64;
  UpdateCharacters();
  EXPECT_EQ(ch.mana, 119);
  // At cycle value 64 the masteries (1 + 1) and wisdom 42 are not enough.
  ch.mana = 99;
  UpdateCharacters();
  EXPECT_EQ(ch.mana, 99);
  // At 0 they are: 100 / 40 + 1 = 3 mana for 3 x 14 stamina, up to the maximum.
  d.gameTime = 1024;
  ch.food = ch.water = -300;  // no stamina from food or water
  ch.stamina = 1000;
  d.partyMoveTime = 1024;
  UpdateCharacters();
  EXPECT_EQ(ch.mana, 100);
  EXPECT_EQ(ch.stamina, 1000 - 42);
}

TEST_F(UpkeepTest, HealthAttributesFacingAndTheScentTrail) {
  Build(1);
  Character& ch = d.characters[0];
  ch.health = 50;
  SetAttributeCurrent(ch, ATTR_STRENGTH, 30);
  SetAttributeCurrent(ch, ATTR_DEXTERITY, 60);
  SetAttributeMaximum(ch, ATTR_DEXTERITY, 50);
  SetAttributeMaximum(ch, ATTR_LUCK, 0);
  SetAttributeCurrent(ch, ATTR_LUCK, 9);
  ch.facing = 1;
  d.gameTime = 1024;  // cycle 0, attributes drift
  d.partyMoveTime = 1024;
  d.lastMonsterAttackTime = 1024 - 60;
  d.party.scentCount = 3;
  d.party.scentStrengths[0] = 1;
  d.party.scentStrengths[1] = 5;
  d.party.scentStrengths[2] = 9;
  d.party.scentPositions[0] = 11;
  d.party.scentPositions[1] = 22;
  UpdateCharacters();
  EXPECT_EQ(ch.health, 51);  // 100 / 128 + 1
  EXPECT_EQ(GetAttributeCurrent(ch, ATTR_STRENGTH), 31);
  EXPECT_EQ(GetAttributeCurrent(ch, ATTR_DEXTERITY), 59);  // 60 - 60 / 50
  EXPECT_EQ(GetAttributeCurrent(ch, ATTR_LUCK), 0);       // a base of 0 counts as 1
  EXPECT_EQ(ch.facing, 1);  // the last attack is only 60 ticks ago
  EXPECT_NE(ch.flags & CF_REDRAW_BARS, 0);
  // Entry 0 reached 0 and went; nothing else aged.
  EXPECT_EQ(d.party.scentCount, 2);
  EXPECT_EQ(d.party.scentPositions[0], 22);
  EXPECT_EQ(d.party.scentStrengths[0], 5);
  EXPECT_EQ(d.party.scentStrengths[1], 9);
  d.gameTime = 1025;
  UpdateCharacters();
  EXPECT_EQ(ch.facing, 0);
  EXPECT_NE(ch.flags & CF_REDRAW_FACING, 0);
  EXPECT_EQ(d.party.scentStrengths[0], 4);
  EXPECT_EQ(d.party.scentStrengths[1], 9);  // the newest never ages
  // A hostile count beyond the list is read as the list.
  d.party.scentCount = 200;
  UpdateCharacters();
  EXPECT_EQ(FindScentAt(31, 31), 0);
}

// A champion who takes all his health in pending damage dies; one who keeps
// some gets the number shown and its hide timer five ticks on, moved by the
// next hit; an amount below 0 heals nobody.
TEST_F(UpkeepTest, PendingDamageBecomesRealOnceATick) {
  Build(3);
  d.characters[0].health = 5;
  d.characters[1].health = 6;
  d.characters[2].health = 50;
  d.pendingDamage[0] = 5;
  d.pendingDamage[1] = 5;
  d.pendingDamage[2] = -40;
  d.pendingWounds[1] = Bits(WoundMask::kHead);
  d.gameTime = 100;
  ApplyPendingDamage();
  EXPECT_EQ(d.characters[0].health, 0);
  EXPECT_EQ(d.characters[1].health, 1);
  EXPECT_EQ(d.characters[1].wounds, Bits(WoundMask::kHead));
  EXPECT_NE(d.characters[1].flags & CF_REDRAW_SLOTS, 0);
  EXPECT_EQ(d.characters[2].health, 50);
  for (int16_t p : d.pendingDamage) EXPECT_EQ(p, 0);
  const uint16_t timer = d.characters[1].damageTimer;
  ASSERT_NE(timer, TIMER_NONE);
  EXPECT_EQ(timerQueue.timers[timer].type, TT_HIDE_DAMAGE);
  EXPECT_EQ(timerQueue.timers[timer].priority, 1);
  EXPECT_EQ(TimerTime(timerQueue.timers[timer]), 105u);
  d.gameTime = 102;
  d.characters[1].health = 20;
  d.pendingDamage[1] = 3;
  const uint16_t queued = timerQueue.count;
  ApplyPendingDamage();
  EXPECT_EQ(d.characters[1].damageTimer, timer);
  EXPECT_EQ(TimerTime(timerQueue.timers[timer]), 107u);
  EXPECT_EQ(timerQueue.count, queued);
  EXPECT_EQ(d.leader, 1);  // champion 0 led and died
}

// Poison deals its steps 36 ticks apart through the timer queue, each of
// at least 1; an amount of 1 (or a script's 0) leaves no next step.
TEST_F(UpkeepTest, PoisonChainsItsStepsThroughTheTimers) {
  Build(1);
  d.gameTime = 1000;
  PoisonCharacter(0, 1);
  EXPECT_EQ(d.pendingDamage[0], 1);
  EXPECT_EQ(timerQueue.count, 0);
  PoisonCharacter(0, 0);
  EXPECT_EQ(timerQueue.count, 0);
  d.pendingDamage[0] = 0;
  PoisonCharacter(0, 128);
  EXPECT_EQ(d.pendingDamage[0], 2);
  EXPECT_EQ(d.characters[0].poisonCount, 1);
  TimerRecord t{};
  uint16_t index = 0;
  ASSERT_TRUE(TakeNextTimer(&timerQueue, &t, &index));
  EXPECT_EQ(t.type, TT_POISON);
  EXPECT_EQ(TimerTime(t), 1036u);
  EXPECT_EQ(TimerAmount(t), 127);
  // The timer's handler lowers the count and takes the next step.
  d.gameTime = 1036;
  GetTimerHandler(TT_POISON)(t, index);
  EXPECT_EQ(d.pendingDamage[0], 3);
  EXPECT_EQ(d.characters[0].poisonCount, 1);
  ASSERT_TRUE(TakeNextTimer(&timerQueue, &t, &index));
  EXPECT_EQ(TimerTime(t), 1072u);
  EXPECT_EQ(TimerAmount(t), 126);
  PoisonCharacter(4, 10);
  PoisonCharacter(-1, 10);
}

TEST_F(UpkeepTest, TorchesLightTheLevelByTheirStrengthOrder) {
  experience = 1;  // a dark level
  Build(2);
  for (int i = 0; i < 16; ++i) d.tablesItem562.lightAmounts[i] = static_cast<int16_t>(8 * i);
  const int16_t thresholds[6] = {100, 80, 60, 40, 20, 0};
  std::memcpy(d.tablesItem562.lightThresholds, thresholds, sizeof thresholds);
  UpdateLightLevel();
  EXPECT_EQ(d.lightPaletteIndex, 5);  // no light at all
  SetPossession(d.characters[1], 0, Torch(5));  // light 40
  UpdateLightLevel();
  EXPECT_EQ(d.lightPaletteIndex, 3);  // 40: above 40 are 100, 80 and 60
  EXPECT_EQ(d.paletteChanged, 1);
  SetPossession(d.characters[0], 1, Torch(5));
  UpdateLightLevel();
  EXPECT_EQ(d.lightPaletteIndex, 2);  // 40 + 20
  d.party.magicalLight = 50;
  UpdateLightLevel();
  EXPECT_EQ(d.lightPaletteIndex, 0);
  LevelDescriptor(d.currentLevel)[13] = 0;  // difficulty 0: always lit
  d.party.magicalLight = -500;
  UpdateLightLevel();
  EXPECT_EQ(d.lightPaletteIndex, 0);
}

TEST_F(UpkeepTest, TorchesBurnDownAndAnEmptyOneMayBeDiscarded) {
  Build(1);
  const RN torch = Torch(1);
  SetPossession(d.characters[0], 1, torch);
  BurnTorches();
  EXPECT_EQ(GetWeaponRecord(torch)->Charges(), 0);
  EXPECT_FALSE(GetWeaponRecord(torch)->Important());
  BurnTorches();
  EXPECT_EQ(GetWeaponRecord(torch)->Charges(), 0);
}

TEST_F(UpkeepTest, TheMoveTimeFollowsTheLoadAndTheFeet) {
  Build(1);
  Character& ch = d.characters[0];
  const int32_t m = GetMaxLoad(0);
  ASSERT_GT(m, 0);
  d.tablesItem559.objectInfo[69 + 5].type = 194;
  const RN boots = Clothing(5);
  struct Case {
    int32_t load;
    uint16_t wounds;
    bool boots;
    int32_t time;
  } const cases[] = {
      {0, 0, false, 2},        {m / 2, 0, false, 2},        {m - 10, 0, false, 3},
      {m, 0, false, 4},        {m + m / 2, 0, false, 6},    {0, 0x20, false, 3},
      {m, 0x20, false, 6},     {m, 0, true, 3},
  };
  for (const Case& c : cases) {
    ch.load = static_cast<uint16_t>(c.load);
    ch.wounds = c.wounds;
    SetPossession(ch, SLOT_FEET, c.boots ? boots : RNnul);
    EXPECT_EQ(GetChampionMoveTime(0), c.time) << c.load << " " << c.wounds;
  }
}

TEST_F(UpkeepTest, TheLeaderCarriesTheHandsWeightAndTheDeadCannotLead) {
  Build(2);
  d.objectInHand = Weapon(1);
  d.characters[0].load = 100;
  SetPartyLeader(1);
  EXPECT_EQ(d.leader, 1);
  EXPECT_EQ(d.characters[0].load, 70);
  EXPECT_EQ(d.characters[1].load, 30);
  d.characters[0].health = 0;
  SetPartyLeader(0);
  EXPECT_EQ(d.leader, 1);
  SetPartyLeader(-1);
  EXPECT_EQ(d.leader, -1);
  EXPECT_EQ(d.characters[1].load, 0);
  SetPartyLeader(3);
  EXPECT_EQ(d.leader, -1);
}

TEST_F(UpkeepTest, TheNearestChampionAndTheNewestScent) {
  Build(2);  // champion 0 at position 0 (north-west), 1 at 1 (north-east), party facing north
  EXPECT_EQ(FindChampionNearestCell(2, 1, 0), 0);
  EXPECT_EQ(FindChampionNearestCell(2, 1, 1), 1);
  EXPECT_EQ(FindChampionNearestCell(4, 4, 0), -1);
  EXPECT_EQ(FindChampionNearestCell(3, 3, 0), -1);  // diagonal: two squares away
  d.characters[0].health = 0;
  EXPECT_EQ(FindChampionNearestCell(2, 1, 0), 1);
  d.party.scentCount = 3;
  d.party.scentPositions[0] = MakeScentPosition(1, 2, d.currentLevel);
  d.party.scentPositions[1] = MakeScentPosition(2, 2, d.currentLevel);
  d.party.scentPositions[2] = MakeScentPosition(1, 2, d.currentLevel);
  EXPECT_EQ(FindScentAt(1, 2), 3);
  EXPECT_EQ(FindScentAt(2, 2), 2);
  EXPECT_EQ(FindScentAt(3, 2), 0);
}

TEST_F(UpkeepTest, WakingUpRestoresTheGameScreen) {
  Build(1);
  d.partyResting = 1;
  d.vblsPerTick = 0;
  WakeUpParty();
  EXPECT_EQ(d.partyResting, 0);
  EXPECT_EQ(d.tickDue, 1);
  EXPECT_EQ(d.mouseZones1, d.clickZoneData.gameScreenZones1);
  EXPECT_EQ(d.keyTable2, d.clickZoneData.gameKeys2);
  EXPECT_EQ(screenType, 4);
}

// A champion block that no game can produce is refused; timer indexes
// that name no timer of their champion read as none.
TEST_F(UpkeepTest, ALoadedChampionBlockIsCheckedAndItsTimerIndexesRepaired) {
  Build(2);
  std::vector<uint8_t> good(ChampionBlock(), ChampionBlock() + kChampionBlockSize);
  EXPECT_STREQ(CheckLoadedChampions(good.data(), 2, -1), "");
  EXPECT_STREQ(CheckLoadedChampions(good.data(), 2, 1), "");
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    Character* c = reinterpret_cast<Character*>(b.data());
    Party* p = reinterpret_cast<Party*>(b.data() + 4 * kCharacterSize);
    change(c, p);
    return std::string(CheckLoadedChampions(b.data(), 2, -1));
  };
  EXPECT_NE(with([](Character* c, Party*) { std::memset(c[1].name, 'x', sizeof c[1].name); }), "");
  EXPECT_NE(with([](Character* c, Party*) { std::memset(c[0].title, 'x', sizeof c[0].title); }), "");
  EXPECT_NE(with([](Character*, Party* p) { p->scentCount = 25; }), "");
  EXPECT_NE(with([](Character* c, Party*) { c[0].symbolCount = 4; }), "");
  EXPECT_NE(with([](Character* c, Party*) { c[0].symbols[0] = 102; }), "");  // a second-row rune first
  EXPECT_EQ(with([](Character* c, Party*) {
              c[0].symbols[0] = 101;
              c[0].symbols[1] = 102;
              c[0].symbolCount = 2;
            }),
            "");
  EXPECT_NE(with([](Character* c, Party*) { c[1].position = 0; }), "");
  EXPECT_EQ(with([](Character* c, Party*) {
              c[1].position = 0;
              c[1].health = 0;
            }),
            "");
  // Beyond the party nothing is looked at.
  EXPECT_EQ(with([](Character* c, Party*) { std::memset(c[3].name, 'x', sizeof c[3].name); }), "");
  EXPECT_NE(std::string(CheckLoadedChampions(good.data(), 2, 2)), "");
  EXPECT_NE(std::string(CheckLoadedChampions(good.data(), 2, -2)), "");

  TimerRecord t{};
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, 50, 0);
  t.type = TT_CHAMPION_ACTION_END;
  t.priority = 1;
  const uint16_t action = AddTimer(&timerQueue, t);
  d.characters[1].actionTimer = action;
  d.characters[0].actionTimer = action;  // champion 1's, not 0's
  d.characters[0].damageTimer = action;  // a type-11 timer
  d.characters[1].damageTimer = 39999;
  RepairChampionTimerIndexes();
  EXPECT_EQ(d.characters[1].actionTimer, action);
  EXPECT_EQ(d.characters[0].actionTimer, TIMER_NONE);
  EXPECT_EQ(d.characters[0].damageTimer, TIMER_NONE);
  EXPECT_EQ(d.characters[1].damageTimer, TIMER_NONE);
}

}  // namespace

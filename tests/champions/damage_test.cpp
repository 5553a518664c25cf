// What a hit does to a champion, his death, the one writer of possession
// slots and the removal of poison timers.
#include "champions/champion_damage.h"

#include <gtest/gtest.h>

#include "champion_test.h"
#include "champions/champion_upkeep.h"
#include "support/level_builder.h"
#include "support/noted_removals.h"

namespace {

using vyrtest::ChampionTest;

class DamageTest : public ChampionTest {
 protected:
  void SetUp() override {
    ChampionTest::SetUp();
    champions.GetObjectWeight = [](RN) { return 0; };
  }
};

TEST_F(DamageTest, TheKindOfDamageDecidesWhatReducesIt) {
  Build();
  Character& ch = d.characters[0];
  SetAttributeCurrent(ch, ATTR_VITALITY, 160);  // an eighth of random(128) + 10: no wounds from small hits
  struct Case {
    DamageKind kind;
    int32_t damage;
    int wisdom;
    int16_t spellShield, fireShield;
    int32_t taken;
  } const cases[] = {
      {DamageKind::kDirect, 10, 42, 0, 0, 10},
      {DamageKind::kNormal, 64, 42, 0, 0, 130},   // empty mask: defence 0, x 130 / 64
      {DamageKind::kPsychic, 64, 115, 0, 0, 0},   // wisdom 115 or more: nothing
      {DamageKind::kPsychic, 64, 51, 0, 0, 64},   // x (115 - 51) / 64
      {DamageKind::kMagic, 20, 42, 25, 0, 0},     // below the spell shield
      {DamageKind::kMagic, 50, 42, 20, 0, 30},    // no armour step
      {DamageKind::kFire, 50, 42, 0, 18, 65},     // (50 - 18) x 130 / 64
      {DamageKind::kDirect, 0, 42, 0, 0, 0},
      {DamageKind::kNormal, -5, 42, 0, 0, 0},
  };
  for (const Case& c : cases) {
    d.pendingDamage[0] = 0;
    SetAttributeCurrent(ch, ATTR_WISDOM, static_cast<uint8_t>(c.wisdom));
    d.party.spellShield = c.spellShield;
    d.party.fireShield = c.fireShield;
    EXPECT_EQ(DamageCharacter(0, c.damage, WoundMask::kNone, c.kind), c.taken) << static_cast<int>(c.kind);
    EXPECT_EQ(d.pendingDamage[0], c.taken);
  }
}

TEST_F(DamageTest, NobodyOutsideThePartyTheMirrorOrAWonGameIsHurt) {
  Build();
  EXPECT_EQ(DamageCharacter(-1, 10, WoundMask::kNone, DamageKind::kDirect), 0);
  EXPECT_EQ(DamageCharacter(2, 10, WoundMask::kNone, DamageKind::kDirect), 0);  // two champions
  EXPECT_EQ(DamageCharacter(4, 10, WoundMask::kNone, DamageKind::kDirect), 0);
  d.candidateChampion = 2;
  EXPECT_EQ(DamageCharacter(1, 10, WoundMask::kNone, DamageKind::kDirect), 0);
  d.candidateChampion = 0;
  d.characters[1].health = 0;
  EXPECT_EQ(DamageCharacter(1, 10, WoundMask::kNone, DamageKind::kDirect), 0);
  d.gameWon = 1;
  EXPECT_EQ(DamageCharacter(0, 10, WoundMask::kNone, DamageKind::kDirect), 0);
  for (int16_t p : d.pendingDamage) EXPECT_EQ(p, 0);
}

// The wound loop: one draw a pass; the threshold doubles in 16 bits (so an
// odd threshold takes all 16 passes against the largest hit, where a wider
// one would stop after 11); the pending damage adds up and saturates.
TEST_F(DamageTest, TheWoundLoopIsSixteenBitsWideAndPendingDamageSaturates) {
  Build();
  Character& ch = d.characters[0];
  SetAttributeCurrent(ch, ATTR_WISDOM, 51);  // psychic damage x 64 / 64: the hit stays whole
  uint32_t seed = 1;
  for (;; ++seed) {  // a seed whose threshold (random(128) + 10, vitality 42) is odd
    d.RandomNumber = seed;
    NextRandom();  // the torso's defence
    if ((RandomBelow(128) + 10) % 2 == 1) break;
  }
  d.RandomNumber = seed;
  const int32_t draws = Draws([&] { DamageCharacter(0, 1000000, WoundMask::kTorso, DamageKind::kPsychic); });
  EXPECT_EQ(draws, 1 + 1 + 16);
  EXPECT_EQ(d.pendingWounds[0] & ~Bits(WoundMask::kTorso), 0);
  EXPECT_EQ(d.pendingDamage[0], 32767);
  DamageCharacter(0, 50, WoundMask::kNone, DamageKind::kDirect);
  EXPECT_EQ(d.pendingDamage[0], 32767);
  // A direct hit wounds nobody and draws nothing; a small hit against a
  // higher threshold makes no pass.
  d.pendingDamage[0] = 0;
  EXPECT_EQ(Draws([&] { DamageCharacter(0, 500, WoundMask::kAll, DamageKind::kDirect); }), 0);
  EXPECT_EQ(Draws([&] { DamageCharacter(0, 5, WoundMask::kNone, DamageKind::kNormal); }), 1);
  EXPECT_EQ(d.pendingWounds[0] & ~Bits(WoundMask::kTorso), 0);
}

TEST_F(DamageTest, AHitWakesTheRestingParty) {
  Build();
  d.partyResting = 1;
  DamageCharacter(0, 10, WoundMask::kNone, DamageKind::kNormal);
  EXPECT_EQ(d.partyResting, 0);
  EXPECT_EQ(d.tickDue, 1);
}

// A death drops the slots in the drop order, leaves bones that remember
// their owner, and passes the lead and the spells on.
class DeathTest : public DamageTest {
 protected:
  std::vector<int> slots;
  RN sword = RNnul, helmet = RNnul;

  void SetUp() override {
    DamageTest::SetUp();
    vyrtest::removedSlots = &slots;
    champions.RemoveCharacterPossession = vyrtest::RemovePossessionNoted;
    Build(3);
    for (int i = 0; i < 30; ++i) d.tablesItem562.dropOrder[i] = static_cast<int16_t>(29 - i);
    sword = Weapon(3);
    helmet = Clothing(2);
    SetPossession(d.characters[0], 1, sword);
    SetPossession(d.characters[0], 2, helmet);
    d.characters[0].position = 3;
    d.characters[2].position = 0;
    d.spellCaster = 0;
  }
  void TearDown() override {
    vyrtest::removedSlots = nullptr;
    DamageTest::TearDown();
  }
};

TEST_F(DeathTest, ADeathDropsInOrderLeavesBonesAndPassesTheLead) {
  d.characters[1].health = 0;
  KillChampion(0);
  std::vector<int> order;
  for (int i = 29; i >= 0; --i) order.push_back(i);
  EXPECT_EQ(slots, order);
  const std::vector<RN> square = vyrtest::CellChain(d.partyLevel, d.partyX, d.partyY);
  ASSERT_EQ(square.size(), 3u);
  EXPECT_EQ(square[0], helmet);  // slot 2 falls before slot 1
  EXPECT_EQ(square[1], sword);
  EXPECT_EQ(GetObjectPosition(sword), 3);
  const RN bones = square[2];
  ASSERT_EQ(GetDBNumber(bones), DB_MISC);
  const MiscRecord* m = GetMiscRecord(bones);
  EXPECT_EQ(m->Type(), 5);
  EXPECT_TRUE(m->Important());
  EXPECT_EQ(m->Charges(), 2);
  EXPECT_EQ(GetObjectPosition(bones), 3);
  int32_t owner = -1;
  ASSERT_TRUE(GetObjectOwner(bones, &owner));
  EXPECT_EQ(owner, 0x100);
  EXPECT_EQ(d.characters[0].health, 0);
  // Champion 1 is dead already: the lead and the spells go to champion 2.
  EXPECT_EQ(d.leader, 2);
  EXPECT_EQ(d.spellCaster, 2);
  EXPECT_EQ(d.partyDead, 0);
}

TEST_F(DeathTest, TheLastDeathEndsThePartyAndTheDeathFilterSeesIt) {
  PlaceFilter(KEY_CHAMPION_DEATH_FILTER);
  KillChampion(1);
  KillChampion(2);
  EXPECT_EQ(d.partyDead, 0);
  KillChampion(0);
  EXPECT_EQ(d.partyDead, 1);
  EXPECT_EQ(d.leader, 0);  // nobody to take it
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2].words, std::vector<int32_t>{0});
}

TEST_F(DeathTest, ADeathCancelsThePoisonAndAFullDatabaseLeavesNoBones) {
  PoisonCharacter(0, 200);
  PoisonCharacter(1, 200);
  ASSERT_EQ(d.characters[0].poisonCount, 1);
  RN spare = RNnul;
  while (NewMisc(spare) != RNnul) {
  }
  KillChampion(0);
  EXPECT_EQ(d.characters[0].poisonCount, 0);
  int poisons = 0;
  for (uint16_t i = 0; i < timerQueue.capacity; ++i)
    if (timerQueue.timers[i].type == TT_POISON) {
      ++poisons;
      EXPECT_EQ(timerQueue.timers[i].priority, 1);
    }
  EXPECT_EQ(poisons, 1);
  EXPECT_EQ(vyrtest::CellChain(d.partyLevel, d.partyX, d.partyY).size(), 2u);
}

// The possession filter sees the object that leaves, then the one that
// arrives; writing nothing over nothing runs no filter.
TEST_F(DamageTest, ThePossessionFilterSeesTheLeavingThenTheArrivingObject) {
  Build();
  PlaceFilter(KEY_POSSESSION_FILTER);
  Character& ch = d.characters[1];
  const RN sword = Weapon(1), axe = Weapon(2);
  EXPECT_EQ(SetPossessionSlot(ch, 4, RNnul), RNnul);
  EXPECT_TRUE(runs.empty());
  SetPossessionSlot(ch, 4, sword);
  SetPossessionSlot(ch, 4, axe);
  SetPossessionSlot(ch, 4, RNnul);
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].action, 0);
  EXPECT_EQ(runs[0].words, (std::vector<int32_t>{1, 4, sword, 0}));
  EXPECT_EQ(runs[1].action, 1);
  EXPECT_EQ(runs[1].words, (std::vector<int32_t>{1, 4, sword, 0}));
  EXPECT_EQ(runs[2].action, 0);
  EXPECT_EQ(runs[2].words, (std::vector<int32_t>{1, 4, axe, 0}));
  EXPECT_EQ(runs[3].action, 1);
  EXPECT_EQ(runs[3].words, (std::vector<int32_t>{1, 4, axe, 0}));
  EXPECT_EQ(GetPossession(ch, 4), RNnul);
  // The filter cannot change what is written.
  script = [] { SetFilterParameter(3, 0); };
  SetPossessionSlot(ch, 5, sword);
  EXPECT_EQ(GetPossession(ch, 5), sword);
  ClearPossessionSlots(ch);
  EXPECT_EQ(GetPossession(ch, 5), RNnul);
}

}  // namespace

// Mastery, experience earned in play, the script's plain experience and the
// level-ups they bring.
#include "champions/skills.h"

#include <gtest/gtest.h>

#include "champion_test.h"
#include "dungeon/levels.h"

#include <cstring>

namespace {

using vyrtest::ChampionTest;

class SkillsTest : public ChampionTest {};

// The mastery is the base-2 logarithm of the experience over 500; a
// sub-skill averages its experience with its class's.
TEST_F(SkillsTest, MasteryFollowsTheExperienceTheFlagsAndTheItems) {
  Build();
  Character& ch = d.characters[0];
  struct Case {
    uint32_t sub, classExperience;
    uint16_t temporary;
    int32_t skill;
    int32_t mastery;
  } const cases[] = {
      {700, 300, 0, 5, 2},                           // (700 + 300) / 2 = 500
      {700, 298, 0, 5, 1},                           // 499
      {0, 400, 100, 0, 2},                           // the temporary experience counts
      {0, 400, 100, 0 | kMasteryNoTemporary, 1},     // unless left out
      {0, 64000, 0, 0, 9},                           // 500 x 2^7: eight halvings
      {0, 4000000000u, 0, 0, 24},                    // large experience, no overflow
  };
  for (const Case& c : cases) {
    SetSkillExperience(ch, 5, c.sub);
    SetSkillExperience(ch, 0, c.classExperience);
    SetSkillTemporaryExperience(ch, 0, c.temporary);
    EXPECT_EQ(DetermineMastery(0, c.skill, nullptr), c.mastery) << c.sub << " " << c.classExperience;
  }
  // Outside the party or the skills: mastery 1.
  SetSkillExperience(ch, 0, 64000);
  EXPECT_EQ(DetermineMastery(2, 0, nullptr), 1);
  EXPECT_EQ(DetermineMastery(-1, 0, nullptr), 1);
  EXPECT_EQ(DetermineMastery(0, 20, nullptr), 1);
}

TEST_F(SkillsTest, ItemsAddToMasteryUnlessLeftOutAndRestingGivesOne) {
  Build();
  Character& ch = d.characters[0];
  SetSkillExperience(ch, 3, 1000);  // mastery 3
  SetPossession(ch, SLOT_ACTION_HAND, Weapon(5));  // shown as type 28
  EXPECT_EQ(DetermineMastery(0, 3, nullptr), 5);
  EXPECT_EQ(DetermineMastery(0, 3 | kMasteryNoItems, nullptr), 3);
  SetPossession(ch, SLOT_ACTION_HAND, Weapon(4));  // type 27
  EXPECT_EQ(DetermineMastery(0, 3, nullptr), 4);
  SetPossession(ch, SLOT_ACTION_HAND, RNnul);
  // A neck object shown as type 124 adds 1 to skill 3 only.
  RN pendant = RNnul;
  NewMisc(pendant);  // misc type 0, information entry 127
  d.tablesItem559.objectInfo[127].type = 124;
  SetPossession(ch, SLOT_NECK, pendant);
  EXPECT_EQ(DetermineMastery(0, 3, nullptr), 4);
  SetSkillExperience(ch, 2, 1000);
  EXPECT_EQ(DetermineMastery(0, 2, nullptr), 3);
  d.partyResting = 1;
  EXPECT_EQ(DetermineMastery(0, 3, nullptr), 1);
}

// Experience for a sub-skill of the fighter or ninja is halved when no
// monster attacked for 150 ticks and doubled within 25; the level's
// multiplier scales every amount, and the whole amount is added.
TEST_F(SkillsTest, AdjustSkillsScalesByTheLastAttackAndTheLevel) {
  struct Case {
    int32_t multiplier;
    int32_t skill;
    int32_t amount;
    int32_t attackedAgo;
    uint32_t added;
  } const cases[] = {
      {0, 5, 40, 200, 20},
      {0, 5, 40, 10, 80},
      {0, 5, 40, 100, 40},
      {0, 14, 40, 200, 40},     // a priest's sub-skill is not halved
      {10, 0, 7000, 1000, 70000},  // the whole amount, past 16 bits
      {0, 5, 0, 200, 0},
      {0, 5, -40, 200, 0},      // nothing for less than 1
  };
  Build();
  for (const Case& c : cases) {
    MakeChampion(0);
    LevelDescriptor(d.currentLevel)[13] = static_cast<uint8_t>(c.multiplier << 4);
    d.gameTime = 5000;
    d.lastMonsterAttackTime = static_cast<int32_t>(d.gameTime) - c.attackedAgo;
    AdjustSkills(0, c.skill, c.amount, 1);
    const Character& ch = d.characters[0];
    EXPECT_EQ(GetSkillExperience(ch, c.skill), c.added) << c.skill << " " << c.amount;
    if (c.skill >= 4) {
      EXPECT_EQ(GetSkillExperience(ch, ClassOfSkill(c.skill)), c.added);
    }
    EXPECT_EQ(GetSkillTemporaryExperience(ch, c.skill),
              c.added == 0 ? 0 : c.added / 8 < 1 ? 1 : c.added / 8 > 100 ? 100 : c.added / 8);
  }
}

TEST_F(SkillsTest, ExperienceSaturatesAndBadIndexesDoNothing) {
  Build();
  Character& ch = d.characters[0];
  d.lastMonsterAttackTime = static_cast<int32_t>(d.gameTime);
  SetSkillExperience(ch, 0, 0xFFFFFF00u);
  AddToSkill(0, 0, 0x1000);
  EXPECT_EQ(GetSkillExperience(ch, 0), 0xFFFFFFFFu);
  const Character before = d.characters[1];
  AdjustSkills(1, 20, 100, 0);
  AdjustSkills(2, 0, 100, 0);  // no third champion
  AddToSkill(1, -1, 100);
  EXPECT_EQ(std::memcmp(&before, &d.characters[1], sizeof before), 0);
  EXPECT_EQ(GetSkillExperience(d.characters[0], 1), 0u);
}

// AddToSkill adds the amount as it is: no scaling, no temporary experience.
TEST_F(SkillsTest, AddToSkillAddsThePlainAmount) {
  experience = 10;
  Build();
  d.gameTime = 5000;
  d.lastMonsterAttackTime = 0;
  AddToSkill(0, 5, 40);
  EXPECT_EQ(GetSkillExperience(d.characters[0], 5), 40u);
  EXPECT_EQ(GetSkillExperience(d.characters[0], 0), 40u);
  EXPECT_EQ(GetSkillTemporaryExperience(d.characters[0], 5), 0u);
}

// The random draws of a level-up: three bools, one more for an even level,
// then the class's draws, the health draw and the stamina draw (none when
// the stamina base halves to 0).
TEST_F(SkillsTest, LevelUpDrawsInOrderAndKeepsTheCaps) {
  struct Case {
    int32_t skillClass;
    uint32_t experience;  // the class level it gives
    int16_t maxStamina;
    int32_t draws;
  } const cases[] = {
      {0, 500 << 1, 2000, 5},   // level 3: no anti-fire draw
      {0, 500 << 2, 2000, 6},   // level 4: the anti-fire draw
      {1, 500 << 1, 20, 4},     // 20 / 21 = 0: stamina 1, no draw
      {2, 500 << 1, 2000, 7},
      {3, 500 << 2, 2000, 8},
  };
  Build();
  for (const Case& c : cases) {
    MakeChampion(0);
    Character& ch = d.characters[0];
    ch.maxStamina = c.maxStamina;
    SetSkillExperience(ch, c.skillClass, c.experience);
    d.RandomNumber = 0x12345678u;
    const Character before = ch;
    EXPECT_EQ(Draws([&] { LevelUp(0, c.skillClass); }), c.draws) << c.skillClass;
    EXPECT_GT(ch.maxHealth, before.maxHealth);
    EXPECT_GT(ch.maxStamina, before.maxStamina);
    EXPECT_NE(ch.flags & CF_REDRAW_BARS, 0);
    if (c.skillClass >= 2) {
      EXPECT_GT(ch.maxMana, before.maxMana);
    } else {
      EXPECT_EQ(ch.maxMana, before.maxMana);
    }
  }
}

TEST_F(SkillsTest, LevelUpStopsAtTheMaxima) {
  Build();
  Character& ch = d.characters[0];
  SetSkillExperience(ch, 3, 500u << 18);  // level 20
  ch.maxMana = 880;
  ch.maxHealth = 990;
  ch.maxStamina = 9990;
  LevelUp(0, 3);
  EXPECT_EQ(ch.maxMana, 900);
  EXPECT_EQ(ch.maxHealth, 999);
  EXPECT_EQ(ch.maxStamina, 9999);
  // A raise of a priest's mana that passes 900 is kept the first time; the
  // second raise brings it back to 900.
  SetSkillExperience(ch, 2, 500u << 18);
  ch.maxMana = 890;
  LevelUp(0, 2);
  EXPECT_EQ(ch.maxMana, 900);
  LevelUp(0, 7);  // no such class
  LevelUp(3, 0);  // no such champion
}

// Earned experience that lifts the class mastery gives one level-up.
TEST_F(SkillsTest, AClassMasteryRiseLevelsUp) {
  Build();
  Character& ch = d.characters[0];
  d.gameTime = 5000;
  d.lastMonsterAttackTime = 0;
  SetSkillExperience(ch, 0, 990);
  const int16_t maxHealth = ch.maxHealth;
  AdjustSkills(0, 0, 20, 0);
  EXPECT_EQ(GetSkillExperience(ch, 0), 1010u);
  EXPECT_GT(ch.maxHealth, maxHealth);
}

// The skill filter sees champion, skill, amount, source and the script's
// five values; what it gives back is where the experience goes.
TEST_F(SkillsTest, TheSkillFilterChangesTheAmountThenTheSkill) {
  Build();
  PlaceFilter(KEY_SKILL_FILTER);
  d.gameTime = 5000;
  d.lastMonsterAttackTime = 0;
  adjustSkillsParameters[0] = 11;
  adjustSkillsParameters[4] = 15;
  script = [] { SetFilterParameter(3, 800); };
  AdjustSkills(1, 14, 40, 6);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].words, (std::vector<int32_t>{1, 14, 40, 6, 11, 0, 0, 0, 15}));
  EXPECT_EQ(GetSkillExperience(d.characters[1], 14), 800u);
  EXPECT_EQ(GetSkillExperience(d.characters[1], 2), 800u);

  // Now the skill: the experience goes to skill 6 of the fighter class, and
  // the class the filter named levels up.
  script = [] { SetFilterParameter(2, 26); };  // 26 mod 20 = 6
  const int16_t maxHealth = d.characters[1].maxHealth;
  AdjustSkills(1, 14, 1000, 6);
  EXPECT_EQ(GetSkillExperience(d.characters[1], 14), 800u);
  EXPECT_EQ(GetSkillExperience(d.characters[1], 6), 1000u);
  EXPECT_EQ(GetSkillExperience(d.characters[1], 0), 1000u);
  EXPECT_GT(d.characters[1].maxHealth, maxHealth);

  // A champion outside the party keeps the experience with the caller's.
  script = [] { SetFilterParameter(1, 3); };
  AdjustSkills(1, 14, 8, 6);
  EXPECT_EQ(GetSkillExperience(d.characters[1], 14), 808u);
}

}  // namespace

// The spells: runes chosen and paid for, the caster's tabs, the spell table
// looked up, the mastery test, the effects, potions and projectiles, script
// requests, and the launches and action delays every attack shares.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/projectiles.h"
#include "champions/skills.h"
#include "champions/spell_casting.h"
#include "champions/spell_panel.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/game_tables_service.h"
#include "display/pointer.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "game/simulation_service.h"
#include "game/timer_queue.h"
#include "platform/headless.h"
#include "support/level_builder.h"
#include "../game/game_test.h"

namespace {

std::vector<std::string> calls;

// Experience that gives `mastery` in a sub-skill and its class (each level
// doubles the experience from 500).
void SetMastery(int c, int skill, int mastery) {
  const uint32_t e = mastery <= 1 ? 0 : 500u << (mastery - 2);
  SetSkillExperience(d.characters[c], skill, e);
  SetSkillExperience(d.characters[c], ClassOfSkill(skill), e);
}
uint32_t Experience(int c, int skill) { return GetSkillExperience(d.characters[c], skill); }

uint32_t Runes(int a, int b, int c = 0, int e = 0) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
         static_cast<uint32_t>(e);
}

void SetSpell(int i, uint32_t runes, int difficulty, int skill, int kind, int sub, int ticks) {
  SpellDefinition& s = d.tablesItem560.spellDefinitions[i];
  s.symbols = runes;
  s.difficulty = static_cast<uint8_t>(difficulty);
  s.skill = static_cast<uint8_t>(skill);
  s.word = static_cast<uint16_t>(ticks << 10 | sub << 4 | kind);
}

std::vector<std::string> Printlines() {
  std::vector<std::string> out;
  for (PrintlineNode* n = printlineList.head; n != nullptr; n = n->next)
    if (n->text[0] != '\n' && n->text[0] != 0) out.push_back(n->text);
  return out;
}

const TimerRecord* FindTimer(uint8_t type) {
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[i]];
    if (t.type == type) return &t;
  }
  return nullptr;
}

class SpellTest : public vyrtest::GameTest {
 protected:
  std::vector<uint8_t> screen = std::vector<uint8_t>(32000, 0xff);

  void SetUp() override {
    GameTest::SetUp();
    calls.clear();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 40);
    gameTables.GetObjectType = GetObjectType;
    champions.PlaceCharacterPossession = [](int32_t c, RN r, int32_t slot) {
      SetPossession(d.characters[c], slot, r);
      calls.push_back("place " + std::to_string(slot));
    };
    for (int i = 0; i < 25; ++i) SetSpell(i, Runes(0xff, 0xff), 0, 0, 0, 0, 0);  // nothing casts them
    for (int r = 0; r < 24; ++r) d.tablesItem560.RuneManaCost[r] = static_cast<uint8_t>(10);
    for (int p = 0; p < 6; ++p) d.tablesItem560.PowerManaFactor[p] = static_cast<uint8_t>(8 + 4 * p);
    for (int i = 0; i < 16; ++i) d.tablesItem562.lightAmounts[i] = static_cast<int16_t>(100 + i);
    d.gameTime = 1000;
    d.RandomNumber = 0x2468ace1;
    d.screen = screen.data();
  }
  void TearDown() override {
    d.screen = nullptr;
    GameTest::TearDown();
  }
  // A small level with the party on (2, 2) facing north and n champions.
  void Party(int n, int missileRecords = 10) {
    b().AddLevel(5, 5);
    b().spareRecords = 10;
    b().recordCount[DB_MISSILE] = 0;
    b().Party(0, 2, 2, 0);
    if (missileRecords == 0) b().spareRecords = 0;
    b().Build();
    d.characterCount = static_cast<int16_t>(n);
    for (int c = 0; c < n; ++c) {
      Character& ch = d.characters[c];
      ch = Character{};
      const char name[4] = {'C', 'H', static_cast<char>('0' + c), 0};
      std::memcpy(ch.name, name, sizeof name);
      ch.position = static_cast<uint8_t>(c);
      ch.health = ch.maxHealth = 50;
      ch.mana = 100;
      ch.maxMana = 40;
      ch.actionTimer = 0xFFFF;
      for (int s = 0; s < kPossessionCount; ++s) SetPossession(ch, s, RNnul);
      SetAttributeCurrent(ch, ATTR_WISDOM, 100);
      for (int k = 0; k < kSkillCount; ++k) SetSkillExperience(ch, k, 64000);  // mastery 8: no wisdom draws
    }
    d.spellCaster = 0;
  }
  SpellRequest Request(int32_t runes) {
    SpellRequest r;
    BuildSpellRequest(0, r);
    r.word[SR_RUNES] = runes;
    return r;
  }
};

// ---- runes and their costs ---------------------------------------------------------------

TEST_F(SpellTest, RunesCostTheirManaScaledByThePowerRuneAndWrapAfterFour) {
  Party(1);
  Character& ch = d.characters[0];
  ch.mana = 9;
  d.tablesItem560.RuneManaCost[2] = 10;  // the power rune of button 2 costs 10: too much
  AddSpellSymbol(2);
  EXPECT_EQ(ch.symbols[0], 0);
  EXPECT_EQ(ch.mana, 9);
  ch.mana = 100;
  AddSpellSymbol(1);  // power rune 97, factor 12
  EXPECT_EQ(ch.mana, 90);
  EXPECT_EQ(RuneCost(ch, 0), 15);  // 10 x 12 / 8
  AddSpellSymbol(0);
  AddSpellSymbol(5);
  AddSpellSymbol(3);
  EXPECT_EQ(ch.mana, 90 - 45);
  EXPECT_EQ(std::string(ch.symbols, 4), std::string("\x61\x66\x71\x75", 4));
  EXPECT_EQ(ch.symbolCount, 0);
  EXPECT_TRUE(ch.flags & CF_REDRAW_BARS);
  // A fifth rune starts a new spell with a power rune; the row shown is row 1.
  AddSpellSymbol(4);
  EXPECT_EQ(ch.symbols[0], 0x64);
  EXPECT_EQ(ch.symbols[1], 0);
  EXPECT_EQ(ch.symbolCount, 1);
}

TEST_F(SpellTest, DeleteStepsBackWithoutRefundAndADamagedRuneIsNotPriced) {
  Party(1);
  Character& ch = d.characters[0];
  for (int b : {0, 1, 2, 3}) AddSpellSymbol(b);
  const int16_t mana = ch.mana;
  DeleteSpellSymbol();  // four chosen: the count goes from 0 to 3
  EXPECT_EQ(ch.symbolCount, 3);
  EXPECT_EQ(ch.symbols[3], 0);
  EXPECT_EQ(ch.symbols[2], 0x60 + 12 + 2);
  EXPECT_EQ(ch.mana, mana);
  for (int i = 0; i < 3; ++i) DeleteSpellSymbol();
  EXPECT_EQ(ch.symbols[0], 0);
  DeleteSpellSymbol();  // none left: nothing
  EXPECT_EQ(ch.symbolCount, 0);
  // A saved game with a first rune outside the power row cannot price row 1.
  ch.symbols[0] = static_cast<char>(200);
  ch.symbolCount = 1;
  AddSpellSymbol(0);
  EXPECT_EQ(ch.mana, mana);
  EXPECT_EQ(ch.symbols[1], 0);
}

TEST_F(SpellTest, TheCasterTabsAnswerByTheCurrentCaster) {
  struct Case {
    int caster, x, champion;
  } cases[] = {
      {0, 280, 1}, {0, 291, 1}, {0, 294, 2}, {0, 319, 3}, {0, 250, -1}, {1, 233, 0}, {1, 247, -1},
      {2, 247, 1}, {2, 272, -1}, {3, 100, 0}, {3, 244, 0}, {3, 245, -1}, {3, 261, 2}, {2, 514, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(CasterTabAt(c.caster, c.x), c.champion) << c.caster << " " << c.x;
}

TEST_F(SpellTest, NoCasterDarkensTheAreaWithoutEndingTheGame) {
  Party(2);
  d.spellCaster = kNoCaster;
  SelectSpellCaster(1);
  EXPECT_EQ(d.spellCaster, 1);
  // The caster's tab is flashed (colour 4) and the other champion's small tab.
  EXPECT_EQ(PlanarPixel(d.screen, 160, 250, 43), 4);
  EXPECT_EQ(PlanarPixel(d.screen, 160, 236, 43), 4);
  SelectSpellCaster(kNoCaster);
  EXPECT_EQ(d.spellCaster, kNoCaster);
  EXPECT_EQ(PlanarPixel(d.screen, 160, 300, 60), 0);
  EXPECT_FALSE(vyrtest::Headless().quitPosted);
  EXPECT_TRUE(vyrtest::BoxTexts().empty());
  d.characters[1].health = 0;
  SelectSpellCaster(1);  // the dead cannot cast
  EXPECT_EQ(d.spellCaster, kNoCaster);
}

// ---- the spell table and the mastery test --------------------------------------------------

TEST_F(SpellTest, FindSpellTakesTheFirstMatchAndAWildcardPowerRune) {
  SetSpell(3, Runes(0, 0x67, 0x6c), 1, 16, 3, 0, 1);
  SetSpell(5, Runes(0x62, 0x67), 1, 16, 3, 0, 1);
  SetSpell(7, Runes(0x62, 0x67), 1, 16, 3, 1, 1);
  const uint8_t two[] = {0x62, 0x67}, three[] = {0x65, 0x67, 0x6c}, one[] = {0x62};
  EXPECT_EQ(FindSpell(two, 2), 5);
  EXPECT_EQ(FindSpell(three, 3), 3);
  EXPECT_EQ(FindSpell(one, 1), -1);
  const uint8_t other[] = {0x63, 0x67};
  EXPECT_EQ(FindSpell(other, 2), -1);
}

TEST_F(SpellTest, EachMissingMasteryLevelIsOneWisdomDrawAndAFailureGivesLessExperience) {
  Party(1);
  SetSpell(0, Runes(0, 0x67), 2, 17, 3, 2, 7);
  // Power 1 (rune 96), level 3, mastery 1: two draws against wisdom + 15.
  struct Case {
    int wisdom;
    bool cast;
  } cases[] = {{100, true}, {0, false}};
  for (const Case& c : cases) {
    SetMastery(0, 17, 1);
    d.RandomNumber = 0x2468ace1;
    SetAttributeCurrent(d.characters[0], ATTR_WISDOM, static_cast<uint8_t>(c.wisdom));
    // The draws the cast makes, read from a copy of the generator.
    const uint32_t saved = d.RandomNumber;
    const int32_t r = NextRandom() & 7;
    const int32_t first = NextRandom() & 127, second = NextRandom() & 127;
    d.RandomNumber = saved;
    randomDrawCount = 0;
    SpellRequest q = Request(1200);
    const int32_t result = ExecuteSpell(0, q);
    const int32_t wisdom = std::min(c.wisdom + 15, 115);
    ASSERT_EQ(wisdom >= first && wisdom >= second, c.cast) << "the seed no longer gives the draws this case needs";
    const uint32_t x = ((1 - 1) * 2 + 2 * 3) * 8 + 9 + r;
    if (c.cast) {
      EXPECT_EQ(result, SPELL_CAST);
      EXPECT_EQ(randomDrawCount, 3);
      EXPECT_EQ(Experience(0, 17), x);
    } else {
      EXPECT_EQ(result, SPELL_NOTHING);
      EXPECT_EQ(randomDrawCount, 2);  // the first draw fails
      EXPECT_EQ(Experience(0, 17), x >> 2);
      EXPECT_EQ(Printlines().back(), "CH0 NEEDS MORE PRACTICE WITH THIS WIZARD SPELL.");
    }
  }
  // A caster who masters the level draws no wisdom at all.
  SetMastery(0, 17, 4);
  randomDrawCount = 0;
  SpellRequest q = Request(1200);
  EXPECT_EQ(ExecuteSpell(0, q), SPELL_CAST);
  EXPECT_EQ(randomDrawCount, 1);
}

// ---- the effects ---------------------------------------------------------------------------

TEST_F(SpellTest, EffectsQueueTheirTimersAndChangeTheLight) {
  Party(1);
  struct Case {
    int sub;
    uint8_t timer;
    uint32_t after;
    int light;
    int16_t amount;
  } cases[] = {
      // power rune 98 (power 3, q 4)
      {0, TT_LIGHT, 2048 * 4 + 5904, 107, -7},
      {1, TT_LIGHT, 98, -104, 4},
      {2, TT_73, 64, 0, 0},
      {3, TT_INVISIBILITY, 16, 0, 0},
      {4, TT_PARTY_SHIELD, 256, 0, 16},
      {5, TT_LIGHT, 512 * 4 + 3616, 105, -5},
      {6, TT_FOOTPRINTS, 256, 0, 0},
  };
  for (const Case& c : cases) {
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 40);
    d.party = ::Party{};
    SetSpell(0, Runes(0, 0x67), 1, 17, 3, c.sub, 2);
    d.characters[0].actionTimer = 0xFFFF;
    SpellRequest q = Request(3200);
    EXPECT_EQ(ExecuteSpell(0, q), SPELL_CAST) << c.sub;
    const TimerRecord* t = FindTimer(c.timer);
    ASSERT_NE(t, nullptr) << c.sub;
    EXPECT_EQ(TimerTime(*t), (1000 + c.after) & 0xFFFFFF) << c.sub;
    EXPECT_EQ(TimerLevel(*t), 0);
    EXPECT_EQ(t->priority, 0);
    EXPECT_EQ(d.party.magicalLight, c.light) << c.sub;
    if (c.timer == TT_LIGHT || c.timer == TT_PARTY_SHIELD) {
      EXPECT_EQ(TimerAmount(*t), c.amount) << c.sub;
    }
    const TimerRecord* delay = FindTimer(TT_CHAMPION_ACTION_END);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(TimerTime(*delay), 1002u);
  }
  EXPECT_EQ(d.party.effect79Count, 1);
  EXPECT_EQ(d.party.footprintsEnd, 0);  // power above 2
}

TEST_F(SpellTest, APotionFillsTheFlaskInHandAndWithoutOneTheRunesStay) {
  Party(1);
  SetSpell(0, Runes(0, 0x66, 0x6c), 1, 12, 1, 9, 2);
  SetMastery(0, 12, 6);
  Character& ch = d.characters[0];
  ch.symbols[0] = 0x61;
  ch.symbols[1] = 0x66;
  ch.symbols[2] = 0x6c;
  ch.symbolCount = 3;
  EXPECT_EQ(CastSpell(), SPELL_NOTHING);  // no flask
  EXPECT_EQ(ch.symbols[0], 0x61);
  EXPECT_EQ(Printlines().back(), "CH0 NEEDS AN EMPTY FLASK IN HAND FOR POTION.");
  EXPECT_EQ(Experience(0, 12), 8000u);  // no experience
  RN flask = RNnul;
  NewPotion(flask);
  GetPotionRecord(flask)->SetType(20);
  d.tablesItem559.objectInfo[GetObjectInfoIndex(flask)].type = 195;  // the empty flask's picture
  SetPossession(ch, SLOT_READY_HAND, flask);
  ch.load = 10;
  EXPECT_EQ(CastSpell(), SPELL_CAST);
  const PotionRecord* p = GetPotionRecord(flask);
  EXPECT_EQ(p->Type(), 9);
  EXPECT_GE(p->Power(), 80);
  EXPECT_LT(p->Power(), 96);
  EXPECT_EQ(ch.load, 12);
  EXPECT_EQ(ch.symbols[0], 0);
}

TEST_F(SpellTest, AProjectileSpellTurnsTheCasterAndLaunchesFromItsSide) {
  Party(1);
  SetSpell(0, Runes(0, 0x66), 1, 16, 2, 0, 4);
  d.characters[0].facing = 2;
  d.characters[0].position = 3;
  SetMastery(0, 16, 3);
  SpellRequest q = Request(2100);  // power 2
  EXPECT_EQ(ExecuteSpell(0, q), SPELL_CAST);
  EXPECT_EQ(d.characters[0].facing, 0);
  const TimerRecord* t = FindTimer(TT_MISSILE_START);
  ASSERT_NE(t, nullptr);
  const RN m = TimerWord6(*t);
  const MissileRecord* r = GetMissileRecord(m);
  EXPECT_EQ(r->Object(), SpellRN(0));
  EXPECT_EQ(r->Energy(), (3 + 2) * (2 + 2) * 2);  // 40: not raised (40 >= 4 x 5)
  EXPECT_EQ(r->Attack(), 90);
  EXPECT_EQ(GetObjectPosition(m), 0);
  EXPECT_EQ(TimerParam(*t) >> 12, 5);  // step 9 - 5 + 1
}

// ---- script requests ------------------------------------------------------------------------

TEST_F(SpellTest, ScriptRequestsCastPrintOrAreRefusedWithoutEndingTheGame) {
  Party(1);
  SetSpell(2, Runes(0, 0x67), 1, 17, 3, 3, 2);  // the two-rune spell of 1200
  SpellRequest q = Request(1200);
  q.word[SR_CASTER] = -1;
  EXPECT_EQ(ExecuteSpell(0, q), SPELL_CAST);
  EXPECT_EQ(d.party.effect71Count, 1);

  SpellRequest e = Request(1200);
  e.word[SR_ERROR] = 5;
  e.word[SR_TICKS] = 20;
  FreeTimerQueue(&timerQueue);
  GrowTimerQueue(&timerQueue, 40);
  d.characters[0].actionTimer = 0xFFFF;
  EXPECT_EQ(ExecuteSpell(0, e), SPELL_NOTHING);
  EXPECT_EQ(Printlines().back(), "THIS SPELL IS TOO DIFFICULT.");
  const TimerRecord* delay = FindTimer(TT_CHAMPION_ACTION_END);
  ASSERT_NE(delay, nullptr);
  EXPECT_EQ(TimerTime(*delay), 1020u);
  EXPECT_EQ(d.party.effect71Count, 1);

  struct Bad {
    int word, value;
  } bad[] = {{SR_DIRECTION, 4}, {SR_DIRECTION, -7}, {SR_RUNES, 1700}, {SR_RUNES, 7200}, {SR_RUNES, 123456},
             {SR_SUBKIND, 9},   {SR_SKILL, 20},     {SR_ERROR, 9},    {SR_KIND, 3}};
  for (const Bad& b : bad) {
    SpellRequest r = Request(1200);
    r.word[b.word] = b.value;
    if (b.word == SR_KIND) r.word[SR_SUBKIND] = 40;
    const uint32_t before = Experience(0, 17);
    EXPECT_EQ(ExecuteSpell(0, r), SPELL_NOTHING) << b.word << " " << b.value;
    EXPECT_EQ(Experience(0, 17), before) << b.word << " " << b.value;
  }
  EXPECT_EQ(d.party.effect71Count, 1);
  EXPECT_FALSE(vyrtest::Headless().quitPosted);
  for (const std::string& box : vyrtest::BoxTexts()) ADD_FAILURE() << box;
}

// ---- launches and action delays -------------------------------------------------------------

TEST_F(SpellTest, TheLaunchCellIsTheFrontCellOnTheChampionsSide) {
  struct Case {
    int position, facing, cell;
  } cases[] = {{2, 0, 1}, {3, 0, 0}, {0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {2, 1, 2}, {0, 2, 3}, {1, 3, 0}};
  for (const Case& c : cases) EXPECT_EQ(LaunchPosition(c.position, c.facing), c.cell) << c.position << c.facing;
}

TEST_F(SpellTest, ALaunchPacksItsTimerAndHoldsEnergyDamageAndStep) {
  Party(1);
  const int32_t index = LaunchProjectile(SpellRN(2), 3, 1, 2, 3, 300, 400, 20, LaunchKind::kFromWall);
  ASSERT_GE(index, 0);
  const TimerRecord& t = timerQueue.timers[index];
  EXPECT_EQ(t.type, TT_MISSILE);
  EXPECT_EQ(TimerTime(t), 1001u);
  EXPECT_EQ(TimerParam(t), 3 | 1 << 5 | 3 << 10 | 15 << 12);
  const MissileRecord* m = GetMissileRecord(TimerWord6(t));
  EXPECT_EQ(m->Energy(), 255);
  EXPECT_EQ(m->Attack(), 255);
  EXPECT_EQ(m->TimerIndex(), index);
  EXPECT_EQ(GetObjectPosition(TimerWord6(t)), 2);
  EXPECT_EQ(GetFirstObject(3, 1), TimerWord6(t));
  EXPECT_EQ(LaunchProjectile(SpellRN(2), 9, 1, 2, 3, 30, 40, 2, LaunchKind::kFromWall), -1);  // off the level
}

TEST_F(SpellTest, AFullMissileDatabaseLaunchesNothing) {
  Party(1, 0);
  RN m = RNnul;
  while (NewMissile(m) != RNnul) m = RNnul;  // take every free record
  const int32_t count = timerQueue.count;
  d.characters[0].mana = 50;
  EXPECT_EQ(LaunchProjectile(SpellRN(0), 2, 2, 0, 0, 30, 40, 2, LaunchKind::kFromParty), -1);
  EXPECT_EQ(CastProjectileSpell(0, SpellRN(0), 30, 5), -1);
  EXPECT_EQ(timerQueue.count, count);
  EXPECT_EQ(GetFirstObject(2, 2), RNeof);
}

TEST_F(SpellTest, ASpellsEnergyAndStepFollowTheCastersMaximumMana) {
  Party(1);
  struct Case {
    int energy, expectEnergy, step;
  } cases[] = {{30, 30, 5}, {10, 13, 4}, {19, 22, 4}, {20, 20, 5}};
  for (const Case& c : cases) {
    d.characters[0].mana = 20;
    const int32_t index = CastProjectileSpell(0, SpellRN(0), c.energy, 5);
    ASSERT_GE(index, 0);
    const TimerRecord& t = timerQueue.timers[index];
    EXPECT_EQ(GetMissileRecord(TimerWord6(t))->Energy(), c.expectEnergy) << c.energy;
    EXPECT_EQ(TimerParam(t) >> 12, c.step) << c.energy;
    EXPECT_EQ(d.characters[0].mana, 15);
  }
  d.characters[0].mana = 4;
  EXPECT_EQ(CastProjectileSpell(0, SpellRN(0), 30, 5), -1);
  EXPECT_EQ(d.characters[0].mana, 4);
}

TEST_F(SpellTest, ADelayOverARunningOneIsMergedByHalves) {
  Party(1);
  struct Case {
    int ticks, end;
  } cases[] = {{10, 13}, {4, 8}};
  for (const Case& c : cases) {
    Character& ch = d.characters[0];
    ch.actionTimer = 0xFFFF;
    ch.flags = 0;
    DisableChampionAction(0, 6);
    EXPECT_EQ(ch.flags & (CF_CANNOT_ACT | CF_REDRAW_ACTION_HAND), CF_CANNOT_ACT | CF_REDRAW_ACTION_HAND);
    const int32_t index = DisableChampionAction(0, c.ticks);
    EXPECT_EQ(index, ch.actionTimer);
    EXPECT_EQ(TimerTime(timerQueue.timers[index]), 1000u + c.end) << c.ticks;
    int n = 0;
    for (int32_t i = 0; i < timerQueue.count; ++i)
      n += timerQueue.timers[timerQueue.timerIndex[i]].type == TT_CHAMPION_ACTION_END;
    EXPECT_EQ(n, 1);
    DeleteTimer(&timerQueue, static_cast<uint16_t>(index));
  }
}

}  // namespace

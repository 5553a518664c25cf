// A champion's actions as the party-attack filter sees them and what they
// cost: the menu's lines, the dispatch by type group, reach, the blow's
// draws, the war cry, the cage, healing and the freeze.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "champion_test.h"
#include "champions/action_area.h"
#include "champions/action_state.h"
#include "champions/champion_actions.h"
#include "champions/physical_attacks.h"
#include "champions/skills.h"
#include "champions/square_tests.h"
#include "dungeon/active_groups.h"
#include "dungeon/levels.h"
#include "frame/routines.h"
#include "frame/trace.h"
#include "frame/ui_message.h"
#include "game/simulation_service.h"
#include "support/level_builder.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::ChampionTest;

constexpr int32_t kTargetX = 2, kTargetY = 1;  // the square ahead of the party

class ActionsTest : public ChampionTest {
 protected:
  std::vector<std::pair<int, int>> disabled;  // champion, ticks
  std::vector<int> reactions;
  static inline ActionsTest* self = nullptr;
  RN group = RNnul;

  void SetUp() override {
    ChampionTest::SetUp();
    self = this;
    champions.DisableChampionAction = [](int32_t c, int32_t ticks) {
      self->disabled.emplace_back(c, ticks);
      return 0;
    };
    champions.CloseActionMenu = []() -> int16_t {
      d.actingChampion = 0;
      d.actionAreaDirty = 1;
      return 1;
    };
    simulation.MonsterAI = [](int32_t x, int32_t y, int32_t, int32_t) { self->reactions.push_back(x * 100 + y); };
    champions.GetObjectWeight = [](RN) { return 0; };
    // Plain tables: type t exercises skill t % 20, costs and gains 3, and
    // keeps the champion from acting for 8 ticks.
    for (int t = 0; t < kAttackTypeCount; ++t) {
      d.tablesItem560.AttackSkill[t] = static_cast<uint8_t>(t % 20);
      d.tablesItem560.Byte20046[t] = 3;
      d.tablesItem560.Byte20178[t] = 4;
      d.tablesItem560.AttackExtra[t] = 8;
      d.tablesItem560.Byte20002[t] = 30;
      d.tablesItem560.Byte19958[t] = 40;
    }
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 8; ++i) d.tablesItem562.positionOrders[i][k] = static_cast<uint8_t>(k);
    static constexpr int16_t kDX[4] = {0, 1, 0, -1}, kDY[4] = {-1, 0, 1, 0};
    for (int i = 0; i < 4; ++i) {
      d.tablesItem559.directionDX[i] = kDX[i];
      d.tablesItem559.directionDY[i] = kDY[i];
    }
  }
  void TearDown() override {
    FreeActiveGroups();
    self = nullptr;
    ChampionTest::TearDown();
  }

  // The level of Build with a group of `members` ahead of the party (none
  // for 0) and the square ahead made `room`.
  void BuildWith(int32_t members, int32_t monsterType = 3, CellFlags ahead = CellFlags(ROOM_OPEN << 5)) {
    const int32_t level = dungeon.AddLevel(5, 5);
    dungeon.Actuator(level, kFilterX, kFilterY, ACTUATOR_DSA);
    dungeon.SetCell(level, kTargetX, kTargetY, ahead);
    if (members > 0) group = dungeon.Group(level, kTargetX, kTargetY, monsterType, members);
    dungeon.Party(level, 2, 2, 0);
    dungeon.spareRecords = 40;
    dungeon.Build();
    ASSERT_TRUE(OpenKeyedRecordStore());
    GrowTimers(40);
    ASSERT_TRUE(AllocateActiveGroups());
    ActivateLevelMonsterGroups();
    d.leader = 0;
    d.spellCaster = -1;
    d.characterCount = 2;
    for (int32_t c = 0; c < 2; ++c) MakeChampion(c);
  }

  static int32_t Run(int32_t champion, int32_t type) {
    RoutineResults.intResult = -99;
    CallRoutine2(RID_ExecuteAttack, champion, type);
    EngineEvent e;
    for (int guard = 0; guard < 1000 && RoutineStackDepth() > 0; ++guard) {
      if (!PopEvent(&e)) PostEvent(UIM_VBL);
      else ResumeRoutine(e);
    }
    return RoutineResults.intResult;
  }
  std::vector<int32_t> Phases() const {
    std::vector<int32_t> out;
    for (const auto& r : runs) out.push_back(r.words.size() > 24 ? r.words[24] : -1);
    return out;
  }
};

TEST_F(ActionsTest, TheMenuOffersTheLinesTheMasteryAndTheChargesAllow) {
  BuildWith(0);
  const RN wand = Weapon(5);
  d.characters[0].possessions[1] = wand;
  d.actingChampion = 1;
  struct Case {
    ActionSet set;
    int charges;
    uint8_t lines[3];
    int count;
  } const cases[] = {
      {{{9, 20, 23}, {0, 1, 1}, {}}, 0, {9, 20, 23}, 3},          // mastery 1 reaches level 1
      {{{9, 20, 23}, {0, 9, 1}, {}}, 0, {9, 23, 255}, 2},         // level 9 is out of reach
      {{{9, 20, 23}, {0, 0x81, 1}, {}}, 0, {9, 23, 255}, 2},      // needs charges, has none
      {{{9, 20, 23}, {0, 0x81, 1}, {}}, 3, {9, 20, 23}, 3},       // ... and with charges
      {{{9, 255, 23}, {0, 0, 0x85}, {}}, 3, {9, 255, 255}, 1},    // the first line always
      {{{50, 60, 23}, {0, 0, 0}, {}}, 0, {255, 255, 23}, 2},      // types beyond the table are none
  };
  for (const Case& c : cases) {
    GetWeaponRecord(wand)->SetCharges(c.charges);
    BuildActionList(c.set);
    EXPECT_EQ(d.actionCount, c.count) << c.charges << " " << int(c.set.levels[1]);
    for (int k = 0; k < c.count; ++k) EXPECT_EQ(d.actionList[k], c.lines[k == 1 && c.count == 2 && c.lines[1] == 255 ? 2 : k]);
    for (int k = c.count; k < 3; ++k) EXPECT_EQ(d.actionList[k], 255);
  }
}

TEST_F(ActionsTest, EachGroupOfTypesDoesItsStepAndPaysAtTheEnd) {
  BuildWith(0);
  PlaceFilter(KEY_PARTY_ATTACK_FILTER);
  struct Case {
    int type;
    int result;
    std::vector<int32_t> phases;  // first run, the type's own, the end
  } const cases[] = {
      {6, 0, {0, 2, 2}},     // a blow at nothing: word 24 stays 2 from the result
      {4, 0, {0, 1, 1}},     // a war cry at nothing
      {5, 1, {0, 0, 0}},     // the coin
      {12, 1, {0, 16, 16}},  // no step of its own
      {10, 1, {0, 12, 12}},  // no pit ahead: no climb
      {35, 1, {0, 8, 8}},    // a cage on the open square ahead
  };
  for (const Case& c : cases) {
    runs.clear();
    disabled.clear();
    d.characters[0].stamina = 1000;
    EXPECT_EQ(Run(0, c.type), c.result) << c.type;
    EXPECT_EQ(Phases(), c.phases) << c.type;
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].words.size(), 31u);
    EXPECT_EQ(runs[0].action, MSG_SET);
    EXPECT_EQ(runs.back().action, MSG_TOGGLE);
    EXPECT_EQ(runs[0].words[AW_TYPE], c.type);
    EXPECT_EQ(runs[0].words[AW_X] * 10 + runs[0].words[AW_Y], kTargetX * 10 + kTargetY);
    EXPECT_EQ(runs[0].words[AW_MONSTER_TYPE], 99);
    EXPECT_LT(d.characters[0].stamina, 1000) << c.type;
    // A blow or cry that found nobody halves the delay; the climb that
    // cannot climb costs no delay.
    const int ticks = c.type == 10 ? 0 : c.result == 0 && c.type == 6 ? 4 : 8;
    if (ticks == 0) {
      EXPECT_TRUE(disabled.empty()) << c.type;
    } else {
      EXPECT_EQ(disabled, (std::vector<std::pair<int, int>>{{0, ticks}})) << c.type;
    }
  }
}

TEST_F(ActionsTest, AScriptThatCancelsAtTheFirstRunSpendsNothing) {
  BuildWith(1);
  PlaceFilter(KEY_PARTY_ATTACK_FILTER);
  script = [] { SetFilterParameter(1 + AW_TYPE, -1); };
  const Character before = d.characters[0];
  EXPECT_EQ(Run(0, 6), 0);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(d.characters[0].stamina, before.stamina);
  EXPECT_EQ(std::memcmp(d.characters[0].skills, before.skills, sizeof before.skills), 0);
  EXPECT_TRUE(disabled.empty());
}

TEST_F(ActionsTest, AnIllegalChampionFromTheScriptShowsTheBoxOnceAndActsAsChampionZero) {
  BuildWith(0);
  PlaceFilter(KEY_PARTY_ATTACK_FILTER);
  script = [] { SetFilterParameter(1 + AW_CHAMPION, 7); };
  Run(1, 12);
  Run(1, 12);
  int boxes = 0;
  for (const auto& box : vyrtest::Headless().boxes) boxes += box.text.find("Set illegal character index") != std::string::npos;
  EXPECT_EQ(boxes, 1);
  ASSERT_FALSE(disabled.empty());
  EXPECT_EQ(disabled.back().first, 0);
}

class DoorBashTest : public ActionsTest, public ::testing::WithParamInterface<int> {};

TEST_P(DoorBashTest, TheDoorIsBashedOnlyWhenItIsClosed) {
  const int state = GetParam();
  BuildWith(0, 3, CellFlags(ROOM_DOOR << 5 | state));
  PlaceFilter(KEY_PARTY_ATTACK_FILTER);
  d.characters[0].possessions[1] = Weapon(1);
  Run(0, 2);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[1].words[AW_PHASE], state == 4 ? 4 : 2);
  if (state == 4) {
    EXPECT_EQ(disabled.back().second, 6);
  }
}
INSTANTIATE_TEST_SUITE_P(ClosedAndOpen, DoorBashTest, ::testing::Values(4, 0));

TEST_F(ActionsTest, AChampionBehindALivingOneCannotReach) {
  BuildWith(1);
  // Champion 1 moves to the back right (position 2): the cell before him is 1.
  d.characters[1].position = 2;
  d.characters[0].position = 1;
  d.attackTarget = group;
  AttackRecord r{};
  r.w[AW_CHAMPION] = 1;
  r.w[AW_TYPE] = 6;
  r.w[AW_X] = kTargetX;
  r.w[AW_Y] = kTargetY;
  r.w[AW_GROUP] = group;
  EXPECT_EQ(AttackWithPhysicalForce(r, nullptr), 0);
  EXPECT_EQ(d.attackDamageShown, -1);
  d.attackDamageShown = 0;
  d.characters[0].health = 0;
  EXPECT_EQ(AttackWithPhysicalForce(r, nullptr), 1);
  EXPECT_NE(d.attackDamageShown, -1);
}

// Golden vectors: the damage and the number of draws for fixed seeds, through
// a landed blow (light armour) and through the chance steps of a blow that
// the armour stops (heavy armour).
TEST_F(ActionsTest, TheBlowsDrawsArePinnedFromAFixedSeed) {
  BuildWith(1);
  d.characters[0].possessions[1] = Weapon(1);
  struct Case {
    uint32_t seed;
    int armour;
    int32_t damage, draws;
  } const cases[] = {
      {1u, 0, 11, 14},
      {1u, 250, 4, 17},
      {77u, 0, 14, 14},
      {77u, 250, 3, 17},
      {12345u, 0, 8, 14},
      {12345u, 250, 4, 19},
      {3735928559u, 0, 9, 14},
      {3735928559u, 250, 4, 20},
      {5u, 0, 14, 14},
      {5u, 250, 2, 15},
      {99u, 0, 11, 14},
      {99u, 250, 0, 10}
  };
  for (const Case& c : cases) {
    d.RandomNumber = c.seed;
    d.tablesItem559.monsterTypes[3].bytes[8] = static_cast<uint8_t>(c.armour);
    AttackRecord r{};
    r.w[AW_CHAMPION] = 0;
    r.w[AW_TYPE] = 6;
    r.w[AW_X] = kTargetX;
    r.w[AW_Y] = kTargetY;
    r.w[AW_GROUP] = group;
    r.w[AW_SKILL] = 6;
    r.w[AW_V28] = 1;  // member 0, as the reach step leaves it
    d.attackTarget = group;
    GetMonsterRecord(group)->SetHitPoints(0, 30000);
    int32_t damage = 0;
    const int32_t draws = Draws([&] { damage = DeterminePhysicalAttackDamage(r, 0, 30, 40, false, nullptr); });
    EXPECT_EQ(damage, c.damage) << c.seed << " " << c.armour;
    EXPECT_EQ(draws, c.draws) << c.seed << " " << c.armour;
    EXPECT_EQ(GetMonsterRecord(group)->HitPoints(0), 30000 - damage);
  }
}

TEST_F(ActionsTest, ABraveGroupNeverFleesAndTheIncrementIsHalved) {
  BuildWith(1, 3);
  PlaceFilter(KEY_PARTY_ATTACK_FILTER);
  // Bravery 15 in bits 4-7 of the type's word at byte 16.
  d.tablesItem559.monsterTypes[3].bytes[16] = 0xf0;
  d.tablesItem559.monsterTypes[3].bytes[6] = 4;
  EXPECT_EQ(Run(0, 8), 0);
  const vyrtest::FilterRun* cry = nullptr;
  for (const vyrtest::FilterRun& r : runs)
    if (r.words[AW_PHASE] == 1 && cry == nullptr) cry = &r;
  ASSERT_NE(cry, nullptr);
  EXPECT_EQ(cry->words[AW_V26], 12);
  EXPECT_EQ(cry->words[AW_V28], 15);
  EXPECT_EQ(runs.back().words[AW_V26], 6);  // halved for the end
  EXPECT_EQ(GetMonsterRecord(group)->FearFactor() & 5, 0);
  // A script that makes the group bold no more, and gives a mastery it
  // cannot resist: it flees.
  runs.clear();
  script = [] {
    if (GetFilterParameter(1 + AW_PHASE) == 1) SetFilterParameter(1 + AW_V28, 0);
  };
  EXPECT_EQ(Run(0, 8), 1);
  EXPECT_EQ(GetMonsterRecord(group)->FearFactor(), 5);
}

class CageTest : public ActionsTest, public ::testing::WithParamInterface<int> {};

TEST_P(CageTest, ThreeCagesAroundTheLordMarkItFourDoNot) {
  const int cages = GetParam();
  const int32_t level = dungeon.AddLevel(7, 7);
  // The lord at (3, 1), the party at (3, 3) facing north; cages go on the
  // lord's other sides, and the cage action makes one on (3, 2).
  RN lord = dungeon.Group(level, 3, 1, kLordMonsterType, 1);
  dungeon.Cloud(level, 2, 1, kCageCloudType);
  dungeon.Cloud(level, 4, 1, kCageCloudType);
  if (cages == 4) dungeon.Cloud(level, 3, 0, kCageCloudType);
  dungeon.Party(level, 3, 3, 0);
  dungeon.spareRecords = 40;
  dungeon.Build();
  GrowTimers(40);
  ASSERT_TRUE(AllocateActiveGroups());
  ActivateLevelMonsterGroups();
  d.characterCount = 1;
  MakeChampion(0);
  AttackRecord r{};
  CageAction(3, 2, r);
  EXPECT_TRUE(CageOnSquare(3, 2));
  EXPECT_EQ(FindLordOnSquare(3, 1), lord);
  EXPECT_EQ(r.w[AW_REACT], cages == 3 ? 1 : 0);
  if (cages == 3) {
    EXPECT_EQ(r.w[AW_X] * 10 + r.w[AW_Y], 31);
  }
}
INSTANTIATE_TEST_SUITE_P(ThreeAndFour, CageTest, ::testing::Values(3, 4));

TEST_F(ActionsTest, TheSquareTestsAnswerOutsideTheMapWithoutReadingIt) {
  BuildWith(1);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {5, 0}, {0, 5}, {-30000, 30000}}) {
    EXPECT_FALSE(IsInsideLevel(x, y));
    EXPECT_TRUE(IsSolidSquare(x, y));
    EXPECT_FALSE(IsOpenOrPitSquare(x, y));
    EXPECT_FALSE(IsSquareOccupied(x, y));
    EXPECT_FALSE(CageOnSquare(x, y));
    EXPECT_EQ(FindLordOnSquare(x, y), 0);
  }
  EXPECT_TRUE(IsSquareOccupied(kTargetX, kTargetY));
  EXPECT_TRUE(IsSquareOccupied(2, 2));  // the party
  EXPECT_FALSE(IsSquareOccupied(0, 0));
}

TEST_F(ActionsTest, HealingTakesStepsOfTheMasteryUntilTheHealthIsBack) {
  BuildWith(0);
  PlaceFilter(KEY_PARTY_ATTACK_FILTER);
  Character& ch = d.characters[0];
  ch.health = 75;
  ch.mana = 20;
  // Mastery 4 in healing, as the filter may set it.
  script = [] {
    if (GetFilterParameter(1 + AW_PHASE) == 10 && GetFilterParameter(1 + AW_V25) != 0) SetFilterParameter(1 + AW_V25, 4);
  };
  EXPECT_EQ(Run(0, 36), 1);
  EXPECT_EQ(ch.health, 100);
  EXPECT_EQ(ch.mana, 6);
  bool sawPhase = false;
  for (const vyrtest::FilterRun& r : runs)
    if (r.action == MSG_TOGGLE) {
      EXPECT_EQ(r.words[AW_EXPERIENCE], 16);
      sawPhase = true;
    }
  EXPECT_TRUE(sawPhase);
  // Without mana nothing is healed and nothing earned.
  runs.clear();
  ch.health = 50;
  ch.mana = 0;
  EXPECT_EQ(Run(0, 36), 0);
  EXPECT_EQ(ch.health, 50);
  EXPECT_EQ(runs.back().words[AW_EXPERIENCE], 0);
}

TEST_F(ActionsTest, TheFreezeNeverPassesTwoHundred) {
  BuildWith(0);
  for (auto [before, after] : {std::pair{0, 70}, {150, 200}, {210, 210}, {255, 255}}) {
    d.party.monsterFreezeCount = static_cast<uint8_t>(before);
    Run(0, 11);
    EXPECT_EQ(d.party.monsterFreezeCount, after) << before;
  }
}

TEST_F(ActionsTest, TheShieldPaysManaAndQueuesItsTimer) {
  BuildWith(0);
  Character& ch = d.characters[0];
  struct Case {
    int mana;
    int result, manaAfter, shield;
  } const cases[] = {{10, 1, 6, 8}, {3, 0, 0, 4}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    ch.mana = static_cast<int16_t>(c.mana);
    d.party.fireShield = 0;
    EXPECT_EQ(AddPartyShield(ch, false, 280, true), c.result) << c.mana;
    EXPECT_EQ(ch.mana, c.manaAfter);
    EXPECT_EQ(d.party.fireShield, c.shield);
  }
}

// The action-text filter sees the champion, the line, the count and the
// line's type; it may give the line another action and a stored text.
TEST_F(ActionsTest, TheActionTextFilterMayRenameALineAndChangeItsAction) {
  BuildWith(0);
  EXPECT_STREQ(OverrideActionName("JAB", 0, 0, 1), "JAB");  // no filter: the name as it is
  EXPECT_TRUE(runs.empty());
  PlaceFilter(KEY_ACTION_TEXT_FILTER);
  int32_t text[2] = {};
  std::memcpy(text, "HELLO", 6);
  ASSERT_TRUE(StoreKeyedRecord(KEY_TEXT + 7, text, 2));
  d.actionList[1] = 9;
  script = [] {
    SetFilterParameter(3, 7);
    SetFilterParameter(5, 23);
  };
  EXPECT_STREQ(OverrideActionName("SLASH", 1, 1, 2), "HELLO");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].words, (std::vector<int32_t>{1, 1, -1, 2, 9}));
  EXPECT_EQ(d.actionList[1], 23);
  // A type beyond the table leaves the line empty; a text id of 0x10000 or
  // more, or one with no stored text, leaves the name.
  script = [] {
    SetFilterParameter(3, 0x10000);
    SetFilterParameter(5, 200);
  };
  EXPECT_STREQ(OverrideActionName("SLASH", 1, 1, 2), "SLASH");
  EXPECT_EQ(d.actionList[1], 255);
  script = [] { SetFilterParameter(3, 8); };
  EXPECT_STREQ(OverrideActionName("SLASH", 1, 1, 2), "SLASH");
}

// A launcher of class 16-31 shoots only ammunition of class 10; one of
// another class shoots any weapon, its class the step.
TEST_F(ActionsTest, AShotNeedsAmmunitionOfTheLaunchersClass) {
  BuildWith(0);
  static std::vector<int> shots;
  shots.clear();
  champions.LaunchFromChampion = [](int16_t, RN, int32_t, int32_t, int32_t step) { shots.push_back(step); };
  champions.RemoveCharacterPossession = [](int16_t c, int16_t slot) {
    const RN r = d.characters[c].possessions[slot];
    d.characters[c].possessions[slot] = RNnul;
    return r;
  };
  struct Case {
    int launcherClass, ammoClass;
    int result, step;  // step -1: no shot
  } const cases[] = {{16, 10, 1, 0}, {18, 10, 1, 2}, {16, 11, 0, -1}, {33, 11, 1, 1}, {5, 0, 1, 5}};
  for (const Case& c : cases) {
    shots.clear();
    d.attackDamageShown = 0;
    d.tablesItem559.weaponTable[6].weaponClass = static_cast<uint8_t>(c.launcherClass);
    d.tablesItem559.weaponTable[30].weaponClass = static_cast<uint8_t>(c.ammoClass);
    d.characters[0].possessions[1] = Weapon(6);
    d.characters[0].possessions[0] = Weapon(30);
    EXPECT_EQ(Run(0, 32), c.result) << c.launcherClass << " " << c.ammoClass;
    if (c.step < 0) {
      EXPECT_TRUE(shots.empty());
      EXPECT_EQ(d.attackDamageShown, -2);  // NEED AMMO
      EXPECT_NE(d.characters[0].possessions[0], RNnul);
    } else {
      EXPECT_EQ(shots, std::vector<int>{c.step});
      EXPECT_EQ(d.characters[0].possessions[0], RNnul);
    }
  }
}

TEST_F(ActionsTest, AThrowTheFilterCancelsThrowsNothingAndDelaysAsTheTableSays) {
  BuildWith(0);
  PlaceFilter(KEY_PARTY_ATTACK_FILTER);
  d.characters[0].possessions[1] = Weapon(8);
  script = [] {
    if (GetFilterParameter(1 + AW_PHASE) == 15) SetFilterParameter(1 + AW_V26, 1);
  };
  EXPECT_EQ(Run(0, 42), 0);
  EXPECT_NE(d.characters[0].possessions[1], RNnul);
  EXPECT_EQ(disabled, (std::vector<std::pair<int, int>>{{0, 8}}));
}

// The attack trace: every line of the action, the blow and the war cry goes
// into the trace file verbatim, two spaces deeper for each nested step.
class ActionTraceTest : public ActionsTest {
 protected:
  vyrtest::TempDir dir;

  void SetUp() override {
    ActionsTest::SetUp();
    char* names = d.tablesItem560.ActionNames;
    size_t at = 0;
    for (int t = 0; t < kAttackTypeCount; ++t)
      at += static_cast<size_t>(std::snprintf(names + at, sizeof d.tablesItem560.ActionNames - at, "T%d", t)) + 1;
  }
  void TearDown() override {
    SwitchTrace(TRACE_TIMER, false);
    SwitchTrace(TRACE_ATTACK, false);
    ActionsTest::TearDown();
  }
  std::string Traced(const std::function<void()>& f) {
    EXPECT_TRUE(SwitchTrace(TRACE_ATTACK, true));
    EXPECT_TRUE(SwitchTrace(TRACE_TIMER, true));
    f();
    SwitchTrace(TRACE_TIMER, false);
    SwitchTrace(TRACE_ATTACK, false);
    return dir.Read("TRACE000.txt");
  }
  static void ExpectLines(const std::string& trace, std::initializer_list<const char*> lines) {
    for (const char* line : lines) EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
  }
};

TEST_F(ActionTraceTest, ABlowTracesTheActionTheReachAndEachDamageStep) {
  BuildWith(1);
  d.characters[0].possessions[1] = Weapon(1);
  GetMonsterRecord(group)->SetHitPoints(0, 30000);
  d.RandomNumber = 1;
  const std::string trace = Traced([] { EXPECT_EQ(Run(0, 6), 1); });
  char first[80];
  std::snprintf(first, sizeof first, "A attacks from %02x(02,02) to %02x(02,01)\nSkill number required = 06\n",
                d.partyLevel, d.partyLevel);
  EXPECT_EQ(trace.rfind(first, 0), 0u) << trace;
  ExpectLines(trace, {"Attack type = 6 = T6\n", "Byte20046[attackType=6] = 3\n",
                      "experiencedGained = Byte20178[attackType=6] = 4\n",
                      "\n  Enter AttackWithPhysicalForce (attackType=6, skillNumber=6)\n",
                      "\n  D6W=Byte20002[attackType=6]=30\n  D7W=Byte19958[attackType=6]=40\n",
                      "\n    Entering DeterminePhysicalAttackDamage(char=0,monster,P4=0,P7=30,P8=40,skillNumber=6)\n"
                      "    levelDifficulty = 0\n",
                      "\n    D7W = D7W*(P8=40)/32 = ", "\n    D4W = (i26->uByte8[0]=0) + (levelDifficulty=0) + (random(32)=",
                      "\n    Divide D7W by 4 --> ", "\n    D7W += (random(4)=", "\n      w_2 = DamageMonster() --> 0\n",
                      "\n    PhysicalAttack returning D7W = ", "\n Increase skill 06 by 04 to "});
  // The damage the last step names is the damage the group took.
  const size_t at = trace.find("PhysicalAttack returning D7W = ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::atoi(trace.c_str() + at + 31), 30000 - GetMonsterRecord(group)->HitPoints(0));
}

TEST_F(ActionTraceTest, AWizardSkillTracesItsManaAndTheWarCryItsMasteries) {
  BuildWith(1, 3);
  d.tablesItem559.monsterTypes[3].bytes[16] = 0xf0;  // bravery 15
  d.tablesItem559.monsterTypes[3].bytes[6] = 4;
  const std::string trace = Traced([] {
    Run(0, 3);  // skill 3, a wizard skill
    EXPECT_EQ(Run(0, 8), 0);
  });
  ExpectLines(trace, {"\nSkill 3 is Wizard skill.  Mastery=", "\nneededMana = 7-min(6,Mastery) = ",
                      "\n  Entering 'WarCryEtc' for skill 14(WARCRY, CALM, BRANDISH, BLOWHORN).  Setting D4W = 0\n"
                      "  Attack = Warcry....Set Mastery = 3, Set skillIncrement = 12\n"
                      "  Increment Mastery by (DetermineMastery(14)=",
                      "\n  effectiveMastery = Random(Mastery) --> ", "\n  requiredMastery = i26.bravery() --> 15\n",
                      "\n  Attack Failed and Divide skillIncrement by 2 because requiredMastery == 15\n"});
  EXPECT_EQ(trace.find("Skill 8 is Wizard skill"), std::string::npos);
}

// The weapons and creatures the damage steps name by their type.
TEST_F(ActionTraceTest, TheArmourStepsNameTheWeaponAndTheCreatureItStrikes) {
  struct Case {
    int16_t shown;    // the weapon's displayed object type
    uint8_t flags;    // the creature type's low flag byte
    const char* line;
  } const cases[] = {
      {39, 0, "\n  Diamond Edge so subtract 25% from D4W --> "},
      {43, 0, "\n  Executioner so subtract 12.5% from D4W --> "},
      {1, 0x40, "\n  pi26 word2 &0x40 != 0  and  w_4 == 0\n  D7W = 0\n+++w_2 = 0\n"},
  };
  BuildWith(1);
  const RN weapon = Weapon(1);
  d.characters[0].possessions[1] = weapon;
  for (const Case& c : cases) {
    d.tablesItem559.objectInfo[GetObjectInfoIndex(weapon)].type = c.shown;
    d.tablesItem559.monsterTypes[3].bytes[2] = c.flags;
    d.tablesItem559.monsterTypes[3].bytes[8] = 0;
    GetMonsterRecord(group)->SetHitPoints(0, 30000);
    d.attackTarget = group;
    AttackRecord r{};
    r.w[AW_TYPE] = 6;
    r.w[AW_X] = kTargetX;
    r.w[AW_Y] = kTargetY;
    r.w[AW_GROUP] = group;
    r.w[AW_SKILL] = 6;
    r.w[AW_V28] = 1;
    const std::string trace = Traced([&] {
      d.RandomNumber = 1;
      DeterminePhysicalAttackDamage(r, 0, 30, 40, false, "  ");
    });
    EXPECT_NE(trace.find(c.line), std::string::npos) << c.shown << "\n" << trace;
    std::remove((dir.path() + "/TRACE000.txt").c_str());
  }
}

}  // namespace

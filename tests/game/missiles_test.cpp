// Damage to monster groups and their deaths, explosions and clouds, and the
// flight and impacts of missiles, on small levels built for each case.
#include "game/missiles.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "dsa/script_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "game/explosions.h"
#include "game/monster_damage.h"
#include "game/moving_things.h"
#include "game/simulation_service.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"
#include "game_test.h"
#include "moving_game_test.h"
#include "support/level_builder.h"

namespace {

using vyrtest::calls;
using vyrtest::Note;

constexpr uint32_t kSeed = 0x12345678;

void SetTypeWord(int32_t type, int32_t offset, uint16_t v) { StoreWord(d.tablesItem559.monsterTypes[type].bytes + offset, v); }

// The clouds of a square as "type strength" words.
std::vector<std::string> Clouds(int32_t level, int32_t x, int32_t y) {
  std::vector<std::string> out;
  for (RN r : vyrtest::CellChain(level, x, y)) {
    if (GetDBNumber(r) != DB_CLOUD) continue;
    const CloudRecord* c = GetCloudRecord(r);
    out.push_back(std::to_string(c->Type()) + " " + std::to_string(c->Strength()));
  }
  return out;
}

int32_t CountTimers(uint8_t type) {
  int32_t n = 0;
  for (int32_t i = 0; i < timerQueue.count; ++i) n += timerQueue.timers[timerQueue.timerIndex[i]].type == type;
  return n;
}

class MissileTest : public vyrtest::MovingGameTest {
 protected:
  void SetUp() override {
    MovingGameTest::SetUp();
    gameTables.MonsterTypeFlags = [](int32_t) -> uint16_t { return 0; };
    champions.DamageCharacter = [](int32_t c, int32_t n, WoundMask wounds, DamageKind kind) {
      Note(vyrtest::DamageLine(c, n, wounds, kind));
      return n;
    };
    champions.PoisonCharacter = [](int16_t c, int16_t n) { Note("poison " + std::to_string(c) + " " + std::to_string(n)); };
    champions.GetObjectWeight = [](RN) { return 10; };
    simulation.MonsterAI = [](int32_t x, int32_t y, int32_t a, int32_t) {
      Note("AI " + std::to_string(a) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    for (auto& t : d.tablesItem559.monsterTypes) t = MonsterType{};
    for (int t = 0; t < 27; ++t) d.tablesItem559.monsterTypes[t].bytes[8] = 64;  // defence: damage = strength
    d.RandomNumber = kSeed;
  }
  // A group of `members` on level 0 with the given hit points and cells
  // (member i in cell i), not active.
  RN Group(int x, int y, int type, std::vector<int> hp) {
    const RN g = b().Group(0, x, y, type, static_cast<int32_t>(hp.size()));
    MonsterRecord* m = b().Record<MonsterRecord>(g);
    for (size_t i = 0; i < hp.size(); ++i) m->SetHitPoints(static_cast<int>(i), hp[i]);
    m->b[5] = 0xe4;  // cells 0, 1, 2, 3
    m->SetPossessions(RNeof);
    return g;
  }
  // A missile on (x, y) of level 0 in `cell`, flying `dir`, with its first timer.
  RN Launch(int x, int y, int cell, int dir, RN thing, int energy, int step, int attack = 0) {
    SetCurrentLevel(0);
    RN m = RNnul;
    NewMissile(m);
    MissileRecord* r = GetMissileRecord(m);
    r->SetObject(thing);
    r->SetEnergy(energy);
    r->SetAttack(attack);
    SetObjectPosition(m, cell);
    AddObjectToCell(m, RNeof, x, y, nullptr);
    TimerRecord t{};
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, d.gameTime + 1, 0);
    t.type = TT_MISSILE_START;
    SetTimerWord6(&t, m);
    SetTimerParam(&t, static_cast<uint16_t>(x | y << 5 | dir << 10 | step << 12));
    r->SetTimerIndex(AddTimer(&timerQueue, t));
    return m;
  }
  // The next tick: its due timers run.
  void Tick() {
    ++d.gameTime;
    ProcessTimers();
  }
  RN Object(int db, int type) {
    RN o = RNnul;
    if (db == DB_WEAPON) NewWeapon(o);
    if (db == DB_POTION) NewPotion(o);
    if (db == DB_MISC) NewMisc(o);
    StoreWord(GetRecordAddress(o) + 2, static_cast<uint16_t>(type));
    return o;
  }
};

// ---- monster damage and death --------------------------------------------------------

TEST_F(MissileTest, AMemberDiesAtItsHitPointsAndTheGapCloses) {
  b().AddLevel({".....", ".....", "....."});
  const RN g = Group(2, 1, 3, {10, 10, 30});
  b().Party(0, 0, 0);
  b().Build();
  MonsterRecord* m = GetMonsterRecord(g);
  m->SetWord(7, static_cast<uint16_t>(m->Word(7)));
  EXPECT_EQ(DamageMonster(g, 0, 2, 1, 9, true, true, nullptr), 0);
  EXPECT_EQ(m->HitPoints(0), 1);
  // Member 1 of three dies: member 2 takes its place with its hit points and cell.
  EXPECT_EQ(DamageMonster(g, 1, 2, 1, 10, true, true, nullptr), 1);
  m = GetMonsterRecord(g);
  EXPECT_EQ(m->IndexOfLastMonster(), 1);
  EXPECT_EQ(m->HitPoints(1), 30);
  EXPECT_EQ((m->GroupIndex() >> 2) & 3, 2);  // the cell of the old member 2
  // The death cloud of size class 0 rises in the dead member's cell.
  EXPECT_EQ(Clouds(0, 2, 1), std::vector<std::string>{"40 110"});
  EXPECT_EQ(CountTimers(TT_CLOUD), 1);
}

TEST_F(MissileTest, AnInvincibleTypeOrAnUntouchableMemberTakesNothing) {
  b().AddLevel({"...", "..."});
  const RN g = Group(1, 1, 5, {10});
  const RN h = Group(2, 1, 6, {0xffff});
  b().Party(0, 0, 0);
  b().Build();
  SetTypeWord(5, 2, kMonsterInvincible);
  EXPECT_EQ(DamageMonster(g, 0, 1, 1, 100, true, true, nullptr), 0);
  EXPECT_EQ(DamageMonster(h, 0, 2, 1, 100, true, true, nullptr), 0);
  EXPECT_EQ(GetMonsterRecord(g)->HitPoints(0), 10);
  EXPECT_EQ(GetMonsterRecord(h)->HitPoints(0), 0xffff);
  EXPECT_TRUE(Clouds(0, 1, 1).empty());
}

// Each member's draw is made before its own hit, from the last member down.
TEST_F(MissileTest, DamageToAllMembersDrawsOnceAMemberFromTheLast) {
  b().AddLevel({"...", "..."});
  const RN g = Group(1, 1, 3, {100, 100, 100, 100});
  b().Party(0, 0, 0);
  b().Build();
  d.RandomNumber = kSeed;
  int expected[4];
  for (int i = 3; i >= 0; --i) expected[i] = 20 - 2 - 1 + RandomBelow(6);
  const uint32_t after = d.RandomNumber;
  d.RandomNumber = kSeed;
  EXPECT_EQ(DamageAllMembers(g, 1, 1, 20, true, true, nullptr), 0);
  EXPECT_EQ(d.RandomNumber, after);
  for (int i = 0; i < 4; ++i) {
    const int lost = 100 - GetMonsterRecord(g)->HitPoints(i);
    EXPECT_EQ(lost, expected[i]);
    EXPECT_GE(lost, 17);
    EXPECT_LE(lost, 22);
  }
  EXPECT_EQ(DamageAllMembers(g, 1, 1, 0, true, true, nullptr), 0);
  EXPECT_EQ(d.RandomNumber, after);  // no damage, no draw
}

TEST_F(MissileTest, ResistanceScalesDamageAndImmunityDrawsNothing) {
  SetTypeWord(4, 18, 3);
  SetTypeWord(5, 18, 15);
  for (int i = 0; i < 20; ++i) {
    const int v = ScaleDamageByResistance(4, 10);
    EXPECT_GE(v, 20);
    EXPECT_LE(v, 26);
  }
  const uint32_t before = d.RandomNumber;
  EXPECT_EQ(ScaleDamageByResistance(5, 10), 0);
  EXPECT_EQ(ScaleDamageByResistance(4, 0), 0);
  EXPECT_EQ(d.RandomNumber, before);
}

TEST_F(MissileTest, KillsAreCountedByCounterAndAScriptCounterBeyondTheRecordIsNot) {
  b().AddLevel({"....", "...."});
  const RN g = Group(1, 1, 7, {5});
  const RN h = Group(2, 1, 7, {5});
  b().Party(0, 0, 0);
  b().Build();
  ASSERT_TRUE(OpenKeyedRecordStore());
  GetMonsterRecord(g)->SetKillCounter(2);
  GetMonsterRecord(h)->SetKillCounter(5);
  KillInfo k{};
  InitKillInfo(&k, KillCause::kDamage, -1);
  ReportMonsterKill(1, 1, &k, -1);
  ReportMonsterKill(1, 1, &k, -1);
  int32_t* counts = nullptr;
  const uint32_t key = KEY_KILL_COUNT + 3 * 256 + 7;
  ASSERT_EQ(FindKeyedRecord(key, &counts), 4);
  EXPECT_EQ(counts[0], 0);
  EXPECT_EQ(counts[2], 2);
  ReportMonsterKill(2, 1, &k, -1);  // counter 5: not counted, nothing written past the record
  ASSERT_EQ(FindKeyedRecord(key, &counts), 4);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[3], 0);
  ClearKeyedRecordStore();
}

// The death filter may stop the cloud (word 6) and the drops (word 5).
TEST_F(MissileTest, TheDeathFilterSwitchesOffTheCloudAndTheDrops) {
  b().AddLevel({"....", "...."});
  const RN g = Group(1, 1, 24, {5, 5});
  const RN filter = b().Actuator(0, 3, 1, ACTUATOR_DSA);
  b().Party(0, 0, 0);
  b().Build();
  (void)filter;
  ASSERT_TRUE(OpenKeyedRecordStore());
  const int32_t where = PackLocation(0, 3, 1, 0);
  ASSERT_TRUE(StoreKeyedRecord(KEY_MONSTER_DEATH_FILTER, &where, 1));
  SetTypeWord(24, 2, kMonsterLeavesDrops);
  StoreWord(ImageBytes(d.tablesItem559) + 588, 23 + 5);  // a weapon of type 5
  StoreWord(ImageBytes(d.tablesItem559) + 590, 0);
  static int32_t word5, word6;
  scripts.RunDSA = [](RN, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t, DSALocalVariables*) {
    Note("filter cause " + std::to_string(GetFilterParameter(5)) + " member " + std::to_string(GetFilterParameter(8)));
    SetFilterParameter(6, word5);
    SetFilterParameter(7, word6);
  };
  word5 = 0;
  word6 = 2;
  EXPECT_EQ(DamageMonster(g, 1, 1, 1, 5, true, true, nullptr), 1);
  EXPECT_TRUE(Clouds(0, 1, 1).empty());
  EXPECT_EQ(vyrtest::CellChain(0, 1, 1).size(), 2u);  // the group and one drop
  word5 = 2;
  word6 = 0;
  EXPECT_EQ(DamageMonster(g, 0, 1, 1, 5, true, true, nullptr), 2);
  EXPECT_EQ(Clouds(0, 1, 1), std::vector<std::string>{"40 110"});
  EXPECT_EQ(vyrtest::CellChain(0, 1, 1).size(), 2u);  // the first drop and the cloud; the group is gone
  EXPECT_EQ(calls[0], "filter cause 3 member 1");
  ClearKeyedRecordStore();
}

TEST_F(MissileTest, ADeathCloudFadesByFortyAndGoes) {
  b().AddLevel({"...", "..."});
  const RN g = Group(1, 1, 3, {5});
  b().Party(0, 0, 0);
  b().Build();
  EXPECT_EQ(DamageMonster(g, 0, 1, 1, 5, true, true, nullptr), 2);
  EXPECT_EQ(FindMonsterGroup(1, 1), RNeof);
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    Tick();
    const auto c = Clouds(0, 1, 1);
    seen.push_back(c.empty() ? "gone" : c[0]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"40 70", "40 30", "gone", "gone"}));
}

// ---- explosions and clouds -----------------------------------------------------------------

TEST_F(MissileTest, ExplosionSoundsByStrengthAndLightningOfNoStrengthHurtsNobody) {
  b().AddLevel({"....", "...."});
  b().Party(0, 1, 1);
  b().Build();
  AddChampions(1);
  CreateExplosion(SpellRN(kCloudFireball), 80, 2, 1, 255, nullptr);
  CreateExplosion(SpellRN(kCloudFireball), 81, 2, 1, 255, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"sound 20 2,1 1", "sound 5 2,1 1"}));
  calls.clear();
  CreateExplosion(SpellRN(kCloudLightning), 0, 1, 1, 255, nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"sound 20 1,1 1"});
  EXPECT_EQ(Clouds(0, 1, 1), std::vector<std::string>{"2 0"});
  calls.clear();
  CreateExplosion(SpellRN(kCloudFireball), 30, 1, 1, 255, nullptr);
  ASSERT_EQ(calls.size(), 2u);  // the sound and the blow on the one champion
  EXPECT_EQ(calls[1].substr(0, 9), "damage 0 ");
  // A square outside the level makes nothing.
  calls.clear();
  CreateExplosion(SpellRN(kCloudFireball), 30, 9, 1, 255, nullptr);
  EXPECT_TRUE(calls.empty());
}

TEST_F(MissileTest, AFireballSparesAFireImmuneGroupAndHurtsAnother) {
  b().AddLevel({"....", "...."});
  const RN immune = Group(1, 1, 4, {50});
  const RN plain = Group(2, 1, 6, {50});
  b().Party(0, 0, 0);
  b().Build();
  SetTypeWord(4, 18, 15 << 4);
  CreateExplosion(SpellRN(kCloudFireball), 100, 1, 1, 255, nullptr);
  EXPECT_EQ(GetMonsterRecord(immune)->HitPoints(0), 50);
  CreateExplosion(SpellRN(kCloudFireball), 100, 2, 1, 255, nullptr);
  EXPECT_EQ(FindMonsterGroup(2, 1), RNeof);  // 51-101 damage kills it
  (void)plain;
  EXPECT_EQ(d.lastGroupDamageResult, 2);
}

TEST_F(MissileTest, APoisonCloudHurtsAtTwelveNineSixAndThreeAndGoes) {
  b().AddLevel({"....", "...."});
  b().Party(0, 1, 1);
  b().Build();
  AddChampions(1);
  CreateExplosion(SpellRN(kCloudPoison), 12, 1, 1, 255, nullptr);
  std::vector<std::string> strengths;
  int hurts = 0;
  for (int i = 0; i < 6; ++i) {
    const auto c = Clouds(0, 1, 1);
    strengths.push_back(c.empty() ? "gone" : c[0]);
    calls.clear();
    Tick();
    for (const auto& s : calls) hurts += s.rfind("damage", 0) == 0;
  }
  EXPECT_EQ(strengths, (std::vector<std::string>{"7 12", "7 9", "7 6", "7 3", "gone", "gone"}));
  EXPECT_EQ(hurts, 4);
}

TEST_F(MissileTest, ACloudTimerWhoseCloudIsNotOnItsSquareIsDropped) {
  b().AddLevel({"....", "...."});
  const RN sword = b().Weapon(0, 1, 1);
  b().Party(0, 0, 0);
  b().Build();
  CreateExplosion(SpellRN(kCloudMonsterDeath), 255, 2, 1, 255, nullptr);
  RN cloud = vyrtest::CellChain(0, 2, 1)[0];
  RemoveObjectFromCell(cloud, 2, 1, nullptr);
  AddObjectToCell(cloud, RNeof, 3, 1, nullptr);  // moved away by a script
  TimerRecord t{};
  InitTimerRecord(&t);
  t.type = TT_CLOUD;
  t.x = 1;
  t.y = 1;
  SetTimerParam(&t, sword);  // not a cloud at all
  EXPECT_FALSE(ProcessCloud(t, 0));
  t.x = 2;
  SetTimerParam(&t, cloud);
  EXPECT_FALSE(ProcessCloud(t, 0));
  EXPECT_EQ(GetDBNumber(sword), DB_WEAPON);
  EXPECT_EQ(Clouds(0, 3, 1), std::vector<std::string>{"40 255"});
}

TEST_F(MissileTest, AFireballCloudBreaksADoorOnlyWithTheFireballBitAndTheForce) {
  b().AddLevel({"....", "...."});
  b().SetCell(0, 1, 1, MakeCell(ROOM_DOOR, 4));
  b().SetCell(0, 2, 1, MakeCell(ROOM_DOOR, 4));
  const RN weak = b().Door(0, 1, 1);
  const RN plain = b().Door(0, 2, 1);
  b().Party(0, 0, 0);
  b().Build();
  GetDoorRecord(weak)->SetFireballOpens(true);
  (void)plain;
  d.levelDoorType0 = 40;
  CreateExplosion(SpellRN(kCloudFireball), 200, 1, 1, 255, nullptr);
  CreateExplosion(SpellRN(kCloudFireball), 200, 2, 1, 255, nullptr);
  Tick();
  EXPECT_EQ(GetCellFlagsOnLevel(0, 1, 1) & CF_DOOR_STATE, 5);
  EXPECT_EQ(GetCellFlagsOnLevel(0, 2, 1) & CF_DOOR_STATE, 4);
  // A door stronger than the blow holds.
  GetCellAddress(0, 1, 1)[0] = MakeCell(ROOM_DOOR, 4);
  d.levelDoorType0 = 255;
  CreateExplosion(SpellRN(kCloudFireball), 200, 1, 1, 255, nullptr);
  Tick();
  EXPECT_EQ(GetCellFlagsOnLevel(0, 1, 1) & CF_DOOR_STATE, 4);
}

// ---- missiles ---------------------------------------------------------------------------------

TEST_F(MissileTest, AMissileSpendsItsStepEachTickAfterTheFirstAndDiesOutAtTheFifth) {
  b().AddLevel({"..........", ".........."});
  b().Party(0, 0, 1);
  b().Build();
  const RN dagger = Object(DB_WEAPON, 8);
  const RN m = Launch(0, 0, 1, DIR_EAST, dagger, 10, 3);
  std::vector<int> energy;
  for (int i = 0; i < 4; ++i) {
    Tick();
    ASSERT_EQ(GetDBNumber(m), DB_MISSILE) << i;
    energy.push_back(GetMissileRecord(m)->Energy());
  }
  EXPECT_EQ(energy, (std::vector<int>{10, 7, 4, 1}));
  Tick();
  EXPECT_EQ(GetDBNumber(m), DB_NONE);
  // The dagger falls in its cell of the square where it stopped.
  bool found = false;
  for (int x = 0; x < 10; ++x)
    for (RN r : vyrtest::CellChain(0, x, 0)) found = found || r == dagger;
  EXPECT_TRUE(found);
}

TEST_F(MissileTest, AFirstStepInFrontOfAWallHitsIt) {
  b().AddLevel({"..#.", "...."});
  b().Party(0, 0, 1);
  b().Build();
  const RN dagger = Object(DB_WEAPON, 8);
  const RN m = Launch(1, 0, 1, DIR_EAST, dagger, 50, 3);
  Tick();
  EXPECT_EQ(GetDBNumber(m), DB_NONE);
  EXPECT_EQ(vyrtest::CellChain(0, 1, 0), std::vector<RN>{dagger});
  EXPECT_EQ(calls, std::vector<std::string>{"sound 0 1,0 1"});
}

TEST_F(MissileTest, TheMissilesCellDecidesWhetherItMeetsTheMembers) {
  b().AddLevel({".....", "....."});
  const RN g = Group(2, 0, 3, {500, 500});
  b().AddLevel({"..", ".."});  // the party's: the groups keep their cells in their records
  b().Party(1, 0, 0);
  b().Build();
  GetMonsterRecord(g)->b[5] = 1 << 2 | 2;  // members in the east cells 2 and 1
  // Flying east, the missile enters the group's square in the back cell 0:
  // nobody stands there, so it flies on to the front cell 1.
  const RN m = Launch(1, 0, 1, DIR_EAST, Object(DB_WEAPON, 9), 100, 1, 255);
  Tick();
  Tick();
  EXPECT_EQ(GetDBNumber(m), DB_MISSILE);
  EXPECT_EQ(GetObjectPosition(m), 1);
  EXPECT_EQ(GetMonsterRecord(g)->HitPoints(1), 500);
  // From there it meets member 1.
  Tick();
  EXPECT_EQ(GetDBNumber(m), DB_NONE);
  EXPECT_LT(GetMonsterRecord(g)->HitPoints(1), 500);
  EXPECT_EQ(GetMonsterRecord(g)->HitPoints(0), 500);
  EXPECT_EQ(calls, (std::vector<std::string>{"AI -2 2,0", "sound 0 2,0 1"}));
}

TEST_F(MissileTest, ADoorHalfOpenPassesAMissileAndOneMoreClosedIsHit) {
  b().AddLevel({".....", "....."});
  b().SetCell(0, 2, 0, MakeCell(ROOM_DOOR, 1));
  b().Door(0, 2, 0);
  b().Party(0, 0, 1);
  b().Build();
  const RN a = Launch(1, 0, 1, DIR_EAST, Object(DB_WEAPON, 8), 100, 1);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(GetDBNumber(a), DB_MISSILE);  // through the door
  GetCellAddress(0, 2, 0)[0] = MakeCell(ROOM_DOOR, 2);
  const RN b2 = Launch(1, 0, 1, DIR_EAST, Object(DB_WEAPON, 8), 100, 1);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(GetDBNumber(b2), DB_NONE);  // it met the door from the door's back cell
}

TEST_F(MissileTest, APotionOfTypeNineteenBurstsAsAFireballOfItsStrength) {
  b().AddLevel({"..#.", "...."});
  b().Party(0, 0, 1);
  b().Build();
  const RN potion = Object(DB_POTION, 19 << 8 | 77);
  const RN m = Launch(1, 0, 1, DIR_EAST, potion, 50, 3);
  Tick();
  EXPECT_EQ(GetDBNumber(m), DB_NONE);
  EXPECT_EQ(GetDBNumber(potion), DB_NONE);
  EXPECT_EQ(Clouds(0, 1, 0), std::vector<std::string>{"0 77"});
  EXPECT_EQ(calls, std::vector<std::string>{"sound 20 1,0 1"});
}

TEST_F(MissileTest, AFireballHealsTypeElevenWithoutABurst) {
  b().AddLevel({".....", "....."});
  const RN g = Group(2, 0, 11, {100});
  b().Party(0, 0, 1);
  b().Build();
  const RN m = Launch(1, 0, 1, DIR_EAST, SpellRN(kCloudFireball), 100, 1);
  Tick();
  Tick();
  EXPECT_EQ(GetDBNumber(m), DB_NONE);
  EXPECT_GT(GetMonsterRecord(g)->HitPoints(0), 100);
  EXPECT_TRUE(Clouds(0, 2, 0).empty());
}

// A defence of 0 in the tables reads as 1 (full damage) instead of dividing by 0.
TEST_F(MissileTest, AGroupWithoutDefenceTakesFullDamage) {
  b().AddLevel({".....", "....."});
  const RN g = Group(2, 0, 12, {300});
  b().AddLevel({"..", ".."});  // the party's: the groups keep their cells in their records
  b().Party(1, 0, 0);
  b().Build();
  d.tablesItem559.monsterTypes[12].bytes[8] = 0;
  Launch(1, 0, 1, DIR_EAST, Object(DB_WEAPON, 8), 100, 1, 255);
  Tick();
  Tick();
  SetCurrentLevel(0);
  EXPECT_EQ(FindMonsterGroup(2, 0), RNeof);  // 64 times the strength: more than 300
  (void)g;
  EXPECT_EQ(calls, std::vector<std::string>{"sound 0 2,0 1"});  // dead: no reaction
}

// A group stepping onto a square where a missile flies toward it meets it
// between the squares: the missile's place is mapped across.
TEST_F(MissileTest, AGroupMeetsAMissileBetweenSquares) {
  b().AddLevel({".....", "....."});
  const RN g = Group(1, 0, 3, {5});
  b().AddLevel({"..", ".."});  // the party's: the groups keep their cells in their records
  b().Party(1, 0, 0);
  b().Build();
  GetMonsterRecord(g)->b[5] = 1;  // the east cell 1
  // A missile past its first step in the west cell 0 of the square east of the group.
  const RN m = Launch(2, 0, 0, DIR_WEST, Object(DB_WEAPON, 8), 100, 1, 255);
  timerQueue.timers[GetMissileRecord(m)->TimerIndex()].type = TT_MISSILE;
  SetCurrentLevel(0);
  EXPECT_TRUE(MissilesHitMover(1, 0, 2, 0, g, nullptr));
  EXPECT_EQ(FindMonsterGroup(1, 0), RNeof);
  EXPECT_EQ(GetDBNumber(m), DB_NONE);
  EXPECT_EQ(CountTimers(TT_MISSILE), 0);
}

TEST_F(MissileTest, AStaleTimerIndexDeletesNoOtherTimer) {
  b().AddLevel({"....", "...."});
  b().Party(0, 0, 1);
  b().Build();
  const RN m = Launch(1, 0, 1, DIR_EAST, Object(DB_WEAPON, 8), 100, 1);
  const RN n = Launch(1, 1, 1, DIR_EAST, Object(DB_WEAPON, 8), 100, 1);
  GetMissileRecord(m)->SetTimerIndex(GetMissileRecord(n)->TimerIndex());
  DeleteMissileTimer(m);
  EXPECT_EQ(CountTimers(TT_MISSILE_START), 2);
  DeleteMissileTimer(n);
  EXPECT_EQ(CountTimers(TT_MISSILE_START), 1);
}

// ---- the order of the draws, pinned from a fixed seed ----------------------------------

// The strength of a hit draws as the text reads: the kind's own draws, then
// Random and RandomBelow for the spread.
TEST_F(MissileTest, HitStrengthDrawsInItsOrder) {
  b().AddLevel({"...", "..."});
  b().Party(0, 0, 0);
  b().Build();
  RN m = RNnul;
  NewMissile(m);
  MissileRecord* r = GetMissileRecord(m);
  r->SetEnergy(100);
  r->SetAttack(80);
  auto spread = [](int32_t a, int32_t e, int32_t attack) {
    const int32_t t = (a + e) / 16 + 1;
    int32_t v = Random() + t;
    v += RandomBelow(t / 2 + 1);
    const int32_t other = v - (32 - attack / 8);
    return v / 2 > other ? v / 2 : other;
  };
  // A fireball: two RandomBelow(16), then the spread.
  d.RandomNumber = kSeed;
  int32_t a = RandomBelow(16);
  a += RandomBelow(16) + 10;
  const int32_t fireball = spread(a, 100, 80);
  const uint32_t afterFireball = d.RandomNumber;
  d.RandomNumber = kSeed;
  EXPECT_EQ(MissileHitStrength(r, SpellRN(kCloudFireball)), fireball);
  EXPECT_EQ(d.RandomNumber, afterFireball);
  EXPECT_EQ(d.missileDamageType, static_cast<int16_t>(DamageKind::kFire));
  // Spell 1: one NextRandom gives the extra damage and part of a.
  d.RandomNumber = kSeed;
  const int32_t n = NextRandom();
  const int32_t one = spread((n & 15) + RandomBelow(32), 100, 80);
  const uint32_t afterOne = d.RandomNumber;
  d.RandomNumber = kSeed;
  EXPECT_EQ(MissileHitStrength(r, SpellRN(1)), one);
  EXPECT_EQ(d.RandomNumber, afterOne);
  EXPECT_EQ(d.missileExtraDamage, (n & 15) + 10);
  // A plain object: Random, its weight, then the spread.
  const RN stone = Object(DB_MISC, 3);
  d.RandomNumber = kSeed;
  const int32_t plain = spread(Random() + 5, 100, 80);
  const uint32_t afterPlain = d.RandomNumber;
  d.RandomNumber = kSeed;
  EXPECT_EQ(MissileHitStrength(r, stone), plain);
  EXPECT_EQ(d.RandomNumber, afterPlain);
  // Spells above 2 draw nothing.
  d.RandomNumber = kSeed;
  EXPECT_EQ(MissileHitStrength(r, SpellRN(6)), 1);
  EXPECT_EQ(d.missileExtraDamage, 100);
  EXPECT_EQ(d.RandomNumber, kSeed);
}

// A drop list: each half-chance code draws RandomBool first; then each
// object drawn for its place (a given cell: a first Random, and a second
// only when that gave 0).
TEST_F(MissileTest, DropsDrawTheHalfChanceThenThePlace) {
  b().AddLevel({"...", "..."});
  b().Party(0, 0, 0);
  b().Build();
  StoreWord(ImageBytes(d.tablesItem559) + 588, 23 + 5);
  StoreWord(ImageBytes(d.tablesItem559) + 590, 0x8000 | (127 + 2));
  StoreWord(ImageBytes(d.tablesItem559) + 592, 69 + 4);
  StoreWord(ImageBytes(d.tablesItem559) + 594, 0);
  d.RandomNumber = kSeed;
  int32_t made = 0;
  auto place = [&]() {
    ++made;
    if (Random() == 0) Random();
  };
  place();                         // the weapon
  if (!RandomBool()) place();      // the misc object, half the time
  place();                         // the clothing
  const uint32_t after = d.RandomNumber;
  d.RandomNumber = kSeed;
  CreateMonsterDrop(24, 1, 1, 2, 1);
  EXPECT_EQ(d.RandomNumber, after);
  int32_t objects = 0;
  for (RN o : vyrtest::CellChain(0, 1, 1)) objects += GetDBNumber(o) != DB_CLOUD;
  EXPECT_EQ(objects, made);
  EXPECT_EQ(calls.back(), "sound 0 1,1 1");  // a weapon was among them
}

// A hit on the party: the strength's draws, then RandomBool for the poison of
// a missile that carries extra damage.
TEST_F(MissileTest, AHitOnThePartyPoisonsOnARandomBoolAfterTheStrength) {
  b().AddLevel({"...", "..."});
  b().Party(0, 1, 1);
  b().Build();
  AddChampions(2);
  for (uint32_t seed : {kSeed, kSeed + 1, kSeed + 2, kSeed + 3}) {
    calls.clear();
    RN m = RNnul;
    NewMissile(m);
    MissileRecord* r = GetMissileRecord(m);
    r->SetObject(SpellRN(1));
    r->SetEnergy(60);
    r->SetAttack(200);
    SetObjectPosition(m, 1);
    AddObjectToCell(m, RNeof, 1, 1, nullptr);
    d.RandomNumber = seed;
    const int32_t strength = MissileHitStrength(r, SpellRN(1));
    const int32_t extra = d.missileExtraDamage;
    const bool poisoned = RandomBool() != 0;
    const uint32_t after = d.RandomNumber;
    d.RandomNumber = seed;
    EXPECT_EQ(MissileImpact(kHitParty, 1, 1, 1, m, nullptr), 1);
    EXPECT_EQ(d.RandomNumber, after);
    std::vector<std::string> expected = {"damage 1 " + std::to_string(strength) + " 12 3"};
    if (poisoned) expected.push_back("poison 1 " + std::to_string(extra));
    expected.push_back("sound 4 1,1 1");
    EXPECT_EQ(calls, expected) << seed;
    EXPECT_EQ(GetDBNumber(m), DB_NONE);
    // A spell in flight names no record: its fall sound is chosen without
    // looking one up, so no box says its name is illegal.
    EXPECT_TRUE(vyrtest::BoxTexts().empty()) << vyrtest::BoxTexts()[0];
  }
}

// A hit on a closed door: the strength's draws, then one NextRandom for the
// force; only a door that can be bashed breaks.
TEST_F(MissileTest, AMissileBreaksADoorWithTheForceOfOneMoreDraw) {
  b().AddLevel({"....", "...."});
  b().SetCell(0, 1, 1, MakeCell(ROOM_DOOR, 4));
  b().SetCell(0, 2, 1, MakeCell(ROOM_DOOR, 4));
  const RN bashable = b().Door(0, 1, 1);
  b().Door(0, 2, 1);
  b().Party(0, 0, 0);
  b().Build();
  GetDoorRecord(bashable)->SetCanBeBashed(true);
  d.levelDoorType0 = 1;  // any force breaks it
  for (int x : {1, 2}) {
    RN m = RNnul;
    NewMissile(m);
    MissileRecord* r = GetMissileRecord(m);
    r->SetObject(Object(DB_WEAPON, 8));
    r->SetEnergy(60);
    SetObjectPosition(m, 1);
    AddObjectToCell(m, RNeof, x, 1, nullptr);
    d.RandomNumber = kSeed;
    MissileHitStrength(r, r->Object());
    NextRandom();
    const uint32_t after = d.RandomNumber;
    d.RandomNumber = kSeed;
    EXPECT_EQ(MissileImpact(kHitDoor, x, 1, 1, m, nullptr), 1);
    EXPECT_EQ(d.RandomNumber, after);
  }
  EXPECT_EQ(GetCellFlagsOnLevel(0, 1, 1) & CF_DOOR_STATE, 5);
  EXPECT_EQ(GetCellFlagsOnLevel(0, 2, 1) & CF_DOOR_STATE, 4);
}

// A member of a group that fights as individuals dies: its timers go, those
// of the members above move down one, and the flee roll draws RandomBelow(16)
// and, when the group flees, its countdown.
TEST_F(MissileTest, AnIndividualsDeathRenumbersTimersAndRollsToFlee) {
  SetTypeWord(3, 16, 12 << 4);  // flee threshold 12: k = 12 + 3 - 2 = 13
  int fled = 0;
  for (uint32_t seed = kSeed; seed < kSeed + 8; ++seed) {
    b().Release();
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"....", "...."});
    const RN g = Group(2, 1, 3, {10, 10, 10});
    b().Party(0, 0, 0);
    b().Build();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 80);
    const int32_t entry = ActivateMonsterGroup(g, 2, 1);
    ASSERT_GE(entry, 0);
    GetMonsterRecord(g)->SetFearFactor(6);
    for (uint8_t type : {TT_MONSTER_A0, TT_MONSTER_A1, TT_MONSTER_A2, TT_MONSTER_B1}) {
      TimerRecord t{};
      InitTimerRecord(&t);
      SetTimerTimeAndLevel(&t, d.gameTime + 10, 0);
      t.type = type;
      t.x = 2;
      t.y = 1;
      AddTimer(&timerQueue, t);
    }
    d.RandomNumber = seed;
    const bool flees = 13 < RandomBelow(16);
    const int32_t countdown = flees ? 20 + RandomBelow(48) : -1;
    const uint32_t after = d.RandomNumber;
    d.RandomNumber = seed;
    EXPECT_EQ(DamageMonster(g, 1, 2, 1, 10, true, false, nullptr), 1);
    EXPECT_EQ(d.RandomNumber, after);
    std::vector<int> types;
    for (int32_t i = 0; i < timerQueue.count; ++i) {
      const uint8_t type = timerQueue.timers[timerQueue.timerIndex[i]].type;
      if (type != TT_CLOUD) types.push_back(type);
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{TT_MONSTER_A0, TT_MONSTER_A1}));
    EXPECT_EQ(GetMonsterRecord(g)->FearFactor(), flees ? 5 : 6);
    if (flees) {
      EXPECT_EQ(GetActiveGroup(entry)->fleeCount, countdown);
    }
    fled += flees;
  }
  EXPECT_GT(fled, 0);
}

TEST_F(MissileTest, ACageStandsAHundredTicksAndNeverOutsideTheLevel) {
  b().AddLevel({"...", "..."});
  b().Party(0, 0, 0);
  b().Build();
  EXPECT_EQ(CreateCage(5, 0), RNnul);
  const RN cage = CreateCage(1, 1);
  ASSERT_NE(cage, RNnul);
  EXPECT_EQ(Clouds(0, 1, 1), std::vector<std::string>{"50 0"});
  ASSERT_EQ(CountTimers(TT_REMOVE_CAGE), 1);
  d.gameTime += 99;
  Tick();
  EXPECT_TRUE(Clouds(0, 1, 1).empty());
}

// The steps of each kind of cloud: the harm-the-immaterial cloud hurts only a
// group that is not material; type 100 waits five ticks, turns into 101 with
// a sound and goes; the others go at their first step.
TEST_F(MissileTest, EachKindOfCloudTakesItsOwnSteps) {
  b().AddLevel({"......", "......"});
  const RN ghost = Group(1, 1, 21, {1000});
  const RN solid = Group(2, 1, 6, {1000});
  b().Party(0, 0, 0);
  b().Build();
  SetTypeWord(21, 2, kMonsterNonMaterial);
  gameTables.MonsterTypeFlags = [](int32_t type) -> uint16_t { return type == 21 ? kMonsterNonMaterial : 0; };
  CreateExplosion(SpellRN(kCloudHarmNonMaterial), 100, 1, 1, 255, nullptr);
  CreateExplosion(SpellRN(kCloudHarmNonMaterial), 100, 2, 1, 255, nullptr);
  CreateExplosion(SpellRN(1), 100, 3, 1, 255, nullptr);
  CreateExplosion(SpellRN(9), 100, 4, 1, 255, nullptr);
  CreateExplosion(SpellRN(kCloudDelayed), 100, 5, 1, 255, nullptr);
  calls.clear();
  Tick();
  EXPECT_LT(GetMonsterRecord(ghost)->HitPoints(0), 1000);
  EXPECT_EQ(GetMonsterRecord(solid)->HitPoints(0), 1000);
  for (int x = 1; x <= 4; ++x) EXPECT_TRUE(Clouds(0, x, 1).empty()) << x;
  EXPECT_EQ(Clouds(0, 5, 1), std::vector<std::string>{"100 100"});
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(Clouds(0, 5, 1), std::vector<std::string>{"101 100"});
  EXPECT_EQ(calls.back(), "sound 5 5,1 1");
  Tick();
  EXPECT_TRUE(Clouds(0, 5, 1).empty());
}

// A missile timer that names no missile of its square (the record was
// reclaimed, or a script moved it) is dropped: nothing is moved or freed.
TEST_F(MissileTest, AMissileTimerWhoseMissileIsNotOnItsSquareIsDropped) {
  b().AddLevel({"....", "...."});
  const RN sword = b().Weapon(0, 1, 0);
  b().Party(0, 0, 1);
  b().Build();
  const RN m = Launch(2, 0, 1, DIR_EAST, Object(DB_WEAPON, 8), 100, 1);
  TimerRecord t = timerQueue.timers[GetMissileRecord(m)->TimerIndex()];
  SetTimerWord6(&t, sword);
  EXPECT_FALSE(ProcessMissile(t, 0));
  SetTimerWord6(&t, m);
  SetTimerParam(&t, static_cast<uint16_t>(1 | 1 << 10 | 1 << 12));  // the missile lies on (2, 0), not (1, 0)
  EXPECT_FALSE(ProcessMissile(t, 0));
  EXPECT_EQ(vyrtest::CellChain(0, 1, 0), std::vector<RN>{sword});
  EXPECT_EQ(vyrtest::CellChain(0, 2, 0), std::vector<RN>{m});
  EXPECT_EQ(CountTimers(TT_MISSILE) + CountTimers(TT_MISSILE_START), 1);
}

}  // namespace

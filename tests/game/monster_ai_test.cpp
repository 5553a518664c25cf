// The monster groups: the AI's timers and reactions, sight and moves,
// attacks, generated and changed groups, and a chase played tick by tick.
#include "game/monster_ai.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "champions/champion_upkeep.h"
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
#include "frame/playback.h"
#include "frame/trace.h"
#include "game/monster_attacks.h"
#include "game/monster_groups.h"
#include "game/monster_names.h"
#include "game/monster_state.h"
#include "game/monster_work.h"
#include "game/party_moves.h"
#include "game/moving_things.h"
#include "game/simulation_service.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"
#include "game_test.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> calls;
void Note(const std::string& s) { calls.push_back(s); }

struct TypeSpec {
  int type = 5;
  uint16_t flags = 0;
  int timePerMove = 4;
  int range = 1, sight = 5, smell = 0;
  int attackTicks = 4;
  uint16_t word20 = 0;
  int baseHealth = 40;
  int attack = 20, power = 10;
  int bravery = 15;
};

void SetType(const TypeSpec& s) {
  uint8_t* t = d.tablesItem559.monsterTypes[s.type].bytes;
  for (int i = 0; i < 26; ++i) t[i] = 0;
  t[1] = 0;
  StoreWord(t + 2, s.flags);
  t[6] = static_cast<uint8_t>(s.timePerMove);
  t[7] = static_cast<uint8_t>(s.attackTicks);
  t[8] = 10;
  t[9] = static_cast<uint8_t>(s.baseHealth);
  t[10] = static_cast<uint8_t>(s.power);
  t[12] = static_cast<uint8_t>(s.attack);
  StoreWord(t + 14, static_cast<uint16_t>(s.range << 12 | s.smell << 8 | s.sight));
  StoreWord(t + 16, static_cast<uint16_t>(s.bravery << 4 | 2 << 8));
  StoreWord(t + 20, s.word20);
  t[22] = 0x45;
  t[23] = 0x23;
  t[24] = 3;
}

// Queued timers as "type time x,y byte8", in heap order.
std::vector<std::string> Timers() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[i]];
    out.push_back(std::to_string(t.type) + " " + std::to_string(TimerTime(t)) + " " + std::to_string(t.x) + "," +
                  std::to_string(t.y) + " " + std::to_string(t.position));
  }
  return out;
}

bool HasTimer(const std::string& line) {
  for (const std::string& t : Timers())
    if (t == line) return true;
  return false;
}

int CountType(int type) {
  int n = 0;
  for (int32_t i = 0; i < timerQueue.count; ++i)
    if (timerQueue.timers[timerQueue.timerIndex[i]].type == type) ++n;
  return n;
}

class MonsterTest : public vyrtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    calls.clear();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 100);
    sound.RequestSound = [](SoundId id, Square at, SoundMode mode) { Note(vyrtest::SoundLine(id, at, mode)); };
    gameTables.MonsterTypeFlags = [](int32_t type) -> uint16_t { return LoadWord(GetMonsterType(type).bytes + 2); };
    gameTables.GetObjectType = [](RN) -> int32_t { return 0; };
    d.gameTime = 100;
    d.characterCount = 0;
    d.RandomNumber = 0x1234;
  }
  void AddChampions(int n) {
    d.characterCount = static_cast<int16_t>(n);
    for (int c = 0; c < n; ++c) {
      d.characters[c] = Character{};
      d.characters[c].health = 50;
      for (int s = 0; s < kPossessionCount; ++s) SetPossession(d.characters[c], s, RNnul);
    }
    champions.FindChampionNearestCell = [](int32_t, int32_t, int32_t) -> int32_t { return 0; };
    champions.AdjustSkills = [](int32_t, int32_t, int32_t, int32_t) {};
    champions.DetermineQuickness = [](const Character&, const char*) -> int32_t { return 1; };
    champions.IsCharacterLucky = [](Character&, int32_t, const char*) -> int32_t { return 0; };
    champions.DetermineMastery = [](int32_t, int32_t, const char*) -> int32_t { return 1; };
    champions.DamageCharacter = [](int32_t c, int32_t n, WoundMask, DamageKind) -> int32_t {
      Note("damage " + std::to_string(c) + " " + std::to_string(n));
      return n;
    };
    simulation.WakeUpParty = [] { Note("wake"); };
  }
  // Builds the dungeon and activates the party level's groups (their move
  // timers dropped unless kept).
  void Start(bool keepTimers = false) {
    b().Build();
    ActivateLevelMonsterGroups();
    if (!keepTimers) ResetTimerQueue(&timerQueue), EmptyQueue();
  }
  void EmptyQueue() {
    while (timerQueue.count > 0) DeleteTimer(&timerQueue, timerQueue.timerIndex[0]);
  }
  ActiveGroup* Entry(RN group) { return GetActiveGroup(GetMonsterRecord(group)->GroupIndex()); }
  MonsterRecord* Group(RN group) { return GetMonsterRecord(group); }
  // The AI's working set for a group, as a decision prepares it.
  MonsterWork Work(RN group, int x, int y) {
    MonsterWork w;
    w.x = x;
    w.y = y;
    w.group = group;
    w.record = Group(group);
    w.entry = Entry(group);
    w.typeNumber = w.record->MonsterType();
    w.typeCopy = GetMonsterType(w.typeNumber);
    w.indexOfLastMonster = w.record->IndexOfLastMonster();
    w.horizSize = w.Type().HorizSize();
    w.fear = w.record->FearFactor();
    w.invincible = w.Type().Has(MTF_INVINCIBLE);
    InitTimerRecord(&w.timer);
    SetTimerTimeAndLevel(&w.timer, d.gameTime, 0);
    w.timer.x = static_cast<uint8_t>(x);
    w.timer.y = static_cast<uint8_t>(y);
    w.movePeriod = w.Type().TimePerMove();
    d.aiPartyDistance = static_cast<int16_t>(std::abs(x - d.partyX) + std::abs(y - d.partyY));
    d.aiPartyDirection = static_cast<int16_t>(DirectionTowards(x, y, d.partyX, d.partyY));
    d.aiGroupRN = static_cast<int16_t>(group);
    return w;
  }
  // Runs the due timers tick by tick up to `until`.
  void RunUntil(uint32_t until) {
    while (d.gameTime < until) {
      ++d.gameTime;
      ProcessTimers();
    }
  }
};

// ---- the two-timer scheme and the entry -------------------------------------------------

TEST_F(MonsterTest, ABTimerDueAfterTheAlternateUpdateWaitsAsTheATimerAndComesBack) {
  SetType({.type = 5, .word20 = 15 << 4});
  b().AddLevel({"##########", "#........#", "##########"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 8, 1, 5, 1, DIR_EAST);  // looks away from the party
  Start();
  TimerRecord t;
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, 110, 0);
  t.type = TT_MONSTER_Bgroup;
  t.x = 8;
  t.y = 1;
  QueueMonsterTimer(&t, 104);
  EXPECT_EQ(Timers(), (std::vector<std::string>{"32 104 8,1 6"}));

  // At 104 the A timer animates; the next alternate update is 15 ticks away
  // (the party is far), so the B timer is queued at 110 again.
  d.gameTime = 103;
  RunUntil(104);
  EXPECT_EQ(Timers(), (std::vector<std::string>{"37 110 8,1 9"}));
  (void)g;
}

TEST_F(MonsterTest, DirectCallsBecomeReactionTimersFreezingSlidesThemAndOffLevelGroupsWait) {
  SetType({.type = 5, .timePerMove = 12});
  SetType({.type = 6, .flags = MTF_INVINCIBLE, .timePerMove = 12});
  b().AddLevel({"########", "#......#", "########"});
  b().AddLevel({"###", "#.#", "###"});
  b().AddLevel({"###", "#.#", "###"});
  for (int l = 0; l < 3; ++l) b().Level(l).monsterTypes = {5, 6};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 5, 1, 5);
  const RN far = b().Group(2, 1, 1, 5);
  b().Group(0, 3, 1, 6);
  (void)far;
  Start();
  Entry(g)->moveStamp = static_cast<uint8_t>(d.gameTime - 1);
  struct Case {
    int timeFunc;
    std::string timer;
  } cases[] = {{-1, "31 101 5,1 0"}, {-2, "30 102 5,1 0"}, {-3, "29 102 5,1 0"}};
  for (const Case& c : cases) {
    EmptyQueue();
    MonsterAI(5, 1, c.timeFunc, 0);
    EXPECT_EQ(Timers(), std::vector<std::string>{c.timer}) << c.timeFunc;
  }

  // While the party freezes the monsters, an ordinary group's timer slides by
  // four ticks; an invincible group decides as usual.
  EmptyQueue();
  d.party.monsterFreezeCount = 3;
  MonsterAI(5, 1, TT_MONSTER_Bgroup, 7);
  EXPECT_EQ(Timers(), std::vector<std::string>{"37 104 5,1 7"});
  EmptyQueue();
  MonsterAI(3, 1, TT_MONSTER_Bgroup, 0);
  EXPECT_EQ(CountType(TT_MONSTER_Bgroup) + CountType(TT_MONSTER_Agrpup) + CountType(TT_MONSTER_B0), 1);
  EXPECT_FALSE(HasTimer("37 104 3,1 0"));
  d.party.monsterFreezeCount = 0;

  // Two levels away: max(16 x 2, 2 x 12) ticks; a member-1 timer there is dropped.
  EmptyQueue();
  SetCurrentLevel(2);
  MonsterAI(1, 1, TT_MONSTER_Bgroup, 0);
  MonsterAI(1, 1, TT_MONSTER_B1, 0);
  SetCurrentLevel(0);
  EXPECT_EQ(Timers(), std::vector<std::string>{"37 132 1,1 0"});
  EXPECT_STREQ(MonsterTimerName(29), "29");
  EXPECT_STREQ(MonsterTimerName(TT_MONSTER_B2), "TT_MONSTER_B2");
}

TEST_F(MonsterTest, TheLevelFilterRunsForTimersWithinItsRangeOnlyAndIsLookedUpAgainForEachGame) {
  SetType({.type = 5});
  b().AddLevel(12, 12);
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_NORTH);
  const RN script = b().Actuator(0, 11, 11, ACTUATOR_DSA);
  b().Group(0, 4, 5, 5, 1, DIR_SOUTH);  // 3 east and 4 south of the party: 9 + 16 = 25
  b().Group(0, 5, 5, 5, 1, DIR_SOUTH);  // 4 and 4: 32
  Start();
  ASSERT_TRUE(OpenKeyedRecordStore());
  const int32_t packed = static_cast<int32_t>(PackLocation(0, 11, 11, 0)) | 5 << 19;
  ASSERT_TRUE(StoreKeyedRecord(KEY_MONSTER_AI_FILTER | 1 << 8, &packed, 1));
  ResetMonsterAIFilterCache();
  static int runs;
  static std::vector<int32_t> counts;
  runs = 0;
  counts.clear();
  // The filters go through the machine's slot, which sets its busy flag.
  scripts.RunMonsterAIFilter = [](RN, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, DSALocalVariables*) {
    ++runs;
    counts.push_back(currentFilterParameters->word[0]);
  };
  MonsterAI(4, 5, TT_MONSTER_Bgroup, 0);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(counts, (std::vector<int32_t>{7, 9}));
  EXPECT_EQ(GetMonsterAIFilter(0).actuator, script);
  MonsterAI(5, 5, TT_MONSTER_Bgroup, 0);
  MonsterAI(4, 5, -1, 0);  // direct calls never run it
  EXPECT_EQ(runs, 2);
  // A game read afresh looks its filters up again.
  ResetTimerQueue(&timerQueue);
  EXPECT_EQ(monsterAIFilterCache[0].state, kFilterNotLookedUp);
}

// ---- perception and moves ------------------------------------------------------------------

TEST_F(MonsterTest, SightPassesOpenFalseWallsAndDoorsButNotClosedWallsOrTheDark) {
  b().AddLevel({"#######", "#..i..#", "#..F..#", "#..d..#", "#.....#", "#######"});
  b().Party(0, 3, 4);
  b().Build();
  struct Case {
    int x1, y1, x2, y2, want;
  } cases[] = {
      {1, 1, 5, 1, 4},  // through the open (invisible) false wall
      {1, 2, 5, 2, 0},  // the closed false wall
      {1, 3, 5, 3, 4},  // a closed door does not stop sight
      {1, 1, 1, 2, 1},  // neighbours
      {1, 1, 4, 4, 6},  // a diagonal through open squares
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasLineOfSight(c.x1, c.y1, c.x2, c.y2, LineOfSightTest), c.want)
        << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;

  // Sight 3 at darkness 5 reaches the neighbours only.
  MonsterType t{};
  StoreWord(t.bytes + 2, MTF_SEES_ALL);
  StoreWord(t.bytes + 14, 3);
  MonsterWork w;
  w.typeCopy = t;
  w.entry = &w.scratch;
  d.lightPaletteIndex = 10;
  d.aiPartyDistance = 2;
  EXPECT_EQ(GroupSeesParty(w, -1, 3, 2), 0);
  d.aiPartyDistance = 1;
  EXPECT_EQ(GroupSeesParty(w, -1, 3, 3), 1);
  StoreWord(w.typeCopy.bytes + 2, MTF_SEES_ALL | MTF_SEES_IN_DARK);
  d.aiPartyDistance = 2;
  EXPECT_EQ(GroupSeesParty(w, -1, 3, 2), 2);
}

TEST_F(MonsterTest, PossibleMoveRefusesEachObstacleAndSaysWhy) {
  SetType({.type = 5});
  SetType({.type = 6, .flags = MTF_LEVITATING | MTF_NON_MATERIAL});
  SetType({.type = 7, .flags = MTF_INVINCIBLE});
  SetType({.type = 8, .timePerMove = 255});
  // Row 1 from (1,1) east: the target of each case is its own column's square.
  b().AddLevel({"###########", "#.#<Ov.Fdf#", "#.........#", "###########"});
  b().Level(0).monsterTypes = {5, 6, 7, 8};
  b().Party(0, 1, 2);
  b().Group(0, 5, 2, 5);
  b().Cloud(0, 7, 2, 50);
  b().Build();
  SetCurrentLevel(0);
  struct Case {
    const char* what;
    int type, x, y, dir;
    bool permission, want;
    int byMap, byParty, byDoor;
  } cases[] = {
      {"stone", 5, 1, 1, DIR_EAST, true, false, 1, 0, 0},
      {"the level's edge", 5, 1, 1, DIR_NORTH, true, false, 1, 0, 0},
      {"stairs", 5, 3, 2, DIR_NORTH, true, false, 1, 0, 0},
      {"an open pit", 5, 4, 2, DIR_NORTH, true, false, 1, 0, 0},
      {"an open pit, levitating", 6, 4, 2, DIR_NORTH, false, true, 0, 0, 0},
      {"an open pit from the side", 5, 5, 1, DIR_WEST, true, false, 1, 0, 0},
      {"a held pit with leave", 5, 5, 2, DIR_NORTH, true, true, 0, 0, 0},
      {"a held pit without leave", 5, 5, 2, DIR_NORTH, false, false, 1, 0, 0},
      {"a closed false wall", 5, 7, 2, DIR_NORTH, true, false, 1, 0, 0},
      {"a closed door", 5, 8, 2, DIR_NORTH, true, false, 0, 0, 1},
      {"a closed door, non-material", 6, 8, 2, DIR_NORTH, true, true, 0, 0, 0},
      {"a false wall held open, with leave", 5, 9, 2, DIR_NORTH, true, true, 0, 0, 0},
      {"a false wall held open, without leave", 5, 9, 2, DIR_NORTH, false, false, 1, 0, 0},
      {"the party", 5, 2, 2, DIR_WEST, true, false, 0, 1, 0},
      {"another group", 5, 4, 2, DIR_EAST, true, false, 0, 0, 0},
      {"a cage, invincible", 7, 6, 2, DIR_EAST, true, false, 0, 0, 0},
      {"a cage, ordinary", 5, 6, 2, DIR_EAST, true, true, 0, 0, 0},
      {"never moves", 8, 2, 2, DIR_EAST, true, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    d.aiTriedDirections = 0;
    d.aiCageCount = 0;
    d.aiMoveBlockedByMap = 0;
    d.aiGroupRN = static_cast<int16_t>(RNnul);
    const bool got = PossibleMove(TypeOf(c.type), c.x, c.y, c.dir, c.permission);
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_TRUE(DirectionFlag(d.aiTriedDirections, c.dir)) << c.what;
    if (c.type != 8) {
      EXPECT_EQ(d.aiMoveBlockedByMap, c.byMap) << c.what;
      EXPECT_EQ(d.aiMoveBlockedByParty, c.byParty) << c.what;
      EXPECT_EQ(d.aiMoveBlockedByDoor, c.byDoor) << c.what;
    }
  }
  d.aiCageCount = 0;
  PossibleMove(TypeOf(7), 6, 2, DIR_EAST, true);
  EXPECT_EQ(d.aiCageCount, 1);
  EXPECT_TRUE(DirectionFlag(d.aiCagedDirections, DIR_EAST));
  PossibleMove(TypeOf(5), 4, 2, DIR_EAST, true);
  EXPECT_EQ(static_cast<RN>(d.aiBlockingGroup), FindMonsterGroup(5, 2));
  SetMonsterBlockedDirections(1 << DIR_SOUTH);
  EXPECT_FALSE(PossibleMove(TypeOf(5), 2, 1, DIR_SOUTH, true));
  SetMonsterBlockedDirections(0);
  EXPECT_TRUE(PossibleMove(TypeOf(5), 2, 1, DIR_SOUTH, true));
}

TEST_F(MonsterTest, AFleeingGroupStopsWhenItsCountRunsOutAndAPairTurnsOncePerTick) {
  SetType({.type = 5, .flags = 1});
  b().AddLevel({"#######", "#.....#", "#######"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 5, 1, 5, 2, DIR_EAST);  // looks away
  Start();
  Group(g)->SetFearFactor(5);
  Entry(g)->fleeCount = 1;
  MonsterAI(5, 1, TT_MONSTER_Bgroup, 0);
  EXPECT_EQ(Group(g)->FearFactor(), 0);
  EXPECT_EQ(Entry(g)->fleeCount, 0);
  EXPECT_EQ(CountType(TT_MONSTER_Bgroup) + CountType(TT_MONSTER_Agrpup), 1);

  ++d.gameTime;
  MonsterWork w = Work(g, 5, 1);
  Entry(g)->facings = 0;
  TurnGroupMember(w, DIR_EAST, 0, true);
  EXPECT_EQ(Entry(g)->facings, 0x05);  // both members east
  TurnGroupMember(w, DIR_SOUTH, 1, true);
  EXPECT_EQ(Entry(g)->facings, 0x05);  // not again this tick
  ++d.gameTime;
  TurnGroupMember(w, DIR_SOUTH, 1, true);
  EXPECT_EQ(Entry(g)->facings, 0x0a);
  TurnGroupMember(w, DIR_NORTH, 0, false);  // facing away: a quarter turn only
  EXPECT_TRUE((Entry(g)->facings & 3) == DIR_EAST || (Entry(g)->facings & 3) == DIR_WEST);
}

TEST_F(MonsterTest, AGroupTakesTheSquareItCameFromOnlyOneTimeInFour) {
  SetType({.type = 5, .timePerMove = 2});
  b().AddLevel({"#####", "#...#", "#####"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 3, 1, DIR_EAST);
  const RN g = b().Group(0, 2, 1, 5, 1, DIR_EAST);
  Start();
  int back = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    d.RandomNumber = seed * 40503u;
    MonsterWork w = Work(g, 2, 1);
    w.entry->lastX = 1;
    w.entry->lastY = 1;
    w.w54 = 100;  // the move is due
    w.timeFunc = -3;  // a reaction: the party in the way starts no fight
    TryMoveGroup(w, DIR_WEST);
    if (FindMonsterGroup(1, 1) == g) {
      ++back;
      ASSERT_NE(MoveObject(g, 1, 1, 2, 1, nullptr, nullptr), 1);
    }
    EmptyQueue();
  }
  EXPECT_GT(back, 30);
  EXPECT_LT(back, 70);
}

TEST_F(MonsterTest, AHurtGroupFleesHomeAndCalmsDownWhenItsCountRunsOut) {
  // word 20 of 0: the next alternate update is always due at once, which
  // must not be taken again and again within one tick.
  SetType({.type = 5, .timePerMove = 2, .sight = 2});
  b().AddLevel({"##########", "#........#", "##########", "#........#", "##########"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 3, DIR_EAST);  // another hall: never seen
  const RN g = b().Group(0, 4, 1, 5, 1, DIR_EAST);
  Start();
  // Hurt far from home (its home is where it was activated), with the
  // target left beyond the hall's east end.
  ASSERT_EQ(MoveObject(g, 4, 1, 7, 1, nullptr, nullptr), 0);
  QueueMonsterMoveTimer(7, 1);
  Group(g)->SetFearFactor(5);
  Entry(g)->fleeCount = 24;
  Entry(g)->targetX = 9;
  Entry(g)->targetY = 1;
  bool home = false;
  for (int tick = 0; tick < 400 && Group(g)->FearFactor() == 5; ++tick) {
    RunUntil(d.gameTime + 1);
    home = home || FindMonsterGroup(4, 1) == g;
  }
  EXPECT_TRUE(home);
  EXPECT_TRUE(vyrtest::BoxTexts().empty());
  EXPECT_EQ(Group(g)->FearFactor(), 0);
  EXPECT_EQ(CountType(TT_MONSTER_Bgroup) + CountType(TT_MONSTER_Agrpup), 1);
}

// ---- attacks ----------------------------------------------------------------------------------

TEST_F(MonsterTest, ASpitterLaunchesFromTwoSquaresAndBitesOrSpitsWhenAdjacent) {
  SetType({.type = 1, .range = 2});
  b().AddLevel({"######", "#....#", "######"});
  b().Level(0).monsterTypes = {1};
  b().Party(0, 1, 1, DIR_EAST);
  const RN near = b().Group(0, 2, 1, 1, 1, DIR_WEST);
  const RN far = b().Group(0, 3, 1, 1, 1, DIR_WEST);
  AddChampions(1);
  Start();
  static std::vector<int> launched;
  launched.clear();
  champions.LaunchProjectile = [](RN thing, int32_t, int32_t, int32_t, int32_t dir, int32_t, int32_t, int32_t,
                                  int32_t) -> int32_t {
    launched.push_back(thing - RNspell);
    EXPECT_EQ(dir, DIR_WEST);
    return 0;
  };
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    d.RandomNumber = seed;
    MonsterWork w = Work(far, 3, 1);
    EXPECT_EQ(TAG00c9c0(w, 0), 1);
  }
  EXPECT_EQ(launched, std::vector<int>(8, 1));
  launched.clear();
  calls.clear();
  int bites = 0;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    d.RandomNumber = seed * 77;
    MonsterWork w = Work(near, 2, 1);
    const size_t before = launched.size();
    TAG00c9c0(w, 0);
    if (launched.size() == before) ++bites;
  }
  EXPECT_GT(bites, 0);
  EXPECT_LT(bites, 16);
  EXPECT_EQ(launched, std::vector<int>(16 - bites, 1));
}

TEST_F(MonsterTest, TheAttackFilterMayCancelABlowOrNameAThingNobodyLaunches) {
  SetType({.type = 1, .range = 2});
  b().AddLevel({"######", "#....#", "######"});
  b().Level(0).monsterTypes = {1};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 3, 1, 1, 1, DIR_WEST);
  b().Actuator(0, 4, 1, ACTUATOR_DSA);
  AddChampions(1);
  Start();
  d.tablesItem559.monsterTypes[1].bytes[1] = 2;  // sound ordinal
  d.tablesItem559.monsterSoundList[2] = 16;
  ASSERT_TRUE(OpenKeyedRecordStore());
  const int32_t at = static_cast<int32_t>(PackLocation(0, 4, 1, 0));
  ASSERT_TRUE(StoreKeyedRecord(KEY_MONSTER_ATTACK_FILTER, &at, 1));
  static int word, value;
  champions.LaunchProjectile = [](RN, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    Note("launch");
    return 0;
  };
  scripts.RunDSA = [](RN, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t, DSALocalVariables*) {
    SetFilterParameter(word + 1, value);
  };
  struct Case {
    int word, value, result;
    std::vector<std::string> calls;
  } cases[] = {
      {16, 7, 0, {}},  // melee at a target that is no champion: no blow, no sound
      {13, static_cast<int>(RNspell) + 5, 1, {"sound 16 3,1 1"}},  // ranged, nothing launchable
      {7, 9, 1, {"launch", "sound 16 3,1 1"}},  // a position outside the square is not used
  };
  for (const Case& c : cases) {
    calls.clear();
    word = c.word;
    value = c.value;
    MonsterWork w = Work(g, 3, 1);
    if (c.word == 16) {
      scripts.RunDSA = [](RN, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t,
                          DSALocalVariables*) {
        SetFilterParameter(15, 0);  // melee
        SetFilterParameter(17, 7);
      };
    } else {
      scripts.RunDSA = [](RN, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t,
                          DSALocalVariables*) {
        SetFilterParameter(15, 1);  // ranged
        SetFilterParameter(word + 1, value);
      };
    }
    EXPECT_EQ(TAG00c9c0(w, 0), c.result) << c.word;
    EXPECT_EQ(calls, c.calls) << c.word;
  }
}

TEST_F(MonsterTest, ABlowDrawsInItsFixedOrderAndTurnsTheChampionTowardTheAttacker) {
  SetType({.type = 5, .attack = 20, .power = 12});
  b().AddLevel({"######", "#....#", "######"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 2, 1, 5, 1, DIR_WEST);
  AddChampions(2);
  Start();
  d.RandomNumber = 0xC0FFEE;
  const int32_t drawn = randomDrawCount;
  const int32_t damage = MonsterHitsCharacter(GetMonsterType(5), 1, true);
  // Pinned: a change of the draws changes every replay.
  EXPECT_EQ(damage, 8);
  EXPECT_EQ(randomDrawCount - drawn, 8);
  EXPECT_EQ(calls, (std::vector<std::string>{"damage 1 8", "sound 10 1,1 2"}));
  EXPECT_EQ(MonsterHitsCharacter(GetMonsterType(5), -1, true), 0);
  EXPECT_EQ(MonsterHitsCharacter(GetMonsterType(5), 2, true), 0);

  // A blow of 5 on a champion whose turn is 3 away: 6, and back toward the east.
  d.characters[0].turnPending = 3;
  for (uint32_t seed = 1; seed < 200; ++seed) {
    d.RandomNumber = seed;
    calls.clear();
    MonsterWork w = Work(g, 2, 1);
    TAG00c9c0(w, 0);
    if (calls.empty() || calls[0] != "damage 0 5") continue;
    EXPECT_EQ(d.characters[0].turnPending, 6);
    EXPECT_EQ(d.characters[0].restoreFacing, DIR_EAST);
    return;
  }
  ADD_FAILURE() << "no blow of 5";
}

TEST_F(MonsterTest, TargetsOutsideTheLivingPartyEndTheAttack) {
  SetType({.type = 5, .flags = MTF_RANDOM_TARGET});
  b().AddLevel({"######", "#....#", "######"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 2, 1, 5, 1, DIR_WEST);
  AddChampions(2);
  d.characters[0].health = 0;
  d.characters[1].health = 0;
  Start();
  MonsterWork w = Work(g, 2, 1);
  EXPECT_EQ(TAG00c9c0(w, 0), 0);  // nobody alive
  EXPECT_EQ(RandomLivingCharacter(), -1);
  d.characters[1].health = 9;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RandomLivingCharacter(), 1);
}

// ---- groups --------------------------------------------------------------------------------

TEST_F(MonsterTest, AThiefFacingTheQuickestStealsNothingButFleesOneTimeInEight) {
  AddChampions(1);
  SetPossession(d.characters[0], 0, static_cast<RN>(0x0400));
  champions.DetermineQuickness = [](const Character&, const char*) -> int32_t { return 100; };
  champions.RemoveCharacterPossession = [](int16_t, int16_t) -> RN {
    ADD_FAILURE() << "nothing is taken";
    return RNnul;
  };
  MonsterRecord group{};
  ActiveGroup entry{};
  int flights = 0;
  for (uint32_t seed = 0; seed < 400; ++seed) {
    d.RandomNumber = seed * 2654435761u;
    const uint32_t start = d.RandomNumber;
    RandomBelow(8);
    RandomBelow(8);
    const bool flees = RandomBelow(8) == 0;
    d.RandomNumber = start;
    group.SetFearFactor(0);
    StealFromCharacter(&group, &entry, 0);
    EXPECT_EQ(group.FearFactor() == 5, flees) << seed;
    if (flees) {
      ++flights;
      EXPECT_GE(entry.fleeCount, 20);
    }
  }
  EXPECT_GT(flights, 25);
  EXPECT_LT(flights, 80);
}

TEST_F(MonsterTest, GeneratedGroupsAreTrimmedToTheirSizeAndTheTableStopsGrowingAt240) {
  SetType({.type = 5, .flags = 1, .baseHealth = 40});
  b().AddLevel({"######", "#....#", "######"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  Start();
  d.RandomNumber = 99;
  const uint32_t seed = d.RandomNumber;
  const RN g = GenerateMonsterGroup(5, 2, 2, DIR_WEST, 4, 1, false, false);
  ASSERT_NE(g, RNnul);
  const MonsterRecord* m = Group(g);
  EXPECT_EQ(m->IndexOfLastMonster(), 1);
  EXPECT_EQ(vyrtest::BoxTexts(), std::vector<std::string>{"Too many monsters of size 2"});
  // The draws: member 1's health, its cell, member 0's health.
  d.RandomNumber = seed;
  const int32_t h1 = 80 + NextRandom() % 11;
  const int32_t cell = Random();
  const int32_t h0 = 80 + NextRandom() % 11;
  EXPECT_EQ(m->HitPoints(1), h1);
  EXPECT_EQ(m->HitPoints(0), h0);
  const int32_t cells = GetMonsterPositions(m, 0, false);
  EXPECT_EQ((cells >> 2) & 3, cell);
  EXPECT_EQ(cells & 3, (cell + 2) & 3);
  EXPECT_TRUE(std::find(calls.begin(), calls.end(), vyrtest::SoundLine(SoundId::kTeleport, {4, 1},
                                                                         SoundMode::kPartyLevel)) != calls.end());
  GenerateMonsterGroup(5, 2, 3, DIR_WEST, 3, 1, false, false);
  EXPECT_EQ(vyrtest::BoxTexts().size(), 1u);  // once a run
  // A playback shows no box, but trims all the same.
  tooManyMonstersWarned = false;
  playback.handle = 7;
  const RN played = GenerateMonsterGroup(5, 2, 3, DIR_WEST, 2, 1, false, false);
  playback.handle = -1;
  EXPECT_EQ(vyrtest::BoxTexts().size(), 1u);
  ASSERT_NE(played, RNnul);
  EXPECT_EQ(Group(played)->IndexOfLastMonster(), 1);
  EXPECT_TRUE(tooManyMonstersWarned == false);
  RemoveObjectFromCell(played, 2, 1, nullptr);

  // Under the party the group waits for its square: made all the same.
  EXPECT_NE(GenerateMonsterGroup(5, 1, 0, DIR_WEST, 1, 1, false, false), RNnul);
  // A type the level does not allow: none.
  EXPECT_EQ(GenerateMonsterGroup(6, 1, 0, DIR_WEST, 2, 1, false, false), RNnul);

  // 240 entries and fewer than six free: no growth, no group.
  ASSERT_TRUE(GrowActiveGroups());
  while (d.activeMonsterCapacity < 240) ASSERT_TRUE(GrowActiveGroups());
  d.activeMonsterCapacity = 240;
  d.activeMonsterCount = 236;
  GrowActiveGroupTable();
  EXPECT_EQ(d.activeMonsterCapacity, 240);
  EXPECT_EQ(GenerateMonsterGroup(5, 1, 0, DIR_WEST, 2, 1, false, false), RNnul);
  d.activeMonsterCapacity = 190;
  d.activeMonsterCount = 186;
  GrowActiveGroupTable();
  EXPECT_EQ(d.activeMonsterCapacity, 240);
}

TEST_F(MonsterTest, RemovingAMemberOfAGroupFightingAsIndividualsRenumbersOnlyItsMembersTimers) {
  SetType({.type = 5, .bravery = 15});
  b().AddLevel({"######", "#....#", "######"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 3, 1, 5, 4, DIR_WEST);
  Start();
  MonsterRecord* m = Group(g);
  m->SetFearFactor(6);
  for (int n = 0; n < 4; ++n) m->SetHitPoints(n, 10 + n);
  for (int type : {38, 39, 40, 41, 25}) {
    TimerRecord t;
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, 120 + type, 0);
    t.type = static_cast<uint8_t>(type);
    t.x = 3;
    t.y = 1;
    AddTimer(&timerQueue, t);
  }
  RemoveGroupMember(Location{0, 3, 1, 0}, 1);
  EXPECT_EQ(m->IndexOfLastMonster(), 2);
  EXPECT_EQ(m->HitPoints(1), 12);
  EXPECT_EQ(m->HitPoints(2), 13);
  EXPECT_TRUE(HasTimer("38 158 3,1 205"));
  EXPECT_TRUE(HasTimer("39 160 3,1 205"));
  EXPECT_TRUE(HasTimer("40 161 3,1 205"));
  EXPECT_TRUE(HasTimer("25 145 3,1 205"));
  EXPECT_EQ(timerQueue.count, 4);

  // A member joins in the lowest free cell; member 0's timer is copied for it.
  AddGroupMember(Location{0, 3, 1, 0}, 0x0f);
  EXPECT_EQ(m->IndexOfLastMonster(), 3);
  EXPECT_EQ(m->HitPoints(3), 10);
  EXPECT_TRUE(HasTimer("41 158 3,1 205"));
  AddGroupMember(Location{0, 3, 1, 0}, 0x0f);  // full
  EXPECT_EQ(m->IndexOfLastMonster(), 3);

  // A lone member in the middle of its square makes room on the mask's first cell.
  RN one = RNnul;
  ASSERT_NE(NewMonsterGroup(one), RNnul);
  MonsterRecord* r = Group(one);
  r->SetMonsterType(5);
  r->SetIndexOfLastMonster(0);
  r->SetHitPoints(0, 7);
  SetGroupIndex(r, 255);
  AddObjectToCell(one, RNeof, 2, 1, nullptr);
  ActivateMonsterGroup(one, 2, 1);
  AddGroupMember(Location{0, 2, 1, 0}, 0x0c);
  EXPECT_EQ(r->IndexOfLastMonster(), 1);
  EXPECT_EQ(GetMonsterPositions(r, 0, false), 2 | 3 << 2);
}

// ---- a chase, tick by tick -------------------------------------------------------------------

// A party of two walks east along the upper hall and round the corner into
// the lower one, leaving its scent trail; the champions' FindScentAt finds
// the trail under a creature that can neither see nor smell the party from
// where it stands. Where the trail has a newer entry the creature follows
// it, not the way to the party; at the trail's newest entry, and off the
// trail, there is nothing to follow.
TEST_F(MonsterTest, ACreatureOnThePartysScentTrailFollowsItTowardTheNewerEntries) {
  SetType({.type = 5, .timePerMove = 4, .range = 1, .sight = 1, .smell = 4});
  b().AddLevel({"#######", "#.....#", "#####.#", "#####.#", "#.....#", "#######"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 1, 4, 5, 1, DIR_WEST);
  AddChampions(2);
  Start();
  champions.FindScentAt = FindScentAt;
  const int route[][2] = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {4, 4}, {3, 4}};
  for (const auto& to : route) {
    d.gameTime += 4;
    ASSERT_EQ(MoveObject(RNparty, d.partyX, d.partyY, to[0], to[1], nullptr, nullptr), 0);
  }
  ASSERT_EQ(d.partyX, 3);
  ASSERT_EQ(d.partyY, 4);
  ASSERT_EQ(d.party.scentCount, 9);

  struct Case {
    int x, y, found, direction;  // direction + 1, or 0 for nothing to follow
  };
  const Case cases[] = {
      {3, 1, 2, 1 + DIR_EAST},   // in the upper hall: on along it, away from the party below
      {5, 2, 5, 1 + DIR_SOUTH},  // in the passage: on toward the lower hall
      {1, 1, 0, 0},              // the start square is not on the trail
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindScentAt(c.x, c.y), c.found) << c.x << "," << c.y;
    MonsterWork w = Work(g, c.x, c.y);
    ASSERT_GT(d.aiPartyDistance, 2);  // beyond the smell of the party itself
    EXPECT_EQ(GroupSmellsParty(w, c.x, c.y), c.direction) << c.x << "," << c.y;
  }
  // The newest entry, where the party stands, has none newer.
  EXPECT_EQ(FindScentAt(3, 4), 9);
}

// A type whose word 20 adds no ticks after a blow: the member's next timer
// still waits for the next tick, so it strikes at most once a tick.
TEST_F(MonsterTest, AMemberWithNoDelayAfterABlowStrikesAtMostOnceATick) {
  SetType({.type = 5, .timePerMove = 4, .range = 1, .sight = 6, .attackTicks = 3, .word20 = 0x0020});
  b().AddLevel({"######", "#....#", "######"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  b().Group(0, 2, 1, 5, 1, DIR_WEST);
  AddChampions(2);
  Start(true);
  int blows = 0, most = 0;
  for (int tick = 0; tick < 60; ++tick) {
    const size_t before = calls.size();
    RunUntil(d.gameTime + 1);
    const int n = static_cast<int>(std::count_if(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                                                 [](const std::string& c) { return c.rfind("damage ", 0) == 0; }));
    blows += n;
    most = std::max(most, n);
  }
  EXPECT_GE(blows, 10);
  EXPECT_EQ(most, 1);
}

TEST_F(MonsterTest, AGroupSeesThePartyHeadsForItClosesInAndFightsAsIndividuals) {
  vyrtest::TempDir dir;
  SetType({.type = 5, .timePerMove = 4, .range = 1, .sight = 6, .attackTicks = 3, .word20 = 0x0021});
  b().AddLevel({"##########", "#........#", "##########"});
  b().Level(0).monsterTypes = {5};
  b().Party(0, 1, 1, DIR_EAST);
  const RN g = b().Group(0, 6, 1, 5, 2, DIR_WEST);
  AddChampions(2);
  Start(true);
  ASSERT_TRUE(SwitchTrace(TRACE_AI, true));
  RunUntil(101);
  EXPECT_EQ(Group(g)->FearFactor(), 7);  // seen: heads for the party
  RunUntil(160);
  SwitchTrace(TRACE_AI, false);
  EXPECT_EQ(FindMonsterGroup(2, 1), g);  // closed in
  EXPECT_EQ(Group(g)->FearFactor(), 6);
  EXPECT_GE(CountType(TT_MONSTER_B0) + CountType(TT_MONSTER_A0), 1);
  EXPECT_GE(CountType(TT_MONSTER_B1) + CountType(TT_MONSTER_A1), 1);
  bool hit = false;
  for (const std::string& c : calls) hit = hit || c.rfind("damage ", 0) == 0;
  EXPECT_TRUE(hit);
  const std::string trace = dir.Read("TRACE000.txt");
  char first[160];
  std::snprintf(first, sizeof first,
                "MonsterAI [0x%04x] 00(06,01)@101 Perform Initial Checks-timeFunc=TT_MONSTER_Bgroup, "
                "timeUntilAlternateUpdate=0\n",
                g);
  EXPECT_EQ(trace.rfind(first, 0), 0u) << trace.substr(0, 200);
  for (const char* line : {"      MAI All memebers of the group are alive\n", "      MAI timeFunc=37.\n",
                           "      MAI Set Fear Factor to 6.  Turn Individuals\n",
                           "Monster AI Entering TAG00c9c0 0(02,01) Unrecognized_Type \n"})
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  EXPECT_STREQ(MonsterTypeName(2), "Giggler");
}

}  // namespace

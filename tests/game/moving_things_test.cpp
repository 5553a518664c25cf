// Moves of the party, items and groups through teleporters, pits and stairs,
// the waiting arrivals, the scent trail and the party helpers.
#include "game/moving_things.h"

#include <memory>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "frame/helpers.h"
#include "game/party_helpers.h"
#include "game/party_moves.h"
#include "game/registration.h"
#include "game/simulation_service.h"
#include "game/timer_queue.h"
#include "game_test.h"
#include "moving_game_test.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace {

using vyrtest::calls;
using vyrtest::Note;

// The queued timers as "type x,y level action" lines, in queue order.
std::vector<std::string> QueuedTimers() {
  std::vector<std::string> out;
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[i]];
    out.push_back(std::to_string(t.type) + " " + std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                  std::to_string(TimerLevel(t)) + " " + std::to_string(t.action));
  }
  return out;
}

class MovingThingsTest : public vyrtest::MovingGameTest {
 protected:
  void SetUp() override {
    MovingGameTest::SetUp();
    gameTables.MonsterTypeFlags = [](int32_t type) -> uint16_t { return type == 9 ? 0x20 : 0; };
    champions.DamageCharacter = [](int32_t c, int32_t n, WoundMask wounds, DamageKind kind) {
      Note(vyrtest::DamageLine(c, n, wounds, kind));
      return 1;
    };
    // Pad messages go to open squares (type 5) in these tests.
    for (int i = 0; i < 8; ++i) d.tablesItem562.roomTypeTimerTypes[i] = 5;
    d.chainRotateKind = -1;
  }
  // Champions as the fixture adds them, rested: stamina 100 of 100.
  void AddChampions(int n) {
    MovingGameTest::AddChampions(n);
    for (int c = 0; c < n; ++c) d.characters[c].stamina = d.characters[c].maxStamina = 100;
  }
  // A constant-pressure pad on (x, y) of level 0 that reacts to the party
  // facing south (value 3), sending to (1, 1).
  RN FacingPad(int x, int y) {
    const RN pad = b().Actuator(0, x, y, 3);
    ActuatorRecord* a = b().Record<ActuatorRecord>(pad);
    a->SetValue(3);
    a->SetAction(3);
    a->SetTargetX(1);
    a->SetTargetY(1);
    return pad;
  }
};

TEST_F(MovingThingsTest, ASelfTeleporterTurnsThePartyAndItsSensorsSeeAStay) {
  b().AddLevel({"#####", "#.T.#", "#####"});
  const RN t = b().Teleporter(0, 2, 1, 0, 2, 1);
  b().Record<TeleporterRecord>(t)->SetAbsoluteFacing(true);
  b().Record<TeleporterRecord>(t)->SetRotation(2);
  FacingPad(2, 1);
  b().Party(0, 2, 1, DIR_NORTH);
  b().Build();
  AddChampions(1);
  timerMergeSwitch = 0;  // both messages stay queued
  EXPECT_EQ(MoveObject(RNparty, 2, 1, 2, 1, nullptr, nullptr), 0);
  EXPECT_EQ(d.partyFacing, DIR_SOUTH);
  EXPECT_EQ(d.characters[0].position, 2);  // turned with the party
  // Off while facing north: Clear; on, now facing south: Set.
  EXPECT_EQ(QueuedTimers(), (std::vector<std::string>{"5 1,1 0 1", "5 1,1 0 0"}));
  EXPECT_EQ(d.party.scentCount, 0);  // a stay leaves no scent

  // Already facing south: nothing moves and no sensor runs.
  FreeTimerQueue(&timerQueue);
  GrowTimerQueue(&timerQueue, 8);
  EXPECT_EQ(MoveObject(RNparty, 2, 1, 2, 1, nullptr, nullptr), 0);
  EXPECT_TRUE(QueuedTimers().empty());
}

TEST_F(MovingThingsTest, TeleportersSendThingsByScopeTurnedAndALoopEndsAfterAThousandPasses) {
  b().AddLevel({"######", "#.T..#", "######"});
  b().AddLevel({"######", "#T..T#", "######"});
  const RN t = b().Teleporter(0, 2, 1, 1, 3, 1);
  b().Record<TeleporterRecord>(t)->SetRotation(1);
  b().Record<TeleporterRecord>(t)->SetScope(TS_OBJECTS_AND_PARTY);
  b().Record<TeleporterRecord>(t)->SetSound(true);
  const RN loopA = b().Teleporter(1, 1, 1, 1, 4, 1);
  const RN loopB = b().Teleporter(1, 4, 1, 1, 1, 1);
  (void)loopA;
  const RN sword = b().Weapon(0, 1, 1, 0, 1);
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();

  // An item: its position turns by the rotation; it lands on level 1.
  EXPECT_EQ(MoveObject(sword, 1, 1, 2, 1, nullptr, nullptr), kMovePlaced);
  EXPECT_EQ(vyrtest::CellChain(1, 3, 1), std::vector<RN>{sword});
  EXPECT_EQ(GetObjectPosition(sword), 2);
  EXPECT_EQ(d.moveResult.level, 1);
  EXPECT_EQ(d.currentLevel, 0);  // the caller's level again

  // The party: sound 17 at the target, turned from east to south, and its
  // level change waits for the game loop.
  EXPECT_EQ(MoveObject(RNparty, 1, 1, 2, 1, nullptr, nullptr), 0);
  EXPECT_EQ(d.partyFacing, DIR_SOUTH);
  EXPECT_EQ(d.pendingPartyLevel, 1);
  EXPECT_EQ(d.partyX, 3);
  EXPECT_EQ(calls, std::vector<std::string>{"sound 17 3,1 0"});

  // Two teleporters sending to each other: the move ends, noted once.
  SetCurrentLevel(1);
  EXPECT_STREQ(InfiniteTeleportationNote(), "");
  EXPECT_EQ(MoveObject(sword, 3, 1, 4, 1, nullptr, nullptr), kMovePlaced);
  EXPECT_EQ(vyrtest::CellChain(1, 4, 1), (std::vector<RN>{loopB, sword}));
  EXPECT_STREQ(InfiniteTeleportationNote(), "Infinite teleportation 1(4,1)");
}

TEST_F(MovingThingsTest, PitsDropThePartyWithDamageOrStaminaAndAClosedOrHeldPitNone) {
  b().AddLevel({"#####", "#.Ov#", "#####"});
  b().AddLevel({"#####", "#...#", "#####"});
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  AddChampions(2);
  d.RandomNumber = 1;
  EXPECT_EQ(MoveObject(RNparty, 1, 1, 2, 1, nullptr, nullptr), 0);
  EXPECT_EQ(d.pendingPartyLevel, 1);
  ASSERT_EQ(calls.size(), 3u);  // two champions hurt, then the sound of the fall
  for (int c = 0; c < 2; ++c) {
    const int amount = std::stoi(calls[c].substr(9));
    EXPECT_GE(amount, 17);
    EXPECT_LE(amount, 22);
    EXPECT_EQ(calls[c].substr(0, 9), "damage " + std::to_string(c) + " ");
    EXPECT_EQ(calls[c].substr(calls[c].size() - 5), " 48 2");
  }
  EXPECT_EQ(calls[2], "sound 6 2,1 0");

  // Moved by its own action: stamina instead of health.
  calls.clear();
  d.pendingPartyLevel = -1;
  d.partyX = 1;
  d.attackMovesObject = 1;
  d.characters[0].load = 100;
  champions.GetMaxLoad = [](int32_t) { return 400; };
  champions.DecrementStamina = [](int32_t c, int32_t n) {
    Note("stamina " + std::to_string(c) + " " + std::to_string(n));
  };
  MoveObject(RNparty, 1, 1, 2, 1, nullptr, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"stamina 0 7", "stamina 1 1"}));
  EXPECT_EQ(d.attackMovesObject, 0);

  // A pit whose bit 0 is set swallows nothing.
  d.pendingPartyLevel = -1;
  MoveObject(RNparty, 2, 1, 3, 1, nullptr, nullptr);
  EXPECT_EQ(d.pendingPartyLevel, -1);
}

TEST_F(MovingThingsTest, AnItemOnStairsLandsOnTheFirstOpenNeighbourOnTheSideFacingBack) {
  b().AddLevel({"#####", "#.<.#", "#####"});
  const RN sword = b().Weapon(0, 1, 1, 0, 2);
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  EXPECT_EQ(MoveObject(sword, 1, 1, 2, 1, nullptr, nullptr), kMovePlaced);
  EXPECT_EQ(vyrtest::CellChain(0, 3, 1), std::vector<RN>{sword});
  EXPECT_EQ(GetObjectPosition(sword), 3);
}

TEST_F(MovingThingsTest, AGroupArrivingOnThePartyWaitsAndTheThirtyFirstWaiterIsFreed) {
  b().AddLevel({"#####", "#...#", "#####"});
  b().Level(0).monsterTypes = {3};
  const RN rats = b().Group(0, 3, 1, 3);
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  SetCurrentLevel(1 - 1);
  EXPECT_EQ(MoveObject(rats, -1, 0, 1, 1, nullptr, nullptr), 1);
  ASSERT_EQ(timerQueue.count, 1);
  const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[0]];
  EXPECT_EQ(t.type, TT_MOVE_GROUP);
  EXPECT_EQ(TimerTime(t), 105u);
  EXPECT_EQ(TimerParam(t), rats);

  // 31 waiters already: the next one without possessions is freed.
  for (int i = 0; i < 30; ++i) QueueGroupArrival(rats, 1, 1, 0, false);
  EXPECT_EQ(timerQueue.count, 31);
  QueueGroupArrival(rats, 1, 1, 0, false);
  EXPECT_EQ(timerQueue.count, 31);
  EXPECT_EQ(GetDBNumber(rats), DB_NONE);
}

TEST_F(MovingThingsTest, TheScentTrailKeepsTwentyFourEntriesAllButTheOldestAtStrengthTwentyFour) {
  b().AddLevel({"##############################", "#............................#",
                "##############################"});
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  AddChampions(1);
  for (int x = 1; x < 28; ++x) {
    d.gameTime += 3;
    MoveObject(RNparty, x, 1, x + 1, 1, nullptr, nullptr);
  }
  const Party& p = d.party;
  ASSERT_EQ(p.scentCount, 24);
  EXPECT_EQ(p.scentPositions[23], MakeScentPosition(28, 1, 0));
  for (int i = 1; i < 24; ++i) EXPECT_EQ(p.scentStrengths[i], 24) << i;
}

TEST_F(MovingThingsTest, DirectionTowardsDrawsOncePerCallAndLeavesTheSecondBest) {
  struct Case {
    int x2, y2, direction, draws;
  };
  // From (5, 5): same column, same row, a cone of its own, two cones.
  const Case cases[] = {{5, 1, DIR_NORTH, 1}, {9, 5, DIR_EAST, 1}, {7, 1, DIR_NORTH, 1}, {8, 8, -1, 1}};
  for (const Case& c : cases) {
    d.RandomNumber = 77;
    const int32_t before = randomDrawCount;
    const int32_t dir = DirectionTowards(5, 5, c.x2, c.y2);
    EXPECT_EQ(randomDrawCount - before, c.draws);
    if (c.direction >= 0) EXPECT_EQ(dir, c.direction);
    else EXPECT_TRUE(dir == DIR_EAST || dir == DIR_SOUTH);
    EXPECT_NE(d.otherDirection, dir);
  }
  // The second best of a same-column pair is east or west.
  d.RandomNumber = 77;
  DirectionTowards(5, 5, 5, 9);
  EXPECT_TRUE(d.otherDirection == DIR_EAST || d.otherDirection == DIR_WEST);
}

TEST_F(MovingThingsTest, MaxLoadAndStaminaFollowTheChampionsState) {
  b().AddLevel({"###", "#.#", "###"});
  b().Party(0, 1, 1);
  b().Build();
  AddChampions(1);
  Character& ch = d.characters[0];
  ch.maxStamina = 100;
  ch.stamina = 25;
  SetAttributeCurrent(ch, ATTR_STRENGTH, 50);
  ch.wounds = 0x10;
  EXPECT_EQ(GetMaxLoad(0), 290);
  ch.stamina = 10;
  DecrementStamina(0, 15);
  EXPECT_EQ(ch.stamina, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"damage 0 2 0 0"});
}

// Damage to the whole party draws one number for each champion, in index
// order, dead ones included; no damage draws nothing.
TEST_F(MovingThingsTest, DamageToThePartyDrawsOncePerChampion) {
  b().AddLevel({"###", "#.#", "###"});
  b().Party(0, 1, 1);
  b().Build();
  AddChampions(3);
  d.characters[1].health = 0;
  d.RandomNumber = 1;
  for (int i = 0; i < 3; ++i) NextRandom();
  const uint32_t afterThree = d.RandomNumber;
  d.RandomNumber = 1;
  EXPECT_EQ(DamageAllCharacters(0, WoundMask::kNone, DamageKind::kDirect), 0);
  EXPECT_EQ(d.RandomNumber, 1u);
  EXPECT_TRUE(calls.empty());
  DamageAllCharacters(20, WoundMask::kNone, DamageKind::kDirect);
  EXPECT_EQ(d.RandomNumber, afterThree);
  ASSERT_EQ(calls.size(), 3u);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(calls[static_cast<size_t>(c)].substr(0, 9), "damage " + std::to_string(c) + " ");
    const int amount = std::stoi(calls[static_cast<size_t>(c)].substr(9));
    EXPECT_GE(amount, 17);
    EXPECT_LE(amount, 22);
  }
}

}  // namespace

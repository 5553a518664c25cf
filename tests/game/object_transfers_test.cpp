// Object transfers as the scripts' MOVE word asks for them: every refusal
// code on a small fixture of its own, the moves that succeed, the timers of
// clouds, missiles and groups that follow what they belong to, and the
// refusals that keep chests and the hand sound.
#include "game/object_transfers.h"

#include <functional>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "dsa/script_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "game/object_events.h"
#include "game/timer_queue.h"
#include "game_test.h"

namespace {

std::vector<int32_t> eventKinds;              // the kinds the event filter saw
std::function<void(int32_t kind)> onEvent;    // what the designer's script does

int32_t Mask(int32_t db) { return 1 << db; }
int32_t At(int32_t level, int32_t x, int32_t y, int32_t position = 0) { return PackLocation(level, x, y, position); }

uint16_t QueueTimer(uint8_t type, int32_t level, int32_t x, int32_t y, uint16_t param) {
  TimerRecord t{};
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, 200, static_cast<uint8_t>(level));
  t.type = type;
  t.x = static_cast<uint8_t>(x);
  t.y = static_cast<uint8_t>(y);
  SetTimerParam(&t, param);
  return AddTimer(&timerQueue, t);
}

//   level 0 (the party's)      level 1
//   x 01234                    .....
//     .....  y 0               .....
//     .S.M.  y 1  S two swords, M a missile
//     ..C..  y 2  C a chest with a rock
//     .c.G.  y 3  c a cloud, G a group carrying a dagger
//     ....F  y 4  F a full chest (8 objects)
class TransferTest : public vyrtest::GameTest {
 protected:
  RN sword = RNnul, sword2 = RNnul, missile = RNnul, chest = RNnul, rock = RNnul, cloud = RNnul, group = RNnul,
     dagger = RNnul, fullChest = RNnul, emptyChest = RNnul, carriedChest = RNnul, lonelyCloud = RNnul,
     doorRN = RNnul, inner = RNnul, shield = RNnul;
  uint16_t cloudTimer = 0, missileTimer = 0;

  void SetUp() override {
    GameTest::SetUp();
    eventKinds.clear();
    onEvent = nullptr;
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 40);
    gameTables.GetObjectType = [](RN) -> int32_t { return 255; };
    gameTables.MonsterTypeFlags = [](int32_t) -> uint16_t { return 0; };
    champions.RemoveCharacterPossession = [](int16_t c, int16_t slot) {
      const RN r = GetPossession(d.characters[c], slot);
      SetPossession(d.characters[c], slot, RNnul);
      return r;
    };
    champions.PlaceCharacterPossession = [](int32_t c, RN r, int32_t slot) { SetPossession(d.characters[c], slot, r); };
    champions.ObjectToCursor = [](RN r, bool) { d.objectInHand = r; };

    b().AddLevel(5, 5);
    b().AddLevel(5, 5);
    sword = b().Weapon(0, 1, 1, 2, 0);
    sword2 = b().Weapon(0, 1, 1, 2, 0);
    missile = b().Missile(0, 3, 1);
    chest = b().Chest(0, 2, 2);
    rock = b().Carry(chest, DB_MISC);
    inner = b().Carry(chest, DB_CHEST);
    cloud = b().Cloud(0, 1, 3, 3);
    lonelyCloud = b().Cloud(0, 0, 0, 3);
    group = b().Group(0, 3, 3, 4);
    dagger = b().Carry(group, DB_WEAPON);
    fullChest = b().Chest(0, 4, 4);
    for (int i = 0; i < 8; ++i) b().Carry(fullChest, DB_MISC);
    emptyChest = b().Chest(0, 0, 4);
    carriedChest = b().Chest(0, 0, 3);
    shield = b().Clothing(0, 0, 2, 1);
    doorRN = b().Door(0, 4, 0);
    b().Level(0).monsterTypes = {4};
    b().Level(1).monsterTypes = {4};
    b().Party(0, 0, 1, 1);
    b().Build();
    RemoveObjectFromCell(carriedChest, 0, 3, nullptr);
    RemoveObjectFromCell(shield, 0, 2, nullptr);
    d.characterCount = 2;
    for (int c = 0; c < 2; ++c) {
      d.characters[c] = Character{};
      d.characters[c].health = 40;
      for (int s = 0; s < kPossessionCount; ++s) SetPossession(d.characters[c], s, RNnul);
    }
    SetPossession(d.characters[0], 13, carriedChest);
    SetPossession(d.characters[1], 0, shield);
    d.leader = 0;
    d.objectInHand = RNnul;
    // A weapon of type 2 may go into the hands and the backpack, not on the head.
    d.tablesItem559.objectInfo[23 + 2].allowedSlots = 0x0401;
    d.tablesItem562.slotMasks[0] = 0x0001;
    d.tablesItem562.slotMasks[2] = 0x0002;
    d.tablesItem562.slotMasks[14] = 0x0400;
    cloudTimer = QueueTimer(TT_CLOUD, 0, 1, 3, cloud);
    TimerRecord m{};
    InitTimerRecord(&m);
    SetTimerTimeAndLevel(&m, 150, 0);
    m.type = TT_MISSILE;
    SetTimerWord6(&m, missile);
    SetTimerParam(&m, static_cast<uint16_t>(3 | 1 << 5 | 2 << 10 | 4 << 12));  // x 3, y 1, east, step 4
    missileTimer = AddTimer(&timerQueue, m);
    GetMissileRecord(missile)->SetTimerIndex(missileTimer);
  }
  void TearDown() override {
    ClearKeyedRecordStore();
    GameTest::TearDown();
  }
  // The object-event filter on (4, 4) of level 1, which notes every kind and
  // runs the test's script.
  void PlaceEventFilter() {
    ASSERT_TRUE(OpenKeyedRecordStore());
    SetCurrentLevel(1);
    const int32_t where = At(1, 4, 4);
    ASSERT_TRUE(StoreKeyedRecord(KEY_OBJECT_EVENT_FILTER, &where, 1));
    scripts.RunDSA = [](RN, const TimerRecord*, int32_t, int32_t, int32_t, int32_t, int32_t, DSALocalVariables*) {
      eventKinds.push_back(GetFilterParameter(2));
      if (onEvent) onEvent(GetFilterParameter(2));
    };
  }
  std::vector<RN> Cell(int level, int x, int y) { return vyrtest::CellChain(level, x, y); }
};

struct Refusal {
  const char* what;
  int32_t args[10];
  int32_t code;
  bool handHoldsSword;
};

// Every refusal leaves everything as it was.
TEST_F(TransferTest, EachRefusalHasItsCodeAndChangesNothing) {
  const int32_t S = TK_SQUARE, H = TK_HAND, G = TK_GROUP, P = TK_SLOT, C = TK_CHEST;
  const int32_t weapons = Mask(DB_WEAPON), all = 0xffff;
  const Refusal cases[] = {
      {"source kind", {9, 0, 0, 0, 0, H, 0, 0, 0, 0}, 1, false},
      {"empty hand", {H, 0, 0, 0, 0, S, 0, 0, At(0, 2, 0), 0}, 2, false},
      {"champion", {P, 0, 2, 0, 0, H, 0, 0, 0, 0}, 3, false},
      {"slot", {P, 0, 0, 30, 0, H, 0, 0, 0, 0}, 4, false},
      {"empty slot", {P, 0, 0, 1, 0, H, 0, 0, 0, 0}, 5, false},
      {"square outside", {S, all, 15, At(0, 7, 1), 0, H, 0, 0, 0, 0}, 6, false},
      {"nothing matches", {S, Mask(DB_POTION), 15, At(0, 1, 1), 0, H, 0, 0, 0, 0}, 7, false},
      {"skipped past all", {S, weapons, 15, At(0, 1, 1), 2, H, 0, 0, 0, 0}, 7, false},
      {"group name", {G, all, 0, 0, 0, H, 0, 0, 0, 0}, 8, false},
      {"not a group", {G, all, 0, sword, 0, H, 0, 0, 0, 0}, 9, false},
      {"group holds none", {G, Mask(DB_POTION), 0, group, 0, H, 0, 0, 0, 0}, 10, false},
      {"chest name", {C, all, 0, 0xfff0, 0, H, 0, 0, 0, 0}, 11, false},
      {"not a chest", {C, all, 0, group, 0, H, 0, 0, 0, 0}, 12, false},
      {"chest holds none", {C, all, 0, emptyChest, 0, H, 0, 0, 0, 0}, 13, false},
      {"carried chest", {C, all, 0, carriedChest, 0, H, 0, 0, 0, 0}, 14, false},
      {"cloud without timer", {S, all, 15, At(0, 0, 0), 0, S, 0, 0, At(0, 2, 0), 0}, 16, false},
      {"destination kind", {H, 0, 0, 0, 0, 9, 0, 0, 0, 0}, -1, true},
      {"cloud into a slot", {S, Mask(DB_CLOUD), 15, At(0, 1, 3), 0, P, 0, 0, 1, 0}, -15, false},
      {"destination champion", {H, 0, 0, 0, 0, P, 0, 5, 1, 0}, -2, true},
      {"destination slot", {H, 0, 0, 0, 0, P, 0, 0, 31, 0}, -3, true},
      {"occupied slot", {H, 0, 0, 0, 0, P, 0, 0, 13, 0}, -4, true},
      {"slot refuses the object", {H, 0, 0, 0, 0, P, 0, 0, 2, 0}, -5, true},
      {"hand full", {S, weapons, 15, At(0, 1, 1), 0, H, 0, 0, 0, 0}, -6, true},
      {"square outside", {H, 0, 0, 0, 0, S, 0, 0, At(2, 0, 0), 0}, -7, true},
      {"square with dstD", {H, 0, 0, 0, 0, S, 0, 0, At(0, 2, 0), 1}, -8, true},
      {"chest name", {H, 0, 0, 0, 0, C, 0, 0, 0, 0}, -9, true},
      {"not a chest", {H, 0, 0, 0, 0, C, 0, 0, sword2, 0}, -10, true},
      {"chest with dstD", {H, 0, 0, 0, 0, C, 0, 0, chest, 1}, -8, true},
      {"carried chest", {H, 0, 0, 0, 0, C, 0, 0, carriedChest, 0}, -11, true},
      {"full chest", {H, 0, 0, 0, 0, C, 0, 0, fullChest, 0}, -12, true},
      {"group name", {H, 0, 0, 0, 0, G, 0, 0, 0, 0}, -13, true},
      {"cloud to a group", {S, Mask(DB_CLOUD), 15, At(0, 1, 3), 0, G, 0, 0, group, 0}, -15, false},
      {"not a group", {H, 0, 0, 0, 0, G, 0, 0, chest, 0}, -14, true},
      {"group with dstD", {H, 0, 0, 0, 0, G, 0, 0, group, 1}, -8, true},
      // Only items go into the hand, chests and group possessions; a chest
      // never into itself or into a chest it holds.
      {"door into the hand", {S, Mask(DB_DOOR), 15, At(0, 4, 0), 0, H, 0, 0, 0, 0}, kTransferNotAnItem, false},
      {"missile into a chest", {S, Mask(DB_MISSILE), 15, At(0, 3, 1), 0, C, 0, 0, chest, 0}, kTransferNotAnItem,
       false},
      {"group into a group", {S, Mask(DB_MONSTER), 15, At(0, 3, 3), 0, G, 0, 0, group, 0}, kTransferNotAnItem, false},
      {"chest into itself", {S, Mask(DB_CHEST), 15, At(0, 2, 2), 0, C, 0, 0, chest, 0}, kTransferChestInItself,
       false},
      {"chest into its own chest", {S, Mask(DB_CHEST), 15, At(0, 2, 2), 0, C, 0, 0, inner, 0},
       kTransferChestInItself, false},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    d.objectInHand = c.handHoldsSword ? sword2 : RNnul;
    if (c.code == -6) d.objectInHand = rock;
    const uint32_t seed = d.RandomNumber;
    const int32_t* a = c.args;
    EXPECT_EQ(TransferObject(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]), c.code);
    EXPECT_EQ(d.RandomNumber, seed);
    EXPECT_EQ(Cell(0, 1, 1), (std::vector<RN>{sword, sword2}));
    EXPECT_EQ(vyrtest::ChainFrom(GetChestRecord(chest)->Contents()), (std::vector<RN>{rock, inner}));
    EXPECT_EQ(GetPossession(d.characters[0], 13), carriedChest);
  }
  EXPECT_EQ(vyrtest::CheckCellObjects(), "");
  for (const std::string& box : vyrtest::BoxTexts()) ADD_FAILURE() << box;
}

TEST_F(TransferTest, MovesBetweenSquaresHandsSlotsChestsAndGroups) {
  // The second matching sword of the square into the hand.
  EXPECT_EQ(TransferObject(TK_SQUARE, Mask(DB_WEAPON), -1, At(0, 1, 1, 0), 1, TK_HAND, 0, 0, 0, 0), 0);
  EXPECT_EQ(d.objectInHand, sword2);
  EXPECT_EQ(Cell(0, 1, 1), std::vector<RN>{sword});
  // From the hand into a chest, as its first content.
  EXPECT_EQ(TransferObject(TK_HAND, 0, 0, 0, 0, TK_CHEST, 0, 0, chest, 0), 0);
  EXPECT_EQ(d.objectInHand, RNnul);
  EXPECT_EQ(vyrtest::ChainFrom(GetChestRecord(chest)->Contents()), (std::vector<RN>{sword2, rock, inner}));
  // The chest's misc object into the hand.
  EXPECT_EQ(TransferObject(TK_CHEST, Mask(DB_MISC), 0, chest, 0, TK_HAND, 0, 0, 0, 0), 0);
  EXPECT_EQ(d.objectInHand, rock);
  EXPECT_EQ(vyrtest::ChainFrom(GetChestRecord(chest)->Contents()), (std::vector<RN>{sword2, inner}));
  // The group's dagger to a square of level 1, at one of two positions.
  d.RandomNumber = 77;
  const uint32_t seed = d.RandomNumber;
  RandomBelow(2);
  const int32_t pick = RandomBelow(2);
  const uint32_t afterTwo = d.RandomNumber;
  d.RandomNumber = seed;
  EXPECT_EQ(TransferObject(TK_GROUP, Mask(DB_WEAPON), 0, group, 0, TK_SQUARE, 0, 0b1010, At(1, 2, 2), 0), 0);
  EXPECT_EQ(d.RandomNumber, afterTwo);  // one draw to check, one to do
  EXPECT_EQ(GetMonsterRecord(group)->Possessions(), RNeof);
  EXPECT_EQ(Cell(1, 2, 2), std::vector<RN>{dagger});
  EXPECT_EQ(GetObjectPosition(dagger), pick == 0 ? 1 : 3);
  EXPECT_EQ(d.currentLevel, 0);
  // A slot's object to a slot: a hand of champion 1 to champion 0's hand.
  EXPECT_EQ(TransferObject(TK_SLOT, 0, 1, 0, 0, TK_SLOT, 0, 0, 0, 0), -5);  // a clothing may not go there
  d.tablesItem559.objectInfo[69 + 1].allowedSlots = 0x0001;
  EXPECT_EQ(TransferObject(TK_SLOT, 0, 1, 0, 0, TK_SLOT, 0, 0, 0, 0), 0);
  EXPECT_EQ(GetPossession(d.characters[0], 0), shield);
  EXPECT_EQ(GetPossession(d.characters[1], 0), RNnul);
  // Into a group's possessions.
  EXPECT_EQ(TransferObject(TK_SQUARE, Mask(DB_WEAPON), 15, At(0, 1, 1), 0, TK_GROUP, 0, 0, group, 0), 0);
  EXPECT_EQ(GetMonsterRecord(group)->Possessions(), sword);
  EXPECT_TRUE(Cell(0, 1, 1).empty());
  EXPECT_EQ(vyrtest::CheckCellObjects(), "");
}

TEST_F(TransferTest, CloudsAndMissilesTakeTheirTimersAlong) {
  EXPECT_EQ(TransferObject(TK_SQUARE, Mask(DB_CLOUD), 15, At(0, 1, 3), 0, TK_SQUARE, 0, 0, At(1, 4, 2, 2), 0), 0);
  EXPECT_EQ(Cell(1, 4, 2), std::vector<RN>{cloud});
  const TimerRecord& c = timerQueue.timers[cloudTimer];
  EXPECT_EQ(c.x, 4);
  EXPECT_EQ(c.y, 2);
  EXPECT_EQ(TimerLevel(c), 1);
  EXPECT_EQ(TimerTime(c), 200u);
  EXPECT_EQ(TimerParam(c), cloud);

  EXPECT_EQ(TransferObject(TK_SQUARE, Mask(DB_MISSILE), 15, At(0, 3, 1), 0, TK_SQUARE, 0, 0, At(1, 1, 4, 1), 0), 0);
  EXPECT_EQ(Cell(1, 1, 4), std::vector<RN>{missile});
  EXPECT_EQ(GetObjectPosition(missile), 1);
  const TimerRecord& m = timerQueue.timers[missileTimer];
  EXPECT_EQ(TimerParam(m), 1 | 4 << 5 | 2 << 10 | 4 << 12);  // direction and step kept
  EXPECT_EQ(TimerLevel(m), 1);
  EXPECT_EQ(TimerWord6(m), missile);
  EXPECT_EQ(vyrtest::CheckCellObjects(), "");
}

// A group moved within the party's level keeps the monster timers of its
// square pointed at it; one moved off the level keeps its members' cells.
TEST_F(TransferTest, GroupsKeepTheirTimersOnThePartysLevelAndTheirCellsOffIt) {
  ActivateMonsterGroup(group, 3, 3);
  const uint16_t own = QueueTimer(TT_MONSTER_A0, 0, 3, 3, 0);
  const uint16_t sound = QueueTimer(TT_SOUND, 0, 3, 3, 0);
  const uint16_t other = QueueTimer(TT_MONSTER_B0, 1, 3, 3, 0);
  EXPECT_EQ(TransferObject(TK_SQUARE, Mask(DB_MONSTER), 15, At(0, 3, 3), 0, TK_SQUARE, 0, 0, At(0, 3, 4), 0), 0);
  EXPECT_EQ(FindMonsterGroup(3, 4), group);
  EXPECT_EQ(timerQueue.timers[own].y, 4);
  EXPECT_EQ(timerQueue.timers[sound].y, 3);
  EXPECT_EQ(timerQueue.timers[other].y, 3);

  EXPECT_EQ(TransferObject(TK_SQUARE, Mask(DB_MONSTER), 15, At(0, 3, 4), 0, TK_SQUARE, 0, 0, At(1, 0, 0), 0), 0);
  EXPECT_EQ(FindMonsterGroupOnLevel(1, 0, 0), group);
  EXPECT_EQ(GetMonsterRecord(group)->GroupIndex(), 216);
  // It left the active groups, and its timers on the party's level are gone.
  EXPECT_EQ(d.activeMonsterCount, 0);
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    const TimerRecord& r = timerQueue.timers[timerQueue.timerIndex[i]];
    EXPECT_FALSE(r.type >= TT_29 && r.type <= TT_MONSTER_B3 && TimerLevel(r) == 0) << int{r.type};
  }
  EXPECT_NE(FindTimerInHeap(&timerQueue, sound), -1);
  EXPECT_NE(FindTimerInHeap(&timerQueue, other), -1);
  EXPECT_EQ(vyrtest::CheckCellObjects(), "");
}

TEST_F(TransferTest, ScanFindsWhatThePartyCarriesInChestsWithinChests) {
  EXPECT_TRUE(ScanCharacterPossessions(carriedChest));
  EXPECT_TRUE(ScanCharacterPossessions(shield));
  EXPECT_FALSE(ScanCharacterPossessions(chest));
  EXPECT_FALSE(ScanCharacterPossessions(inner));
  d.objectInHand = chest;
  EXPECT_TRUE(ScanCharacterPossessions(inner));
  EXPECT_TRUE(ScanCharacterPossessions(rock));
}

// The events about the hand run the designer's script between the checks
// and the move: what the script changes is checked again, so that a move
// the script spoilt is refused, never a stop of the program.
TEST_F(TransferTest, AScriptThatSpoilsTheMoveDuringItsEventGetsARefusal) {
  PlaceEventFilter();
  RN filter = RNnul;
  ASSERT_NE(NewRecord(DatabaseTable, filter, DB_ACTUATOR, false), RNnul);
  GetActuatorRecord(filter)->SetType(ACTUATOR_DSA);
  SetCurrentLevel(1);
  AddObjectToCell(filter, RNeof, 4, 4, nullptr);
  SetCurrentLevel(0);

  d.objectInHand = sword2;
  RemoveObjectFromCell(sword2, 1, 1, nullptr);
  // The script fills the chest while the sword leaves the hand.
  onEvent = [this](int32_t kind) {
    if (kind != OE_TRANSFER_FROM_HAND) return;
    for (int i = 0; i < 6; ++i) {
      RN extra = RNnul;
      ASSERT_NE(NewRecord(DatabaseTable, extra, DB_MISC, false), RNnul);
      ChestRecord* c = GetChestRecord(chest);
      StoreWord(GetRecordAddress(extra), c->Contents());
      c->SetContents(extra);
    }
  };
  EXPECT_EQ(TransferObject(TK_HAND, 0, 0, 0, 0, TK_CHEST, 0, 0, chest, 0), -12);
  EXPECT_EQ(d.objectInHand, sword2);
  EXPECT_EQ(eventKinds, std::vector<int32_t>{OE_TRANSFER_FROM_HAND});
  // The script takes the object out of the hand itself.
  onEvent = [](int32_t) { d.objectInHand = RNnul; };
  EXPECT_EQ(TransferObject(TK_HAND, 0, 0, 0, 0, TK_SQUARE, 0, 0, At(0, 2, 0), 0), 2);
  EXPECT_TRUE(Cell(0, 2, 0).empty());
  // A move into the hand is told to the script before it is made.
  eventKinds.clear();
  onEvent = nullptr;
  EXPECT_EQ(TransferObject(TK_SQUARE, Mask(DB_WEAPON), 15, At(0, 1, 1), 0, TK_HAND, 0, 0, 0, 0), 0);
  EXPECT_EQ(d.objectInHand, sword);
  EXPECT_EQ(eventKinds, std::vector<int32_t>{OE_TRANSFER_TO_HAND});
  for (const std::string& box : vyrtest::BoxTexts()) ADD_FAILURE() << box;
}

}  // namespace

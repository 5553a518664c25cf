// Active monster groups.

#include <cstring>
#include <set>
#include <vector>

#include "champions/champion_service.h"
#include "dungeon/level_fixture.h"
#include "frame/helpers.h"
#include "game/timer_queue.h"
#include "game/simulation_service.h"

namespace vyrtest {
namespace {

// The offset counts bytes from the start of the type's raw data, and StoreWord puts both bytes of
// the value there, so a test sets packed fields without naming them.
void SetTypeWord(int32_t type, int32_t offset, uint16_t value) {
  StoreWord(d.tablesItem559.monsterTypes[type].bytes + offset, value);
}

// Filled by the hooks that SetUp installs and emptied there before each test, so a test sees only
// the timers of its own calls.
std::vector<TimerRecord> queued;
std::vector<std::pair<int32_t, int32_t>> timerDeletions;

class ActiveGroupTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    queued.clear();
    timerDeletions.clear();
    simulation.QueueTimer = [](const TimerRecord& r) { queued.push_back(r); };
    simulation.DeleteMonsterTimersAt = [](int32_t x, int32_t y) { timerDeletions.emplace_back(x, y); };
  }
};

TEST_F(ActiveGroupTest, ActivationAndDeactivationRoundTrip) {
  b().AddLevel(5, 5);
  const RN fearful = b().Group(0, 1, 2, 3, 3, DIR_SOUTH);
  const RN calm = b().Group(0, 3, 3, 4, 1, DIR_EAST);
  // The two fear factors lie on either side of a limit: 6 ends as 0, while 3 survives the round
  // trip. The level activation test shows 5 being cleared as well, already on activation.
  b().Record<MonsterRecord>(fearful)->SetFearFactor(6);
  b().Record<MonsterRecord>(calm)->SetFearFactor(3);
  b().Build();
  d.gameTime = 0x1234;
  MonsterRecord* m = GetMonsterRecord(fearful);
  // Taken before activation, because the same record field holds the members' cells while the
  // group is inactive and the table entry number while it is active.
  const int32_t cells = m->GroupIndex();

  EXPECT_EQ(ActivateMonsterGroup(fearful, 1, 2), 0);
  EXPECT_EQ(ActivateMonsterGroup(calm, 3, 3), 1);
  EXPECT_EQ(d.activeMonsterCount, 2);
  const ActiveGroup* g = GetActiveGroup(0);
  EXPECT_EQ(g->record, ObjectIndirectIndex.objectIndexRecord[fearful]);
  EXPECT_EQ(m->GroupIndex(), 0);
  EXPECT_EQ(g->cells, cells);
  // Two bits per member, member 0 lowest: south is 2, so three members give binary 101010 and the
  // unused fourth field stays 0.
  EXPECT_EQ(g->facings, 0x2a);  // three members facing south
  // The stamp is a single byte: the low byte of the time 0x1234 less 127, so 52 - 127 = -75, which
  // wraps to 181.
  EXPECT_EQ(g->moveStamp, static_cast<uint8_t>(0x34 - 127));
  EXPECT_EQ(g->homeX, 1);
  EXPECT_EQ(g->lastY, 2);
  // With the last argument false the positions come from the table entry; with true the record's
  // own field is read as it stands.
  EXPECT_EQ(GetMonsterPositions(m, 0, false), cells);
  EXPECT_EQ(GetMonsterPositions(m, 0, true), 0);  // the record holds the entry number
  EXPECT_EQ(GetMonsterFacings(m, 0, false), 0x2a);

  // Only member 0 turns, making 0x2a into 0x2b. A record has room for one facing, and the checks
  // after deactivation show that member 0's west is the one kept.
  SetMonsterFacings(m, SetTwoBitField(0x2a, 0, DIR_WEST), 0, false);
  // This goes to the table entry, not the record, whose field must go on holding entry number 0
  // until deactivation copies the cells back.
  SetMonsterPositions(m, 0x1b, 0, false);
  DeactivateMonsterGroup(0);
  // A second call on a freed entry must not lower the count again, or the calm group, still
  // active, would no longer be counted.
  DeactivateMonsterGroup(0);  // already free: nothing
  EXPECT_EQ(d.activeMonsterCount, 1);
  EXPECT_EQ(m->GroupIndex(), 0x1b);
  EXPECT_EQ(m->Facing(), DIR_WEST);
  EXPECT_EQ(m->FearFactor(), 0);
  EXPECT_EQ(GetActiveGroup(0)->record, kFreeActiveGroup);
  DeactivateAllMonsterGroups();
  EXPECT_EQ(d.activeMonsterCount, 0);
  EXPECT_EQ(GetMonsterRecord(calm)->FearFactor(), 3);
  EXPECT_EQ(GetMonsterRecord(calm)->Facing(), DIR_EAST);
}

TEST_F(ActiveGroupTest, GroupsOnOtherLevelsKeepOneFacingInTheirRecord) {
  b().AddLevel(2, 2);
  b().AddLevel(2, 2);
  const RN r = b().Group(1, 0, 0, 2, 4, DIR_EAST);
  // Indexed by facing, each byte repeats that facing in all four two-bit fields: east is 1, so
  // 0x55 is binary 01 01 01 01.
  const uint8_t spread[4] = {0x00, 0x55, 0xaa, 0xff};
  std::memcpy(d.tablesItem559.groupFacings, spread, 4);
  b().Build();
  MonsterRecord* m = GetMonsterRecord(r);
  EXPECT_EQ(GetMonsterFacings(m, 1, false), 0x55);
  // Only the lowest field of 0xfe, binary 11 11 11 10, is stored. The other members' west is lost,
  // and reading back expands facing 2 to 0xaa.
  SetMonsterFacings(m, 0xfe, 1, false);
  EXPECT_EQ(m->Facing(), 2);
  EXPECT_EQ(GetMonsterFacings(m, 1, false), 0xaa);
}

TEST_F(ActiveGroupTest, TableGrowsBy50AndStopsBeforeEntry255) {
  b().AddLevel(16, 16);
  std::vector<RN> groups;
  // One group per cell of a 16 by 16 level, one more than the table can ever hold; the last is
  // kept for the refusal at the end.
  for (int32_t i = 0; i < 256; ++i) groups.push_back(b().Group(0, i / 16, i % 16, 0));
  b().Build();
  // Each entry number is checked to be between 0 and 254, so 255 distinct values prove that no
  // entry is handed out twice.
  std::set<int32_t> entries;
  for (int32_t i = 0; i < 255; ++i) {
    const int32_t e = ActivateMonsterGroup(groups[static_cast<size_t>(i)], i / 16, i % 16);
    ASSERT_GE(e, 0) << "group " << i;
    EXPECT_LT(e, 255);
    EXPECT_EQ(GetMonsterRecord(groups[static_cast<size_t>(i)])->GroupIndex(), e);
    entries.insert(e);
    // Capacity starts at 60 and is extended only when a group finds no room: the 60th still fits,
    // the 61st brings 110. Further steps give 160 and 210, and the last is cut from 260 to 255.
    if (i == 59) {
      EXPECT_EQ(d.activeMonsterCapacity, 60);
    }
    if (i == 60) {
      EXPECT_EQ(d.activeMonsterCapacity, 110);
    }
  }
  EXPECT_EQ(entries.size(), 255u);
  EXPECT_EQ(d.activeMonsterCapacity, 255);
  EXPECT_TRUE(BoxTexts().empty());

  // The refusal returns -1 and leaves the count at 255, so the groups already in the table stay
  // counted.
  EXPECT_EQ(ActivateMonsterGroup(groups[255], 15, 15), -1);
  ASSERT_EQ(Headless().boxes.size(), 2u);  // then the SystemError box
  EXPECT_EQ(Headless().boxes[0].text, "I give up");
  EXPECT_EQ(Headless().boxes[0].caption, "Cannot reallocate monster data");
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_EQ(d.activeMonsterCount, 255);
}

TEST_F(ActiveGroupTest, TableForAGameAndAHostileCount) {
  b().AddLevel(2, 2);
  b().Group(0, 1, 1, 0);
  b().Build();
  d.newGame = 0;
  // With newGame at 0 the table size is taken from activeMonsterCapacity. Zero, a negative number
  // and 256, one above the largest table, are refused.
  for (const int16_t capacity : {0, 256, -3}) {
    d.activeMonsterCapacity = capacity;
    EXPECT_FALSE(AllocateActiveGroups()) << capacity;
  }
  d.activeMonsterCapacity = 100;
  ASSERT_TRUE(AllocateActiveGroups());
  for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(GetActiveGroup(i)->record, kFreeActiveGroup);
  EXPECT_EQ(GetActiveGroup(100), nullptr);
  ActivateMonsterGroup(FindMonsterGroup(1, 1), 1, 1);
  // The count now claims far more groups than the 100 entries, so a pass relying on it alone would
  // run beyond the table. Entry 0 must still be released.
  d.activeMonsterCount = 30000;  // as a damaged file may say
  DeactivateAllMonsterGroups();
  EXPECT_EQ(GetActiveGroup(0)->record, kFreeActiveGroup);
}

TEST_F(ActiveGroupTest, LevelActivationTakesTheFirstGroupOfEachCellAndQueuesItsMoveTimer) {
  b().AddLevel(3, 3);
  b().AddLevel(3, 3);
  // A cell that holds an object but no group, which the scan has to pass over without making an
  // entry or a timer.
  b().Weapon(1, 0, 0);
  const RN first = b().Group(1, 2, 1, 5);
  const RN second = b().Group(1, 2, 1, 6);
  const RN lone = b().Group(1, 0, 2, 6);
  b().Group(0, 1, 1, 5);  // another level
  b().Record<MonsterRecord>(lone)->SetFearFactor(5);
  // Byte 6 of a type is subtracted from 255 to give the timer priority: 12 leads to 243 and 30 to
  // 225.
  d.tablesItem559.monsterTypes[5].bytes[6] = 12;
  d.tablesItem559.monsterTypes[6].bytes[6] = 30;
  b().Party(1, 1, 1);
  b().Build();
  d.gameTime = 500;

  // Cells are visited column by column, so the group at (0, 2) gets entry 0 and the one at (2, 1)
  // entry 1. For each, the timers of its cell are deleted and one move timer is queued for the
  // next tick, 501.
  ActivateLevelMonsterGroups();
  EXPECT_EQ(d.activeMonsterCount, 2);
  EXPECT_EQ(GetMonsterRecord(first)->GroupIndex(), 1);  // column 2 comes after column 0
  EXPECT_EQ(GetMonsterRecord(lone)->GroupIndex(), 0);
  EXPECT_EQ(GetMonsterRecord(second)->GroupIndex(), 0xe4);  // still its cells: not active
  EXPECT_EQ(timerDeletions, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 1}}));
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].type, TT_MONSTER_Bgroup);
  EXPECT_EQ(TimerTime(queued[0]), 501u);
  EXPECT_EQ(TimerLevel(queued[0]), 1);
  EXPECT_EQ(queued[0].x, 0);
  EXPECT_EQ(queued[0].y, 2);
  EXPECT_EQ(queued[0].priority, 255 - 30);
  EXPECT_EQ(queued[0].action, 0);
  EXPECT_EQ(queued[1].priority, 255 - 12);
  EXPECT_EQ(GetMonsterRecord(lone)->FearFactor(), 0);

  // A cell without a group still gets a timer; with no type byte to subtract, its priority stays
  // at 255.
  QueueMonsterMoveTimer(1, 1);  // no group there
  EXPECT_EQ(queued.back().priority, 255);
}

// A play file's discard lines put the groups of the current level, and only
// those, in the table again; the reset form also clears the acting champion.
TEST_F(ActiveGroupTest, APlayFileDiscardPassActivatesTheCurrentLevelAgain) {
  b().AddLevel(3, 3);
  b().AddLevel(3, 3);
  const RN here = b().Group(1, 2, 1, 5);
  const RN elsewhere = b().Group(0, 1, 1, 5);
  b().Party(1, 1, 1);
  b().Build();
  // Static, so that the lambda can count without a capture; the separate assignment sets it back
  // to zero when the test is repeated in one process.
  static int actionDraws;
  actionDraws = 0;
  champions.DrawActionArea = [] { ++actionDraws; };
  const int32_t cells = GetMonsterRecord(elsewhere)->GroupIndex();
  // Leaves a group of level 0 in the table while level 1 is current, so the pass has one entry to
  // drop and one to add. The count is 1 before and after, hence the checks on both records.
  SetCurrentLevel(0);
  ActivateMonsterGroup(elsewhere, 1, 1);
  SetCurrentLevel(1);
  ASSERT_EQ(d.activeMonsterCount, 1);

  d.actingChampion = 2;
  d.showActionHands = 0;
  RunPlaybackDiscardPass(false);
  EXPECT_EQ(d.activeMonsterCount, 1);
  EXPECT_EQ(GetMonsterRecord(here)->GroupIndex(), 0);
  EXPECT_EQ(GetMonsterRecord(elsewhere)->GroupIndex(), cells);  // back to its cells
  EXPECT_EQ(d.actingChampion, 2);
  RunPlaybackDiscardPass(true);
  EXPECT_EQ(d.activeMonsterCount, 1);
  EXPECT_EQ(d.actingChampion, 0);
  EXPECT_EQ(d.showActionHands, 1);
  // One draw over both passes together.
  EXPECT_EQ(actionDraws, 1);
}

// Draws of one animation update: per member two for each non-zero offset
// range, one for the flag; one for the returned time.
TEST_F(ActiveGroupTest, AnimationDrawsInAFixedOrderAndKeepsOffsetsInRange) {
  b().AddLevel(2, 2);
  const RN still = b().Group(0, 0, 0, 1, 4);
  const RN lively = b().Group(0, 1, 1, 2, 3);
  SetTypeWord(2, 4, 0x2000 | 0x8000 | 0x0200 | 0x0004);  // ranges 2 and 2, both flags drawn
  SetTypeWord(2, 20, 0x0350);                            // idle period 5, attacking 3
  SetTypeWord(1, 20, 0x0070);
  b().Build();
  d.RandomNumber = 77;
  d.gameTime = 1000;
  const int32_t e0 = ActivateMonsterGroup(still, 0, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetActiveGroup(e0)->memberState[i] & 0x3f, 0);

  const int32_t e1 = ActivateMonsterGroup(lively, 1, 1);
  ActiveGroup* g = GetActiveGroup(e1);
  for (const bool attacking : {false, true}) {
    // Activation may have moved the generator on, so the seed is taken anew each round. Rewinding
    // to it and drawing 3 * 5 + 1 = 16 numbers must reach the same state: two draws for each of
    // two ranges plus a flag for three members, then the time.
    const uint32_t seed = d.RandomNumber;
    const uint32_t next = AnimateMonsterGroup(g, -1, attacking);
    const uint32_t after = d.RandomNumber;
    d.RandomNumber = seed;
    for (int i = 0; i < 3 * 5 + 1; ++i) NextRandom();
    EXPECT_EQ(after, d.RandomNumber) << "attacking " << attacking;
    const uint32_t period = attacking ? 3 : 5;
    EXPECT_TRUE(next == 1000 + period || next == 1001 + period) << next;
    for (int i = 0; i < 3; ++i) {
      const int32_t s = g->memberState[i];
      // Each offset is a three-bit signed number, so 7 means -1 and a range of 2 allows -1, 0 and
      // 1. The second offset sits in the next three bits.
      EXPECT_TRUE((s & 7) == 0 || (s & 7) == 1 || (s & 7) == 7) << s;
      EXPECT_TRUE(((s >> 3) & 7) == 0 || ((s >> 3) & 7) == 1 || ((s >> 3) & 7) == 7) << s;
      EXPECT_EQ((s & 0x80) != 0, attacking);
    }
  }
}

TEST_F(ActiveGroupTest, OpenDirectionSkipsStoneStairsAndClosedFalseWalls) {
  b().AddLevel({"###.#",
                "#.>.#",
                "##F.#",
                "#####"});
  // Turns the open cell at (3, 1) into a false wall that can be passed; it is the cell east of the
  // stairs at (2, 1).
  b().SetCell(0, 3, 1, MakeCell(ROOM_FALSEWALL, CF_FALSEWALL_INVISIBLE));
  b().Build();
  // The fallback answer when no neighbour is open, as at (1, 1), which has stone on three sides
  // and stairs to the east.
  d.partyFacing = DIR_SOUTH;
  EXPECT_EQ(FindOpenDirection(2, 2, 0), DIR_EAST);   // north stairs, east open
  EXPECT_EQ(FindOpenDirection(1, 1, 0), DIR_SOUTH);  // all closed: the party's facing
  EXPECT_EQ(FindOpenDirection(3, 0, 0), DIR_SOUTH);  // north lies outside the level
  EXPECT_EQ(FindOpenDirection(2, 1, 0), DIR_EAST);   // an invisible false wall lets through
}

}  // namespace
}  // namespace vyrtest

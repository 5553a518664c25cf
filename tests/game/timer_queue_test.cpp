/*
 * Tests the timer queue: the order in which timers come out, merging, deletion, growth, searching,
 * resetting, tracing and the saved byte form. The tests share a fixture that empties its queue
 * before and after each one and sets the global game time to 100. Timers are built from short
 * field lists, and results are checked through the record index that adding returns, the order of
 * draining or the sorted types. The saved-timer tests start from bytes written by hand or from the
 * image of a valid queue, which the damage table then spoils in one place per row.
 */
#include "game/timer_queue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "game/timer_image.h"
#include "frame/trace.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::FrameTest;
using vyrtest::Headless;

// The member order matters, because the tables fill this by position. {TT_DOOR_STEP, 120, 0, 3, 4,
// 0, 1} is a step at time 120 on level 0, square (3, 4), with priority 0 and action 1.
struct Fields {
  uint8_t type;
  uint32_t time;
  uint8_t level = 0;
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t priority = 0;
  uint8_t action = 0;
  uint8_t position = 0;
};

TimerRecord Timer(const Fields& f) {
  TimerRecord r;
  InitTimerRecord(&r);
  r.type = f.type;
  SetTimerTimeAndLevel(&r, f.time, f.level);
  r.x = f.x;
  r.y = f.y;
  r.priority = f.priority;
  r.action = f.action;
  r.position = f.position;
  return r;
}

class TimerQueueTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    d.gameTime = 100;
    // Freeing here as well as in TearDown lets a test call SetUp again halfway, as the damage
    // table does for each row.
    FreeTimerQueue(&q);
  }
  void TearDown() override {
    FreeTimerQueue(&q);
    FrameTest::TearDown();
  }
  // Returns the index of the record, not its place in the heap. After a merge this is the index of
  // the timer that was already waiting, and TIMER_NONE means that nothing was added.
  uint16_t Add(const Fields& f) { return AddTimer(&q, Timer(f)); }
  // The indexes in the order the timers come out.
  std::vector<uint16_t> Drain() {
    // Taking a timer removes it, so the queue is empty afterwards and later checks can't look at
    // its timers.
    std::vector<uint16_t> order;
    TimerRecord r;
    uint16_t i;
    while (TakeNextTimer(&q, &r, &i)) order.push_back(i);
    return order;
  }
  // Sorted because the heap fixes just its first entry; the rest may stand in several valid
  // orders. Expected lists must therefore name the types in ascending number.
  std::vector<uint8_t> QueuedTypes() const {
    std::vector<uint8_t> types;
    for (int p = 0; p < q.count; ++p) types.push_back(q.timers[q.timerIndex[p]].type);
    std::sort(types.begin(), types.end());
    return types;
  }
  TimerQueue q{};
};

// ---- order ----------------------------------------------------------------------------

TEST_F(TimerQueueTest, EqualTimesComeOutByTypePriorityAndSequence) {
  struct Case {
    const char* rule;
    Fields first;   // added second, must come out first
    Fields second;  // added first
  };
  // The level row has a trap: the level is the top byte of the time word. Compared whole, level 2
  // at 200 (0x020000C8) would come after level 0 at 201 (0x000000C9), though it is due earlier.
  const Case cases[] = {
      {"earlier time wins over everything", {TT_DOOR_STEP, 200}, {TT_WALL_MESSAGE_PARAM, 201}},
      {"101 before any other type", {TT_WALL_MESSAGE_PARAM, 200}, {TT_MONSTER_B3, 200}},
      {"between two 101 the lower priority",
       {TT_WALL_MESSAGE_PARAM, 200, 0, 0, 0, 3},
       {TT_WALL_MESSAGE_PARAM, 200, 0, 0, 0, 9}},
      {"higher type first: monster B before door step", {TT_MONSTER_B0, 200}, {TT_DOOR_STEP, 200}},
      {"same type: higher priority", {TT_MONSTER_B0, 200, 0, 0, 0, 200}, {TT_MONSTER_B0, 200, 0, 0, 0, 10}},
      {"the level takes no part", {TT_SOUND, 200, 2}, {TT_SOUND, 201, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    FreeTimerQueue(&q);
    // The expected loser is added first and so gets the lower sequence. A queue that went by the
    // order of adding alone would fail each row.
    const uint16_t b = Add(c.second);
    const uint16_t a = Add(c.first);
    EXPECT_EQ(Drain(), (std::vector<uint16_t>{a, b}));
  }
}

TEST_F(TimerQueueTest, LowerSequenceThenLowerIndexBreakTheLastTies) {
  const Fields same{TT_SOUND, 150};
  const uint16_t a = Add(same);
  const uint16_t b = Add(same);
  DeleteTimer(&q, a);
  const uint16_t c = Add(same);  // reuses record a, with a later sequence
  ASSERT_EQ(c, a);
  EXPECT_EQ(Drain(), (std::vector<uint16_t>{b, c}));

  // All equal but the index: the lower index comes first.
  const uint16_t x = Add(same);
  const uint16_t y = Add(same);
  // AddTimer gives the two different sequences, so the tie has to be made by hand. The heap is not
  // resifted, which does no harm here because TimerBefore is asked about the records directly.
  q.timers[y].sequence = q.timers[x].sequence;
  EXPECT_TRUE(TimerBefore(&q, x, y));
  EXPECT_FALSE(TimerBefore(&q, y, x));
  // A timer counts as before itself, so this is a "not after" test and not the strict order that
  // std::sort requires.
  EXPECT_TRUE(TimerBefore(&q, x, x));
}

TEST_F(TimerQueueTest, RandomQueueAlwaysYieldsItsMinimum) {
  // Adds, deletes and takes at random; every take must give the least timer.
  uint32_t seed = 12345;
  // The fixed seed makes a failing step repeatable. The upper half of the state is used because
  // the low bits of such a generator repeat after short periods.
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  // No type here merges with or removes another type in the list, door break included, as no door
  // steps or messages are added. Each Add therefore brings one new record and live can mirror the
  // queue.
  const uint8_t types[] = {TT_DOOR_BREAK, TT_SOUND, TT_MONSTER_B0, TT_MONSTER_A1, TT_LIGHT,
                           TT_WALL_MESSAGE_PARAM, TT_WATCHDOG};
  std::vector<uint16_t> live;
  for (int step = 0; step < 3000; ++step) {
    const uint32_t op = next(10);
    // Of ten draws six add, two delete and two take, so the queue grows by about two timers in ten
    // steps, to some 600 at the end. An empty queue turns any draw into an add.
    if (op < 6 || live.empty()) {
      // Braced values are evaluated from left to right, so type and time use the random numbers in
      // a fixed order.
      Fields f{types[next(7)], 100 + next(20)};
      f.priority = static_cast<uint8_t>(next(4));
      f.x = static_cast<uint8_t>(next(3));
      live.push_back(Add(f));
    } else if (op < 8) {
      const size_t k = next(static_cast<uint32_t>(live.size()));
      ASSERT_TRUE(DeleteTimer(&q, live[k]));
      live.erase(live.begin() + k);
    } else {
      // A plain scan with the queue's own comparison gives the answer the heap must match. The
      // index settles the last tie, so there is exactly one least timer.
      uint16_t least = live[0];
      for (uint16_t i : live)
        if (TimerBefore(&q, i, least)) least = i;
      TimerRecord r;
      uint16_t taken;
      ASSERT_TRUE(TakeNextTimer(&q, &r, &taken));
      ASSERT_EQ(taken, least);
      live.erase(std::find(live.begin(), live.end(), taken));
    }
    ASSERT_EQ(q.count, live.size());
  }
}

TEST_F(TimerQueueTest, DueTestAndOrderHoldAcrossTheTwentyFourBitWrap) {
  EXPECT_FALSE(IsTimerDue(&q));
  Add({TT_SOUND, 101});
  EXPECT_FALSE(IsTimerDue(&q));
  d.gameTime = 101;
  EXPECT_TRUE(IsTimerDue(&q));
  Drain();

  // Seen from this time, 0x000002 lies 0x12 ticks ahead across the wrap and 0xFFFFFE lies 0x0E
  // ahead. The larger number must therefore come out first.
  d.gameTime = 0xFFFFF0;
  const uint16_t late = Add({TT_SOUND, 0x000002});  // 0x1000002 in 24 bits
  const uint16_t early = Add({TT_SOUND, 0xFFFFFE});
  EXPECT_FALSE(IsTimerDue(&q));
  d.gameTime = 0xFFFFFE;
  EXPECT_TRUE(IsTimerDue(&q));
  TimerRecord r;
  uint16_t i;
  TakeNextTimer(&q, &r, &i);
  EXPECT_EQ(i, early);
  EXPECT_FALSE(IsTimerDue(&q));  // 0x1000002 has not come yet
  // The game time itself runs on past 24 bits; its low 24 bits are now the 2 that the timer holds.
  d.gameTime = 0x1000002;
  EXPECT_TRUE(IsTimerDue(&q));
  TakeNextTimer(&q, &r, &i);
  EXPECT_EQ(i, late);
}

// ---- merging ------------------------------------------------------------------------------

TEST_F(TimerQueueTest, DoorStepMergesIntoAWaitingDoorTimer) {
  struct Case {
    const char* what;
    Fields waiting;
    uint8_t stepAction;
    bool merges;
    uint8_t actionAfter;
  };
  const Case cases[] = {
      {"toggle message becomes the opposite of the step", {TT_DOOR_MESSAGE, 120, 0, 3, 4, 0, MSG_TOGGLE}, 1, true, MSG_SET},
      {"set message stays", {TT_DOOR_MESSAGE, 120, 0, 3, 4, 0, MSG_SET}, 1, true, MSG_SET},
      {"clear message stays", {TT_DOOR_MESSAGE, 120, 0, 3, 4, 0, MSG_CLEAR}, 0, true, MSG_CLEAR},
      {"door step takes the new action", {TT_DOOR_STEP, 120, 0, 3, 4, 0, 0}, 1, true, 1},
      {"another tick", {TT_DOOR_MESSAGE, 121, 0, 3, 4, 0, MSG_TOGGLE}, 1, false, MSG_TOGGLE},
      {"another level", {TT_DOOR_MESSAGE, 120, 1, 3, 4, 0, MSG_TOGGLE}, 1, false, MSG_TOGGLE},
      {"another square", {TT_DOOR_MESSAGE, 120, 0, 3, 5, 0, MSG_TOGGLE}, 1, false, MSG_TOGGLE},
      {"another type", {TT_CELL_MESSAGE, 120, 0, 3, 4, 0, MSG_TOGGLE}, 1, false, MSG_TOGGLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeTimerQueue(&q);
    const uint16_t w = Add(c.waiting);
    const uint16_t got = Add({TT_DOOR_STEP, 120, 0, 3, 4, 0, c.stepAction});
    // A merge is recognised by the returned index: it is the waiting timer's own, and one timer
    // remains. Otherwise a second record is queued and the waiting action must be untouched.
    EXPECT_EQ(got == w, c.merges);
    EXPECT_EQ(q.count, c.merges ? 1 : 2);
    EXPECT_EQ(q.timers[w].action, c.actionAfter);
  }
}

TEST_F(TimerQueueTest, DoorBreakRemovesTheSquaresDoorTimersAtAnyTime) {
  Add({TT_DOOR_STEP, 130, 0, 3, 4});
  Add({TT_DOOR_MESSAGE, 500, 0, 3, 4});
  Add({TT_DOOR_MESSAGE, 130, 1, 3, 4});    // another level
  Add({TT_DOOR_STEP, 130, 0, 4, 3});       // another square
  Add({TT_CELL_MESSAGE, 130, 0, 3, 4});    // another type
  const uint16_t b = Add({TT_DOOR_BREAK, 110, 0, 3, 4});
  EXPECT_EQ(q.timers[b].type, TT_DOOR_BREAK);
  // Of the five waiting timers the first two are gone, although they were due at 130 and 500 and
  // the break is due at 110. The three that differ in level, square or type remain beside the
  // break itself.
  EXPECT_EQ(QueuedTypes(),
            (std::vector<uint8_t>{TT_DOOR_STEP, TT_DOOR_BREAK, TT_CELL_MESSAGE, TT_DOOR_MESSAGE}));
}

TEST_F(TimerQueueTest, CellMessagesMergeWhileTheSwitchIsOn) {
  struct Case {
    const char* what;
    int32_t mergeSwitch;
    Fields waiting;
    Fields added;
    bool merges;
    uint8_t waitingAction;  // afterwards
  };
  // Where a row merges, the waiting timer ends with the added one's action, so a clear followed by
  // a toggle leaves a toggle. Wall messages must also agree in position: 1 with 1 merges, 1 with 3
  // does not.
  const Case cases[] = {
      {"set onto a clear of type 8", 1, {TT_CELLFLAG_08, 120, 0, 2, 2, 0, MSG_CLEAR},
       {TT_CELLFLAG_08, 120, 0, 2, 2, 0, MSG_SET}, true, MSG_SET},
      {"types need not be equal", 1, {TT_CELLFLAG_08, 120, 0, 2, 2, 0, MSG_CLEAR},
       {TT_CELL_MESSAGE, 120, 0, 2, 2, 0, MSG_TOGGLE}, true, MSG_TOGGLE},
      {"wall message: same side", 1, {TT_WALL_MESSAGE, 120, 0, 2, 2, 0, MSG_SET, 1},
       {TT_WALL_MESSAGE, 120, 0, 2, 2, 0, MSG_CLEAR, 1}, true, MSG_CLEAR},
      {"wall message: other side", 1, {TT_WALL_MESSAGE, 120, 0, 2, 2, 0, MSG_SET, 1},
       {TT_WALL_MESSAGE, 120, 0, 2, 2, 0, MSG_CLEAR, 3}, false, MSG_SET},
      {"another tick", 1, {TT_CELLFLAG_08, 121, 0, 2, 2, 0, MSG_CLEAR},
       {TT_CELLFLAG_08, 120, 0, 2, 2, 0, MSG_SET}, false, MSG_CLEAR},
      {"switch off", 0, {TT_CELLFLAG_08, 120, 0, 2, 2, 0, MSG_CLEAR},
       {TT_CELLFLAG_08, 120, 0, 2, 2, 0, MSG_SET}, false, MSG_CLEAR},
      {"parameter wall messages never merge", 1, {TT_WALL_MESSAGE_PARAM, 120, 0, 2, 2, 0, MSG_CLEAR},
       {TT_WALL_MESSAGE_PARAM, 120, 0, 2, 2, 0, MSG_SET}, false, MSG_CLEAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeTimerQueue(&q);
    // The switch is a global and not part of the queue, so freeing the queue doesn't reset it and
    // each row has to set it.
    timerMergeSwitch = c.mergeSwitch;
    const uint16_t w = Add(c.waiting);
    const uint16_t got = Add(c.added);
    EXPECT_EQ(got == w, c.merges);
    EXPECT_EQ(q.count, c.merges ? 1 : 2);
    EXPECT_EQ(q.timers[w].action, c.waitingAction);
  }
}

TEST_F(TimerQueueTest, MessageReplacesAWaitingDoorStep) {
  // A toggle to a door that is closing (step action 1) becomes an open (Set).
  Add({TT_DOOR_STEP, 120, 0, 3, 4, 0, 1});
  // The roles are reversed from a step that meets a waiting message: the timer added last survives
  // and the waiting step goes. The checks therefore use the index returned here.
  const uint16_t m = Add({TT_DOOR_MESSAGE, 120, 0, 3, 4, 0, MSG_TOGGLE});
  EXPECT_EQ(QueuedTypes(), (std::vector<uint8_t>{TT_DOOR_MESSAGE}));
  EXPECT_EQ(q.timers[m].action, MSG_SET);
  // Set or Clear is kept as it is.
  FreeTimerQueue(&q);
  Add({TT_DOOR_STEP, 120, 0, 3, 4, 0, 0});
  const uint16_t n = Add({TT_DOOR_MESSAGE, 120, 0, 3, 4, 0, MSG_SET});
  EXPECT_EQ(q.count, 1);
  EXPECT_EQ(q.timers[n].action, MSG_SET);
}

// ---- deletion -----------------------------------------------------------------------------------

TEST_F(TimerQueueTest, DeletionKeepsTheOrderOfTheRest) {
  std::vector<uint16_t> all;
  for (uint32_t t : {140u, 110u, 170u, 120u, 150u, 130u}) all.push_back(Add({TT_SOUND, t}));
  EXPECT_TRUE(DeleteTimer(&q, all[1]));  // the first due
  EXPECT_TRUE(DeleteTimer(&q, all[4]));
  // Record 1 was freed first and record 4 after it; freeing the higher one must not move the hint
  // up.
  EXPECT_EQ(q.freeHint, all[1]);
  // Left are 120, 130, 140 and 170, which were added as numbers 3, 5, 0 and 2.
  EXPECT_EQ(Drain(), (std::vector<uint16_t>{all[3], all[5], all[0], all[2]}));
}

TEST_F(TimerQueueTest, DeletingATimerThatIsNotQueuedIsRefused) {
  const uint16_t a = Add({TT_SOUND, 110});
  const uint16_t b = Add({TT_SOUND, 120});
  ASSERT_TRUE(DeleteTimer(&q, a));
  // Just the two counters of this copy are compared later; the heap and the remaining record are
  // checked on q itself.
  const TimerQueue before = q;
  EXPECT_FALSE(DeleteTimer(&q, a));      // twice
  EXPECT_FALSE(DeleteTimer(&q, 9));      // a free record
  EXPECT_FALSE(DeleteTimer(&q, 40000));  // beyond the records
  // The type alone makes the record look used. Deleting must also find it in the heap, or it would
  // take away an entry that belongs to another timer.
  q.timers[7].type = TT_SOUND;           // in use but not in the heap (a damaged queue)
  EXPECT_FALSE(DeleteTimer(&q, 7));
  EXPECT_EQ(q.count, before.count);
  EXPECT_EQ(q.freeHint, before.freeHint);
  EXPECT_EQ(q.timerIndex[0], b);
  EXPECT_EQ(q.timers[b].type, TT_SOUND);
}

// ---- growth ----------------------------------------------------------------------------------------

TEST_F(TimerQueueTest, GrowthByAboutAQuarter) {
  EXPECT_EQ(q.capacity, 0);
  const uint16_t first = Add({TT_SOUND, 110});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(q.capacity, 12);
  for (int i = 1; i < 7; ++i) Add({TT_SOUND, 110});
  // Seven of twelve records are in use and five are free, yet the next add already grows the
  // queue. Growth starts before the records run out.
  ASSERT_EQ(q.count, 7);
  EXPECT_EQ(q.capacity, 12);
  EXPECT_EQ(q.freeHint, 7);
  const uint16_t next = Add({TT_SOUND, 110});
  EXPECT_EQ(q.capacity, 27);
  EXPECT_EQ(next, 12);  // the hint jumped to the old capacity past five free records
  EXPECT_EQ(q.freeHint, 13);
  // The type is what marks a record as free, so the records gained by growing must all carry
  // TT_FREE before they can be handed out.
  for (uint16_t i = 13; i < 27; ++i) EXPECT_EQ(q.timers[i].type, TT_FREE);
  // All eight come out, so the seven older timers survived the move to the larger blocks.
  EXPECT_EQ(Drain().size(), 8u);
}

TEST_F(TimerQueueTest, AFullQueueIsFatal) {
  // 5197 is the largest capacity, 5202, less five. The same five records stay unused as when 12
  // records grow at seven timers.
  for (int i = 0; i < 5197; ++i) ASSERT_NE(Add({TT_SOUND, 110}), TIMER_NONE);
  EXPECT_EQ(q.capacity, 5202);
  EXPECT_FALSE(FatalErrorPending());
  EXPECT_EQ(Add({TT_SOUND, 110}), TIMER_NONE);
  EXPECT_EQ(LastSystemErrorCode(), 45);
  EXPECT_EQ(vyrtest::BoxTexts().back(), "System Error  45\nNo empty Timer entries");
  EXPECT_EQ(q.count, 5197);
}

TEST_F(TimerQueueTest, FailedGrowthLeavesTheQueueAsItWas) {
  Add({TT_SOUND, 110});
  // Set after the first Add, so that this one gets its memory and the failure falls on the growth
  // below.
  FailNextAllocations(1);
  GrowTimerQueue(&q, 40);
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_EQ(q.capacity, 12);
  EXPECT_EQ(q.count, 1);
}

TEST_F(TimerQueueTest, SequencesAreRenumberedBeforeTheyWrap) {
  const uint16_t a = Add({TT_SOUND, 110});
  const uint16_t b = Add({TT_SOUND, 111});
  const uint16_t c = Add({TT_SOUND, 112});
  // Sequences set by hand save some 65000 adds. The times differ, so changing the sequences leaves
  // the heap in order.
  q.timers[a].sequence = 5;
  q.timers[b].sequence = 40;
  q.timers[c].sequence = 100;
  q.nextSequence = 0xFFFF;
  const uint16_t n = Add({TT_SOUND, 113});
  EXPECT_EQ(q.timers[a].sequence, 5);
  EXPECT_EQ(q.timers[b].sequence, 40);
  // The last sequence drops from 100 to 68 while the order 5, 40, 68 is kept. The timer whose
  // adding set this off still gets 0xFFFF, and the one after it starts again at 0.
  EXPECT_EQ(q.timers[c].sequence, 68);
  EXPECT_EQ(q.timers[n].sequence, 0xFFFF);
  EXPECT_EQ(q.timers[Add({TT_SOUND, 114})].sequence, 0);
}

// ---- search --------------------------------------------------------------------------------------------

TEST_F(TimerQueueTest, SearchThatDeletesEverythingVisitsEachTimerOnce) {
  std::vector<uint16_t> all;
  // Each time is one less than the last, 150 down to 142, so each new timer has to rise to the top
  // of the heap.
  for (uint32_t t = 0; t < 9; ++t) all.push_back(Add({TT_SOUND, 150 - t}));
  // Begin returns the number of queued timers and marks the queue as being searched; the mark
  // stays until EndTimerSearch.
  ASSERT_EQ(BeginTimerSearch(&q), 9);
  std::vector<uint16_t> visited;
  TimerSearchCursor c;
  while (NextTimerSearch(&q, &c)) {
    visited.push_back(SearchedTimerIndex(&q, c));
    DeleteSearchedTimer(&q, c);
    EXPECT_EQ(FindSearchedTimerInHeap(&q, c), -1);  // even where the heap keeps stale copies
  }
  EndTimerSearch(&q);
  EXPECT_EQ(q.count, 0);
  // Visits follow the heap and not the index, so they are sorted before comparing. A timer visited
  // twice or missed would still make the lists differ.
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, all);
}

TEST_F(TimerQueueTest, ResiftedSearchedTimerTakesItsNewPlace) {
  const uint16_t a = Add({TT_SOUND, 110});
  Add({TT_SOUND, 120});
  BeginTimerSearch(&q);
  TimerSearchCursor c;
  while (NextTimerSearch(&q, &c)) {
    if (SearchedTimerIndex(&q, c) != a) continue;
    // Moves the timer from 110 to 130, behind the other one at 120. The time must change before
    // the resift, which places the timer by what its record holds by then.
    SetTimerTimeAndLevel(&q.timers[a], 130, 0);
    ResiftSearchedTimer(&q, c);
  }
  EndTimerSearch(&q);
  EXPECT_NE(q.timerIndex[0], a);
}

TEST_F(TimerQueueTest, SearchInsideASearchIsFatal) {
  struct Case {
    const char* what;
    Fields added;
    uint16_t nextSequence;
    bool fatal;
  };
  // TT_FREE serves as a marker here: that row adds no timer and starts a second search directly.
  const Case cases[] = {
      {"a nested search", {TT_FREE, 0}, 0, true},
      {"a door step merges by searching", {TT_DOOR_STEP, 120, 0, 1, 1}, 0, true},
      {"a door break searches", {TT_DOOR_BREAK, 120, 0, 1, 1}, 0, true},
      {"a cell message searches while merging is on", {TT_CELL_MESSAGE, 120, 0, 1, 1}, 0, true},
      {"renumbering searches", {TT_SOUND, 120}, 0xFFFF, true},
      {"a sound needs no search", {TT_SOUND, 120}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vyrtest::ResetHeadlessFrame();
    // An error left from an earlier row would make the last row fail, as it expects none to be
    // pending.
    ClearFatalError();
    FreeTimerQueue(&q);
    Add({TT_SOUND, 110});
    // Set after the Add above, which would otherwise renumber too early. With 0xFFFF the add
    // inside the search is the one that has to renumber.
    q.nextSequence = c.nextSequence;
    ASSERT_EQ(BeginTimerSearch(&q), 1);
    if (c.added.type == TT_FREE) {
      EXPECT_EQ(BeginTimerSearch(&q), -1);
    } else {
      const uint16_t got = Add(c.added);
      // A refused add gives TIMER_NONE and leaves the single old timer queued, so nothing is half
      // added.
      EXPECT_EQ(got == TIMER_NONE, c.fatal);
      EXPECT_EQ(q.count, c.fatal ? 1 : 2);
    }
    EXPECT_EQ(FatalErrorPending(), c.fatal);
    if (c.fatal) {
      EXPECT_EQ(LastSystemErrorCode(), 52407);
      EXPECT_EQ(vyrtest::BoxTexts().back(), "System Error  52407\nRecursive timer search");
    }
    EXPECT_EQ(q.searchBusy, 1);  // the outer search still owns the flag
    EndTimerSearch(&q);
  }
  ClearFatalError();
}

// ---- lifecycle ----------------------------------------------------------------------------------------------

TEST_F(TimerQueueTest, ResetForANewGameLeavesOnlyTheWatchdog) {
  Add({TT_SOUND, 110});
  Add({TT_MONSTER_B1, 120});
  // Without the new game flag the reset must keep both timers.
  d.newGame = 0;
  ResetTimerQueue(&q);
  EXPECT_EQ(q.count, 2);

  // The watchdog is set 300 ticks ahead of the current time: 5000 + 300 = 5300, both in the queue
  // and in the global field.
  d.gameTime = 5000;
  d.newGame = 1;
  ResetTimerQueue(&q);
  d.newGame = 0;
  ASSERT_EQ(q.count, 1);
  const TimerRecord& w = q.timers[q.timerIndex[0]];
  EXPECT_EQ(w.type, TT_WATCHDOG);
  EXPECT_EQ(TimerTime(w), 5300u);
  EXPECT_EQ(TimerLevel(w), 0);
  EXPECT_EQ(w.x, 0xCD);
  EXPECT_EQ(d.watchdogTime, 5300u);
}

TEST_F(TimerQueueTest, TraceLineOfAWallMessage) {
  vyrtest::TempDir dir;
  ASSERT_TRUE(SwitchTrace(TRACE_TIMER, true));
  d.RandomNumber = 0x12345678;
  // The game time 100 prints as 000064, and the delay is 0x70 - 0x64 = 0x0c. Position 3 shows as
  // the cell bit 1 << 3, which is 0x08.
  Add({TT_WALL_MESSAGE, 0x70, 2, 5, 6, 0, MSG_TOGGLE, 3});
  SwitchTrace(TRACE_TIMER, false);
  EXPECT_EQ(dir.Read("TRACE000.txt"),
            "000064 timer create         000 02 DLY=000c 06 00 05 06 03 02 12345678"
            " Toggle  0x08 in DB at 02(05,06)03\n");
  EXPECT_STREQ(MessageActionName(7), "??????");
}

TEST_F(TimerQueueTest, TheCellTraceLineGivesTheNewFlags) {
  vyrtest::TempDir dir;
  {
    vyrtest::DungeonBuilder b;
    b.AddLevel(3, 3);
    b.SetCell(0, 1, 2, MakeCell(ROOM_PIT, CF_PIT_OPEN));
    b.Build();
    // The file is compared as a whole below, so a line written by this call would make the test
    // fail.
    TraceCellValue(1, 2, "Not traced");  // the trace is off
    ASSERT_TRUE(SwitchTrace(TRACE_TIMER, true));
    TraceCellValue(1, 2, "Set 0x04");
    SwitchTrace(TRACE_TIMER, false);
  }
  char want[64];
  // The expected value comes from MakeCell, so the test doesn't depend on how a cell packs its
  // type and flags.
  std::snprintf(want, sizeof want, "Set 0x04 in 01,02 - new value = %02x\n",
                static_cast<unsigned>(MakeCell(ROOM_PIT, CF_PIT_OPEN)));
  EXPECT_EQ(dir.Read("TRACE000.txt"), want);
}

// ---- saved timers ---------------------------------------------------------------------------------------------------

// Records in file order, written by hand: an amount, a param, a missile, a
// message (single bytes only) and a free record that stays as it stands.
const uint8_t kRecords[5][12] = {
    {0x01, 0x00, 0x01, 0x02, TT_POISON, 0x02, 0xFF, 0xF9, 0xCD, 0xCD, 0x00, 0x07},
    {0x00, 0x00, 0x01, 0x03, TT_MOVE_GROUP, 0x00, 0x04, 0x02, 0x0C, 0x05, 0x01, 0x00},
    {0x00, 0x00, 0x00, 0xF0, TT_MISSILE, 0x00, 0x12, 0x34, 0x56, 0x78, 0x00, 0x09},
    {0x00, 0x00, 0x00, 0xF5, TT_WALL_MESSAGE, 0x00, 0x1F, 0x00, 0x02, 0x01, 0xAB, 0xCD},
    {0x11, 0x22, 0x33, 0x44, TT_FREE, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB},
};
// Big-endian record numbers in heap order: 2, 3, 1, 0 with times 240, 245, 259 and 258. The
// children of 240 are 245 and 259, and 258 stands below 245, so no timer is due before its parent.
// The fifth entry lies past the four queued.
const uint8_t kHeap[5][2] = {{0, 2}, {0, 3}, {0, 1}, {0, 0}, {0x12, 0x34}};

TEST_F(TimerQueueTest, SavedByteOrderRoundTrip) {
  d.gameTime = 0xF0;
  std::vector<uint8_t> records(&kRecords[0][0], &kRecords[0][0] + sizeof kRecords);
  std::vector<uint8_t> heap(&kHeap[0][0], &kHeap[0][0] + sizeof kHeap);
  heap[8] = heap[9] = 0;  // the entry past the queued ones (left stale in memory)
  const SavedTimerFields fields{4, 4, 5, 0x0200};
  TimerQueueCheck check;
  ASSERT_TRUE(LoadTimerQueue(&q, fields, records.data(), records.size(), heap.data(), heap.size(),
                             true, vyrtest::SampleTimerLimits(), &check))
      << check.text;

  const TimerRecord& poison = q.timers[0];
  EXPECT_EQ(TimerTime(poison), 0x0102u);
  // The first four bytes 01 00 01 02 hold the level in the top byte and the time, 0x000102, in the
  // other three.
  EXPECT_EQ(TimerLevel(poison), 1);
  // Bytes 6 and 7, FF F9, form one signed 16-bit number: 0xFFF9 = 65529, less 65536 is -7.
  EXPECT_EQ(TimerAmount(poison), -7);
  EXPECT_EQ(poison.priority, 2);
  EXPECT_EQ(poison.sequence, 7);
  const TimerRecord& group = q.timers[1];
  EXPECT_EQ(TimerLevel(group), 0);
  EXPECT_EQ(group.x, 4);  // bytes 6-7 stay single bytes for type 60
  EXPECT_EQ(group.y, 2);
  EXPECT_EQ(TimerParam(group), 0x0C05);
  EXPECT_EQ(group.sequence, 0x0100);
  const TimerRecord& missile = q.timers[2];
  // Here bytes 6 and 7 make one word, while the group timer has two separate bytes in the same
  // place. The type decides which pairs are swapped.
  EXPECT_EQ(TimerWord6(missile), 0x1234);
  EXPECT_EQ(TimerParam(missile), 0x5678);
  const TimerRecord& wall = q.timers[3];
  EXPECT_EQ(wall.x, 0x1F);
  EXPECT_EQ(wall.position, 2);
  EXPECT_EQ(wall.action, 1);
  EXPECT_EQ(wall.sequence, 0xABCD);
  EXPECT_EQ(q.timerIndex[0], 2);
  EXPECT_EQ(q.nextSequence, 0x0200);

  std::vector<uint8_t> recordsOut(records.size()), heapOut(heap.size());
  StoreTimerBlocks(&q, recordsOut.data(), heapOut.data());
  // Loading and storing must undo each other for each of these types, as a pair swapped in just
  // one direction would show up here.
  EXPECT_EQ(recordsOut, records);  // the free record as it stood
  EXPECT_EQ(heapOut, heap);
  TimerRecord free;
  std::memcpy(&free, kRecords[4], 12);
  free.type = TT_FREE;
  const TimerRecord kept = free;
  SwapTimerRecord(&free);
  EXPECT_EQ(std::memcmp(&free, &kept, 12), 0);
}

TEST_F(TimerQueueTest, OldTenByteTimersAreWidenedWithSequenceZero) {
  Add({TT_SOUND, 110, 1, 2, 3, 4});
  Add({TT_LIGHT, 120});
  // 300 is 0x012C, with two different bytes, so a missing swap in the short form would give
  // another number.
  SetTimerAmount(&q.timers[1], 300);
  const std::vector<uint8_t> image = vyrtest::OldTimerQueueImage(q);
  ASSERT_EQ(image.size(), 9u + 12 * 10 + 12 * 2);
  TimerQueue loaded{};
  ASSERT_TRUE(vyrtest::LoadTimerQueueImage(&loaded, image.data(), image.size(),
                                           vyrtest::SampleTimerLimits(), nullptr));
  EXPECT_EQ(loaded.count, 2);
  for (uint16_t i = 0; i < 2; ++i) {
    // The ten bytes compared stop just before the sequence, the one part the short form doesn't
    // carry.
    EXPECT_EQ(std::memcmp(&loaded.timers[i], &q.timers[i], 10), 0);
    EXPECT_EQ(loaded.timers[i].sequence, 0);
  }
  EXPECT_EQ(TimerAmount(loaded.timers[1]), 300);
  FreeTimerQueue(&loaded);
}

// A valid saved queue: the watchdog, an action end of
// champion 1 with hand 1, a monster B timer on level 1 at (4, 2), a door step.
class SavedTimersTest : public TimerQueueTest {
 protected:
  // The order of adding fixes the record numbers the damage table relies on: 0 watchdog, 1 action
  // end, 2 monster, 3 door step. Records from 4 on stay free.
  void SetUp() override {
    TimerQueueTest::SetUp();
    Add({TT_WATCHDOG, 400});
    TimerRecord end = Timer({TT_CHAMPION_ACTION_END, 130, 0, 2, 0, 1});
    AddTimer(&q, end);
    Add({TT_MONSTER_B0, 120, 1, 4, 2});
    Add({TT_DOOR_STEP, 140, 0, 31, 31});
    image = vyrtest::TimerQueueImage(q);
  }

 public:  // the damage functions of the table reach these
  uint8_t* Record(int i) { return image.data() + 9 + 12 * i; }
  // Uses the capacity of q and not the one in the image, so a spoiled header can't shift it. With
  // 12 records, entry 2 starts at 9 + 144 + 4 = 157. Its byte 1 is the low half of the record
  // number.
  uint8_t* HeapEntry(int p) { return image.data() + 9 + 12 * q.capacity + 2 * p; }
  bool Load(TimerQueueCheck* check) {
    return vyrtest::LoadTimerQueueImage(&loaded, image.data(), image.size(),
                                        vyrtest::SampleTimerLimits(), check);
  }
  void TearDown() override {
    FreeTimerQueue(&loaded);
    TimerQueueTest::TearDown();
  }
  std::vector<uint8_t> image;
  TimerQueue loaded{};
};

TEST_F(SavedTimersTest, AValidQueueLoadsAsItWasSaved) {
  TimerQueueCheck check;
  ASSERT_TRUE(Load(&check)) << check.text;
  EXPECT_EQ(check.fault, TQF_NONE);
  EXPECT_EQ(loaded.count, q.count);
  EXPECT_EQ(loaded.freeHint, q.freeHint);
  EXPECT_EQ(loaded.nextSequence, q.nextSequence);
  // Compares whole blocks, free records included, and has to run before the draining below empties
  // both queues.
  EXPECT_EQ(std::memcmp(loaded.timers, q.timers, 12 * q.capacity), 0);
  EXPECT_EQ(Drain(), [&] {
    std::vector<uint16_t> order;
    TimerRecord r;
    uint16_t i;
    while (TakeNextTimer(&loaded, &r, &i)) order.push_back(i);
    return order;
  }());
}

TEST_F(SavedTimersTest, HostileQueuesAreRejected) {
  struct Case {
    const char* what;
    void (*damage)(SavedTimersTest* t);
    TimerQueueFault fault;
  };
  // The image has 177 bytes and room for 12 records. Setting byte 4 to 0x10 makes the capacity
  // 0x100C, or 4108 records needing 49296 bytes. Level 1 is 5 by 3, so column 5 and row 3 are the
  // first ones outside. Likewise level 3 and champion 4 are one past the sample limits.
  const Case cases[] = {
      {"count above capacity", [](SavedTimersTest* t) { t->image[1] = 13; }, TQF_COUNT},
      {"cut short", [](SavedTimersTest* t) { t->image.resize(t->image.size() - 1); }, TQF_TRUNCATED},
      {"capacity beyond the blocks", [](SavedTimersTest* t) { t->image[4] = 0x10; }, TQF_TRUNCATED},
      {"heap entry beyond the records", [](SavedTimersTest* t) { t->HeapEntry(2)[1] = 12; }, TQF_HEAP_ENTRY},
      {"one record queued twice", [](SavedTimersTest* t) { t->HeapEntry(3)[1] = t->HeapEntry(0)[1]; }, TQF_HEAP_TWICE},
      {"heap naming a free record", [](SavedTimersTest* t) { t->HeapEntry(1)[1] = 9; }, TQF_HEAP_FREE},
      {"record in use not queued", [](SavedTimersTest* t) { t->Record(7)[4] = TT_SOUND; }, TQF_NOT_QUEUED},
      {"unknown type", [](SavedTimersTest* t) { t->Record(0)[4] = 42; }, TQF_TYPE},
      {"level beyond the dungeon", [](SavedTimersTest* t) { t->Record(0)[0] = 3; }, TQF_LEVEL},
      {"square outside a small level", [](SavedTimersTest* t) { t->Record(2)[6] = 5; }, TQF_SQUARE},
      {"row outside a small level", [](SavedTimersTest* t) { t->Record(2)[7] = 3; }, TQF_SQUARE},
      {"square outside the largest level", [](SavedTimersTest* t) { t->Record(3)[7] = 32; }, TQF_SQUARE},
      {"champion beyond the party", [](SavedTimersTest* t) { t->Record(1)[5] = 4; }, TQF_CHAMPION},
      {"hand beyond two", [](SavedTimersTest* t) { t->Record(1)[6] = 3; }, TQF_CHAMPION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeTimerQueue(&loaded);
    // Builds the queue and its image anew, so that the damage of one row doesn't carry over into
    // the next.
    SetUp();
    c.damage(this);
    TimerQueueCheck check;
    EXPECT_FALSE(Load(&check));
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_NE(check.text[0], 0);
    EXPECT_EQ(loaded.count, 0);  // nothing of it stays queued
    EXPECT_FALSE(IsTimerDue(&loaded));
    FreeTimerQueue(&q);
    FreeTimerQueue(&loaded);
  }
}

TEST_F(SavedTimersTest, AFreeHintThatCannotBeUsedIsRepaired) {
  for (uint8_t hint : {0, 13, 200}) {  // a record in use, beyond the capacity
    SCOPED_TRACE(hint);
    // The low byte of the free hint. Records 0 to 3 are in use, so the repaired hint must be 4,
    // the first free one.
    image[3] = hint;
    TimerQueueCheck check;
    ASSERT_TRUE(Load(&check)) << check.text;
    EXPECT_EQ(loaded.freeHint, 4);
    FreeTimerQueue(&loaded);
  }
  image[3] = 12;  // the capacity itself is a hint the queue may hold
  ASSERT_TRUE(Load(nullptr));
  EXPECT_EQ(loaded.freeHint, 12);
  // Starting from a hint of 12 there is no record to look at, so the search has to come round to
  // record 4.
  const uint16_t next = AddTimer(&loaded, Timer({TT_SOUND, 200}));
  EXPECT_EQ(next, 4);  // no store past the records
}

TEST_F(SavedTimersTest, TheCheckTakesItsLimitsFromTheCaller) {
  TimerLevelSize one[] = {{32, 32}};
  TimerQueueLimits limits{1, one, 4};
  TimerQueueCheck check;
  // With one level allowed, the monster timer on level 1 is out of range although the image is
  // unchanged.
  EXPECT_FALSE(vyrtest::LoadTimerQueueImage(&loaded, image.data(), image.size(), limits, &check));
  EXPECT_EQ(check.fault, TQF_LEVEL);
  limits = vyrtest::SampleTimerLimits();
  // One champion means that just number 0 is valid, so the action end of champion 1 is refused.
  // The 1 after "Timer" in the text is the record number.
  limits.championCount = 1;
  EXPECT_FALSE(vyrtest::LoadTimerQueueImage(&loaded, image.data(), image.size(), limits, &check));
  EXPECT_EQ(check.fault, TQF_CHAMPION);
  EXPECT_STREQ(check.text, "Timer 1 names champion 1");
}

}  // namespace

#include "game/command_queue.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "frame/input.h"
#include "frame/recording.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "game/registration.h"
#include "support/frame_fixture.h"
#include "game/simulation_service.h"
#include "frame/playback.h"
#include "support/temp_dir.h"
#include "frame/screen_areas.h"

namespace {

// Game-screen zones: the forward arrow, a viewport and a zone that answers
// to the second button only; the record behind the end record never counts.
const ClickZone kZones1[] = {
    {CMD_MOVE_FORWARD, 263, 289, 125, 145, 1},
    {CMD_CLICK_VIEWPORT, 0, 224, 33, 169, 1},
    {CMD_CLICK_PANEL, 230, 240, 0, 20, 2},
    {0, 0, 0, 0, 0, 0},
    {CMD_REST, 0, 320, 0, 200, 0xffff},
};
const ClickZone kZones2[] = {
    {CMD_SELECT_ATTACK, 233, 319, 77, 121, 1},
    {CMD_INVENTORY_0, 238, 239, 0, 10, 1},
    {0, 0, 0, 0, 0, 0},
};
const KeyCommand kKeys1[] = {{CMD_TURN_LEFT, 0x4a00}, {CMD_MOVE_FORWARD, 0x48}, {0, 0}, {CMD_REST, 0x50}};
const KeyCommand kKeys2[] = {{CMD_FREEZE_GAME, 0x1b}, {CMD_TURN_RIGHT, 0x48}, {0, 0}};


class CommandQueueTest : public vyrtest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    FlushCommandQueue();
    d.deferredClick = 0;
    d.commandInputOff = 0;
    d.mouseZones1 = const_cast<ClickZone*>(kZones1);
    d.mouseZones2 = const_cast<ClickZone*>(kZones2);
    d.keyTable1 = const_cast<KeyCommand*>(kKeys1);
    d.keyTable2 = const_cast<KeyCommand*>(kKeys2);
    d.gameTime = 1000;
    d.moveDelay = 0;
    d.throwTicks = 0;
    d.partyFacing = 0;
    inputContext = 1;
    screenType = 4;  // the game screen: its scrolling text spans (0, 169) to (153, 199)
    recordedCommandCount = 0;
  }

  // Every command that can be taken now, in order.
  static std::vector<Command> Drain() {
    std::vector<Command> out;
    Command c{};
    for (int guard = 0; guard < 16 && !IsCommandQueueEmpty(); ++guard)
      if (TakeNextCommand(0, &c)) out.push_back(c);
    return out;
  }
  static std::vector<uint16_t> Codes(const std::vector<Command>& commands) {
    std::vector<uint16_t> out;
    for (const Command& c : commands) out.push_back(c.code);
    return out;
  }
};

TEST_F(CommandQueueTest, FindClickZoneTakesTheFirstMatchingZoneBeforeTheListEnd) {
  struct Case {
    int16_t x, y, buttons;
    int16_t expected;
  } cases[] = {
      {263, 125, 1, CMD_MOVE_FORWARD},  // x1 and y1 are inside
      {288, 144, 1, CMD_MOVE_FORWARD},
      {289, 130, 1, 0},                 // x2 and y2 are outside
      {270, 145, 1, 0},
      {270, 130, 2, 0},                 // the zone does not answer to button 2
      {270, 130, 3, CMD_MOVE_FORWARD},  // any common button will do
      {100, 100, 1, CMD_CLICK_VIEWPORT},
      {235, 10, 2, CMD_CLICK_PANEL},
      {235, 10, 1, 0},
      {300, 190, 1, 0},                 // only the record behind the end would match
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindClickZone(kZones1, c.x, c.y, c.buttons), c.expected) << c.x << "," << c.y << " b" << c.buttons;

  // x 512 to 515 is read as 238.
  for (int16_t x : {512, 515}) EXPECT_EQ(FindClickZone(kZones2, x, 5, 1), CMD_INVENTORY_0) << x;
  EXPECT_EQ(FindClickZone(kZones2, 516, 5, 1), 0);

  EXPECT_EQ(FindClickZone(nullptr, 100, 100, 1), 0);
  d.commandInputOff = 1;
  EXPECT_EQ(FindClickZone(kZones1, 100, 100, 1), 0);
}

TEST_F(CommandQueueTest, AListOfTheGraphicsBlockWithoutItsEndStopsAtTheBlockEnd) {
  // The last list of the block, damaged: every record a zone, none the end.
  ClickZone* list = d.clickZoneData.entranceZones;
  const size_t n = sizeof d.clickZoneData.entranceZones / sizeof(ClickZone);
  for (size_t i = 0; i < n; ++i) list[i] = {CMD_NEW_GAME, 0, 10, 0, 10, 1};
  list[n - 1] = {CMD_RESUME, 50, 60, 50, 60, 1};
  EXPECT_EQ(FindClickZone(list, 55, 55, 1), CMD_RESUME);
  EXPECT_EQ(FindClickZone(list, 200, 150, 1), 0);

  // A key list whose last record, at the very end of the block, is not the
  // end: the words behind the block must not be read as a record. Here they
  // would give command 1 for key 0x77.
  uint8_t* blockEnd = reinterpret_cast<uint8_t*>(&d.clickZoneData) + sizeof d.clickZoneData;
  auto* keys = reinterpret_cast<KeyCommand*>(blockEnd - sizeof(KeyCommand));
  *keys = {CMD_REST, 0x50};
  d.commandInputOff = CMD_TURN_LEFT;
  d.deferredClickButtons = 0x77;
  d.keyTable1 = keys;
  d.keyTable2 = nullptr;
  QueueKeyCommand(0x77);
  EXPECT_TRUE(IsCommandQueueEmpty());
  QueueKeyCommand(0x50);
  EXPECT_EQ(PendingCommandCount(), 1);
  d.commandInputOff = 0;
  d.deferredClickButtons = 0;
}

TEST_F(CommandQueueTest, TheRingKeepsOneEntryFreeAndRefusesTapsFirst) {
  // c: a tap on the forward arrow, u: a release, k: a key.
  struct Case {
    const char* input;
    int pending;
  } cases[] = {
      {"cccccccc", 6},  // the seventh and eighth taps are dropped
      {"ccccccu", 7},   // a release is still queued as the seventh
      {"ccccccuu", 7},  // but not as the eighth
      {"cccccck", 7},
      {"ccccccuk", 7},  // a key with 7 pending is dropped
      {"kkkkkkkkk", 7},
      {"kkkkkkkc", 7},
      {"", 0},
  };
  for (const Case& c : cases) {
    FlushCommandQueue();
    for (const char* p = c.input; *p != 0; ++p) {
      if (*p == 'c') QueueClick(270, 130, 1);
      if (*p == 'u') QueueMouseButtonUp();
      if (*p == 'k') QueueKeyCommand(0x48);
    }
    EXPECT_EQ(PendingCommandCount(), c.pending) << c.input;
    EXPECT_EQ(IsCommandQueueEmpty(), c.pending == 0) << c.input;
    EXPECT_EQ(d.commandBusy, 0) << c.input;
    EXPECT_EQ(static_cast<int>(Drain().size()), c.pending) << c.input;
    EXPECT_TRUE(IsCommandQueueEmpty()) << c.input;
  }
}

TEST_F(CommandQueueTest, CommandsComeOutInOrderAcrossTheEndOfTheRing) {
  Command c{};
  for (int round = 0; round < 3; ++round) {
    QueueClick(270, 130, 1);
    QueueClick(100, 100, 1);
    QueueKeyCommand(0x1b);
    QueueMouseButtonUp();
    ASSERT_TRUE(TakeNextCommand(0, &c));
    EXPECT_EQ(c.code, CMD_MOVE_FORWARD);
    EXPECT_EQ(c.x, 270);
    EXPECT_EQ(c.y, 130);
    ASSERT_TRUE(TakeNextCommand(0, &c));
    EXPECT_EQ(c.code, CMD_CLICK_VIEWPORT);
    EXPECT_EQ(c.x, 100);
    EXPECT_EQ(Codes(Drain()), (std::vector<uint16_t>{CMD_FREEZE_GAME, CMD_MOUSE_BUTTON_UP})) << round;
  }
  EXPECT_FALSE(TakeNextCommand(0, &c));
}

TEST_F(CommandQueueTest, TapsTheZonesDoNotTakeGoToTheScrollingTextOrAreDropped) {
  QueueClick(250, 100, 1);  // the secondary list
  QueueClick(300, 190, 1);  // no zone, not on the text: dropped
  QueueClick(100, 100, 1);  // a zone wins over the text
  QueueClick(100, 180, 1);  // the scrolling text
  const auto taken = Drain();
  ASSERT_EQ(Codes(taken), (std::vector<uint16_t>{CMD_SELECT_ATTACK, CMD_CLICK_VIEWPORT, CMD_CLICK_TEXT_AREA}));
  EXPECT_EQ(taken[2].x, 0);
  EXPECT_EQ(taken[2].y, 0);
}

TEST_F(CommandQueueTest, WhileATextIsTypedEveryTapIsAnyClick) {
  inputContext = 2;
  d.mouseZones1 = nullptr;
  d.mouseZones2 = nullptr;
  QueueClick(270, 130, 1);
  QueueClick(5, 199, 2);
  const auto taken = Drain();
  ASSERT_EQ(Codes(taken), (std::vector<uint16_t>{CMD_ANY_CLICK, CMD_ANY_CLICK}));
  EXPECT_EQ(taken[1].x, 5);
  EXPECT_EQ(taken[1].y, 199);
}

TEST_F(CommandQueueTest, ATapWhileTheQueueIsBusyIsDeferredAndTheLastOneWins) {
  d.commandBusy = 1;  // as after the record's reset, before the first flush
  QueueClick(270, 130, 1);
  QueueClick(100, 100, 1);
  EXPECT_TRUE(IsCommandQueueEmpty());
  EXPECT_EQ(d.deferredClick, 1);
  FlushCommandQueue();  // the flush keeps it
  EXPECT_EQ(d.deferredClick, 1);

  QueueKeyCommand(0x48);  // a key queues it behind the key's command
  EXPECT_EQ(d.deferredClick, 0);
  auto taken = Drain();
  ASSERT_EQ(Codes(taken), (std::vector<uint16_t>{CMD_MOVE_FORWARD, CMD_CLICK_VIEWPORT}));
  EXPECT_EQ(taken[1].x, 100);

  // Taking a command queues one too, and a deferred tap still obeys the rules.
  QueueClick(270, 130, 1);
  d.commandBusy = 1;
  QueueClick(100, 100, 1);
  d.commandBusy = 0;
  Command c{};
  ASSERT_TRUE(TakeNextCommand(0, &c));
  EXPECT_EQ(c.code, CMD_MOVE_FORWARD);
  EXPECT_EQ(Codes(Drain()), (std::vector<uint16_t>{CMD_CLICK_VIEWPORT}));
  d.commandBusy = 1;
  QueueClick(300, 190, 1);  // hits no zone
  QueueDeferredClick();     // still busy: deferred again
  EXPECT_EQ(d.deferredClick, 1);
  d.commandBusy = 0;
  QueueDeferredClick();
  EXPECT_EQ(d.deferredClick, 0);
  EXPECT_TRUE(IsCommandQueueEmpty());
}

TEST_F(CommandQueueTest, KeysAreLookedUpInBothListsAndCarryNoPoint) {
  // Leave a point in the entries the keys will use.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 4; ++i) QueueClick(100, 100, 1);
    Drain();
  }
  QueueKeyCommand(0x4a << 16);  // zero low half: read as 0x4a00
  QueueKeyCommand(0x48);        // the primary list first
  QueueKeyCommand(0x1b);        // then the secondary
  QueueKeyCommand(0x50);        // behind the primary list's end
  QueueKeyCommand(0x10048);     // only the low 16 bits count
  const auto taken = Drain();
  ASSERT_EQ(Codes(taken), (std::vector<uint16_t>{CMD_TURN_LEFT, CMD_MOVE_FORWARD, CMD_FREEZE_GAME, CMD_MOVE_FORWARD}));
  for (const Command& c : taken) {
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
  }

  // Without a primary list keys do nothing, even with a secondary one.
  d.keyTable1 = nullptr;
  QueueKeyCommand(0x1b);
  EXPECT_TRUE(IsCommandQueueEmpty());
  // A null secondary list is skipped.
  d.keyTable1 = const_cast<KeyCommand*>(kKeys1);
  d.keyTable2 = nullptr;
  QueueKeyCommand(0x1b);
  EXPECT_TRUE(IsCommandQueueEmpty());
}

TEST_F(CommandQueueTest, TheStylusReachesTheQueueThroughTheFrame) {
  RegisterGameSubsystem();
  d.MouseSwitches = 0;
  OnMouseSwitchAction(1, 270, 130);
  EXPECT_EQ(d.MouseSwitches, 1);
  simulation.QueueMouseButtonUp();
  EXPECT_EQ(d.MouseSwitches, 0);
  const auto taken = Drain();
  ASSERT_EQ(Codes(taken), (std::vector<uint16_t>{CMD_MOVE_FORWARD, CMD_MOUSE_BUTTON_UP}));
  EXPECT_EQ(taken[1].x, 0);
  EXPECT_EQ(taken[1].y, 0);

  EXPECT_FALSE(simulation.IsGameFrozen());
  gameFrozen = 1;
  EXPECT_TRUE(simulation.IsGameFrozen());
}

TEST_F(CommandQueueTest, AReleaseClearsTheButtonsAndTheBusyFlag) {
  d.MouseSwitches = 3;
  d.commandBusy = 1;
  QueueMouseButtonUp();
  EXPECT_EQ(d.MouseSwitches, 0);
  EXPECT_EQ(d.commandBusy, 0);
  EXPECT_EQ(PendingCommandCount(), 1);
}

TEST_F(CommandQueueTest, TheFrozenGameThrowsAwayEverythingButTheUnfreeze) {
  gameFrozen = 1;
  lastCommandTime = d.gameTime;  // the waiting rule would hold any other command
  QueueClick(270, 130, 1);
  QueueKeyCommand(0x1b);
  QueueClick(100, 100, 1);
  // The unfreeze command comes from the frozen screen's own list.
  static const ClickZone frozenZones[] = {{CMD_UNFREEZE_GAME, 0, 320, 0, 200, 1}, {0, 0, 0, 0, 0, 0}};
  d.mouseZones1 = const_cast<ClickZone*>(frozenZones);
  QueueClick(10, 10, 1);
  Command c{};
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(TakeNextCommand(1, &c)) << i;
  EXPECT_EQ(recordedCommandCount, 0);  // thrown away, not recorded
  ASSERT_TRUE(TakeNextCommand(1, &c));
  EXPECT_EQ(c.code, CMD_UNFREEZE_GAME);
  EXPECT_EQ(recordedCommandCount, 1);
  EXPECT_TRUE(IsCommandQueueEmpty());
}

TEST_F(CommandQueueTest, TheWaitingRuleAndTheMoveHoldKeepTheHeadOfTheQueue) {
  Command c{};
  lastCommandTime = 1000;
  QueueClick(100, 100, 1);
  EXPECT_FALSE(TakeNextCommand(1, &c));  // one tick must lie between commands
  EXPECT_EQ(PendingCommandCount(), 1);
  EXPECT_TRUE(TakeNextCommand(0, &c));
  d.gameTime = 1001;
  QueueClick(100, 100, 1);
  EXPECT_TRUE(TakeNextCommand(1, &c));

  // A move waits for the move delay, and the turn behind it waits too.
  lastCommandTime = 0;
  QueueClick(270, 130, 1);
  QueueKeyCommand(0x4a00);
  d.moveDelay = 2;
  EXPECT_FALSE(TakeNextCommand(0, &c));
  EXPECT_EQ(PendingCommandCount(), 2);
  d.moveDelay = 0;
  EXPECT_EQ(Codes(Drain()), (std::vector<uint16_t>{CMD_MOVE_FORWARD, CMD_TURN_LEFT}));

  // After a throw to the north, facing north: forward is held, sideways passes.
  d.throwTicks = 3;
  d.throwFacing = 0;
  QueueClick(270, 130, 1);
  EXPECT_FALSE(TakeNextCommand(0, &c));
  FlushCommandQueue();
  static const ClickZone slide[] = {{CMD_SLIDE_RIGHT, 0, 10, 0, 10, 1}, {0, 0, 0, 0, 0, 0}};
  d.mouseZones1 = const_cast<ClickZone*>(slide);
  QueueClick(5, 5, 1);
  ASSERT_TRUE(TakeNextCommand(0, &c));
  EXPECT_EQ(c.code, CMD_SLIDE_RIGHT);
}

TEST_F(CommandQueueTest, TakenCommandsAreRecordedExceptViewportClicks) {
  QueueClick(100, 100, 1);
  QueueClick(270, 130, 1);
  QueueMouseButtonUp();
  EXPECT_EQ(Drain().size(), 3u);
  EXPECT_EQ(recordedCommandCount, 2);
}

TEST_F(CommandQueueTest, APlaybackWithoutADueEventLeavesTheQueueEmpty) {
  QueueClick(270, 130, 1);
  vyrtest::TempDir dir;  // a playback whose first event lies far ahead
  dir.Write("Playfile.log", "#\n00ffffff 0 0 3 0\n");
  StartStopPlayback(true);
  ASSERT_TRUE(IsPlaybackActive());
  Command c{};
  EXPECT_FALSE(TakeNextCommand(0, &c));
  EXPECT_TRUE(IsCommandQueueEmpty());
  EXPECT_EQ(d.commandBusy, 0);
  EXPECT_EQ(recordedCommandCount, 0);
}

}  // namespace

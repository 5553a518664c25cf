// Floor sensors and pads, and the timers that step doors, open pits, switch
// teleporters and make false walls appear, driven through ProcessTimers.
#include "game/cell_timers.h"

#include "common/game_file_settings.h"
#include "game/actuator_messages.h"
#include "frame/helpers.h"
#include "dsa/script_service.h"
#include "dungeon/script_data.h"
#include "game/other_timers.h"
#include "game/wall_actuators.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "dungeon/dungeon_file.h"
#include "dungeon/keyed_store.h"
#include "frame/messages.h"
#include "game/moving_things.h"
#include "game/party_moves.h"
#include "game/registration.h"
#include "game/simulation_service.h"
#include "game/sensors.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"
#include "game_test.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace {

// The log shared by the service stubs, in the order of their calls. Tests that run several cases
// clear it themselves when they compare it from its start.
std::vector<std::string> calls;
void Note(const std::string& s) { calls.push_back(s); }

// Builds on the game fixture with a fresh timer queue, recording service stubs and a clock at tick
// 10. A test lays out its dungeon with b(), calls Build, then queues timers and runs them; records
// are reached through their RN afterwards.
class CellTimersTest : public vyrtest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    calls.clear();
    // The queue is a global that would carry timers over from an earlier test, so it is freed and
    // sized again.
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 40);
    // Weapons report type 7 and other objects type 3, so a pad that looks for type 7 is pressed by
    // the sword and not by a shield.
    gameTables.GetObjectType = [](RN r) -> int32_t { return GetDBNumber(r) == DB_WEAPON ? 7 : 3; };
    // Monster type 5 is the non-material one (0x40); the other types get 0x100, which makes them
    // stand two high.
    gameTables.MonsterTypeFlags = [](int32_t type) -> uint16_t { return type == 5 ? 0x40 : 0x100; };
    sound.RequestSound = [](SoundId id, Square at, SoundMode mode) { Note(vyrtest::SoundLine(id, at, mode)); };
    champions.DamageCharacter = [](int32_t c, int32_t, WoundMask wounds, DamageKind) {
      const int mask = Bits(wounds);
      Note("damage " + std::to_string(c) + " mask " + std::to_string(mask));
      return 1;
    };
    static const uint8_t kRoomTimers[8] = {6, 5, 8, 0, 10, 9, 7, 0};
    for (int i = 0; i < 8; ++i) d.tablesItem562.roomTypeTimerTypes[i] = kRoomTimers[i];
    d.pendingPartyLevel = -1;
    d.characterCount = 0;
    d.gameTime = 10;
    // -1 means that no rotation of an actuator chain is waiting.
    d.chainRotateKind = -1;
  }
  // One living champion at index 0 with empty possession slots. Some reactions need a champion to
  // be there, such as the damage of a closing door.
  void AddChampion() {
    d.characterCount = 1;
    d.characters[0] = Character{};
    d.characters[0].health = 50;
    for (int s = 0; s < kPossessionCount; ++s) SetPossession(d.characters[0], s, RNnul);
  }
  // Runs ticks from now up to and with `last`, noting the cell's low bits after each.
  std::vector<int> Ticks(int x, int y, uint32_t last) {
    // The clock is left at last + 1, so a timer queued at d.gameTime afterwards is handled by the
    // first tick of the next call. From tick 10 with last 13 the result holds four states.
    std::vector<int> states;
    for (; d.gameTime <= last; ++d.gameTime) {
      ProcessTimers();
      // For a door these three bits are its state, from 0 open to 4 closed, with 5 for bashed. For
      // a false wall the value 4 means open.
      states.push_back(GetCellFlags(x, y) & 7);
    }
    return states;
  }
  int CellBits(int x, int y) { return GetCellFlags(x, y) & 0x0f; }
  ActuatorRecord* Pad(RN r) { return GetActuatorRecord(r); }
};

TEST_F(CellTimersTest, ADoorStepsOncePerTickWithItsSoundAndABashedDoorIgnoresEverything) {
  b().AddLevel({"#####", "#.D.#", "#####"});
  b().Door(0, 2, 1);
  b().Party(0, 1, 1);
  b().Build();
  *GetCellAddress(0, 2, 1) = static_cast<uint8_t>((*GetCellAddress(0, 2, 1) & ~7) | 2);
  QueueCellTimer(TT_DOOR_MESSAGE, 2, 1, 0, 2, d.gameTime);  // Toggle at state 2: open
  // The message and the first step share tick 10, giving 1; tick 11 reaches 0. Ticks 12 and 13 add
  // nothing, which is why there are just two sounds and an empty queue.
  EXPECT_EQ(Ticks(2, 1, 13), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(calls, (std::vector<std::string>{"sound 2 2,1 1", "sound 2 2,1 1"}));
  EXPECT_EQ(timerQueue.count, 0);

  // Close it fully: four steps.
  QueueCellTimer(TT_DOOR_MESSAGE, 2, 1, 0, 1, d.gameTime);
  // Action 1 is Clear, which closes a door. The argument is worked out before the call, so five
  // ticks run: four steps and one at rest.
  EXPECT_EQ(Ticks(2, 1, d.gameTime + 4), (std::vector<int>{1, 2, 3, 4, 4}));

  // Bashed: no message or step changes it.
  *GetCellAddress(0, 2, 1) = static_cast<uint8_t>((*GetCellAddress(0, 2, 1) & ~7) | 5);
  // A message and a bare step are queued together, as both ways of moving a door have to respect
  // the bashed state.
  QueueCellTimer(TT_DOOR_MESSAGE, 2, 1, 0, 2, d.gameTime);
  QueueCellTimer(TT_DOOR_STEP, 2, 1, 0, 0, d.gameTime);
  EXPECT_EQ(Ticks(2, 1, d.gameTime + 1), (std::vector<int>{5, 5}));
}

TEST_F(CellTimersTest, ADoorClosingOnThePartySpringsOpenAndRetriesEverySecondTick) {
  b().AddLevel({"#####", "#.d.#", "#####"});
  b().Door(0, 2, 1);
  b().Party(0, 2, 1);
  b().Build();
  *GetCellAddress(0, 2, 1) = static_cast<uint8_t>(*GetCellAddress(0, 2, 1) & ~7);  // open
  AddChampion();
  // This starts with the step itself rather than a message; action 1 gives the closing direction.
  QueueCellTimer(TT_DOOR_STEP, 2, 1, 0, 1, d.gameTime);
  // First step closes to 1; the next finds the party: open again, hurt, retry
  // two ticks on, when the open door steps shut once more.
  EXPECT_EQ(Ticks(2, 1, 14), (std::vector<int>{1, 0, 0, 1, 0}));
  // calls[0] is the sound of the step to 1 on tick 10, so the damage and its sound from tick 11
  // come second and third.
  EXPECT_EQ(calls[1], "damage 0 mask 4");
  EXPECT_EQ(calls[2], "sound 18 2,1 1");

  // Without champions the door neither opens nor hurts but keeps trying.
  calls.clear();
  d.characterCount = 0;
  // Tick 14 threw the door open, so its retry falls on tick 16 and closes to 1. Tick 17 finds the
  // party, leaves the 1 as it is, and tries again on tick 19.
  EXPECT_EQ(Ticks(2, 1, 18), (std::vector<int>{0, 1, 1, 1}));
  EXPECT_EQ(calls, std::vector<std::string>{"sound 2 2,1 1"});
  d.partyX = 1;  // the party leaves: the door closes
  // The retry due on tick 19 now finds the square free and goes on from state 1, so three steps on
  // ticks 19 to 21 finish the closing.
  EXPECT_EQ(Ticks(2, 1, 22), (std::vector<int>{2, 3, 4, 4}));
}

TEST_F(CellTimersTest, AFalseWallDoesNotCloseOnThePartyOrANonMaterialGroup) {
  b().AddLevel({"#####", "#.i.#", "#...#", "#####"});
  b().Party(0, 2, 1);
  b().Build();
  QueueCellTimer(TT_CELLFLAG_04, 2, 1, 0, 1, d.gameTime);  // Clear
  // The Clear is not lost while the party stands there: the wall stays open on ticks 10 to 12, and
  // the same request is still waiting.
  EXPECT_EQ(Ticks(2, 1, 12), (std::vector<int>{4, 4, 4}));
  d.partyX = 1;
  // No new message is queued here; the pending Clear closes the wall on the first tick after the
  // party has left.
  EXPECT_EQ(Ticks(2, 1, 13), (std::vector<int>{0}));
  QueueCellTimer(TT_CELLFLAG_04, 2, 1, 0, 2, d.gameTime);  // Toggle: set again
  EXPECT_EQ(Ticks(2, 1, 14), (std::vector<int>{4}));
}

TEST_F(CellTimersTest, SettingAnActiveTeleporterAgainSendsThePartyOnWithTypeEightOnly) {
  b().AddLevel({"######", "#.T..#", "######"});
  // Leads from (2,1) to (4,1) on the same level, so partyX alone tells whether the party was sent
  // on.
  b().Teleporter(0, 2, 1, 0, 4, 1);
  b().Party(0, 2, 1, DIR_EAST);
  b().Build();
  QueueCellTimer(TT_CELLFLAG_08_NEW, 2, 1, 0, 0, d.gameTime);
  Ticks(2, 1, d.gameTime);
  EXPECT_EQ(d.partyX, 2);  // 9: the bit was set already
  // This timer type acts on the party even though the bit does not change, unlike the one before
  // it.
  QueueCellTimer(TT_CELLFLAG_08, 2, 1, 0, 0, d.gameTime);
  Ticks(2, 1, d.gameTime);
  EXPECT_EQ(d.partyX, 4);
}

TEST_F(CellTimersTest, AnOpenedPitDropsAnItemLyingOnIt) {
  b().AddLevel({"#####", "#.o.#", "#####"});
  b().AddLevel({"#####", "#...#", "#####"});
  const RN sword = b().Weapon(0, 2, 1);
  b().Party(0, 1, 1);
  b().Build();
  // Action 0 is Set, which opens the pit. The item falls to the same coordinates one level down,
  // so the second level must have floor at (2,1).
  QueueCellTimer(TT_CELLFLAG_08, 2, 1, 0, 0, d.gameTime);
  Ticks(2, 1, d.gameTime);
  EXPECT_TRUE(vyrtest::CellChain(0, 2, 1).empty());
  EXPECT_EQ(vyrtest::CellChain(1, 2, 1), std::vector<RN>{sword});
}

// Pads: which mover and which other things make which message.
TEST_F(CellTimersTest, PadsReactByTypeMoverAndWhatElseLiesThere) {
  // One row sets up a pad at (2,1) and a single event on it. The mover is either the party or the
  // sword, and the other things on the pad decide whether the event changes its state.
  struct Case {
    const char* what;
    // The actions 0, 1 and 2 send Set, Clear and Toggle. Action 3 holds: it sends 0 when the pad's
    // condition starts to be met and 1 when it is not met. For type 3 the value is the wanted
    // facing plus one, so 3 is south (2 + 1).
    int type, value, action;
    // Turns the condition round: the type 1 pad that ignores a leaving item when normally open
    // sends its message then when normally closed.
    bool normallyClosed;
    bool party;       // else the sword
    bool other;       // a shield lies on the pad
    bool on, staying;
    int facing;
    int sent;  // the message sent, -1 none
  };
  const Case cases[] = {
      {"type 1, the party steps on", 1, 0, 0, false, true, false, true, false, 0, 0},
      {"type 1, something else lies there", 1, 0, 0, false, true, true, true, false, 0, -1},
      {"type 1, the party stays (turned)", 1, 0, 0, false, true, false, true, true, 0, -1},
      {"type 1, the item leaves, normally open", 1, 0, 0, false, false, false, false, false, 0, -1},
      {"type 1, the item leaves, normally closed", 1, 0, 1, true, false, false, false, false, 0, 1},
      {"type 2, an item does not press it", 2, 0, 0, false, false, false, true, false, 0, -1},
      {"type 3 value 3, facing south", 3, 3, 3, false, true, false, true, false, DIR_SOUTH, 0},
      {"type 3 value 3, facing north", 3, 3, 3, false, true, false, true, false, DIR_NORTH, 1},
      {"type 3 value 3, stepping off", 3, 3, 3, false, true, false, false, false, DIR_SOUTH, 1},
      {"type 4, an item of its type", 4, 7, 2, false, false, false, true, false, 0, 2},
      {"type 4, an item of another type", 4, 8, 2, false, false, false, true, false, 0, -1},
      {"type 9, the party stepping on", 9, 10, 0, false, true, false, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new dungeon, since the record written for one pad would otherwise still be
    // there for the next.
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"#####", "#...#", "#####"});
    const RN pad = b().Actuator(0, 2, 1, c.type);
    ActuatorRecord* a = b().Record<ActuatorRecord>(pad);
    a->SetValue(c.value);
    a->SetAction(c.action);
    a->SetNormallyClosed(c.normallyClosed);
    a->SetTargetX(3);
    a->SetTargetY(1);
    if (c.other) b().Clothing(0, 2, 1);
    const RN sword = b().Weapon(0, 1, 1);
    b().Party(0, 2, 1, c.facing);
    b().Build();
    AddChampion();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 8);
    if (c.party) {
      UpdateFloorSensors(2, 1, RNparty, c.staying, c.on, nullptr);
    } else {
      // The sensors are told about a departure while the sword still lies on the pad, and about an
      // arrival before it is linked there. So the mover itself must not be mistaken for something
      // else lying on the square.
      if (!c.on) {
        RemoveObjectFromCell(sword, 1, 1, nullptr);
        AddObjectToCell(sword, RNeof, 2, 1, nullptr);
      } else {
        RemoveObjectFromCell(sword, 1, 1, nullptr);
      }
      UpdateFloorSensors(2, 1, sword, false, c.on, nullptr);
    }
    if (c.sent < 0) {
      EXPECT_EQ(timerQueue.count, 0);
    } else {
      ASSERT_EQ(timerQueue.count, 1);
      // timerIndex holds slot numbers in queue order, so the first timer has to be found through
      // it and not at slot 0.
      const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[0]];
      EXPECT_EQ(t.type, TT_CELL_MESSAGE);
      // The pad does not act on its target at once; it queues a message addressed to the target
      // square.
      EXPECT_EQ(t.x, 3);
      EXPECT_EQ(t.action, c.sent);
    }
  }
}

TEST_F(CellTimersTest, AOnceOnlyPadSendsOnceAndAnIllegalTargetWarnsOnceARun) {
  b().AddLevel({"#####", "#.<.#", "#####"});
  const RN once = b().Actuator(0, 1, 1, 1);
  // After it has sent its message, such a pad is disabled by setting its type to 0, so the second
  // step finds nothing to fire.
  b().Record<ActuatorRecord>(once)->SetOnceOnly(true);
  b().Record<ActuatorRecord>(once)->SetTargetX(3);
  b().Record<ActuatorRecord>(once)->SetTargetY(1);
  const RN stairs = b().Actuator(0, 3, 1, 1);
  b().Record<ActuatorRecord>(stairs)->SetTargetX(2);  // stairs take no message
  b().Record<ActuatorRecord>(stairs)->SetTargetY(1);
  const RN outside = b().Actuator(0, 3, 1, 1);
  b().Record<ActuatorRecord>(outside)->SetTargetX(30);  // off the level
  b().Record<ActuatorRecord>(outside)->SetTargetY(1);
  b().Party(0, 1, 1);
  b().Build();
  UpdateFloorSensors(1, 1, RNparty, false, true, nullptr);
  UpdateFloorSensors(1, 1, RNparty, false, true, nullptr);
  // Two steps on the pad gave one message.
  EXPECT_EQ(timerQueue.count, 1);
  EXPECT_EQ(Pad(once)->Type(), 0);

  UpdateFloorSensors(3, 1, RNparty, false, true, nullptr);
  UpdateFloorSensors(3, 1, RNparty, false, true, nullptr);
  EXPECT_EQ(timerQueue.count, 1);  // nothing queued for either
  const std::vector<std::string> boxes = vyrtest::BoxTexts();
  // Two pads with bad targets were stepped on twice, four refusals in all, yet one box appears. It
  // names the stairs at (2,1), the target of the pad placed first.
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 tests for a prefix, so whatever follows the destination in the box is
  // left open.
  EXPECT_EQ(boxes[0].rfind("Illegal Actuator Target.\nSource = 0(03,01)\nDestination = (02,01)", 0), 0u);
}

TEST_F(CellTimersTest, AnAlcoveSensorReactsOnlyToItsOwnSide) {
  b().AddLevel({"#####", "#.#.#", "#####"});
  // The actuator sits on the east side of a wall square. An object there counts for it when the
  // object's own position is that side too.
  const RN east = b().Actuator(0, 2, 1, 1, DIR_EAST);
  b().Record<ActuatorRecord>(east)->SetTargetX(1);
  b().Record<ActuatorRecord>(east)->SetTargetY(1);
  const RN sword = b().Weapon(0, 1, 1);
  b().Party(0, 1, 1);
  b().Build();
  RemoveObjectFromCell(sword, 1, 1, nullptr);
  SetObjectPosition(sword, DIR_WEST);
  UpdateFloorSensors(2, 1, sword, false, true, nullptr);
  EXPECT_EQ(timerQueue.count, 0);
  // Taking the item from the west side must be as silent as putting it there; the count of one
  // after the last call covers this as well.
  UpdateFloorSensors(2, 1, sword, false, false, nullptr);
  SetObjectPosition(sword, DIR_EAST);
  UpdateFloorSensors(2, 1, sword, false, true, nullptr);
  ASSERT_EQ(timerQueue.count, 1);
  EXPECT_EQ(timerQueue.timers[timerQueue.timerIndex[0]].type, TT_CELL_MESSAGE);
}

// Counters count down to their message; at 511 a Set stays.
TEST_F(CellTimersTest, CountersSendTheirMessageWhenTheyReachZeroAndStopAt511) {
  b().AddLevel({"#####", "#.F.#", "#####"});
  const RN counter = b().Actuator(0, 1, 1, 48);
  ActuatorRecord* a = b().Record<ActuatorRecord>(counter);
  a->SetValue(3);
  a->SetTargetX(2);
  a->SetTargetY(1);
  b().Party(0, 3, 1);
  b().Build();
  // Action 1 is Clear, which takes one off the counter: 3 becomes 2, 1 and 0 on ticks 10, 11 and
  // 12.
  for (int i = 0; i < 4; ++i) QueueCellTimer(TT_CELL_MESSAGE, 1, 1, 0, 1, d.gameTime + i);
  // The third Clear sends the message, which opens the false wall in the
  // same tick; the fourth does nothing.
  EXPECT_EQ(Ticks(2, 1, d.gameTime + 3), (std::vector<int>{0, 0, 4, 4}));
  // The fourth Clear did not take the value below 0 and did not send the message again.
  EXPECT_EQ(Pad(counter)->Value(), 0);
  EXPECT_EQ(timerQueue.count, 0);

  // 511 is the largest number nine bits can hold. A Set counts up, so without the stop it would
  // wrap round to 0.
  Pad(counter)->SetValue(511);
  QueueCellTimer(TT_CELL_MESSAGE, 1, 1, 0, 0, d.gameTime);
  Ticks(2, 1, d.gameTime);
  EXPECT_EQ(Pad(counter)->Value(), 511);
  EXPECT_EQ(timerQueue.count, 0);
}

TEST_F(CellTimersTest, BitSetActuatorsCombineTheSidesByTheirMode) {
  struct Case {
    const char* what;
    int mode;
    // The low four bits say which sides are set and the next four which are wanted. 0x51 has side
    // 0 set and wants 0 and 2; a Set of side 2 makes it 0x55, where both halves agree.
    int before;   // the 9-bit value before
    int side, action;
    bool sent;
  };
  // Wanted pattern 0101 (sides 0 and 2).
  const Case cases[] = {
      {"mode 0, side 2 completes the pattern", 0, 0x51, 2, 0, true},
      {"mode 0, side 1 breaks it again", 0, 0x55, 1, 2, false},
      {"mode 1, a Set of a side already set", 1, 0x55, 2, 0, false},
      {"mode 2, the match changes", 2, 0x51, 2, 0, true},
      {"mode 4, only Set messages", 4, 0x55, 3, 1, false},
      {"mode 6, the side was clear", 6, 0x51, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"#####", "#...#", "#####"});
    const RN bits = b().Actuator(0, 1, 1, 5);
    ActuatorRecord* a = b().Record<ActuatorRecord>(bits);
    a->SetValue(c.before);
    a->SetTargetX(3);
    a->SetTargetY(1);
    // The mode is a byte of its own in the record and is written directly.
    a->b[6] = static_cast<uint8_t>(c.mode);
    b().Party(0, 2, 1);
    b().Build();
    fileSettings.dungeonVersion = 'A';
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 8);
    TimerRecord t{};
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, d.gameTime, 0);
    t.type = TT_WALL_MESSAGE;
    t.x = 1;
    t.y = 1;
    // For a wall message the position names the side whose bit is changed.
    t.position = static_cast<uint8_t>(c.side);
    t.action = static_cast<uint8_t>(c.action);
    // Called directly instead of through the queue, so the only timer that can be counted is the
    // one the actuator sends.
    ProcessWallMessage(t, 0);
    EXPECT_EQ(timerQueue.count, c.sent ? 1 : 0);
  }
}

TEST_F(CellTimersTest, AWallMessageToTheEndGameActuatorWinsAndStopsAtOnce) {
  b().AddLevel({"#####", "#...#", "#####"});
  // Placed before the text, so a handler that carried on after the win would go on to the text and
  // make it visible.
  b().Actuator(0, 1, 1, 18);
  const RN text = b().Text(0, 1, 1, 0);
  b().Party(0, 2, 1);
  b().Build();
  QueueCellTimer(TT_WALL_MESSAGE, 1, 1, 0, 0, d.gameTime);
  // A result of 1 tells the caller that the game has ended during this tick.
  EXPECT_EQ(ProcessTimers(), 1);
  EXPECT_EQ(d.gameWon, 1);
  EXPECT_FALSE(GetTextRecord(text)->Visible());  // handling stopped before the text
}

TEST_F(CellTimersTest, EnableGeneratorWakesOnlyTheGeneratorItNames) {
  b().AddLevel({"#####", "#...#", "#####"});
  // Both actuators have type 0 and share the square, so nothing but the record named in the timer
  // tells the generator from the pad.
  const RN pad = b().Actuator(0, 1, 1, 0);  // a disabled pad
  const RN generator = b().Actuator(0, 1, 1, 0);
  b().Party(0, 2, 1);
  b().Build();
  TimerRecord t{};
  InitTimerRecord(&t);
  t.type = TT_ENABLE_GENERATOR;
  t.x = 1;
  t.y = 1;
  SetTimerParam(&t, 999);  // a name that is not on the square
  EnableGenerator(t, 0);
  EXPECT_EQ(Pad(pad)->Type(), 0);
  EXPECT_EQ(Pad(generator)->Type(), 0);
  SetTimerParam(&t, generator);
  EnableGenerator(t, 0);
  EXPECT_EQ(Pad(pad)->Type(), 0);
  // Waking gives the actuator type 6, the working generator, back.
  EXPECT_EQ(Pad(generator)->Type(), 6);
}

TEST_F(CellTimersTest, AWaitingGroupArrivesOnceItsSquareIsFreeAndAStaleNameIsDropped) {
  b().AddLevel({"#####", "#...#", "#####"});
  b().Level(0).monsterTypes = {3};
  const RN rats = b().Group(0, 3, 1, 3);
  b().Party(0, 1, 1);
  b().Build();
  RemoveObjectFromCell(rats, 3, 1, nullptr);  // waiting off the map
  // An arrival is due five ticks after it is queued, here on tick 15, and the group is off the map
  // until then. When the square is taken, the same timer is moved on by another five.
  QueueGroupArrival(rats, 1, 1, 0, true);
  d.gameTime = 15;
  ProcessTimers();  // the party is still there: five ticks more
  ASSERT_EQ(timerQueue.count, 1);
  EXPECT_EQ(TimerTime(timerQueue.timers[timerQueue.timerIndex[0]]), 20u);
  d.partyX = 2;
  d.gameTime = 20;
  ProcessTimers();
  // With the party gone from (1,1), the second try links the waiting group into the square.
  EXPECT_EQ(FindMonsterGroup(1, 1), rats);
  EXPECT_EQ(calls[0], "sound 17 1,1 1");

  // A timer naming a group that is on the map (or no group) is dropped.
  FreeTimerQueue(&timerQueue);
  GrowTimerQueue(&timerQueue, 8);
  // The rats stand at (1,1) by now, so this name is stale. Placing them would link one group into
  // two squares; the timer has to go without touching either.
  QueueGroupArrival(rats, 3, 1, 0, false);
  d.gameTime = 25;
  ProcessTimers();
  EXPECT_EQ(timerQueue.count, 0);
  EXPECT_EQ(FindMonsterGroup(3, 1), RNeof);
}

TEST_F(CellTimersTest, ALightChangeRunsOutInStepsFourTicksApart) {
  b().AddLevel({"###", "#.#", "###"});
  b().Party(0, 1, 1);
  b().Build();
  champions.UpdateLightLevel = [] {};
  // The light lost in a step is the difference between neighbouring entries: 30 - 12 = 18, then 12
  // - 5 = 7, then 5 - 0 = 5. This takes 100 to 82, 75 and 70.
  const int16_t table[4] = {0, 5, 12, 30};
  for (int i = 0; i < 4; ++i) d.tablesItem562.lightAmounts[i] = table[i];
  d.party.magicalLight = 100;
  TimerRecord t{};
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, d.gameTime, 0);
  t.type = TT_LIGHT;
  // The size gives the entry to start from and the sign the direction. It moves one towards 0 with
  // each step, and at 0 no further timer is queued.
  SetTimerAmount(&t, -3);
  AddTimer(&timerQueue, t);
  std::vector<int> light;
  // Ten ticks cover the steps on ticks 10, 14 and 18 and one tick after the last.
  for (int i = 0; i < 10; ++i, ++d.gameTime) {
    ProcessTimers();
    light.push_back(d.party.magicalLight);
  }
  EXPECT_EQ(light, (std::vector<int>{82, 82, 82, 82, 75, 75, 75, 75, 70, 70}));
  EXPECT_EQ(timerQueue.count, 0);
}

// Wall switches touched with an empty hand: which fire and what they send.
TEST_F(CellTimersTest, WallSwitchesFireByTypeHandAndHoldAndAOneTimeKeyholeGoes) {
  // One row is one touch with an empty hand. A touch can fire the switch or not, and a switch that
  // fired shows in d.tickDue as well as in the message sent.
  struct Case {
    const char* what;
    // Action 3 is hold: type 2 sends 1 (Clear) when the hand is empty, while type 1 has no state
    // to hold and stays silent.
    int type, action;
    bool normallyClosed;
    bool fired;
    int sent;  // -1 none
  };
  const Case cases[] = {
      {"type 1 fires on any touch", 1, 0, false, true, 0},
      {"type 1 with hold does nothing", 1, 3, false, false, -1},
      {"type 2 normally open wants something in hand", 2, 0, false, false, -1},
      {"type 2 normally closed fires empty-handed", 2, 2, true, true, 2},
      {"type 2 hold sends clear with an empty hand", 2, 3, false, true, 1},
      {"type 4 keyhole: no key, nothing", 4, 0, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"#####", "#.#.#", "#####"});
    // The party stands at (1,1) facing east, so it touches the west side of the wall at (2,1).
    const RN sw = b().Actuator(0, 2, 1, c.type, DIR_WEST);
    ActuatorRecord* a = b().Record<ActuatorRecord>(sw);
    a->SetAction(c.action);
    a->SetNormallyClosed(c.normallyClosed);
    a->SetValue(7);
    a->SetTargetX(3);
    a->SetTargetY(1);
    b().Actuator(0, 2, 1, 1, DIR_EAST);  // the other side is not touched
    b().Party(0, 1, 1, DIR_EAST);
    b().Build();
    AddChampion();
    d.leader = 0;
    // RNnul is the empty hand; types 2 and 4 decide by what the leader holds.
    d.objectInHand = RNnul;
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 8);
    TouchFrontWall();
    EXPECT_EQ(d.tickDue, c.fired ? 1 : 0);
    if (c.sent < 0) {
      EXPECT_EQ(timerQueue.count, 0);
    } else {
      ASSERT_EQ(timerQueue.count, 1);
      EXPECT_EQ(timerQueue.timers[timerQueue.timerIndex[0]].action, c.sent);
    }
  }

  // A normally closed one-time keyhole fires on an empty hand and is gone,
  // also as the square's first object; without a leader nothing fires.
  builder = std::make_unique<vyrtest::DungeonBuilder>();
  b().AddLevel({"#####", "#.#.#", "#####"});
  const RN keyhole = b().Actuator(0, 2, 1, 17, DIR_WEST);
  b().Record<ActuatorRecord>(keyhole)->SetNormallyClosed(true);
  b().Record<ActuatorRecord>(keyhole)->SetTargetX(3);
  b().Record<ActuatorRecord>(keyhole)->SetTargetY(1);
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  d.leader = -1;
  // The refused call must leave the keyhole in place, or the next one would have nothing to fire.
  EXPECT_EQ(OperateWallActuators(2, 1, DIR_WEST), 0);
  d.leader = 0;
  EXPECT_EQ(OperateWallActuators(2, 1, DIR_WEST), 1);
  // The record is unlinked from the square, not merely set to type 0, so the chain is empty and a
  // further touch returns 0.
  EXPECT_TRUE(vyrtest::CellChain(0, 2, 1).empty());
  EXPECT_EQ(OperateWallActuators(2, 1, DIR_WEST), 0);
}

TEST_F(CellTimersTest, AMissileOnATeleporterSwitchedOnFliesOnFromTheTargetTurned) {
  b().AddLevel({"######", "#.t..#", "######"});
  const RN t = b().Teleporter(0, 2, 1, 0, 4, 1);
  // One quarter turn: east (1) becomes south (2).
  b().Record<TeleporterRecord>(t)->SetRotation(1);
  const RN missile = b().Missile(0, 2, 1, 0);
  b().Party(0, 1, 1);
  b().Build();
  TimerRecord flight{};
  InitTimerRecord(&flight);
  // Due a hundred ticks from now, so the flight does not move the missile by itself during the
  // tick under test.
  SetTimerTimeAndLevel(&flight, d.gameTime + 100, 0);
  flight.type = TT_MISSILE;
  // Bits 0 to 4 hold x, 5 to 9 hold y and 10 to 11 the direction; the bits above belong to the
  // flight and must pass through unchanged. Here that is x 2, y 1, heading east.
  SetTimerParam(&flight, static_cast<uint16_t>(0x5000 | DIR_EAST << 10 | 1 << 5 | 2));
  SetTimerWord6(&flight, missile);
  const uint16_t index = AddTimer(&timerQueue, flight);
  // The timer names the missile and the missile keeps its timer's slot, so a change to one can be
  // carried over to the other.
  StoreWord(GetRecordAddress(missile) + 6, index);

  QueueCellTimer(TT_CELLFLAG_08, 2, 1, 0, 0, d.gameTime);
  ProcessTimers();
  EXPECT_EQ(vyrtest::CellChain(0, 4, 1).back(), missile);
  const TimerRecord& moved = timerQueue.timers[index];
  EXPECT_EQ(TimerParam(moved), 0x5000 | DIR_SOUTH << 10 | 1 << 5 | 4);  // turned, high bits kept
  // The missile's cell turns with its direction, from 0 to 1.
  EXPECT_EQ(GetObjectPosition(missile), 1);
}

TEST_F(CellTimersTest, TurningOnAPadFiresOnlyPadsThatWatchTheFacing) {
  b().AddLevel({"#####", "#...#", "#####"});
  // This pad targets x 1, so a message from it would show up as 1:2. It is pressed before and
  // after the turn and has to stay silent.
  const RN plain = b().Actuator(0, 2, 1, 1);
  b().Record<ActuatorRecord>(plain)->SetAction(2);
  b().Record<ActuatorRecord>(plain)->SetTargetX(1);
  b().Record<ActuatorRecord>(plain)->SetTargetY(1);
  const RN facing = b().Actuator(0, 2, 1, 3);
  b().Record<ActuatorRecord>(facing)->SetValue(2);  // facing east
  b().Record<ActuatorRecord>(facing)->SetAction(3);
  b().Record<ActuatorRecord>(facing)->SetTargetX(3);
  b().Record<ActuatorRecord>(facing)->SetTargetY(1);
  b().Party(0, 2, 1, DIR_NORTH);
  b().Build();
  AddChampion();
  timerMergeSwitch = 0;
  // A turn is made of a release with the old facing and a press with the new one, so the sensors
  // are updated on both sides of TurnPartyTo.
  simulation.UpdateFloorSensors(false);
  simulation.TurnPartyTo(DIR_EAST);
  simulation.UpdateFloorSensors(true);
  std::vector<std::string> sent;
  for (int i = 0; i < timerQueue.count; ++i) {
    // Walking through timerIndex gives the messages in queue order, which is what puts the release
    // before the press.
    const TimerRecord& t = timerQueue.timers[timerQueue.timerIndex[i]];
    sent.push_back(std::to_string(t.x) + ":" + std::to_string(t.action));
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"3:1", "3:0"}));  // released, then pressed facing east
}

TEST_F(CellTimersTest, AGeneratorMakesItsGroupThenRestsAndItsCountComesBeforeItsFacing) {
  struct Case {
    const char* what;
    // The number handed on is the count less one, as the first member is not included: 3 gives 2
    // and 1 gives 0. A count of 0 is held at 0.
    int count;     // the 4-bit count
    // Values below 128 are ticks as they stand. Larger ones are scaled, so 200 becomes 74 * 64 =
    // 4736.
    int rest;
    bool once;
    int members;   // the count handed on
    uint32_t back;  // ticks until it works again, 0 none
  };
  const Case cases[] = {
      {"rest 200 is (200 - 126) * 64 ticks", 3, 200, false, 2, 4736},
      {"rest below 128 is in ticks", 1, 40, false, 0, 40},
      {"a count of 0 makes one member, not -1", 0, 0, false, 0, 0},
      {"once only: disabled for good", 2, 40, true, 1, 0},
  };
  // Static, because the stub captures nothing and has to leave its arguments where the test can
  // read them.
  static int handed = -1;
  static int facing = -1;
  simulation.GenerateMonsterGroup = [](int32_t, int32_t, int32_t count, int32_t f, int32_t, int32_t, bool, bool) {
    handed = count;
    facing = f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"#####", "#...#", "#####"});
    const RN gen = b().Actuator(0, 2, 1, 6);
    ActuatorRecord* a = b().Record<ActuatorRecord>(gen);
    a->SetValue(3);
    a->SetDelay(c.count);
    a->SetOnceOnly(c.once);
    a->b[7] = static_cast<uint8_t>(c.rest);
    b().Party(0, 1, 1);
    b().Build();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 8);
    // A fixed seed makes the facing predictable. A draw made for the count first would move the
    // facing to a later state of the generator.
    d.RandomNumber = 1234;
    QueueCellTimer(TT_CELL_MESSAGE, 2, 1, 0, 0, d.gameTime);
    ProcessTimers();
    EXPECT_EQ(handed, c.members);
    // One draw, the facing: bits 8-9 of the generator's next state.
    EXPECT_EQ(facing, static_cast<int>(((1234u * 0xBB40E62Du + 11u) >> 8) & 3));
    // There are three outcomes: a resting generator has type 0 and a timer to wake it, a once-only
    // one has type 0 and no timer, and one without a rest keeps type 6.
    const int type = Pad(gen)->Type();
    if (c.back == 0) {
      EXPECT_EQ(timerQueue.count, 0);
      EXPECT_EQ(type, c.once ? 0 : 6);
    } else {
      EXPECT_EQ(type, 0);
      ASSERT_EQ(timerQueue.count, 1);
      EXPECT_EQ(TimerTime(timerQueue.timers[timerQueue.timerIndex[0]]), d.gameTime + c.back);
    }
  }
}

TEST_F(CellTimersTest, ADoorClosingOnATallGroupHitsItOnlyAtItsHeightAndANonMaterialOneNever) {
  // The stub reports the damage and returns 0, so the group is still on the square when the door
  // tries again.
  simulation.DamageAllMembers = [](RN, int32_t, int32_t, int32_t damage, bool, bool, MonsterAIState*) {
    Note("members " + std::to_string(damage));
    return 0;
  };
  simulation.MonsterAI = [](int32_t, int32_t, int32_t a, int32_t) { Note("AI " + std::to_string(a)); };
  // Type 4 stands two high (flags 0x100), type 5 is non-material.
  for (int type : {4, 5}) {
    SCOPED_TRACE(type);
    calls.clear();
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"#####", "#.D.#", "#####"});
    const RN door = b().Door(0, 2, 1);
    // How far the door can come down before it meets the group depends on this bit together with
    // the group's height.
    b().Record<DoorRecord>(door)->SetBit(1, 5, true);  // opens upwards
    b().Group(0, 2, 1, type);
    b().Party(0, 1, 1);
    b().Build();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 8);
    *GetCellAddress(0, 2, 1) = static_cast<uint8_t>(*GetCellAddress(0, 2, 1) & ~7);  // open
    QueueCellTimer(TT_DOOR_STEP, 2, 1, 0, 1, d.gameTime);
    const std::vector<int> states = Ticks(2, 1, d.gameTime + 4);
    if (type == 4) {
      // The door reaches 2 on the second tick and hits the group on the third, going back to 1. It
      // waits a tick and then steps to 2 again.
      EXPECT_EQ(states, (std::vector<int>{1, 2, 1, 1, 2}));
      // The two steps before the hit each left a sound, so the damage is the third entry; the
      // group's reaction and the sound of the blow follow it.
      EXPECT_EQ(calls[2], "members 5");
      EXPECT_EQ(calls[3], "AI -3");
      EXPECT_EQ(calls[4], "sound 4 2,1 1");
    } else {
      // A non-material group neither stops the door nor is hit, so the four steps run through as
      // on an empty square.
      EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 4}));
    }
  }
}

TEST_F(CellTimersTest, AWallMessageWithParametersThatAreGoneRunsTheScriptWithCountMinusOne) {
  b().AddLevel({"#####", "#.#.#", "#####"});
  // Placed on the south side while the message is addressed to the north.
  const RN script = b().Actuator(0, 2, 1, 47, DIR_SOUTH);
  b().Party(0, 1, 1);
  b().Build();
  static std::vector<std::string> runs;
  runs.clear();
  // currentFilterParameters is read during the run, when it has to point at the parameters
  // belonging to this message.
  scripts.RunDSA = [](RN a, const TimerRecord* t, int32_t level, int32_t x, int32_t y, int32_t position, int32_t flag,
                      DSALocalVariables* locals) {
    runs.push_back(std::to_string(a) + " " + std::to_string(t->type) + " " + std::to_string(level) + " " +
                   std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(position) + " " +
                   std::to_string(flag) + " count " + std::to_string(currentFilterParameters->word[0]) +
                   " locals " + std::to_string(locals->flags[0]));
  };
  // A script actuator reacts to a message for any side.
  QueueCellTimer(TT_WALL_MESSAGE_PARAM, 2, 1, DIR_NORTH, 0, d.gameTime);
  ProcessTimers();
  ASSERT_EQ(runs.size(), 1u);
  // The 2 after the coordinates is the actuator's own side, south, and not the side in the
  // message. A count of -1 tells the script that there are no parameters, which differs from an
  // empty set.
  EXPECT_EQ(runs[0], std::to_string(script) + " 101 0 2,1 2 0 count -1 locals 0");
}

TEST_F(CellTimersTest, ARotationRequestMovesTheFirstActuatorBehindTheRunAndOtherKindsAreOnlyCleared) {
  b().AddLevel({"#####", "#...#", "#####"});
  const RN a1 = b().Actuator(0, 2, 1, 48);
  const RN a2 = b().Actuator(0, 2, 1, 48);
  const RN a3 = b().Actuator(0, 2, 1, 48);
  const RN sword = b().Weapon(0, 2, 1);
  b().Party(0, 1, 1);
  b().Build();
  // The request and the change of the chain are two calls. Kind 3 goes through both and leaves the
  // order alone, though the request is cleared.
  RunActuatorSpecial(3, 2, 1, -1);
  RotateActuatorChain();
  EXPECT_EQ(d.chainRotateKind, -1);
  EXPECT_EQ(vyrtest::CellChain(0, 2, 1), (std::vector<RN>{a1, a2, a3, sword}));
  RunActuatorSpecial(2, 2, 1, -1);
  RotateActuatorChain();
  // The first actuator goes behind the last of its run but stays in front of the sword, so
  // actuators still come before items.
  EXPECT_EQ(vyrtest::CellChain(0, 2, 1), (std::vector<RN>{a2, a3, a1, sword}));
  // An empty text means that the check found nothing wrong with the object lists after relinking.
  EXPECT_EQ(vyrtest::CheckCellObjects(), "");
}

TEST_F(CellTimersTest, AWaitingWandererTakesAFreeNeighbourOnAOneInFourDraw) {
  struct Case {
    // A draw is bits 8 and 9 of seed * 0xBB40E62D + 11, for which the low ten bits are enough. 24
    // * 557 + 11 leaves 67, draw 0; 67 * 557 + 11 leaves 466, draw 1. Seed 1 leaves 568, draw 2.
    uint32_t seed;
    int draws;
    bool placedEast;
  };
  // Seed 24: the first draw gives 0 (try a neighbour), the second 1 (x + 1).
  // Seed 1: the first draw is not 0, so it waits five ticks more.
  const Case cases[] = {{24, 2, true}, {1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"######", "#....#", "######"});
    b().Level(0).monsterTypes = {23};
    const RN wanderer = b().Group(0, 4, 1, 23);
    // The party stands on the very square where the group is to arrive, which forces the choice
    // between a neighbour and waiting.
    b().Party(0, 2, 1);
    b().Build();
    RemoveObjectFromCell(wanderer, 4, 1, nullptr);
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 8);
    QueueGroupArrival(wanderer, 2, 1, 0, false);
    // Brings the clock to the tick on which the arrival is due.
    d.gameTime += 5;
    d.RandomNumber = c.seed;
    const int32_t before = randomDrawCount;
    ProcessTimers();
    EXPECT_GE(randomDrawCount - before, c.draws);  // the arrival itself may draw more
    EXPECT_EQ(FindMonsterGroup(3, 1) == wanderer, c.placedEast);
    // A placed group may have queued timers of its own, so the type of the first timer is checked
    // and not just whether the queue is empty.
    EXPECT_EQ(timerQueue.count > 0 && timerQueue.timers[timerQueue.timerIndex[0]].type == TT_MOVE_GROUP,
              !c.placedEast);
  }
}

// The texts of the floor in the message area: a visible one for the party
// that steps on (not for a stay, a departure or another mover), a hidden one
// only when a message makes it appear while the party stands on it.
TEST_F(CellTimersTest, AFloorTextIsShownToThePartySteppingOnAndAHiddenOneWhenItAppearsUnderIt) {
  b().AddLevel({"#####", "#...#", "#####"});
  const RN shown = b().Text(0, 1, 1);
  b().Record<TextRecord>(shown)->SetVisible(true);
  const RN hidden = b().Text(0, 2, 1);
  b().Record<TextRecord>(hidden)->SetVisible(false);
  const RN sword = b().Weapon(0, 3, 1);
  b().Party(0, 1, 1);
  b().Build();
  // One text, "HI", for both records.
  uint32_t offset = 0;
  uint8_t packed[2] = {0x1d, 0x1f};  // codes 7 (H), 8 (I), 31 (end)
  // The text tables point at locals of this test, with both records using offset 0, so they must
  // be reset before the function returns.
  d.textOffsets = reinterpret_cast<uint8_t*>(&offset);
  d.packedTexts = packed;
  d.packedTextWordCount = 1;
  StoreWord(d.dungeonHeader + 2 * DH_TEXT_COUNT, 1);
  // Empties the line list and frees the nodes it takes, so each comparison sees just the lines
  // printed since the one before.
  const auto printed = [] {
    std::vector<std::string> lines;
    while (PrintlineNode* n = TakePrintline(&printlineList)) {
      lines.push_back(std::to_string(n->colour) + ":" + n->text);
      FreeMemory(n);
    }
    return lines;
  };
  UpdateFloorSensors(1, 1, RNparty, false, true, nullptr);
  EXPECT_EQ(printed(), (std::vector<std::string>{"15:\nHI"}));
  UpdateFloorSensors(1, 1, RNparty, true, true, nullptr);   // a turn in place
  UpdateFloorSensors(1, 1, RNparty, false, false, nullptr);  // stepping off
  RemoveObjectFromCell(sword, 3, 1, nullptr);
  UpdateFloorSensors(1, 1, sword, false, true, nullptr);
  EXPECT_TRUE(printed().empty());

  // Here the party steps on while the text is hidden, so nothing is printed; the text becomes due
  // when the message reveals it.
  d.partyX = 2;
  UpdateFloorSensors(2, 1, RNparty, false, true, nullptr);
  EXPECT_TRUE(printed().empty());
  QueueCellTimer(TT_CELL_MESSAGE, 2, 1, 0, 2, d.gameTime);  // Toggle: it appears
  ProcessTimers();
  EXPECT_EQ(printed(), (std::vector<std::string>{"15:\nHI"}));
  // The second Toggle hides the text again with the party on it. Hiding prints nothing, which the
  // check after the last message covers.
  QueueCellTimer(TT_CELL_MESSAGE, 2, 1, 0, 2, d.gameTime);  // it goes
  ProcessTimers();
  d.partyX = 3;
  QueueCellTimer(TT_CELL_MESSAGE, 2, 1, 0, 0, d.gameTime);  // Set, the party elsewhere
  ProcessTimers();
  EXPECT_TRUE(printed().empty());
  // The Set did take effect; with the party elsewhere only the printing was left out.
  EXPECT_TRUE(GetTextRecord(hidden)->Visible());
  d.textOffsets = d.packedTexts = nullptr;
  d.packedTextWordCount = 0;
}

// The end of an action: after a shot an empty ready hand takes ammunition
// from the first of the slots 12, 7, 8 and 9 that holds some; then the hand
// the timer names is refilled from the quiver and the champion redrawn. A
// dead champion only loses his action.
TEST_F(CellTimersTest, TheEndOfAShotRefillsTheReadyHandFromTheFirstAmmunitionSlot) {
  b().AddLevel({"###", "#.#", "###"});
  b().Party(0, 1, 1);
  b().Build();
  static std::vector<int32_t> ammunition;
  // Slot 1 holds the launcher and slot 0 is the ready hand to be filled. The stub finds ammunition
  // in the slots listed by the current case.
  champions.HasAmmoForLauncher = [](int32_t, int32_t launcher, int32_t slot) {
    return launcher == 1 && std::find(ammunition.begin(), ammunition.end(), slot) != ammunition.end();
  };
  champions.RemoveCharacterPossession = [](int16_t c, int16_t slot) -> RN {
    Note("remove " + std::to_string(c) + " " + std::to_string(slot));
    // The object's number carries its slot, so the following place call shows where it came from:
    // slot 12 gives 0x1400 + 12 = 5132.
    return static_cast<RN>(0x1400 + slot);
  };
  champions.PlaceCharacterPossession = [](int32_t c, RN r, int32_t slot) {
    Note("place " + std::to_string(c) + " " + std::to_string(r) + " " + std::to_string(slot));
  };
  champions.RefillHandFromQuiver = [](int16_t c, int16_t hand) {
    Note("refill " + std::to_string(c) + " " + std::to_string(hand));
  };
  champions.DrawChampionState = [](int16_t c) { Note("draw " + std::to_string(c)); };
  struct Case {
    std::vector<int32_t> ammunition;
    uint8_t action;
    bool handFull, dead;
    // The hand to refill plus one, with 0 for none: 2 leads to a refill of hand 1.
    uint8_t timerX;
    std::vector<std::string> calls;
  };
  const std::string r12 = std::to_string(0x1400 + 12), r7 = std::to_string(0x1400 + 7), r9 = std::to_string(0x1400 + 9);
  // The order of search is fixed and not that of the list: with ammunition in 9 and 7, slot 7 is
  // emptied because it comes before 9. Action 32 is the shot.
  const Case cases[] = {
      {{12, 7, 8, 9}, 32, false, false, 0, {"remove 0 12", "place 0 " + r12 + " 0", "draw 0", "draw 0"}},
      {{9, 7}, 32, false, false, 0, {"remove 0 7", "place 0 " + r7 + " 0", "draw 0", "draw 0"}},
      {{9}, 32, false, false, 2, {"remove 0 9", "place 0 " + r9 + " 0", "draw 0", "refill 0 1", "draw 0"}},
      {{}, 32, false, false, 0, {"draw 0", "draw 0"}},
      {{12}, 32, true, false, 0, {"draw 0", "draw 0"}},   // the ready hand is not empty
      {{12}, 10, false, false, 0, {"draw 0", "draw 0"}},  // not a shot
      {{12}, 32, false, true, 0, {"draw 0"}},             // dead: no refill, no redraw of his own
  };
  AddChampion();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.calls));
    calls.clear();
    ammunition = c.ammunition;
    // The champion is shared by the cases, so the fields the timer changes are set again for each
    // one.
    Character& ch = d.characters[0];
    ch.health = c.dead ? 0 : 50;
    ch.currentAction = c.action;
    // The fields start with values other than their resting ones, so that the checks below can
    // tell a reset from a field left alone.
    ch.actionTimer = 3;
    ch.flags = 0x0008;
    ch.word64 = 7;
    SetPossession(ch, 0, c.handFull ? static_cast<RN>(0x1401) : RNnul);
    TimerRecord t{};
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, d.gameTime, 0);
    t.type = TT_CHAMPION_ACTION_END;
    t.priority = 0;
    t.x = c.timerX;
    AddTimer(&timerQueue, t);
    ProcessTimers();
    EXPECT_EQ(calls, c.calls);
    // 0xFFFF stands for no timer and 255 for no action. A dead champion has these cleared too, and
    // differs in that 0x8000 is not set for him.
    EXPECT_EQ(ch.actionTimer, 0xFFFF);
    EXPECT_EQ(ch.currentAction, 255);
    EXPECT_EQ(ch.word64, 0);
    EXPECT_EQ(ch.flags & 0x0008, 0);
    EXPECT_EQ((ch.flags & 0x8000) != 0, !c.dead);
  }
}

// A damage number goes: the portrait is drawn again when the champion's
// inventory is open, else the status box's name.
TEST_F(CellTimersTest, ADamageNumberGoesFromThePortraitOrTheStatusBox) {
  b().AddLevel({"###", "#.#", "###"});
  b().Party(0, 1, 1);
  b().Build();
  AddChampion();
  champions.DrawChampionPortrait = [](int16_t c) { Note("portrait " + std::to_string(c)); };
  champions.DrawChampionState = [](int16_t c) { Note("draw " + std::to_string(c)); };
  Character& ch = d.characters[0];
  // The field holds the champion's index plus one, so 1 is an open inventory of champion 0, and 0
  // means that none is open.
  for (const int16_t inventory : {1, 0}) {
    calls.clear();
    ch.damageTimer = 5;
    ch.flags = 0;
    d.inventoryChampion = inventory;
    HideDamageNumber(0);
    EXPECT_EQ(ch.damageTimer, 0xFFFF);
    EXPECT_EQ(calls, std::vector<std::string>{inventory ? "portrait 0" : "draw 0"});
    // The flag 0x0080 asks for the name in the status box, so it stays clear when the portrait was
    // drawn instead.
    EXPECT_EQ(ch.flags & 0x0080, inventory ? 0 : 0x0080);
  }
  d.inventoryChampion = 0;
}

// Wall launchers: a wall message to the launcher's side shoots onto the
// square beyond it, flying that way. One missile starts in the cell behind
// on the left or the right by one draw; two fill both. Types 14 and 15 take
// only items, from their side or the next; a launcher facing out of the
// level shoots and takes nothing.
TEST_F(CellTimersTest, WallLaunchersShootByTypeFromTheirSide) {
  static int made;
  simulation.CreateObjectOfKind = [](int32_t kind) -> RN {
    // Kind 0 makes nothing. For kind 3 the second request is refused since 1 >= 1, while kind 9 is
    // refused from the third on.
    if (kind == 0 || made >= 1 + (kind == 9)) return RNnul;  // kind 9 makes two, others one
    return static_cast<RN>(0x1c00 + made++);
  };
  champions.LaunchProjectile = [](RN thing, int32_t x, int32_t y, int32_t cell, int32_t dir, int32_t energy,
                                  int32_t damage, int32_t step, int32_t kind) {
    char line[80];
    std::snprintf(line, sizeof line, "launch %04x at %d,%d cell %d dir %d %d %d %d %d", thing, x, y, cell, dir,
                  energy, damage, step, kind);
    Note(line);
    return 0;
  };
  struct Item {
    int db, position;
  };
  struct Case {
    const char* what;
    int type, value, wallX;
    std::vector<Item> items;  // on the wall, in chain order after the launcher
    // A spell's object number is 0xff80 plus the actuator's value, so value 5 appears as ff85.
    std::vector<std::string> launches;  // "cell thing"; "?" for the drawn cell
    int left;  // items left on the wall
  };
  // In the type 15 row with four things, the cloud is no item and the first weapon is on side 3.
  // The potion on side 2 and the last weapon on side 1 are taken, in chain order, and one item
  // stays.
  const Case cases[] = {
      {"one spell", 8, 5, 2, {}, {"? ff85"}, 0},
      {"two spells", 10, 5, 2, {}, {"3 ff85", "0 ff85"}, 0},
      {"one new object", 7, 3, 2, {}, {"? 1c00"}, 0},
      {"two new objects", 9, 9, 2, {}, {"3 1c00", "0 1c01"}, 0},
      {"a second object not made", 9, 3, 2, {}, {"? 1c00"}, 0},
      {"nothing made", 7, 0, 2, {}, {}, 0},
      {"items only, at the side or the next", 15, 0, 2,
       {{DB_CLOUD, 1}, {DB_WEAPON, 3}, {DB_POTION, 2}, {DB_WEAPON, 1}}, {"3 item2", "0 item3"}, 1},
      {"one item", 14, 0, 2, {{DB_WEAPON, 1}, {DB_POTION, 1}}, {"? item0"}, 1},
      {"no item at the side", 14, 0, 2, {{DB_WEAPON, 3}}, {}, 1},
      {"facing out of the level", 15, 0, 4, {{DB_WEAPON, 1}}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"#####", "#.#.#", "#####"});
    const RN launcher = b().Actuator(0, c.wallX, 1, c.type, DIR_EAST);
    b().Record<ActuatorRecord>(launcher)->SetValue(c.value);
    // 0x5a is the 90 that stands after the direction in the expected lines.
    b().Record<ActuatorRecord>(launcher)->SetBits(3, 4, 8, 0x5a);  // the energy
    std::vector<RN> items;
    for (const Item& item : c.items) items.push_back(b().Place(item.db, 0, c.wallX, 1, item.position));
    b().Party(0, 1, 1);
    b().Build();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 8);
    calls.clear();
    made = 0;
    d.RandomNumber = 7;
    // Looks ahead at the draw the launcher will make, then puts the seed back. The draw count is
    // read after this, so the look ahead is not counted.
    const int32_t drawn = RandomBool();
    d.RandomNumber = 7;
    const int32_t before = randomDrawCount;
    QueueCellTimer(TT_WALL_MESSAGE, c.wallX, 1, DIR_EAST, 0, d.gameTime);
    ProcessTimers();
    std::vector<std::string> want;
    for (const std::string& l : c.launches) {
      // Facing east (1), the cells behind are 3 and 0: (1 + 2 + 0) & 3 = 3 and (1 + 2 + 1) & 3 =
      // 0.
      const std::string cell = l[0] == '?' ? std::to_string((1 + 2 + drawn) & 3) : l.substr(0, 1);
      std::string thing = l.substr(2);
      if (thing.rfind("item", 0) == 0) {
        char hex[8];
        // Turns the row's item number into the RN that the builder gave the object, in the four
        // hex digits the stub writes.
        std::snprintf(hex, sizeof hex, "%04x", items[static_cast<size_t>(std::stoi(thing.substr(4)))]);
        thing = hex;
      }
      want.push_back("launch " + thing + " at " + std::to_string(c.wallX + 1) + ",1 cell " + cell +
                     " dir 1 90 100 0 1");
    }
    EXPECT_EQ(calls, want);
    const bool single = c.launches.size() == 1;
    // The draw depends on how many missiles there really are: a two-object launcher that got one
    // draws for its cell, and one that shoots both or nothing does not draw.
    EXPECT_EQ(randomDrawCount - before, single ? 1 : 0);
    int left = 0;
    // Counts the record kinds from DB_WEAPON to DB_MISC, which leaves out the launcher itself and
    // the cloud.
    for (RN o = GetFirstObject(c.wallX, 1); o != RNeof && o != RNnul; o = NextObject(o))
      left += GetDBNumber(o) >= DB_WEAPON && GetDBNumber(o) <= DB_MISC;
    EXPECT_EQ(left, c.left);
  }
}

// A rebirth from bones, stage by stage: the explosion over the bones (a
// cloud on their square), then
// the bones taken for their champion (found by the owner record or by the
// index the bones carry), then the champion revived a tick later. Bones of a
// living champion stay; a stored champion gets half his health at once.
TEST_F(CellTimersTest, ARebirthFindsTheBonesChampionAndRevivesHim) {
  gameTables.GetObjectType = [](RN r) -> int32_t { return GetDBNumber(r) == DB_MISC ? 147 : 3; };
  champions.ReviveChampion = [](int16_t c) { Note("revive " + std::to_string(c)); };
  // Stored champion 77 is dead, 78 alive.
  champions.FetchCharacterRecord = [](Character* out, int32_t id, bool keep) {
    Note("fetch " + std::to_string(id) + (keep ? " keep" : ""));
    *out = Character{};
    out->id = static_cast<uint16_t>(id);
    out->maxHealth = 90;
    out->health = static_cast<int16_t>(id == 78 ? 30 : 0);
    return true;
  };
  champions.StoreCharacterRecord = [](const Character& ch) {
    Note("store " + std::to_string(ch.id) + " health " + std::to_string(ch.health));
  };
  struct Case {
    const char* what;
    // An owner record is looked at first; the index in the bones counts when there is none. This
    // is why the rows with an owner leave the index at 0, the living champion.
    int owner;           // the owner record's champion id, -1 none
    int index;           // bits 14-15 of the bones
    bool dead;           // champion 1
    std::vector<std::string> calls;
    bool bonesStay;
  };
  // Bones go when their champion is revived or is found in the store, alive or not. They stay when
  // he lives in the party or when the index is not below the party's size of two.
  const Case cases[] = {
      {"owner in the party", 42, 0, true, {"revive 1"}, false},
      {"owner alive", 42, 0, false, {}, true},
      {"owner stored", 77, 0, true, {"fetch 77", "store 77 health 45"}, false},
      {"owner stored and alive", 78, 0, true, {"fetch 78", "store 78 health 30"}, false},  // kept in the store
      {"index, dead", -1, 1, true, {"revive 1"}, false},
      {"index, alive", -1, 1, false, {}, true},
      {"index beyond the party", -1, 3, true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel({"###", "#.#", "###"});
    const RN bones = b().Misc(0, 1, 1, 5, 2);
    b().Record<MiscRecord>(bones)->SetBits(1, 14, 2, c.index);
    b().Party(0, 1, 1);
    b().Build();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 8);
    AddChampion();
    d.characterCount = 2;
    d.characters[1] = d.characters[0];
    d.characters[0].id = 10;
    // Id 42 belongs to index 1, which is why the matching rows expect a revival of champion 1.
    d.characters[1].id = 42;
    d.characters[1].health = c.dead ? 0 : 50;
    // Owner records are kept by object, and a new dungeon can reuse the same RN for its bones, so
    // the records of the case before must go.
    ClearKeyedRecordStore();
    ASSERT_TRUE(OpenKeyedRecordStore());
    if (c.owner >= 0) SetObjectOwner(bones, c.owner);
    calls.clear();
    TimerRecord t{};
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, d.gameTime, 0);
    t.type = TT_REBIRTH;
    // The stage sits above the two bits of the cell: 2 * 4 + 2 = 10.
    t.priority = 2 << 2 | 2;  // stage 2, the bones' cell 2
    t.x = 1;
    t.y = 1;
    SetTimerParam(&t, bones);
    AddTimer(&timerQueue, t);
    ProcessTimers();
    bool burst = false;  // the explosion over the bones: a cloud on their square
    for (RN o = GetFirstObject(1, 1); o != RNeof && o != RNnul; o = NextObject(o)) burst |= GetDBNumber(o) == DB_CLOUD;
    EXPECT_TRUE(burst);
    // The stages follow each other through new timers, so several ticks are needed; eight are
    // enough for the last to have run.
    for (int tick = 0; tick < 8; ++tick) {
      ++d.gameTime;
      ProcessTimers();
    }
    std::vector<std::string> champ;  // what the champions were asked (the burst's sounds aside)
    for (const std::string& call : calls)
      if (call.rfind("sound", 0) != 0) champ.push_back(call);
    EXPECT_EQ(champ, c.calls);
    bool bonesThere = false;
    for (RN o = GetFirstObject(1, 1); o != RNeof && o != RNnul; o = NextObject(o)) bonesThere |= o == bones;
    EXPECT_EQ(bonesThere, c.bonesStay);
    // A rebirth that fails must end as well: no timer of this type may be left, even where the
    // bones stay.
    for (int i = 0; i < timerQueue.count; ++i) EXPECT_NE(timerQueue.timers[timerQueue.timerIndex[i]].type, TT_REBIRTH);
  }
  ClearKeyedRecordStore();
}

// A script's launch from a place: an item taken from the object place's
// position, or a spell of the kinds that name one; nothing from a place off
// the dungeon or for another kind. The source level is current only for the
// launch.
TEST_F(CellTimersTest, ALaunchFromAPlaceTakesTheItemThereOrNamesASpell) {
  b().AddLevel({"####", "#..#", "####"});
  b().AddLevel({"####", "#..#", "####"});
  const RN sword = b().Weapon(1, 2, 1, 0, 3);
  b().Potion(1, 2, 1, 0, 1);
  b().Party(0, 1, 1);
  b().Build();
  champions.LaunchProjectile = [](RN thing, int32_t x, int32_t y, int32_t cell, int32_t dir, int32_t energy,
                                  int32_t damage, int32_t step, int32_t kind) {
    // The current level is part of the line because the launch has to happen on the source's
    // level, 1, while the party's level is 0.
    Note("launch " + std::to_string(thing) + " level " + std::to_string(d.currentLevel) + " at " +
         std::to_string(x) + "," + std::to_string(y) + " cell " + std::to_string(cell) + " dir " +
         std::to_string(dir) + " " + std::to_string(energy) + " " + std::to_string(damage) + " " +
         std::to_string(step) + " " + std::to_string(kind));
    return 0;
  };
  const Location source{1, 1, 1, 2};
  // Kind 0 takes an object. The sword matches the level, square and position 3 of the place; the
  // potion at position 1 does not and stays.
  LaunchFromLocation(0, source, 1, Location{1, 2, 1, 3}, 50, 60, 2);
  LaunchFromLocation(0, source, 1, Location{1, 2, 1, 3}, 50, 60, 2);  // taken already
  // Kinds from -128 upwards name spells, and -127 is spell 1. The object place is not used, so an
  // empty one will do.
  LaunchFromLocation(-127, source, 1, Location{}, 50, 60, 2);
  LaunchFromLocation(-123, source, 1, Location{}, 50, 60, 2);           // no spell kind
  LaunchFromLocation(-128, Location{5, 1, 1, 0}, 1, Location{}, 1, 1, 1);  // no such level
  // Five calls give two launches, both starting at the source with the direction, energy, damage
  // and step that were passed in.
  EXPECT_EQ(calls, (std::vector<std::string>{"launch " + std::to_string(sword) + " level 1 at 1,1 cell 2 dir 1 50 60 2 0",
                                             "launch " + std::to_string(SpellRN(1)) + " level 1 at 1,1 cell 2 dir 1 50 60 2 0"}));
  // The refused calls, too, have to leave the level as it was.
  EXPECT_EQ(d.currentLevel, 0);
  EXPECT_NE(GetFirstObjectOnLevel(1, 2, 1), sword);
}

}  // namespace

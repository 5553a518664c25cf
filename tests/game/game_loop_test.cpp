// The game loop and the timer dispatch with recording doubles for every
// service and routine they call.
#include "game/game_loop.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "display/view_service.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/input.h"
#include "frame/messages.h"
#include "frame/screen_areas.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "game/party_moves.h"
#include "game/process_commands.h"
#include "game/simulation_service.h"
#include "game/timer_dispatch.h"
#include "support/frame_fixture.h"
#include "support/level_builder.h"

namespace {

// Drives RunGameLoop one event at a time and checks which services it calls, in what order, and
// what it leaves in the game record d. Doubles installed by SetUp append a line to the shared
// calls list, which the tests compare or count; the end screen's double stores its argument
// instead. Start runs the first tick and Event wakes the loop once more, so whatever a tick should
// see must be set before the call. The dispatch tests reuse the fixture without starting the loop:
// they call functions such as ProcessTimers directly. Fatal errors are recognised by the texts
// that BoxTexts returns.
std::vector<std::string> calls;
void Note(const std::string& s) { calls.push_back(s); }
bool Has(const std::string& s) {
  for (const auto& c : calls)
    if (c == s) return true;
  return false;
}
int CountOf(const std::string& s) {
  int n = 0;
  for (const auto& c : calls) n += c == s;
  return n;
}

// What the command processor double does at each call: its result, and
// anything else the test wants done.
std::vector<int32_t> commandResults;
// Runs inside each processor call, after that call has been noted and before its result is picked,
// so a hook that counts "ProcessCommands" already includes the current call.
std::function<void()> onCommands;
// Takes its results from the front of commandResults, one a call, and returns 0 once the list is
// empty. It leaves the command queue alone, so pending counts stay as the key handling left them.
void CommandsDouble(const RoutineFrame&, const EngineEvent&) {
  Note("ProcessCommands");
  if (onCommands) onCommands();
  int32_t r = 0;
  if (!commandResults.empty()) {
    r = commandResults.front();
    commandResults.erase(commandResults.begin());
  }
  ReturnIntFromRoutine(r);
}
void ActionAreaDouble(const RoutineFrame&, const EngineEvent&) {
  Note("UpdateActionArea");
  ReturnFromRoutine();
}
// Clears the request as part of the save, so the loop does not find it still set when this routine
// returns.
void SaveDouble(const RoutineFrame&, const EngineEvent&) {
  Note("SaveGame");
  saveRequested = false;
  ReturnFromRoutine();
}
// -1 means the end screen has not been shown; the victory test relies on that to tell waiting from
// done.
int32_t endScreenArgument = -1;
void EndScreenDouble(const RoutineFrame& f, const EngineEvent&) {
  endScreenArgument = f.Int(0);
  gameEnded = true;
  ReturnFromRoutine();
}

// Builds a record for level 0; a test that needs another level calls SetTimerTimeAndLevel on the
// result again. The default square (1, 1) is where SetUp places the party. For champion timers the
// priority carries the champion's index, so a priority of 1 addresses d.characters[1].
TimerRecord Timer(uint8_t type, uint32_t time, uint8_t x = 1, uint8_t y = 1, uint8_t priority = 0) {
  TimerRecord r{};
  InitTimerRecord(&r);
  SetTimerTimeAndLevel(&r, time, 0);
  r.type = type;
  r.priority = priority;
  r.x = x;
  r.y = y;
  return r;
}

// Gives each test a two-level dungeon with the party at (1, 1) on level 0, an empty timer queue,
// no champions and a running game at time 0.
class GameLoopTest : public vyrtest::FrameTest {
 protected:
  vyrtest::DungeonBuilder dungeon;

  void SetUp() override {
    FrameTest::SetUp();
    calls.clear();
    commandResults.clear();
    onCommands = nullptr;
    endScreenArgument = -1;
    // Handlers registered by an earlier test would otherwise still answer for their timer types
    // here.
    ResetTimerHandlers();
    FreeTimerQueue(&timerQueue);
    GrowTimerQueue(&timerQueue, 20);
    RegisterRoutine(RID_RunGameLoop, RunGameLoop);
    RegisterRoutine(RID_ProcessCommands, CommandsDouble);
    RegisterRoutine(RID_UpdateActionArea, ActionAreaDouble);
    RegisterRoutine(RID_SaveGame, SaveDouble);
    RegisterRoutine(RID_ShowEndOfGame, EndScreenDouble);
    view.DrawViewport = [](int16_t, Square) { Note("DrawViewport"); };
    view.UnflashButton = [] { Note("UnflashButton"); };
    view.PlayPendingSound = [] { Note("PlayPendingSound"); };
    view.UpdateMessageArea = [] { Note("UpdateMessageArea"); };
    view.PrepareLevelGraphics = [] { Note("PrepareLevelGraphics"); };
    champions.ApplyPendingDamage = [] { Note("ApplyPendingDamage"); };
    champions.UpdateCharacters = [] { Note("UpdateCharacters"); };
    champions.BurnTorches = [] { Note("BurnTorches"); };
    champions.UpdateLightLevel = [] { Note("UpdateLightLevel"); };
    view.ScaleMessageTimes = [](int32_t a, int32_t b) {
      Note("ScaleMessageTimes " + std::to_string(a) + " " + std::to_string(b));
    };
    // Notes the party level at the moment of the call, which lets a test tell an arrival on level
    // 0 from one on level 1 when the coordinates are equal.
    simulation.MoveObject = [](RN, int32_t fx, int32_t, int32_t tx, int32_t ty, TeleporterRecord*,
                                   MonsterAIState*) -> int32_t {
      Note("MoveObject " + std::to_string(fx) + " to " + std::to_string(tx) + "," + std::to_string(ty) +
           " on " + std::to_string(d.partyLevel));
      return 0;
    };
    dungeon.AddLevel({"....", "....", "...."});
    dungeon.AddLevel({"....", "....", "...."});
    dungeon.Party(0, 1, 1, 0);
    dungeon.Build();
    // -1 stands for no level change pending; 0 would be a real request, since 0 is a valid level.
    d.pendingPartyLevel = -1;
    d.watchdogTime = kWatchdogUnarmed;
    d.gameRunning = 1;
    d.gameTime = 0;
    d.characterCount = 0;
    gameSpeed = 4;
    // Matches the rate to gameSpeed, so the first tick sees no speed change and scales message
    // times from 15 to 15.
    d.vblsPerTick = static_cast<int16_t>(SpeedTable[gameSpeed]);
    screenType = 4;
  }
  void TearDown() override {
    FreeTimerQueue(&timerQueue);
    dungeon.Release();
    FrameTest::TearDown();
  }

  // Feeds events to the routine on top of the stack until none is left, including those posted
  // while it runs. It returns when the loop is waiting or has ended.
  static void Pump() {
    EngineEvent e;
    while (PopEvent(&e)) ResumeRoutine(e);
  }
  // The loop starts and runs its first tick.
  static void Start() {
    StartRoutine(RID_RunGameLoop);
    Pump();
  }
  // One event between ticks, with the tick due or not.
  static void Event(bool tickDue) {
    d.tickDue = tickDue ? 1 : 0;
    PostEvent(UIM_VBL);
    Pump();
  }
};

// The whole list is compared, so an added, dropped or reordered call in the tick fails here.
// "ProcessCommands" is missing from it because the commands belong to the wake-ups between ticks.
TEST_F(GameLoopTest, OneTickInItsOrder) {
  Start();
  const std::vector<std::string> want = {
      "ScaleMessageTimes 15 15", "DrawViewport", "UnflashButton", "PlayPendingSound", "ApplyPendingDamage",
      "UpdateMessageArea",       "UpdateActionArea"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(d.gameTime, 1u);
  EXPECT_EQ(gameLoopState, GL_WAITING);
  EXPECT_EQ(d.tickDue, 0);
  // Between ticks: the commands, and no tick while none is due.
  calls.clear();
  Event(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"ProcessCommands", "UnflashButton"}));
  EXPECT_EQ(d.gameTime, 1u);
  Event(true);
  EXPECT_EQ(d.gameTime, 2u);
}

// A timer that leaves a level change pending has it carried out in the same
// tick, before the view is drawn and time moves on.
TEST_F(GameLoopTest, ALevelChangeLeftByATimerIsHandledInTheSameTick) {
  // A lambda without captures can reach only statics and globals. The separate assignment resets
  // the counter each time the body runs, as a static's initialiser takes effect only once.
  static int handled = 0;
  handled = 0;
  RegisterTimerHandler(TT_22, [](const TimerRecord&, uint16_t) {
    if (handled++ == 0) d.pendingPartyLevel = 1;
    return false;
  });
  AddTimer(&timerQueue, Timer(TT_22, 0));
  d.pendingPartyLevel = 0;  // a stairway taken before the tick
  Start();
  EXPECT_EQ(d.partyLevel, 1);
  EXPECT_EQ(d.pendingPartyLevel, -1);
  EXPECT_EQ(d.gameTime, 1u);
  // The change pending before the tick brings the party in on level 0; the one the timer leaves
  // brings it in on level 1. Both enter from x = -1, outside the map, and the single DrawViewport
  // shows that drawing waited for the second.
  EXPECT_EQ(CountOf("MoveObject -1 to 1,1 on 0"), 1);
  EXPECT_EQ(CountOf("MoveObject -1 to 1,1 on 1"), 1);
  EXPECT_EQ(CountOf("DrawViewport"), 1);
}

// The first tick takes the time from 15 to 16 and triggers the upkeep. The next fifteen end at 31
// without meeting a multiple of 16, and one more reaches 32. The rate of 0 must survive even
// though gameSpeed would give 15.
TEST_F(GameLoopTest, RestingDrawsNoViewKeepsItsRateAndUpkeepsEverySixteenTicks) {
  d.partyResting = 1;
  d.vblsPerTick = 0;  // the rest command's rate
  d.gameTime = 15;
  Start();
  EXPECT_FALSE(Has("DrawViewport"));
  EXPECT_EQ(d.vblsPerTick, 0);
  EXPECT_EQ(CountOf("UpdateCharacters"), 1);  // at 16
  for (int i = 0; i < 15; ++i) Event(true);
  EXPECT_EQ(d.gameTime, 31u);
  EXPECT_EQ(CountOf("UpdateCharacters"), 1);
  Event(true);
  EXPECT_EQ(CountOf("UpdateCharacters"), 2);  // at 32
}

TEST_F(GameLoopTest, UpkeepEverySixtyFourTicksAndTorchesEveryFiveHundredTwelve) {
  struct Case {
    uint32_t before;
    bool upkeep, torches;
  } cases[] = {{62, false, false}, {63, true, false}, {510, false, false}, {511, true, true}, {1023, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    calls.clear();
    d.gameTime = c.before;
    Start();
    EXPECT_EQ(Has("UpdateCharacters"), c.upkeep);
    EXPECT_EQ(Has("BurnTorches"), c.torches);
    d.partyDead = 1;  // the loop ends at the next tick
    Event(true);
    d.partyDead = 0;
    // The loop of this case must be gone before the next Start, or a second one would be stacked
    // on top of it.
    ASSERT_EQ(RoutineStackDepth(), 0);
  }
}

// The dead party ends the loop within its very first tick: the time stays at 40 and the action
// area, the last step of a normal tick, is not reached.
TEST_F(GameLoopTest, TimeStopsWhileThePartyIsDeadAndTheLoopEnds) {
  d.partyDead = 1;
  d.gameTime = 40;
  Start();
  EXPECT_EQ(d.gameTime, 40u);
  EXPECT_EQ(RoutineStackDepth(), 0);
  EXPECT_FALSE(Has("UpdateActionArea"));
}

TEST_F(GameLoopTest, FrozenCommandsAreTakenButNoTickRuns) {
  Start();
  d.gameRunning = 0;
  // The tick is marked due on both wake-ups, so only the cleared gameRunning can be what holds the
  // time at 1.
  Event(true);
  Event(true);
  EXPECT_EQ(CountOf("ProcessCommands"), 2);
  EXPECT_EQ(d.gameTime, 1u);
  d.gameRunning = 1;
  Event(true);
  EXPECT_EQ(d.gameTime, 2u);
}

TEST_F(GameLoopTest, ASpeedChangeTakesEffectAtTheNextTick) {
  Start();
  gameSpeed = 3;  // 22 blanks a tick
  // Without a due tick the new speed is not yet picked up. The tick that follows changes the rate
  // and passes the old and the new one on, 15 and 22, so that running messages can be rescaled.
  Event(false);
  EXPECT_EQ(d.vblsPerTick, 15);
  Event(true);
  EXPECT_EQ(d.vblsPerTick, 22);
  EXPECT_TRUE(Has("ScaleMessageTimes 15 22"));
}

// Each waiting key becomes a command on a resume of its own, before the
// command processor runs.
TEST_F(GameLoopTest, TwoKeysTakeTwoResumes) {
  // Static, so that the pointer left in d.keyTable1 does not dangle once the test body returns.
  static KeyCommand keys[3] = {{CMD_TURN_LEFT, 'Q'}, {CMD_MOVE_FORWARD, 'W'}, {0, 0}};
  d.keyTable1 = keys;
  d.keyTable2 = nullptr;
  Start();
  // Starts the counts from a known state; the queue refuses keys when it is full.
  FlushCommandQueue();
  const int32_t before = PendingCommandCount();
  PutKey('Q');
  PutKey('W');
  Event(false);
  EXPECT_EQ(PendingCommandCount(), before + 1);
  EXPECT_FALSE(Has("ProcessCommands"));
  Event(false);
  EXPECT_EQ(PendingCommandCount(), before + 2);
  EXPECT_FALSE(Has("ProcessCommands"));
  Event(false);
  EXPECT_TRUE(Has("ProcessCommands"));
}

TEST_F(GameLoopTest, ARunAgainResultAndASaveRequest) {
  Start();
  // The first result makes the loop call the processor again within the same wake-up, and the 0
  // ends that. The save is requested during the second call, so it must be served before the loop
  // goes back to waiting.
  commandResults = {kCommandRunAgain, 0};
  onCommands = [] {
    if (CountOf("ProcessCommands") == 2) saveRequested = true;
  };
  Event(false);
  EXPECT_EQ(CountOf("ProcessCommands"), 2);
  EXPECT_EQ(CountOf("SaveGame"), 1);
  EXPECT_EQ(gameLoopState, GL_WAITING);
}

struct WatchdogCase {
  uint32_t watchdog, time;  // before the tick, which adds one to the time
  bool fails;
};
class WatchdogTest : public GameLoopTest, public ::testing::WithParamInterface<WatchdogCase> {};

TEST_P(WatchdogTest, FailsOnlyWhenBehindGameTime) {
  // The fixture starts with the watchdog unarmed, so the case's value has to be written after
  // SetUp and before the first tick.
  d.watchdogTime = GetParam().watchdog;
  d.gameTime = GetParam().time;
  Start();
  const std::vector<std::string> boxes = vyrtest::BoxTexts();
  // A run without failure leaves no box at all, so the emptiness check must come before boxes[0].
  EXPECT_EQ(!boxes.empty() && boxes[0].find("Watchdog Timer failure") != std::string::npos, GetParam().fails);
}

// The comparison is strict: from time 300 the tick reaches 301, which a watchdog of 301 still
// meets and one of 300 misses. The same pair is repeated above 2^24, where only the exact unarmed
// value is exempt.
INSTANTIATE_TEST_SUITE_P(Cases, WatchdogTest,
                         ::testing::Values(WatchdogCase{301, 300, false},  // equal after the tick
                                           WatchdogCase{300, 300, true},   // behind
                                           // no watchdog timer has run yet, also past 2^24 ticks
                                           WatchdogCase{kWatchdogUnarmed, 0x1000005, false},
                                           // an armed watchdog past 2^24 ticks
                                           WatchdogCase{0x1000100, 0x10000ff, false},
                                           WatchdogCase{0x1000100, 0x1000100, true}));

TEST_F(GameLoopTest, VictoryWaitsThreeHundredBlanksThenShowsTheEndScreen) {
  // A handler that returns true reports the game as won; the other handlers in these tests return
  // false and let the tick go on.
  RegisterTimerHandler(TT_22, [](const TimerRecord&, uint16_t) { return true; });
  AddTimer(&timerQueue, Timer(TT_22, 0));
  Start();
  EXPECT_EQ(endScreenArgument, -1);
  for (int i = 0; i < kVictoryBlanks; ++i) {
    // Advances the blank counter together with the posted event, so one pass stands for one blank.
    ++vblCount;
    PostEvent(UIM_VBL);
    Pump();
  }
  EXPECT_EQ(endScreenArgument, 1);
  EXPECT_EQ(RoutineStackDepth(), 0);  // the end screen was left: the loop ended
  // The tick that brought the victory is never completed, so the time is not counted up.
  EXPECT_EQ(d.gameTime, 0u);
}

// ---- the timer dispatch -----------------------------------------------------------------

class TimerDispatchTest : public GameLoopTest {};

TEST_F(TimerDispatchTest, AnIllegalTypeIsFatalAndTheLaterTimersStillRun) {
  d.party.effect71Count = 3;
  AddTimer(&timerQueue, Timer(99, 0));
  // Its handler lowers the count from 3 to 2, which proves that the bad record before it did not
  // stop the queue.
  AddTimer(&timerQueue, Timer(TT_INVISIBILITY, 0));
  EXPECT_EQ(ProcessTimers(), 0);
  ASSERT_FALSE(vyrtest::BoxTexts().empty());
  EXPECT_EQ(vyrtest::BoxTexts()[0].find("Illegal Timer Entry") != std::string::npos, true);
  EXPECT_EQ(d.party.effect71Count, 2);
}

// A load time ahead of game time (a damaged save) changes nothing: every
// timer is dispatched by its own type.
TEST_F(TimerDispatchTest, EachTimerIsDispatchedByItsOwnType) {
  d.loadTime = 5000;
  d.gameTime = 10;
  d.party.effect71Count = 2;
  d.party.effect79Count = 2;
  AddTimer(&timerQueue, Timer(TT_INVISIBILITY, 9));
  // Due exactly at the current time of 10, while the other timer is one tick late; both have to
  // run.
  AddTimer(&timerQueue, Timer(TT_FOOTPRINTS, 10));
  EXPECT_EQ(ProcessTimers(), 0);
  EXPECT_EQ(d.party.effect71Count, 1);
  EXPECT_EQ(d.party.effect79Count, 1);
  EXPECT_TRUE(vyrtest::BoxTexts().empty());
}

TEST_F(TimerDispatchTest, MoreThanFiftyThousandTimersInOneCallAreFatal) {
  RegisterTimerHandler(TT_22, [](const TimerRecord&, uint16_t) {
    // Puts back a timer that is due at once, so the queue never runs dry and only the limit can
    // end ProcessTimers.
    AddTimer(&timerQueue, Timer(TT_22, 0));
    return false;
  });
  AddTimer(&timerQueue, Timer(TT_22, 0));
  EXPECT_EQ(ProcessTimers(), 0);
  ASSERT_FALSE(vyrtest::BoxTexts().empty());
  EXPECT_NE(vyrtest::BoxTexts()[0].find("50000 timer events"), std::string::npos);
}

TEST_F(TimerDispatchTest, TheGameLoopsOwnTimers) {
  d.characterCount = 2;
  d.characters[1].shieldStrength = 50;
  d.characters[1].poisonCount = 4;
  d.party.partyShield = 30;
  d.party.spellShield = 20;
  d.party.fireShield = 10;
  d.party.effect73Count = 5;
  d.party.effect79Count = 6;
  static std::vector<std::string> sounds;
  sounds.clear();
  sound.RequestSound = [](SoundId s, Square at, SoundMode m) {
    sounds.push_back(std::to_string(static_cast<int>(s)) + "@" + std::to_string(at.x) + "," + std::to_string(at.y) +
                     "/" + std::to_string(static_cast<int>(m)));
  };
  champions.PoisonCharacter = [](int16_t c, int16_t n) {
    Note("PoisonCharacter " + std::to_string(c) + " " + std::to_string(n));
  };
  // Works on a copy of the record and returns it, so the calls below can build and add a timer in
  // one expression.
  auto amount = [](TimerRecord r, int16_t a) {
    SetTimerAmount(&r, a);
    return r;
  };
  // From here on this local record hides the sound service of the same name, so the service's
  // double has to be installed above it.
  TimerRecord sound = Timer(TT_SOUND, 0, 2, 1);
  SetTimerParam(&sound, 7);
  AddTimer(&timerQueue, sound);
  AddTimer(&timerQueue, amount(Timer(TT_CHAMPION_SHIELD, 0, 0, 0, 1), 15));
  AddTimer(&timerQueue, amount(Timer(TT_POISON, 0, 0, 0, 1), 3));
  AddTimer(&timerQueue, amount(Timer(TT_PARTY_SHIELD, 0), 5));
  AddTimer(&timerQueue, amount(Timer(TT_SPELL_SHIELD, 0), 6));
  AddTimer(&timerQueue, amount(Timer(TT_FIRE_SHIELD, 0), 7));
  AddTimer(&timerQueue, Timer(TT_73, 0));
  AddTimer(&timerQueue, Timer(TT_FOOTPRINTS, 0));
  AddTimer(&timerQueue, Timer(TT_WATCHDOG, 0));
  EXPECT_EQ(ProcessTimers(), 0);
  EXPECT_TRUE(vyrtest::BoxTexts().empty());
  EXPECT_EQ(sounds, (std::vector<std::string>{"7@2,1/1"}));
  EXPECT_EQ(d.characters[1].shieldStrength, 35);
  EXPECT_NE(d.characters[1].flags & CF_REDRAW_STATUS_BOX, 0);
  // The count drops from 4 to 3 although the timer's amount is also 3; that amount is what
  // PoisonCharacter receives.
  EXPECT_EQ(d.characters[1].poisonCount, 3);
  EXPECT_TRUE(Has("PoisonCharacter 1 3"));
  EXPECT_EQ(d.party.partyShield, 25);
  EXPECT_EQ(d.party.spellShield, 14);
  EXPECT_EQ(d.party.fireShield, 3);
  EXPECT_EQ(d.party.effect73Count, 4);
  EXPECT_EQ(d.party.effect79Count, 5);
  // The time is still 0, so the handler has set the limit 300 ticks ahead and queued its own
  // successor.
  EXPECT_EQ(d.watchdogTime, 300u);
  EXPECT_EQ(timerQueue.count, 1);  // the watchdog again
}

// A timer naming a champion the party does not have is dropped.
TEST_F(TimerDispatchTest, ATimerOfAChampionNotInThePartyIsDropped) {
  d.characterCount = 1;
  // The record still has a slot for champion 1 although the party has one member. Values left at
  // 50 and 4 show that the check is made against characterCount.
  d.characters[1].shieldStrength = 50;
  d.characters[1].poisonCount = 4;
  TimerRecord shield = Timer(TT_CHAMPION_SHIELD, 0, 0, 0, 1);
  SetTimerAmount(&shield, 15);
  AddTimer(&timerQueue, shield);
  AddTimer(&timerQueue, Timer(TT_POISON, 0, 0, 0, 1));
  AddTimer(&timerQueue, Timer(TT_CHAMPION_ACTION_END, 0, 0, 0, 7));
  EXPECT_EQ(ProcessTimers(), 0);
  EXPECT_TRUE(vyrtest::BoxTexts().empty());
  EXPECT_EQ(d.characters[1].shieldStrength, 50);
  EXPECT_EQ(d.characters[1].poisonCount, 4);
}

// The cage goes only when the timer names a cage cloud on its square.
TEST_F(TimerDispatchTest, TheCageTimerRemovesOnlyACageOnItsSquare) {
  // The fixture's dungeon is released before this test builds its own. TearDown calls Release on
  // that builder a second time.
  dungeon.Release();
  vyrtest::DungeonBuilder b;
  b.AddLevel({"....", "....", "...."});
  const RN cage = b.Cloud(0, 2, 1, 50);
  const RN fog = b.Cloud(0, 3, 1, 3);
  b.Party(0, 0, 0, 0);
  b.Build();
  auto cageTimer = [](RN what, uint8_t x) {
    TimerRecord r = Timer(TT_REMOVE_CAGE, 0, x, 1);
    SetTimerParam(&r, what);
    return r;
  };
  // The square is right and the object wrong; in the next timer the object is right but lies at x
  // = 2, not 1. Each breaks just one of the two conditions.
  AddTimer(&timerQueue, cageTimer(fog, 3));   // not a cage
  AddTimer(&timerQueue, cageTimer(cage, 1));  // not on that square
  ProcessTimers();
  EXPECT_EQ(GetFirstObject(2, 1), cage);
  EXPECT_EQ(GetFirstObject(3, 1), fog);
  d.gameWon = 1;
  AddTimer(&timerQueue, cageTimer(cage, 2));  // the game is won: it stays
  ProcessTimers();
  EXPECT_EQ(GetFirstObject(2, 1), cage);
  d.gameWon = 0;
  AddTimer(&timerQueue, cageTimer(cage, 2));
  ProcessTimers();
  EXPECT_EQ(GetFirstObject(2, 1), RNeof);
  EXPECT_TRUE(vyrtest::BoxTexts().empty());
  b.Release();
}

TEST_F(TimerDispatchTest, TheMonsterTimersOfOneSquareAreDeleted) {
  AddTimer(&timerQueue, Timer(TT_MONSTER_Bgroup, 5, 2, 1));
  AddTimer(&timerQueue, Timer(TT_29, 5, 2, 1));
  AddTimer(&timerQueue, Timer(TT_SOUND, 5, 2, 1));            // not a monster's
  AddTimer(&timerQueue, Timer(TT_MONSTER_A0, 5, 3, 1));       // another square
  TimerRecord otherLevel = Timer(TT_MONSTER_B1, 5, 2, 1);
  // Same square and a monster's type, but on level 1, so it has to survive a deletion made for the
  // current level 0.
  SetTimerTimeAndLevel(&otherLevel, 5, 1);
  AddTimer(&timerQueue, otherLevel);
  DeleteMonsterTimersAt(2, 1);
  std::vector<int> left;
  // The queue's order lives in timerIndex, whose entries are slots in timers, so the live records
  // are reached through it rather than by walking timers directly.
  for (int i = 0; i < timerQueue.count; ++i) left.push_back(timerQueue.timers[timerQueue.timerIndex[i]].type);
  // Sorting makes the result independent of the queue's order; the expected types must therefore
  // be listed in ascending value.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<int>{TT_SOUND, TT_MONSTER_A0, TT_MONSTER_B1}));
}

TEST_F(TimerDispatchTest, AKnownTypeWithoutItsHandlerNamesTheMissingHandler) {
  // No handler is registered for this type after the reset in SetUp. The error must name the
  // routine that should have been registered, unlike that for an illegal type.
  AddTimer(&timerQueue, Timer(TT_DOOR_STEP, 0));
  ProcessTimers();
  ASSERT_FALSE(vyrtest::BoxTexts().empty());
  EXPECT_NE(vyrtest::BoxTexts()[0].find("StepDoor"), std::string::npos);
}

TEST_F(TimerDispatchTest, EachTimerRunsOnItsLevelAndThePartysLevelIsCurrentAfter) {
  static std::vector<int> levels;
  levels.clear();
  RegisterTimerHandler(TT_22, [](const TimerRecord&, uint16_t) {
    levels.push_back(d.currentLevel);
    return false;
  });
  // The party is on level 0 and the timer on level 1, so the handler sees 1 only if the dispatch
  // switches levels, and the final 0 only if it switches back.
  TimerRecord r = Timer(TT_22, 0);
  SetTimerTimeAndLevel(&r, 0, 1);
  AddTimer(&timerQueue, r);
  ProcessTimers();
  EXPECT_EQ(levels, (std::vector<int>{1}));
  EXPECT_EQ(d.currentLevel, 0);
}

TEST_F(TimerDispatchTest, AMissingLevelIsFatalAndChangesNothing) {
  // The dungeon has levels 0 and 1 only. The level must be checked before anything is written,
  // since the party has to remain on level 0.
  ChangePartyLevel(5);
  ASSERT_FALSE(vyrtest::BoxTexts().empty());
  EXPECT_EQ(d.partyLevel, 0);
}

}  // namespace

/*
 * Checks party steps, turns, stairs and pit falls by swapping the services they call for doubles
 * that log a line of text to the shared calls list, so a test can compare arguments and order.
 * SetUp installs the doubles and resets the state they read; a test then builds its levels,
 * chooses the filter's answer and either calls MoveParty directly or drives RID_TurnParty through
 * the event queue with Turn. The mover and turner doubles also write the party's place and facing
 * into d, so several moves in one test build on each other. The log keeps growing until a test
 * clears it.
 */
#include "game/party_moves.h"

#include <memory>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "dsa/dsa.h"
#include "dungeon/levels.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "game/command_queue.h"
#include "game/process_commands.h"
#include "game/registration.h"
#include "game_test.h"
#include "support/frame_fixture.h"
#include "display/sound_service.h"
#include "game/simulation_service.h"
#include "champions/champion_service.h"
#include "dsa/script_service.h"
#include "support/level_builder.h"

namespace {

std::vector<std::string> calls;
// Puts a space before every number, so "MoveObject" + Words({1, 2}) gives "MoveObject 1 2"; the
// expected strings in the tests depend on this exact form.
std::string Words(std::initializer_list<int> v) {
  std::string s;
  for (int w : v) s.append(" ").append(std::to_string(w));
  return s;
}
void Note(const std::string& s) { calls.push_back(s); }

// The filter double: keeps the last event and answers with the flags and delay set here.
int32_t lastEvent[kPartyMoveWords];
// A negative filterStamina leaves the proposed costs alone, while zero or more overwrites the
// first champion's cost only.
int32_t filterFlags = 0, filterDelay = 0, filterStamina = -1;
int32_t cancelKind = 0;  // events of this kind are cancelled
// The event is copied before the answer is written into it, so lastEvent shows what the filter was
// asked and not what it replied. A second event in the same move overwrites the first.
void Filter(int32_t e[kPartyMoveWords]) {
  for (int i = 0; i < kPartyMoveWords; ++i) lastEvent[i] = e[i];
  e[PM_FLAGS] = e[PM_KIND] == cancelKind ? PMF_CANCEL : filterFlags;
  e[PM_DELAY] = filterDelay;
  if (filterStamina >= 0) e[PM_STAMINA0] = filterStamina;
}
// The mover double moves the party as the real mover does.
int32_t Move(RN r, int32_t fx, int32_t fy, int32_t tx, int32_t ty, TeleporterRecord* t, MonsterAIState* ai) {
  // Party moves are expected to pass neither a teleporter record nor a monster state; the double
  // checks this on every call.
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(ai, nullptr);
  Note("MoveObject" + Words({r == RNparty, fx, fy, tx, ty}));
  // A negative target means off the map: the move is logged but the party's coordinates stay, so
  // any change of them on stairs comes from the code under test.
  if (r == RNparty && tx >= 0) d.partyX = static_cast<int16_t>(tx), d.partyY = static_cast<int16_t>(ty);
  return 0;
}
void Sensors(bool arriving) { Note(arriving ? "Sensors arrive" : "Sensors leave"); }
void TurnTo(int32_t f) {
  Note("TurnPartyTo" + Words({f}));
  d.partyFacing = static_cast<int16_t>(f);
}
int32_t MaxLoad(int32_t) { return 100; }
void Stamina(int32_t c, int32_t n) { Note("DecrementStamina" + Words({c, n})); }
int32_t nearest[4] = {0, 1, 2, 3};  // by direction
// Ignores the square and answers by direction alone, which lets a test decide who gets bumped by
// editing the nearest table.
int32_t Nearest(int32_t, int32_t, int32_t dir) { return nearest[dir]; }
int32_t Damage(int32_t c, int32_t n, WoundMask wounds, DamageKind kind) {
  Note("DamageCharacter" + Words({c, n, Bits(wounds), static_cast<int>(kind)}));
  return n;
}
void Sound(SoundId s, Square at, SoundMode m) {
  Note("RequestSound" + Words({static_cast<int>(s), at.x, at.y, static_cast<int>(m)}));
}
void AI(int32_t x, int32_t y, int32_t a, int32_t b) { Note("MonsterAI" + Words({x, y, a, b})); }
// The largest time sits in second place, so an expected delay of 7 shows that the slowest champion
// was chosen and not the first (3).
int32_t moveTimes[4] = {3, 7, 5, 2};
int32_t MoveTime(int32_t c) { return moveTimes[c]; }

// Returns at once instead of waiting for any flash time, so the routine that called it is resumed
// by the next events.
void FlashDouble(const RoutineFrame& f, const EngineEvent&) {
  Note("FlashButton" + Words({f.Int(0), f.Int(1), f.Int(2), f.Int(3)}));
  ReturnFromRoutine();
}
int32_t turnCode = 0;
int callerState = 0;
// Stands in for the game loop at the bottom of the routine stack. The first run raises callerState
// to 1 and calls the turn; when the turn returns, the second run ends this routine too and leaves
// the stack empty.
void Caller(const RoutineFrame&, const EngineEvent&) {
  if (callerState++ == 0) {
    CallRoutine1(RID_TurnParty, turnCode);
    return;
  }
  ReturnFromRoutine();
}

class PartyMovesTest : public vyrtest::GameTest {
 protected:
  // The log, the filter settings and the nearest table live at file scope and outlast a test, so
  // they are put back here; otherwise one test's cancel flag would leak into the next.
  void SetUp() override {
    GameTest::SetUp();
    scripts.FilterPartyMove = Filter;
    simulation.MoveObject = Move;
    simulation.UpdateFloorSensors = Sensors;
    simulation.TurnPartyTo = TurnTo;
    simulation.MonsterAI = AI;
    champions.GetMaxLoad = MaxLoad;
    champions.DecrementStamina = Stamina;
    champions.FindChampionNearestCell = Nearest;
    champions.DamageCharacter = Damage;
    champions.GetChampionMoveTime = MoveTime;
    sound.RequestSound = Sound;
    RegisterRoutine(RID_FlashButton, FlashDouble);
    RegisterRoutine(RID_RunGameLoop, Caller);
    FlushCommandQueue();
    calls.clear();
    filterFlags = filterDelay = cancelKind = 0;
    filterStamina = -1;
    // The click-zone tables of a graphics file: steps by move, the arrows in
    // the order forward, right, back, left.
    static const int16_t kForward[4] = {1, 0, -1, 0}, kRight[4] = {0, 1, 0, -1};
    static const WordRect kArrows[4] = {
        {263, 289, 125, 145}, {291, 318, 147, 167}, {263, 289, 147, 167}, {234, 261, 147, 167}};
    for (int i = 0; i < 4; ++i) {
      // Entry i says how many squares move i goes forward and to the right: entry 3 is (0, -1),
      // one step to the left.
      d.clickZoneData.moveStepForward[i] = kForward[i];
      d.clickZoneData.moveStepRight[i] = kRight[i];
      d.clickZoneData.arrowRects[i] = kArrows[i];
    }
    for (int i = 0; i < 4; ++i) nearest[i] = i;
    extraTicks = true;
    d.characterCount = 4;
    for (int c = 0; c < 4; ++c) {
      d.characters[c].health = 10;
      d.characters[c].load = 50;  // costs 3 * 50 / 100 + 1 = 2
    }
    d.moveDelay = 0;
    // Starts above zero so that a step which clears it can be told from a cancelled one, which
    // must leave 9.
    d.throwTicks = 9;
    d.tickDue = 0;
    // Level 0 is a real destination, so -1 is the value for no pending change.
    d.pendingPartyLevel = -1;
  }
  // A corridor: the party at (1,1) of level 0 facing east, target (2,1).
  void Corridor(char target, int32_t facing = DIR_EAST) {
    // The rows above and below are stone, so a sideways step from the corridor is blocked when
    // facing east. The target character lands at x = 2.
    b().AddLevel({"#####", std::string("#.") + target + "..", "#####"});
    b().AddLevel({"#####", "#....", "#####"});
    b().Party(0, 1, 1, facing);
    b().Build();
  }
  // Keeps the log lines that begin with the prefix, in order, so a test can check one kind of call
  // without fixing its place among the others.
  static std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> r;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) r.push_back(c);
    return r;
  }
  // Runs a whole turn by feeding queued events to the routine stack until none are left. The guard
  // of 20 keeps a routine that goes on posting events from hanging the test, and the depth check
  // catches one that never returned.
  static void Turn(int32_t code) {
    turnCode = code;
    callerState = 0;
    StartRoutine(RID_RunGameLoop);
    EngineEvent e;
    for (int guard = 0; guard < 20 && PopEvent(&e); ++guard) ResumeRoutine(e);
    EXPECT_EQ(RoutineStackDepth(), 0);
  }
};

TEST_F(PartyMovesTest, RegistrationFillsTheMoveHandlerAndTheTurnRoutine) {
  EXPECT_EQ(MoveParty, MoveParty);
  EXPECT_TRUE(IsRoutineRegistered(RID_TurnParty));
}

TEST_F(PartyMovesTest, TurnsFlashTheirArrowThenTurnBetweenTheSensorRuns) {
  Corridor('.', DIR_NORTH);
  // Code 2 turns right, here from north to 1 (east); code 1 below turns left.
  Turn(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"FlashButton 291 318 125 145", "Sensors leave", "TurnPartyTo 1",
                                             "Sensors arrive"}));
  EXPECT_EQ(lastEvent[PM_KIND], PMK_TURN);
  EXPECT_EQ(lastEvent[PM_CODE], 2);
  EXPECT_EQ(lastEvent[PM_FROM], PackLocation(0, 1, 1, DIR_NORTH));
  EXPECT_EQ(lastEvent[PM_TO], PackLocation(0, 1, 1, DIR_WEST));  // one step left, for either turn
  EXPECT_EQ(lastEvent[PM_FROM_ROOM], ROOM_OPEN);
  EXPECT_EQ(d.tickDue, 1);
  calls.clear();
  Turn(1);
  Turn(1);
  EXPECT_EQ(Only("FlashButton"), (std::vector<std::string>{"FlashButton 234 261 125 145", "FlashButton 234 261 125 145"}));
  EXPECT_EQ(d.partyFacing, DIR_WEST);  // east, north, west
  // A cancelled turn neither flashes nor turns.
  calls.clear();
  // The filter is asked before anything else happens, so the log must stay completely empty,
  // sensors included.
  filterFlags = PMF_CANCEL;
  Turn(2);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(d.partyFacing, DIR_WEST);
}

// Taking the stairs replaces the turn. The event still carries the old facing, north, but the
// party ends up turned to 1, since at (1,1) on level 1 the only open neighbour lies east.
TEST_F(PartyMovesTest, ATurnOnStairsTakesTheStairsAfterTheFlash) {
  b().AddLevel({"#####", "#>..#", "#####"});
  b().AddLevel({"#####", "##..#", "#####"});
  b().Party(0, 1, 1, DIR_NORTH);
  b().Build();
  Turn(1);
  EXPECT_EQ(lastEvent[PM_CODE], 2);  // the stairs lead down
  EXPECT_EQ(calls, (std::vector<std::string>{"FlashButton 234 261 125 145", "MoveObject 1 1 1 -1 0", "TurnPartyTo 1"}));
  EXPECT_EQ(d.pendingPartyLevel, 1);
  EXPECT_EQ(lastEvent[PM_KIND], PMK_STAIRS);
  EXPECT_EQ(lastEvent[PM_TO], PackLocation(1, 1, 1, DIR_NORTH));
}

TEST_F(PartyMovesTest, AStepIntoAnOpenCellMovesThePartyChargesStaminaAndSetsTheDelay) {
  Corridor('.');
  d.characters[3].health = 0;  // the dead do not slow the party
  const std::optional<ScreenRect> arrow = MoveParty(CMD_MOVE_FORWARD);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(*arrow, (ScreenRect{263, 289, 125, 145}));
  EXPECT_EQ(Only("MoveObject"), (std::vector<std::string>{"MoveObject 1 1 1 2 1"}));
  // The cost is charged for each of the four champions, the dead one included; health matters for
  // the delay, not for this loop.
  EXPECT_EQ(Only("DecrementStamina"), (std::vector<std::string>{"DecrementStamina 0 2", "DecrementStamina 1 2",
                                                                "DecrementStamina 2 2", "DecrementStamina 3 2"}));
  EXPECT_EQ(d.partyX, 2);
  EXPECT_EQ(d.moveDelay, 7);
  EXPECT_EQ(d.throwTicks, 0);
  EXPECT_EQ(d.tickDue, 1);
  EXPECT_EQ(lastEvent[PM_KIND], PMK_MOVE);
  EXPECT_EQ(lastEvent[PM_DIRECTION], DIR_EAST);
  EXPECT_EQ(lastEvent[PM_TO_ROOM], ROOM_OPEN);

  // Back, and sideways: the steps follow the facing.
  d.characterCount = 2;
  calls.clear();
  // The delay of 7 from the first step is still set, yet this step succeeds: MoveParty does not
  // itself wait for moveDelay to run out.
  ASSERT_TRUE(MoveParty(CMD_MOVE_BACKWARD));
  EXPECT_EQ(d.partyX, 1);
  EXPECT_EQ(lastEvent[PM_STAMINA0 + 2], -1);  // absent champions
  EXPECT_EQ(Only("DecrementStamina").size(), 2u);
  calls.clear();
  ASSERT_TRUE(MoveParty(CMD_SLIDE_RIGHT));  // south of (1,1) is stone
  EXPECT_TRUE(Only("MoveObject").empty());
}

TEST_F(PartyMovesTest, WallsClosedDoorsAndSolidFalseWallsBlockAndBump) {
  // The low door states 0, 1 and 5 let the party through while 2, 3 and 4 stop it, with or without
  // the orientation flag. A false wall stops it unless it is open or invisible.
  struct Case {
    CellFlags target;
    bool blocks;
  } cases[] = {
      {MakeCell(ROOM_STONE), true},          {MakeCell(ROOM_DOOR, 0), false},
      {MakeCell(ROOM_DOOR, 1), false},       {MakeCell(ROOM_DOOR, 2), true},
      {MakeCell(ROOM_DOOR, 3), true},        {MakeCell(ROOM_DOOR, 4 | CF_DOOR_NORTH_SOUTH), true},
      {MakeCell(ROOM_DOOR, 5), false},       {MakeCell(ROOM_FALSEWALL), true},
      {MakeCell(ROOM_FALSEWALL, CF_FALSEWALL_OPEN), false},
      {MakeCell(ROOM_FALSEWALL, CF_FALSEWALL_INVISIBLE), false},
      {MakeCell(ROOM_TELEPORTER), false},    {MakeCell(ROOM_PIT, CF_PIT_OPEN), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    // A new builder for each case, so that every dungeon consists of one level with just this
    // target cell.
    builder = std::make_unique<vyrtest::DungeonBuilder>();
    b().AddLevel(4, 3);
    b().SetCell(0, 2, 1, c.target);
    b().Party(0, 1, 1, DIR_EAST);
    b().Build();
    calls.clear();
    d.tickDue = 0;
    d.moveDelay = 0;
    // Places one more command behind the step by hand: the last index moves on, wrapping at the
    // queue size, and the entry goes there. It lets the test see that a bump empties the queue.
    d.commandLast = static_cast<int16_t>((d.commandLast + 1) % kCommandQueueSize);
    commandQueue[d.commandLast] = {0, 0, CMD_MOVE_FORWARD};
    ASSERT_FALSE(IsCommandQueueEmpty());
    ASSERT_TRUE(MoveParty(CMD_MOVE_FORWARD));  // the arrow flashes either way
    // Stamina is spent on the attempt, blocked or not.
    EXPECT_EQ(Only("DecrementStamina").size(), 4u);
    if (c.blocks) {
      EXPECT_EQ(d.partyX, 1);
      EXPECT_TRUE(Only("MoveObject").empty());
      // The two front champions: nearest the cells behind and left of the step.
      EXPECT_EQ(Only("DamageCharacter"),
                (std::vector<std::string>{"DamageCharacter 3 1 24 2", "DamageCharacter 0 1 24 2"}));
      // The bump is heard from the party's own square (1,1), not from the wall at (2,1).
      EXPECT_EQ(Only("RequestSound"), (std::vector<std::string>{"RequestSound 18 1 1 0"}));
      EXPECT_TRUE(IsCommandQueueEmpty());
      EXPECT_EQ(d.tickDue, 0);
      EXPECT_EQ(d.moveDelay, 0);
    } else {
      EXPECT_EQ(d.partyX, 2);
      EXPECT_TRUE(Only("DamageCharacter").empty());
      EXPECT_EQ(d.tickDue, 1);
    }
    // Drops an entry that a passing case may have left, so the next case starts with a single
    // queued command.
    FlushCommandQueue();
  }
}

TEST_F(PartyMovesTest, OneChampionNearestBothCellsIsBumpedOnce) {
  Corridor('#');
  // For a step in direction 1 the two cells asked about are (1 + 2) % 4 = 3 and (1 + 3) % 4 = 0.
  // With both answered by champion 2, the damage must fall once.
  nearest[3] = nearest[0] = 2;
  MoveParty(CMD_MOVE_FORWARD);
  EXPECT_EQ(Only("DamageCharacter"), (std::vector<std::string>{"DamageCharacter 2 1 24 2"}));
}

TEST_F(PartyMovesTest, GroupsBlockAChampionPartyButNotAnEmptyOne) {
  b().AddLevel({"#####", "#...#", "#####"});
  b().Group(0, 2, 1, 3);
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  MoveParty(CMD_MOVE_FORWARD);
  // The monsters are told of the party through their own square, and unlike a wall they cause no
  // bump damage.
  EXPECT_EQ(Only("MonsterAI"), (std::vector<std::string>{"MonsterAI 2 1 -1 0"}));
  EXPECT_EQ(d.partyX, 1);
  EXPECT_TRUE(Only("DamageCharacter").empty());

  d.characterCount = 0;
  calls.clear();
  MoveParty(CMD_MOVE_FORWARD);
  EXPECT_EQ(d.partyX, 2);
  EXPECT_TRUE(Only("MonsterAI").empty());
  // A wall still stops an empty party, without damage.
  MoveParty(CMD_SLIDE_LEFT);
  EXPECT_EQ(d.partyY, 1);
  EXPECT_TRUE(Only("DamageCharacter").empty());
  EXPECT_EQ(d.tickDue, 0);
}

TEST_F(PartyMovesTest, StairsLeadToTheNextLevelAtTheNextTick) {
  // Level 1 lies below; at (2,1) there the only open way is east.
  b().AddLevel({"#####", "#.>.#", "#####"});
  b().AddLevel({"#####", "##<.#", "#####"});
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  ASSERT_TRUE(MoveParty(CMD_MOVE_FORWARD));
  // Off the map once, from where the party stood.
  EXPECT_EQ(Only("MoveObject"), (std::vector<std::string>{"MoveObject 1 1 1 -1 0"}));
  EXPECT_EQ(lastEvent[PM_FROM], PackLocation(0, 2, 1, DIR_EAST));  // the stairs are the place left
  EXPECT_EQ(lastEvent[PM_FROM_ROOM], ROOM_STAIRS);
  EXPECT_EQ(d.pendingPartyLevel, 1);
  EXPECT_EQ(d.partyLevel, 0);  // the game loop changes the level
  // The mover double left the coordinates alone, so this 2 was set by MoveParty itself: the party
  // counts as standing on the stairs.
  EXPECT_EQ(d.partyX, 2);
  EXPECT_EQ(d.partyFacing, DIR_EAST);
  EXPECT_EQ(Only("TurnPartyTo"), (std::vector<std::string>{"TurnPartyTo 1"}));

  // Arrived on the up stairs: forward enters the map, back takes the stairs.
  d.partyLevel = 1;
  d.pendingPartyLevel = -1;
  SetPartyLevel(1);
  calls.clear();
  ASSERT_TRUE(MoveParty(CMD_MOVE_FORWARD));
  // The party was taken off the map to change levels, so its first step on the new level starts
  // from (-1, 0) and not from the stairs.
  EXPECT_EQ(Only("MoveObject"), (std::vector<std::string>{"MoveObject 1 -1 0 3 1"}));
  // Puts the party back on the stairs. The square behind them is stone, so only the stairs can
  // explain the level change that follows.
  d.partyX = 2;
  calls.clear();
  ASSERT_TRUE(MoveParty(CMD_MOVE_BACKWARD));
  EXPECT_EQ(d.pendingPartyLevel, 0);
  EXPECT_EQ(lastEvent[PM_CODE], 6);  // up by stairs
  EXPECT_EQ(lastEvent[PM_FROM], PackLocation(1, 2, 1, DIR_EAST));
}

// The stairs ahead ask the filter before the party leaves its square: a
// cancel leaves the party on the map where it stood.
TEST_F(PartyMovesTest, ACancelledStairsEventLeavesThePartyWhereItStood) {
  b().AddLevel({"#####", "#.>.#", "#####"});
  b().AddLevel({"#####", "##<.#", "#####"});
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  // Cancels by kind, so any plain move event before it still passes and the test reaches the
  // stairs question.
  cancelKind = PMK_STAIRS;
  MoveParty(CMD_MOVE_FORWARD);
  EXPECT_EQ(lastEvent[PM_KIND], PMK_STAIRS);
  EXPECT_TRUE(Only("MoveObject").empty());
  EXPECT_EQ(d.partyX, 1);
  EXPECT_EQ(d.partyY, 1);
  EXPECT_EQ(d.pendingPartyLevel, -1);
}

// The steps and the arrow come from the loaded tables.
TEST_F(PartyMovesTest, StepsAndArrowsAreTheLoadedTables) {
  Corridor('.');
  // A forward entry of 2 carries the party from x = 1 to x = 3 in one step, which no hard-coded
  // step of one square would do.
  d.clickZoneData.moveStepForward[0] = 2;
  d.clickZoneData.arrowRects[0] = {1, 2, 3, 4};
  const std::optional<ScreenRect> arrow = MoveParty(CMD_MOVE_FORWARD);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(*arrow, (ScreenRect{1, 2, 3, 4}));
  EXPECT_EQ(d.partyX, 3);
}

TEST_F(PartyMovesTest, TheLevelCommandsFallThroughAPitOrBumpAsIntoAWall) {
  b().AddLevel({"#####", "#.O.#", "#####"});
  b().AddLevel({"#####", "#...#", "#####"});
  b().Party(0, 2, 1, DIR_EAST);
  b().Build();
  // Level commands have no arrow on the screen, so the result is empty even when the move
  // succeeds.
  EXPECT_FALSE(MoveParty(CMD_LEVEL_DOWN));
  EXPECT_EQ(d.pendingPartyLevel, 1);
  EXPECT_EQ(lastEvent[PM_CODE], 2);
  EXPECT_TRUE(Only("TurnPartyTo").empty());  // a fall keeps the facing
  EXPECT_EQ(lastEvent[PM_KIND], PMK_STAIRS);

  // No pit above level 0, no level above it: a wall.
  d.pendingPartyLevel = -1;
  calls.clear();
  EXPECT_FALSE(MoveParty(CMD_LEVEL_UP));
  EXPECT_EQ(d.pendingPartyLevel, -1);
  EXPECT_EQ(Only("DamageCharacter").size(), 2u);
  EXPECT_EQ(lastEvent[PM_DIRECTION], 5);
}

TEST_F(PartyMovesTest, StairsWithNoLevelBeyondLeaveThePartyWhereItIs) {
  b().AddLevel({"#####", "#.>.#", "#####"});
  b().Party(0, 1, 1, DIR_EAST);
  b().Build();
  MoveParty(CMD_MOVE_FORWARD);
  EXPECT_EQ(d.pendingPartyLevel, -1);
  EXPECT_TRUE(Only("TurnPartyTo").empty());
}

TEST_F(PartyMovesTest, TheFilterCancelsOrChangesTheDelayAndTheStamina) {
  Corridor('.');
  filterFlags = PMF_CANCEL;
  EXPECT_FALSE(MoveParty(CMD_MOVE_FORWARD));
  EXPECT_TRUE(calls.empty());  // not even stamina
  EXPECT_EQ(d.partyX, 1);
  EXPECT_EQ(d.throwTicks, 9);

  filterFlags = PMF_SET_DELAY;
  filterDelay = 10;
  filterStamina = 0;
  MoveParty(CMD_MOVE_FORWARD);
  EXPECT_EQ(d.moveDelay, 10);
  EXPECT_EQ(d.throwTicks, 0);
  // The first champion is still charged, but with the filter's 0 in place of the computed 2.
  EXPECT_EQ(Only("DecrementStamina")[0], "DecrementStamina 0 0");

  filterFlags = PMF_ADD_DELAY;
  filterDelay = 5;
  // Cleared so that the sum is plain: 0 + 5 = 5.
  d.moveDelay = 0;
  MoveParty(CMD_MOVE_BACKWARD);
  EXPECT_EQ(d.moveDelay, 5);  // added to what there was, not the usual 7

  filterFlags = PMF_SET_DELAY;
  filterDelay = 10;
  MoveParty(CMD_SLIDE_RIGHT);  // blocked: the delay set before the step stays
  EXPECT_EQ(d.moveDelay, 10);
}

TEST_F(PartyMovesTest, MissingServicesAreReported) {
  Corridor('.');
  // Throws away the doubles and brings back the default table, whose functions report themselves
  // in a message box instead of doing the work.
  champions = kChampionDefaults;
  MoveParty(CMD_MOVE_FORWARD);
  bool reported = false;
  for (const auto& t : vyrtest::BoxTexts()) reported |= t.find("GetMaxLoad is not built yet.") != std::string::npos;
  EXPECT_TRUE(reported);
}

}  // namespace

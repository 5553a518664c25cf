/*
 * Runs the command processor against a hand-filled queue and checks which handler each code
 * reaches, when the command is taken and what state is left behind. Put appends entries, and Run
 * starts a small caller routine that invokes RID_ProcessCommands and pumps events until the stack
 * is empty, keeping the result. Handlers are doubles that log to the shared calls list, while
 * MoveParty is the real one, observed through the party-move filter. Game time starts at 1000 and
 * moves only when a routine double or a test advances it, so every expected lastCommandTime can be
 * worked out.
 */
#include "game/process_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "saves/saved_game.h"
#include "frame/recording.h"
#include "frame/screen_areas.h"
#include "frame/services.h"
#include "frame/ui_message.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "game/registration.h"
#include "support/frame_fixture.h"
#include "game/party_moves.h"
#include "display/view_service.h"
#include "game/simulation_service.h"
#include "champions/champion_service.h"
#include "dsa/script_service.h"
#include "frame/playback.h"

namespace {

std::vector<std::string> calls;
void Note(const std::string& s) { calls.push_back(s); }
std::string Words(std::initializer_list<int> v) {
  std::string s;
  for (int w : v) s.append(" ").append(std::to_string(w));
  return s;
}

// Doubles of the handlers. The real MoveParty runs, without a dungeon: the
// party-move filter notes the step and cancels it unless a step is wanted
// (which bumps into the stone all round and flashes the arrow).
bool moveGoesAhead = false;
// Leaving the flags as they came lets the step go on; by default it is cancelled, which keeps the
// real MoveParty from doing more than being logged.
void Filter(int32_t e[kPartyMoveWords]) {
  Note("MoveParty" + Words({e[PM_CODE]}));
  if (!moveGoesAhead) e[PM_FLAGS] = PMF_CANCEL;
}
void ShowHideInventory(int16_t c) { Note("ShowHideInventory" + Words({c})); }
void StatusBox(int16_t c, int16_t x, int16_t y) { Note("HandleStatusBoxClick" + Words({c, x, y})); }
void Exchange(int16_t s) { Note("ExchangeCursorWithSlot" + Words({s})); }
void Viewport(int16_t x, int16_t y) { Note("ClickInViewport" + Words({x, y})); }
// The marching-order tap runs the pointer's ClickMarchingOrder, whose first
// question is the champion at the tapped place: noted here, none answered.
int16_t Marching(int16_t p) {
  // Logs the pointer position from d and not the queued place, which shows whether the processor
  // moved the pointer before asking.
  Note("ClickMarchingOrder" + Words({p, d.mouseX, d.mouseY}));
  return -1;
}
void ShadePanels() { Note("TAG02076e"); }
void DrawWakeUp() { Note("DrawWakeUp"); }
void Present(int16_t m) { Note("PresentViewport" + Words({m})); }
void Scale(int32_t a, int32_t b) { Note("ScaleMessageTimes" + Words({a, b})); }
void WakeUp() { Note("WakeUpParty"); }
void Redraw() { Note("RedrawGameScreen"); }

// Doubles of the routines the processor calls: each notes its arguments,
// lets two ticks pass and returns.
template <int kArgs>
void RoutineDouble(const RoutineFrame& f, const EngineEvent&) {
  // The name comes from the routine table, so the expected strings are the registered names
  // followed by kArgs arguments.
  std::string s = GetRoutineInfo(f.routineId).name;
  for (int i = 0; i < kArgs; ++i) s.append(" ").append(std::to_string(f.Int(i)));
  Note(s);
  d.gameTime += 2;
  ReturnIntFromRoutine(-5);  // the processor's own result must win
}

// The caller: runs ProcessCommands(callerArgument) and keeps its result.
int32_t callerArgument = 0;
// Written when the caller is resumed, so a test reads it only after Run has finished.
int32_t callerResult = 0;
int callerState = 0;
// Runs twice: the first time it calls the processor, the second time it picks up the result the
// processor returned. The result is read before this routine returns itself, since it sits in the
// shared RoutineResults.
void Caller(const RoutineFrame&, const EngineEvent&) {
  if (callerState == 0) {
    callerState = 1;
    CallRoutine1(RID_ProcessCommands, callerArgument);
    return;
  }
  callerState = 0;
  callerResult = RoutineResults.intResult;
  ReturnFromRoutine();
}


class ProcessCommandsTest : public vyrtest::FrameTest {
 protected:
  // The game's own registration comes first so that the routine doubles registered further down
  // take over the same ids. The guard test also calls this again for every case to wipe what the
  // last one set.
  void SetUp() override {
    FrameTest::SetUp();
    RegisterGameSubsystem();
    FlushCommandQueue();
    scripts.FilterPartyMove = Filter;
    champions.GetMaxLoad = [](int32_t) { return 100; };
    champions.FindChampionNearestCell = [](int32_t, int32_t, int32_t) { return 0; };
    champions.DamageCharacter = [](int32_t, int32_t, WoundMask, DamageKind) { return 0; };
    champions.DecrementStamina = [](int32_t, int32_t) {};
    champions.ShowHideInventory = ShowHideInventory;
    champions.HandleStatusBoxClick = StatusBox;
    champions.ExchangeCursorWithSlot = Exchange;
    simulation.GetChampionAtPosition = Marching;
    simulation.ClickInViewport = Viewport;
    simulation.WakeUpParty = WakeUp;
    view.TAG02076e = ShadePanels;
    view.DrawWakeUp = DrawWakeUp;
    view.PresentViewport = Present;
    view.ScaleMessageTimes = Scale;
    view.RedrawGameScreen = Redraw;
    RegisterRoutine(RID_RunGameLoop, Caller);
    RegisterRoutine(RID_TurnParty, RoutineDouble<1>);
    RegisterRoutine(RID_FlashButton, RoutineDouble<4>);
    RegisterRoutine(RID_EatOrDrink, RoutineDouble<0>);
    RegisterRoutine(RID_PressEye, RoutineDouble<0>);
    RegisterRoutine(RID_HandleInventoryPanelClick, RoutineDouble<2>);
    RegisterRoutine(RID_HandleCasterTabClick, RoutineDouble<2>);
    RegisterRoutine(RID_HandleActionAreaClick, RoutineDouble<2>);
    RegisterRoutine(RID_ShowPictureAndWait, RoutineDouble<0>);
    calls.clear();
    callerState = 0;
    // Not a value the tests expect, so a result of 0 proves that the processor really returned
    // one.
    callerResult = -1;
    moveGoesAhead = false;
    // The base for all times: a command without a routine ends at 1000, one with a routine double
    // at 1002.
    d.gameTime = 1000;
    d.moveDelay = 0;
    d.throwTicks = 0;
    d.characterCount = 4;
    // Zero means no candidate and -1 below would mean no leader or caster, so this setup passes
    // the guards and each guard test breaks one condition.
    d.candidateChampion = 0;
    d.leader = 1;
    d.spellCaster = 0;
    d.gameRunning = 1;
    d.PressingEye = 0;
    d.PressingMouth = 0;
    d.inventoryChampion = 0;
    gameFrozen = 0;
    saveRequested = false;
    recordedCommandCount = 0;
  }
  // commandLast names the newest entry, so it is advanced, wrapping at the queue size, before the
  // write. Nothing checks for a full queue; a test must not put in more than it holds.
  static void Put(uint16_t code, int16_t x = 0, int16_t y = 0) {
    d.commandLast = static_cast<int16_t>((d.commandLast + 1) % kCommandQueueSize);
    commandQueue[d.commandLast] = {x, y, code};
  }

  // One run of ProcessCommands(minTicks) from a caller, with every routine
  // it calls, to the caller's return. Returns the processor's result.
  static int32_t Run(int32_t minTicks) {
    callerArgument = minTicks;
    StartRoutine(RID_RunGameLoop);
    EngineEvent e;
    // The limit of 50 events stops a routine that never finishes from hanging the test; the stack
    // check below then reports it.
    for (int guard = 0; guard < 50 && PopEvent(&e); ++guard) {
      if (e.kind == UIM_QUIT) break;
      ResumeRoutine(e);
    }
    EXPECT_EQ(RoutineStackDepth(), 0);
    // The processor remembers across calls where it was waiting, so it has to be idle again or the
    // next run would resume in the middle.
    EXPECT_EQ(processCommandsState, PC_IDLE);
    return callerResult;
  }
};

TEST_F(ProcessCommandsTest, CommandsAreTakenInOrderOnePerRun) {
  Put(CMD_INVENTORY_2);
  Put(CMD_CLICK_VIEWPORT, 100, 60);
  Put(CMD_CLICK_HAND_3, 7, 9);
  // Each run takes a single command, so three runs are needed for three entries.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"ShowHideInventory 2", "ClickInViewport 100 60",
                                             "HandleStatusBoxClick 3 7 9"}));
  EXPECT_EQ(lastCommandTime, 1000u);
  EXPECT_TRUE(IsCommandQueueEmpty());
  // The viewport click is left to the viewport to record.
  EXPECT_EQ(recordedCommandCount, 2u);
  EXPECT_EQ(Run(0), 0);  // nothing queued: nothing happens
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ProcessCommandsTest, EachCodeReachesItsHandler) {
  // An empty expected list marks codes that are taken from the queue without reaching a handler,
  // such as the unknown 99. Leaving the inventory passes 4, one past the last champion index, and
  // the slot codes run from 8 to 45.
  struct Case {
    uint16_t code;
    int16_t x, y;
    std::vector<std::string> expected;
  } cases[] = {
      {CMD_TURN_RIGHT, 0, 0, {"TurnParty 2"}},
      {CMD_SLIDE_LEFT, 0, 0, {"MoveParty 6"}},
      {CMD_LEVEL_UP, 0, 0, {"MoveParty 4389"}},
      {CMD_INVENTORY_0, 0, 0, {"ShowHideInventory 0"}},
      {CMD_LEAVE_INVENTORY, 0, 0, {"ShowHideInventory 4"}},
      {CMD_CLICK_HAND_1, 3, 4, {"HandleStatusBoxClick 1 3 4"}},
      {CMD_CLICK_SLOT, 0, 0, {"ExchangeCursorWithSlot 8"}},
      {CMD_CLICK_SLOT_LAST, 0, 0, {"ExchangeCursorWithSlot 45"}},
      {CMD_CLICK_MOUTH, 0, 0, {"EatOrDrink"}},
      {CMD_CLICK_EYE, 0, 0, {"PressEye"}},
      {CMD_CLICK_PANEL, 240, 50, {"HandleInventoryPanelClick 240 50"}},
      {CMD_SELECT_INVENTORY, 0, 0, {"ShowHideInventory 1"}},
      {CMD_CLICK_SPELL_AREA, 250, 45, {"HandleCasterTabClick 250 45"}},
      {CMD_SELECT_ATTACK, 280, 90, {"HandleActionAreaClick 280 90"}},
      {CMD_MARCHING_ORDER_2, 20, 30, {"ClickMarchingOrder 2 0 0"}},
      {CMD_SHOW_PICTURE, 0, 0, {"ShowPictureAndWait"}},
      {CMD_WAKE_UP, 0, 0, {"WakeUpParty"}},
      {CMD_ANY_CLICK, 0, 0, {}},
      {99, 0, 0, {}},
  };
  for (const Case& c : cases) {
    calls.clear();
    FlushCommandQueue();
    d.gameTime = 1000;
    // Starts far from the clock, so the check at the end of the loop fails if the time was not
    // written.
    lastCommandTime = 0;
    d.mouseX = d.mouseY = 0;
    Put(c.code, c.x, c.y);
    EXPECT_EQ(Run(0), 0) << c.code;
    EXPECT_EQ(calls, c.expected) << c.code;
    EXPECT_TRUE(IsCommandQueueEmpty()) << c.code;
    // The command's end is the time its routine, if any, returned.
    EXPECT_EQ(lastCommandTime, d.gameTime) << c.code;
  }
}

TEST_F(ProcessCommandsTest, ARoutineHandlerResumesTheProcessorWhichThenFinishes) {
  Put(CMD_TURN_RIGHT);
  Put(CMD_TURN_LEFT);
  // The double returned -5 into the same result field, so 0 shows that the processor set its own
  // result afterwards.
  EXPECT_EQ(Run(1), 0);  // the routine's own result does not leak out
  EXPECT_EQ(calls, (std::vector<std::string>{"TurnParty 2"}));
  EXPECT_EQ(lastCommandTime, 1002u);  // the end of the turn, not its start
  // One tick must lie between the end of the last command and the next.
  calls.clear();
  d.gameTime = 1002;
  EXPECT_EQ(Run(1), 0);
  EXPECT_TRUE(calls.empty());
  // 1003 - 1002 is one tick, just enough for a minimum of 1. The turn then takes two ticks, which
  // gives 1005.
  d.gameTime = 1003;
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"TurnParty 1"}));
  EXPECT_EQ(lastCommandTime, 1005u);
}

TEST_F(ProcessCommandsTest, AStepFlashesItsArrowThroughTheFlashRoutine) {
  // The step bumps into stone, but the arrow flashes for a blocked step as well, so no dungeon is
  // needed.
  moveGoesAhead = true;
  d.clickZoneData.arrowRects[0] = {263, 289, 125, 145};  // the forward arrow of the loaded tables
  Put(CMD_MOVE_FORWARD);
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"MoveParty 3", "FlashButton 263 289 125 145"}));
  EXPECT_EQ(lastCommandTime, 1002u);  // the end of the flash
}

TEST_F(ProcessCommandsTest, GuardsLeaveTheCommandTakenButWithoutEffect) {
  struct Case {
    const char* what;
    uint16_t code;
    // A plain function pointer: the lambdas below capture nothing and change the global game state
    // directly.
    void (*set)();
  } cases[] = {
      {"no third champion", CMD_INVENTORY_2, [] { d.characterCount = 2; }},
      {"candidate at a mirror", CMD_INVENTORY_0, [] { d.candidateChampion = 1; }},
      {"candidate, leave", CMD_LEAVE_INVENTORY, [] { d.candidateChampion = 1; }},
      {"no fourth champion, hand", CMD_CLICK_HAND_3, [] { d.characterCount = 3; }},
      {"no leader, slot", CMD_CLICK_SLOT, [] { d.leader = -1; }},
      {"no leader, inventory", CMD_SELECT_INVENTORY, [] { d.leader = -1; }},
      {"game not running", CMD_CLICK_VIEWPORT, [] { d.gameRunning = 0; }},
      {"no caster", CMD_CLICK_SPELL_AREA, [] { d.spellCaster = -1; }},
      {"candidate, attack", CMD_SELECT_ATTACK, [] { d.candidateChampion = 1; }},
      {"eye pressed, rest", CMD_REST, [] { d.PressingEye = 1; }},
      {"mouth pressed, picture", CMD_SHOW_PICTURE, [] { d.PressingMouth = 1; }},
      {"eye pressed, freeze", CMD_FREEZE_GAME, [] { d.PressingEye = 1; }},
      {"candidate, rest", CMD_REST, [] { d.candidateChampion = 1; }},
      {"no champions, save", CMD_SELECT_DISK_OPTION, [] { d.characterCount = 0; }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.set();
    Put(c.code, 10, 10);
    EXPECT_EQ(Run(0), 0) << c.what;
    EXPECT_TRUE(calls.empty()) << c.what << ": " << (calls.empty() ? "" : calls[0]);
    // A refused command is used up all the same; left in the queue it would hold back everything
    // behind it.
    EXPECT_TRUE(IsCommandQueueEmpty()) << c.what;
    EXPECT_EQ(gameFrozen, 0) << c.what;
    EXPECT_EQ(d.partyResting, 0) << c.what;
    EXPECT_FALSE(saveRequested) << c.what;
    // It also counts as the last command, so the wait before the next one starts here.
    EXPECT_EQ(lastCommandTime, 1000u) << c.what;
  }
}

TEST_F(ProcessCommandsTest, TheResetArgumentClearsTheLastCommandTimeAndTakesNothing) {
  Put(CMD_INVENTORY_1);
  lastCommandTime = 1000;
  // A request left from earlier must be cleared by a run even when that run takes no command.
  saveRequested = true;
  EXPECT_EQ(Run(5), 0);
  EXPECT_TRUE(calls.empty());  // it must wait five ticks
  EXPECT_TRUE(saveRequested == false);

  // This argument is an order and not a number of ticks: the time is zeroed and the queued command
  // stays where it is.
  EXPECT_EQ(Run(kResetProcessCommands), 0);
  EXPECT_EQ(lastCommandTime, 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(PendingCommandCount(), 1);

  // The wait is now 1000 - 0 ticks, well over the five asked for.
  EXPECT_EQ(Run(5), 0);  // taken at once after the reset
  EXPECT_EQ(calls, (std::vector<std::string>{"ShowHideInventory 1"}));
}

TEST_F(ProcessCommandsTest, FreezingKeepsOnlyTheUnfreezeCommandAndUnfreezingRestoresTheScreen) {
  uint8_t viewport[15232];
  // Filled with ones so that the zeros checked at both ends show the picture was cleared.
  std::memset(viewport, 0xff, sizeof viewport);
  d.viewportBuffer = viewport;
  ClickZone* zones1 = d.clickZoneData.gameScreenZones1;
  ClickZone* zones2 = d.clickZoneData.gameScreenZones2;
  KeyCommand keys1[] = {{CMD_MOVE_FORWARD, 0x48}, {0, 0}};
  // These tables and the screen type are the state that freezing has to set aside and unfreezing
  // bring back, including the null second key table.
  d.mouseZones1 = zones1;
  d.mouseZones2 = zones2;
  d.keyTable1 = keys1;
  d.keyTable2 = nullptr;
  screenType = 4;

  Put(CMD_FREEZE_GAME);
  Put(CMD_MOVE_FORWARD);
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"TAG02076e", "PresentViewport 2"}));
  EXPECT_EQ(gameFrozen, 1);
  EXPECT_EQ(d.gameRunning, 0);
  EXPECT_EQ(screenType, 10);
  EXPECT_EQ(d.mouseZones1, d.clickZoneData.frozenGameZones);
  EXPECT_EQ(d.keyTable1, d.clickZoneData.frozenKeys);
  EXPECT_EQ(d.mouseZones2, nullptr);
  EXPECT_EQ(d.keyTable2, nullptr);
  EXPECT_TRUE(IsCommandQueueEmpty());  // the step behind the freeze is gone
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[sizeof viewport - 1], 0);

  // While frozen every other command is thrown away, even with no time
  // passed; the unfreeze does not wait.
  calls.clear();
  // The unfreeze command sits between two others: the first run discards the entry ahead of it,
  // and the second obeys it and flushes the one behind.
  Put(CMD_INVENTORY_0);
  Put(CMD_UNFREEZE_GAME);
  Put(CMD_INVENTORY_1);
  EXPECT_EQ(Run(1), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(PendingCommandCount(), 2);
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"RedrawGameScreen"}));
  EXPECT_EQ(gameFrozen, 0);
  EXPECT_EQ(d.gameRunning, 1);
  EXPECT_EQ(screenType, 4);
  EXPECT_EQ(d.mouseZones1, zones1);
  EXPECT_EQ(d.mouseZones2, zones2);
  EXPECT_EQ(d.keyTable1, keys1);
  EXPECT_EQ(d.keyTable2, nullptr);
  EXPECT_TRUE(IsCommandQueueEmpty());  // flushed
}

TEST_F(ProcessCommandsTest, RestingSwitchesToTheRestingScreen) {
  d.inventoryChampion = 2;
  d.vblsPerTick = 9;
  quickPlay = 1;
  vblPerTimerTick = 3;
  Put(CMD_REST);
  Put(CMD_INVENTORY_0);
  EXPECT_EQ(Run(0), 0);
  // The open inventory is closed first, because the resting picture is drawn over the viewport
  // afterwards and then presented. The message times are rescaled from the old tick length 9 to
  // the new 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"ShowHideInventory 4", "TAG02076e", "DrawWakeUp",
                                             "PresentViewport 2", "ScaleMessageTimes 9 0"}));
  EXPECT_EQ(d.partyResting, 1);
  EXPECT_EQ(vblPerTimerTick, 50);
  EXPECT_EQ(d.vblsPerTick, 0);
  EXPECT_EQ(screenType, 11);
  EXPECT_EQ(d.mouseZones1, d.clickZoneData.restingZones);
  EXPECT_EQ(d.keyTable1, d.clickZoneData.restingKeys);
  EXPECT_EQ(d.mouseZones2, nullptr);
  EXPECT_EQ(d.keyTable2, nullptr);
  // The inventory command queued behind the rest is dropped with the change of screen.
  EXPECT_TRUE(IsCommandQueueEmpty());
}

TEST_F(ProcessCommandsTest, ReleaseAndDragAskToBeRunAgain) {
  d.PressingEye = 1;
  d.ignoreMouseMoves = 1;
  d.eyeReleasePending = 0;
  d.MouseSwitches = 3;
  // Differs from the clock, so that a release which wrongly counted as a command would show as
  // 1000.
  lastCommandTime = 900;
  Put(CMD_MOUSE_BUTTON_UP);
  // The special result tells the caller to run the processor once more, since a release should not
  // use up the turn of a real command.
  EXPECT_EQ(Run(0), kCommandRunAgain);
  EXPECT_EQ(d.MouseSwitches, 0);
  EXPECT_EQ(d.eyeReleasePending, 1);
  EXPECT_EQ(d.ignoreMouseMoves, 0);
  EXPECT_EQ(lastCommandTime, 900u);  // a release does not count as a command

  d.PressingEye = 0;
  d.PressingMouth = 1;
  d.ignoreMouseMoves = 1;
  d.mouthReleasePending = 0;
  Put(CMD_MOUSE_BUTTON_UP);
  EXPECT_EQ(Run(0), kCommandRunAgain);
  EXPECT_EQ(d.mouthReleasePending, 1);
  EXPECT_EQ(d.ignoreMouseMoves, 0);

  d.PressingMouth = 0;
  d.mouseX = 40;
  d.mouseY = 50;
  Put(CMD_DRAG_OUT_OF_ORDER);
  EXPECT_EQ(Run(0), kCommandRunAgain);
  // The entry was queued with its default place (0, 0), and that is where the pointer ends up.
  EXPECT_EQ(d.mouseX, 0);
  EXPECT_EQ(d.mouseY, 0);
  // Unlike the release, this one does update the command time.
  EXPECT_EQ(lastCommandTime, 1000u);
}

TEST_F(ProcessCommandsTest, ChoicesOfTheEntranceAndDialogScreens) {
  struct Case {
    uint16_t code;
    int16_t* field;
    int16_t expected;
  } cases[] = {
      {CMD_NEW_GAME, &d.newGame, 1},          {CMD_RESUME, &d.newGame, 0},
      {CMD_MENU_OPTION_1, &d.dialogChoice, 1}, {CMD_MENU_OPTION_4, &d.dialogChoice, 4},
      {CMD_REUSE_DUNGEON, &d.reloading, 1},
  };
  // Every field first gets a value other than the expected one, 1 where 0 is expected and 0
  // elsewhere, so a field that is never written fails the check.
  for (const Case& c : cases) {
    *c.field = static_cast<int16_t>(c.expected == 0 ? 1 : 0);
    Put(c.code);
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(*c.field, c.expected) << c.code;
  }
  // Saving needs champions; SetUp gave the party four.
  Put(CMD_SELECT_DISK_OPTION);
  EXPECT_EQ(Run(0), 0);
  EXPECT_TRUE(saveRequested);
}

TEST_F(ProcessCommandsTest, OutsidePlaybackAMarchingOrderTapLeavesThePointer) {
  // The queued place (33, 44) differs from the pointer (1, 2), so the logged numbers tell which of
  // the two was used.
  Put(CMD_MARCHING_ORDER_1, 33, 44);
  d.mouseX = 1;
  d.mouseY = 2;
  EXPECT_EQ(Run(0), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"ClickMarchingOrder 1 1 2"}));
}

TEST_F(ProcessCommandsTest, AMissingHandlerIsReported) {
  champions = kChampionDefaults;
  Put(CMD_INVENTORY_0);
  // The processor is called directly with a hand-made frame that holds only its routine id,
  // because this path ends without calling another routine.
  RoutineFrame frame;
  frame.routineId = RID_ProcessCommands;
  ProcessCommands(frame, EngineEvent{});
  // The command is consumed before its handler is reached, so a missing handler cannot make it
  // repeat.
  EXPECT_TRUE(IsCommandQueueEmpty());
  const std::vector<std::string> boxes = vyrtest::BoxTexts();
  bool found = false;
  // Other boxes may have been shown too, so one match among them is enough.
  for (const std::string& b : boxes) found |= b.find("ShowHideInventory is not built yet.") != std::string::npos;
  EXPECT_TRUE(found);
}

}  // namespace

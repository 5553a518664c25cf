#include "frame/dispatcher.h"

#include <string>
#include <vector>

#include "common/game_record.h"
#include "frame/host.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"
#include "game/simulation_service.h"
#include "tools/tools_service.h"
#include "frame/input.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/screen_areas.h"

namespace {

using vyrtest::Dispatch;
using vyrtest::FrameTest;
using vyrtest::Headless;
using vyrtest::Timer;

// What reaches the layers above the frame (the simulation's clicks, the
// tools), and the frame's own key queue and record lines read back.
struct InputLog {
  std::vector<int32_t> keys;
  std::vector<std::string> clicks;  // "b x y" as the command queue gets them
  std::vector<std::string> toolClicks;
  int buttonUps = 0;
  bool frozen = false;
};
InputLog input;

// The keys the dispatcher queued so far (the queue holds two).
std::vector<int32_t>& Keys() {
  while (IsKeyAvailable()) input.keys.push_back(GetKey());
  return input.keys;
}

void MapKey(int32_t key, int32_t value, int32_t mode) {
  ASSERT_TRUE(AddKeyMapping(&keyMapTable, key, value, inputContext, mode));
}

void InstallInputDoubles() {
  input = InputLog();
  simulation.QueueClick = [](int32_t x, int32_t y, int32_t b) {
    input.clicks.push_back(std::to_string(b) + " " + std::to_string(x) + " " + std::to_string(y));
  };
  tools.PostUtilityClick = [](int32_t x, int32_t y, int32_t b) {
    input.toolClicks.push_back("utility " + std::to_string(x) + " " + std::to_string(y) + " " +
                               std::to_string(b));
  };
  tools.PostHintClick = [](int32_t x, int32_t y, int32_t b) {
    input.toolClicks.push_back("hint " + std::to_string(x) + " " + std::to_string(y) + " " +
                               std::to_string(b));
  };
  simulation.QueueMouseButtonUp = [] {
    ++input.buttonUps;
    d.MouseSwitches = 0;  // as the command queue does
  };
  simulation.IsGameFrozen = [] { return input.frozen; };
}

class DispatcherTest : public FrameTest {
 protected:
  vyrtest::TempDir dir;
  void SetUp() override {
    FrameTest::SetUp();
    InstallInputDoubles();
  }
  // A real playback that hands on nothing for a long while.
  void StartPlayback() {
    dir.Write("Playfile.log", "#\n00ffffff 0 0 3 0\n");
    StartStopPlayback(true);
    ASSERT_TRUE(IsPlaybackActive());
  }
};

// A routine that counts its resumes.
int resumes = 0;
void CountResumes(const RoutineFrame&, const EngineEvent&) { ++resumes; }

TEST_F(DispatcherTest, NothingHappensWhileDispatchIsSuspended) {
  resumes = 0;
  RegisterRoutine(RID_RunMainMenu, CountResumes);
  StartRoutine(RID_RunMainMenu);
  PostEvent(UIM_VBL);
  const int saved = SuspendUIDispatch();
  EXPECT_EQ(Timer(), 1);
  EXPECT_EQ(Dispatch(UIM_CHAR, 3), 1);
  EXPECT_EQ(PendingEventCount(), 2);  // untouched
  EXPECT_EQ(vblCount, 0u);
  ResumeUIDispatch(saved);
  EXPECT_EQ(Dispatch(UIM_PAINT), 1);
  EXPECT_EQ(resumes, 2);
  EXPECT_EQ(PendingEventCount(), 0);
}

TEST_F(DispatcherTest, ATimerMessageRunsItsWholeBudgetOfBlanks) {
  quickPlay = 1;  // every call makes a blank, so blanks count the calls
  resumes = 0;
  RegisterRoutine(RID_RunMainMenu, CountResumes);
  Dispatch(UIM_CREATE);
  EXPECT_EQ(resumes, 1);  // the call event
  for (int multiplier : {1, 3}) {
    SetVBLMultiplier(multiplier);
    const uint32_t before = vblCount;
    const int resumesBefore = resumes;
    Timer();
    EXPECT_EQ(vblCount - before, 10u * multiplier);
    EXPECT_EQ(resumes - resumesBefore, 10 * multiplier);  // every blank resumes the top routine
  }
  vblPerTimerTick = 50;  // resting in quick play
  SetVBLMultiplier(1);
  const uint32_t before = vblCount;
  Timer();
  EXPECT_EQ(vblCount - before, 50u);
}

TEST_F(DispatcherTest, AQuitEventEndsTheDrainAtOnce) {
  resumes = 0;
  RegisterRoutine(RID_RunMainMenu, CountResumes);
  StartRoutine(RID_RunMainMenu);
  EngineEvent e;
  PopEvent(&e);
  PostEvent(UIM_VBL);
  PostEvent(UIM_VBL);
  PostEvent(UIM_QUIT);
  EXPECT_EQ(Dispatch(UIM_PAINT), 2);
  EXPECT_EQ(resumes, 0);  // the events below the quit are never resumed
  EXPECT_EQ(Dispatch(UIM_QUIT), 2);
}

TEST_F(DispatcherTest, CtrlCTwiceInARowQuits) {
  Dispatch(UIM_CHAR, 3);
  Dispatch(UIM_CHAR, 'a');
  Dispatch(UIM_CHAR, 3);
  EXPECT_FALSE(Headless().quitPosted);
  Dispatch(UIM_CHAR, 3);
  EXPECT_TRUE(Headless().quitPosted);
}

TEST_F(DispatcherTest, CharactersGoThroughTheKeyMap) {
  MapKey('w', 3, KM_KEY);
  MapKey(13, 27, KM_KEY);
  Dispatch(UIM_CHAR, 'w');
  Dispatch(UIM_CHAR, 'q');  // not mapped: nothing
  Dispatch(UIM_CHAR, 13);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{3, 27}));

  // During a playback the freeze key pauses and queues nothing.
  StartPlayback();
  Dispatch(UIM_CHAR, 13);
  EXPECT_EQ(Keys().size(), 2u);
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].caption, "Pause");
  EXPECT_EQ(Headless().boxes[0].text.rfind("Playback paused at ", 0), 0u);
}

TEST_F(DispatcherTest, WithoutKeyMapsKeysAndFocusDoNothing) {
  for (uint32_t c : {28u, 29u, uint32_t{'a'}, 27u}) Dispatch(UIM_CHAR, c);
  Dispatch(UIM_KEYDOWN, 0x25, 0x4B);
  EXPECT_TRUE(Keys().empty());
  EXPECT_TRUE(input.clicks.empty());
  EXPECT_EQ(lastKeyDown.virtualKey, 0x25u);
  EXPECT_EQ(lastKeyDown.scancode, 0x4B);
}

// Losing the focus freezes a running game; regaining it unfreezes only a game
// that the loss froze.
TEST_F(DispatcherTest, FocusFreezeRules) {
  MapKey(28, 28, KM_KEY);
  MapKey(29, 29, KM_KEY);
  Dispatch(UIM_CHAR, 29);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{27}));
  EXPECT_TRUE(focusFreezePending);
  input.frozen = true;  // the command layer froze the game
  Dispatch(UIM_CHAR, 28);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{27, 27}));
  EXPECT_FALSE(focusFreezePending);
  input.keys.clear();

  // Already frozen by the player: losing the focus does nothing, and regaining
  // it does not unfreeze.
  Dispatch(UIM_CHAR, 29);
  Dispatch(UIM_CHAR, 28);
  EXPECT_TRUE(Keys().empty());

  input.frozen = false;
  StartPlayback();
  Dispatch(UIM_CHAR, 29);
  EXPECT_TRUE(Keys().empty());
  EXPECT_EQ(Headless().boxes.back().text, "Playback Paused");
}

TEST_F(DispatcherTest, KeyDownUsesScanThenMouseScanMaps) {
  MapKey(0x48, 3, KM_SCAN);
  MapKey(0x70, (100 << 16) | 50, KM_MSCAN_LEFT);
  Dispatch(UIM_KEYDOWN, 0x26, 0x148);  // scancode taken & 0xFF
  EXPECT_EQ(Keys(), (std::vector<int32_t>{3}));
  Dispatch(UIM_KEYDOWN, 0x70, 0x3B);
  EXPECT_EQ(input.clicks, (std::vector<std::string>{"2 100 50"}));
  EXPECT_EQ(d.MouseSwitches, 0);  // and released at once
}

TEST_F(DispatcherTest, AStylusPressReachesTheGameAndBothTools) {
  Dispatch(UIM_LBUTTONDOWN, 100, 50);  // the start screen: window and game points agree
  EXPECT_EQ(input.clicks, (std::vector<std::string>{"2 100 50"}));
  EXPECT_EQ(input.toolClicks, (std::vector<std::string>{"utility 100 50 1", "hint 100 50 1"}));
  EXPECT_EQ(lastStylusPoint.x, 100);
  EXPECT_EQ(holdTicks, 4);
  Dispatch(UIM_LBUTTONUP, 100, 50);
  EXPECT_EQ(input.buttonUps, 1);
  EXPECT_EQ(holdWindowX, -1);

  // A press that hits no screen area is ignored.
  input = InputLog();
  Dispatch(UIM_LBUTTONDOWN, 700, 100);
  EXPECT_TRUE(input.clicks.empty());
  EXPECT_TRUE(input.toolClicks.empty());
  EXPECT_EQ(holdWindowX, -1);
}

TEST_F(DispatcherTest, APressHeldOverFourTimerMessagesBecomesOneRightClick) {
  Dispatch(UIM_LBUTTONDOWN, 30, 40);
  Timer();
  Timer();
  Timer();
  Dispatch(UIM_LBUTTONUP, 30, 40);  // released before the fourth: no right click
  Timer();
  EXPECT_EQ(input.clicks, (std::vector<std::string>{"2 30 40"}));
  EXPECT_EQ(input.toolClicks.size(), 2u);  // the press only

  input = InputLog();
  Dispatch(UIM_LBUTTONDOWN, 30, 40);
  for (int i = 0; i < 8; ++i) Timer();
  // The right click reaches the tools at the press's point; the game still
  // holds the left press, so its switches stay as they are.
  EXPECT_EQ(input.clicks, (std::vector<std::string>{"2 30 40"}));
  EXPECT_EQ(input.toolClicks, (std::vector<std::string>{"utility 30 40 1", "hint 30 40 1", "utility 30 40 1",
                                                        "hint 30 40 1"}));
  EXPECT_EQ(d.MouseSwitches, 2);
  EXPECT_EQ(holdWindowX, -1);
}

TEST_F(DispatcherTest, ARightClickOverTheScrollingTextActsAsTheFreezeKey) {
  MapKey(27, 27, KM_KEY);
  screenType = 4;  // the game screen, which has the scrolling text
  const ScreenArea& text = screenAreas[ScreenAreaRecord(SCROLLING_TEXT)];
  Dispatch(UIM_RBUTTONDOWN, text.windowX + 2, text.windowY + 2);
  EXPECT_EQ(Keys(), (std::vector<int32_t>{27}));
  EXPECT_TRUE(input.clicks.empty());
  EXPECT_TRUE(input.toolClicks.empty());
  d.mouseX = 120;
  d.mouseY = 60;
  int32_t gx = 0, gy = 0;
  ASSERT_TRUE(WindowToGamePoint(100, 50, &gx, &gy));
  Dispatch(UIM_RBUTTONDOWN, 100, 50);  // elsewhere: a right click at the last point
  EXPECT_EQ(input.clicks, (std::vector<std::string>{"1 120 60"}));
  EXPECT_EQ(input.toolClicks, (std::vector<std::string>{"utility " + std::to_string(gx) + " " +
                                                            std::to_string(gy) + " 1",
                                                        "hint " + std::to_string(gx) + " " + std::to_string(gy) + " 1"}));
  Dispatch(UIM_RBUTTONUP, 100, 50);
  EXPECT_EQ(d.MouseSwitches, 0);
}

TEST_F(DispatcherTest, MenuCommands) {
  Dispatch(UIM_COMMAND, UIC_SPEED, 6);
  EXPECT_EQ(gameSpeed, 6);
  Dispatch(UIM_COMMAND, UIC_SPEED, 40);
  EXPECT_EQ(gameSpeed, 6);  // kept within the table
  Dispatch(UIM_COMMAND, UIC_VOLUME, 3);
  EXPECT_EQ(soundVolume, 3);
  Dispatch(UIM_COMMAND, UIC_QUICKPLAY, 1);
  EXPECT_EQ(quickPlay, 2000000000);
  SetVBLMultiplier(5);
  Dispatch(UIM_COMMAND, UIC_QUICKPLAY, 0);
  EXPECT_EQ(quickPlay, 0);
  EXPECT_EQ(vblMultiplier, 1);
  ArmRecordLineQueue();
  Dispatch(UIM_COMMAND, UIC_QKRULES);
  Dispatch(UIM_COMMAND, UIC_QKRULES);
  EXPECT_EQ(recordFile.lines, (std::vector<std::string>{"#QKRules\n", "#NoQKRules\n"}));
  Dispatch(UIM_COMMAND, UIC_RECORD, 1);
  EXPECT_TRUE(recordRequested);
  Dispatch(UIM_COMMAND, UIC_RECORD, 0);
  EXPECT_FALSE(recordRequested);
  EXPECT_TRUE(recordStoppedByUser);
  EXPECT_TRUE(extraTicks);  // on at start
  Dispatch(UIM_COMMAND, UIC_EXTRATICKS);
  EXPECT_FALSE(extraTicks);
  Dispatch(UIM_COMMAND, UIC_EXTRATICKS);
  EXPECT_TRUE(extraTicks);
  StartPlayback();
  Dispatch(UIM_COMMAND, UIC_PLAYBACK, 1);
  EXPECT_FALSE(extraTicks);  // a playback runs without extra ticks
  Dispatch(UIM_COMMAND, 99, 1);  // unknown: nothing
}

TEST_F(DispatcherTest, TheStatusLineShowsTimeAndLastKey) {
  d.gameTime = 1234;
  Dispatch(UIM_KEYDOWN, 0x41, 0x1E);
  Timer();
  ASSERT_FALSE(Headless().statusTexts.empty());
  EXPECT_EQ(Headless().statusTexts.back().text, "1234, ASCII=0x41, scancode=0x1e");
  EXPECT_EQ(Headless().statusTexts.back().colour, 0x7C00);
  hideTime = true;
  const size_t shown = Headless().statusTexts.size();
  Timer();
  EXPECT_EQ(Headless().statusTexts.size(), shown);
}

// The whole frame on the headless backend: timer messages every 50 ms of
// virtual time, a routine 1 that waits k blanks through a second routine, and
// a quit that ends the message loop with its exit code.
int mainMenuState = 0;
int waitState = 0;
int waitCount = 0;
uint32_t waitStartBlank = 0, waitEndBlank = 0;
constexpr int kWaitBlanks = 25;

void FakeMainMenu(const RoutineFrame&, const EngineEvent&) {
  if (mainMenuState == 0) {
    mainMenuState = 1;
    CallRoutine1(RID_ShowTitle, kWaitBlanks);
    return;
  }
  PostQuitMessage(3);
}

void WaitKBlanks(const RoutineFrame& f, const EngineEvent&) {
  if (waitState == 0) {
    waitStartBlank = vblCount;
    waitCount = 0;
  } else {
    ++waitCount;
  }
  if (waitCount < f.Int(0)) {
    waitState = 1;
    CallRoutine0(RID_WaitForVBL);
    return;
  }
  waitEndBlank = vblCount;
  waitState = 0;
  ReturnFromRoutine();
}

TEST_F(DispatcherTest, HeadlessRunFollowsTheBlankRuleAndQuitsCleanly) {
  mainMenuState = waitState = 0;
  RegisterRoutine(RID_RunMainMenu, FakeMainMenu);
  RegisterRoutine(RID_ShowTitle, WaitKBlanks);
  using platform::HostEventKind;
  platform::headless::QueueEvent(HostEventKind::Create);
  platform::headless::QueueTimers(400);
  EXPECT_EQ(RunMessageLoop(), 3);
  EXPECT_EQ(waitEndBlank - waitStartBlank, static_cast<uint32_t>(kWaitBlanks));
  EXPECT_FALSE(Headless().script.empty());  // the loop ended at the quit, not at the script's end
}

TEST_F(DispatcherTest, BlanksFollowRealTimeAcrossTimerMessages) {
  resumes = 0;
  RegisterRoutine(RID_RunMainMenu, CountResumes);
  Dispatch(UIM_CREATE);
  Timer(50);  // the first message resynchronises: one blank
  EXPECT_EQ(vblCount, 1u);
  for (int k = 1; k <= 40; ++k) {
    Timer(50);
    EXPECT_EQ(vblCount, 1u + (50u * k) / 17u) << k;  // one blank per 17 ms
  }
  const uint32_t steady = vblCount;
  Timer(300);  // a short gap: 17 behind, jumps to 4 behind, makes the last four
  EXPECT_EQ(vblCount - steady, 5u);
  const uint32_t afterGap = vblCount;
  Timer(150);  // with the 5 ms carried over, 9 behind: under 10, so every blank is made
  EXPECT_EQ(vblCount - afterGap, 9u);
  const uint32_t beforeStall = vblCount;
  Timer(2500);  // a second or more: resynchronised, one blank
  EXPECT_EQ(vblCount - beforeStall, 1u);
}

}  // namespace

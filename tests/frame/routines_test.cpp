#include "frame/routines.h"

#include <string>
#include <vector>

#include "frame/dispatcher.h"
#include "frame/messages.h"
#include "frame/vbl.h"
#include "support/frame_fixture.h"

namespace {

using vyrtest::Dispatch;
using vyrtest::FrameTest;
using vyrtest::Headless;

std::vector<std::string> trace;

class RoutinesTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    trace.clear();
    quickPlay = 1;  // a blank on every call: the tests count blanks, not time
  }
};

// Drains the event stack as the dispatcher does.
void Drain() {
  EngineEvent e;
  while (PopEvent(&e)) {
    if (e.kind == UIM_QUIT) return;
    ResumeRoutine(e);
  }
}

// A caller that calls a callee with two arguments, then records the callee's
// result; the callee returns at once with an int result.
int callerState = 0;
void Caller(const RoutineFrame&, const EngineEvent&) {
  switch (callerState) {
    case 0:
      trace.push_back("caller starts");
      callerState = 1;
      CallRoutine2(RID_StartGame, 40, -2);
      return;
    case 1:
      trace.push_back("caller got " + std::to_string(RoutineResults.intResult));
      callerState = 0;
      ReturnFromRoutine();
      return;
  }
}
void Callee(const RoutineFrame& f, const EngineEvent&) {
  trace.push_back("callee " + std::to_string(f.Int(0)) + " " + std::to_string(f.Int(1)) + " " +
                  std::to_string(f.Int(2)));
  ReturnIntFromRoutine(f.Int(0) + f.Int(1));
}

TEST_F(RoutinesTest, CallRunsTheCalleeFirstThenReturnsItsResult) {
  callerState = 0;
  RegisterRoutine(RID_PlayGame, Caller);
  RegisterRoutine(RID_StartGame, Callee);
  PostEvent(UIM_VBL);  // an older pending event
  StartRoutine(RID_PlayGame);
  EngineEvent e;
  ASSERT_TRUE(PopEvent(&e));
  EXPECT_EQ(e.kind, UIM_CALL);
  ResumeRoutine(e);  // the caller posts its call: the callee runs before the old VBL
  ASSERT_TRUE(PopEvent(&e));
  EXPECT_EQ(e.kind, UIM_CALL);
  ResumeRoutine(e);
  ASSERT_TRUE(PopEvent(&e));
  EXPECT_EQ(e.kind, UIM_RETURN);
  ResumeRoutine(e);
  EXPECT_EQ(RoutineStackDepth(), 0);
  ASSERT_TRUE(PopEvent(&e));
  EXPECT_EQ(e.kind, UIM_RETURN);
  ASSERT_TRUE(PopEvent(&e));
  EXPECT_EQ(e.kind, UIM_VBL);
  // Unused argument words read 0, never an older frame's.
  EXPECT_EQ(trace, (std::vector<std::string>{"caller starts", "callee 40 -2 0", "caller got 38"}));
}

// Routine K calls K + 1 until the last, which returns; each reports its depth.
const RoutineId kChain[4] = {RID_EnterDungeon, RID_HandleInventoryPanelClick,
                             RID_EnterChampionName, RID_RunEndgameTick};
int chainState[4];
template <int K>
void Chain(const RoutineFrame&, const EngineEvent&) {
  if (chainState[K] == 0) {
    trace.push_back("enter " + std::to_string(K) + " at depth " +
                    std::to_string(RoutineStackDepth()));
    if (K < 3) {
      chainState[K] = 1;
      CallRoutine0(kChain[K + 1]);
      return;
    }
  } else {
    trace.push_back("back in " + std::to_string(K) + " with " +
                    std::to_string(RoutineResults.shortResult));
  }
  chainState[K] = 0;
  ReturnShortFromRoutine(static_cast<int16_t>(-K));
}

TEST_F(RoutinesTest, NestedCallsUnwindInOrder) {
  for (int& s : chainState) s = 0;
  RegisterRoutine(kChain[0], Chain<0>);
  RegisterRoutine(kChain[1], Chain<1>);
  RegisterRoutine(kChain[2], Chain<2>);
  RegisterRoutine(kChain[3], Chain<3>);
  StartRoutine(kChain[0]);
  Drain();
  EXPECT_EQ(RoutineStackDepth(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter 0 at depth 1", "enter 1 at depth 2",
                                             "enter 2 at depth 3", "enter 3 at depth 4",
                                             "back in 2 with -3", "back in 1 with -2",
                                             "back in 0 with -1"}));
}

// The worked example of WaitVBLs(2): the caller resumes after exactly two
// blanks, and a stylus press meanwhile does not end the wait.
int waiterState = 0;
int waiterResumes = 0;
void Waiter(const RoutineFrame& f, const EngineEvent&) {
  ++waiterResumes;
  if (waiterState == 0) {
    waiterState = 1;
    CallRoutine1(RID_WaitVBLs, f.Int(0));
    return;
  }
  trace.push_back("waited at blank " + std::to_string(vblCount));
  waiterState = 0;
  ReturnFromRoutine();
}

TEST_F(RoutinesTest, WaitVBLsWaitsExactlyNBlanks) {
  for (int n : {0, 1, 2, 7}) {
    vyrtest::ResetHeadlessFrame();
    quickPlay = 1;
    trace.clear();
    waiterState = 0;
    RegisterRoutine(RID_StartGame, Waiter);
    CallRoutine1(RID_StartGame, n);
    Drain();
    const uint32_t start = vblCount;
    for (int blank = 0; blank < 10 && !trace.size(); ++blank) {
      PostEvent(UIM_LBUTTONDOWN);  // a press while waiting changes nothing
      Drain();
      if (trace.size()) break;
      EmulateVBL();
      Drain();
    }
    ASSERT_EQ(trace.size(), 1u) << n;
    EXPECT_EQ(trace[0], "waited at blank " + std::to_string(start + n)) << n;
  }
}

TEST_F(RoutinesTest, WaitForVBLEnteredTwiceInOneBlankWaitsEachTime) {
  static int state, returns;
  state = returns = 0;
  RegisterRoutine(RID_StartGame, [](const RoutineFrame&, const EngineEvent&) {
    if (state < 2) {
      if (state == 1) ++returns;
      state += 1;
      CallRoutine0(RID_WaitForVBL);
      return;
    }
    ++returns;
    state = 0;
    ReturnFromRoutine();
  });
  CallRoutine0(RID_StartGame);
  Drain();
  EXPECT_EQ(returns, 0);
  EmulateVBL();
  Drain();
  EXPECT_EQ(returns, 1);  // the second wait started in the same blank: it waits on
  EmulateVBL();
  Drain();
  EXPECT_EQ(returns, 2);
}

TEST_F(RoutinesTest, EventStackIsLastInFirstOutAndLimited) {
  for (int i = 0; i < 18; ++i) PostEvent(UIM_VBL);
  EXPECT_FALSE(Headless().quitPosted);
  EXPECT_EQ(PostEvent(UIM_LBUTTONDOWN), 19);
  EXPECT_FALSE(Headless().quitPosted);
  // With 19 pending, one more post requests the quit and keeps the event.
  EXPECT_EQ(PostEvent(UIM_RBUTTONDOWN), 20);
  EXPECT_TRUE(Headless().quitPosted);
  EXPECT_EQ(PostEvent(UIM_CALL), 20);  // full: refused, never written past the slots
  EngineEvent e;
  ASSERT_TRUE(PopEvent(&e));
  EXPECT_EQ(e.kind, UIM_RBUTTONDOWN);
  ASSERT_TRUE(PopEvent(&e));
  EXPECT_EQ(e.kind, UIM_LBUTTONDOWN);
}

TEST_F(RoutinesTest, StackFaultsAreFatalWithAClearText) {
  struct Case {
    const char* what;
    void (*act)();
    const char* text;
  };
  const Case cases[] = {
      {"overflow",
       [] {
         // 21 different routines: ids 1 to 6 and 8 to 22.
         for (int id = 1, calls = 0; calls < 21; ++id) {
           if (GetRoutineInfo(id).argumentCount < 0) continue;
           StartRoutine(static_cast<RoutineId>(id));
           EngineEvent e;
           PopEvent(&e);
           ++calls;
         }
       },
       "Routine stack overflow calling routine 22 (CheckAdventureNotUtilized)"},
      {"underflow", [] { ReturnFromRoutine(); },
       "Routine stack underflow: a return with no routine running"},
      {"not built",
       [] {
         StartRoutine(RID_RunMainMenu);
         ResumeRoutine(EngineEvent{});
       },
       "(routine 1, RunMainMenu) is not built yet"},
  };
  for (const Case& c : cases) {
    vyrtest::ResetHeadlessFrame();
    c.act();
    ASSERT_EQ(Headless().boxes.size(), 1u) << c.what;
    EXPECT_NE(Headless().boxes[0].text.find(c.text), std::string::npos)
        << c.what << ": " << Headless().boxes[0].text;
    EXPECT_TRUE(FatalErrorPending()) << c.what;
    EXPECT_LE(RoutineStackDepth(), kRoutineStackFrames);
  }
}

// A stop at a piece that is not built yet is not a system error: its box says
// so in a player's words and carries no error number.
TEST_F(RoutinesTest, ANotBuiltStopSaysSoWithoutAnErrorNumber) {
  vyrtest::ResetHeadlessFrame();
  StartRoutine(RID_RunMainMenu);
  ResumeRoutine(EngineEvent{});
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].caption, "Not built yet");
  EXPECT_EQ(Headless().boxes[0].text.find("System Error"), std::string::npos) << Headless().boxes[0].text;
  EXPECT_EQ(Headless().boxes[0].text.rfind("This version of vyr stops here: ", 0), 0u) << Headless().boxes[0].text;
  EXPECT_TRUE(FatalErrorPending());
}

TEST_F(RoutinesTest, ARoutineCannotBeCalledWhileRunning) {
  RegisterRoutine(RID_ShowTitle, [](const RoutineFrame&, const EngineEvent&) {});
  StartRoutine(RID_ShowTitle);
  CallRoutine0(RID_ShowTitle);
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_EQ(RoutineStackDepth(), 1);
}

TEST_F(RoutinesTest, IdsWithoutARoutineAndAnEmptyStackDoNothing) {
  ResumeRoutine(EngineEvent{});
  EXPECT_FALSE(FatalErrorPending());
  for (int32_t id : {7, 64, 65, 72}) {
    vyrtest::ResetHeadlessFrame();
    StartRoutine(static_cast<RoutineId>(id));
    ResumeRoutine(EngineEvent{});
    EXPECT_FALSE(FatalErrorPending()) << id;
  }
  EXPECT_EQ(GetRoutineInfo(RID_ShowDialogBox).argumentCount, 9);
  EXPECT_STREQ(GetRoutineInfo(RID_WaitVBLs).name, "WaitVBLs");
  EXPECT_EQ(GetRoutineInfo(200).argumentCount, -1);
}

TEST_F(RoutinesTest, PointerArgumentsTravelInTheFrame) {
  static int target;
  static int* seen;
  RegisterRoutine(RID_FadePalette, [](const RoutineFrame& f, const EngineEvent&) {
    seen = f.Pointer<int>(0);
    ReturnPointerFromRoutine(seen);
  });
  CallRoutine1(RID_FadePalette, PointerArg(&target));
  Drain();
  EXPECT_EQ(seen, &target);
  EXPECT_EQ(RoutineResults.pointerResult, &target);
}

}  // namespace

#include "frame/vbl.h"

#include "common/game_record.h"
#include "frame/dispatcher.h"
#include "frame/messages.h"
#include "frame/routines.h"
#include "frame/services.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"
#include "display/view_service.h"
#include "frame/playback.h"

namespace {

using vyrtest::FrameTest;
using vyrtest::Headless;

class VBLTest : public FrameTest {
 protected:
  // One call of EmulateVBL after the clock moved ms; true when a blank happened.
  bool Call(uint32_t ms = 0) {
    platform::headless::AdvanceClock(ms);
    const uint32_t before = vblCount;
    EmulateVBL();
    EngineEvent e;
    while (PopEvent(&e)) {
    }
    return vblCount != before;
  }
};

TEST_F(VBLTest, TheRemainderUnder17msIsNeverLost) {
  EXPECT_TRUE(Call());  // the first call resynchronises
  EXPECT_FALSE(Call(16));
  EXPECT_TRUE(Call(1));
  EXPECT_FALSE(Call(10));
  EXPECT_FALSE(Call(6));
  EXPECT_TRUE(Call(1));  // 10 + 6 + 1 = 17
}

TEST_F(VBLTest, ALongLagIsMostlySkipped) {
  EXPECT_TRUE(Call());
  EXPECT_TRUE(Call(999));  // 58 behind: jumps to 4 behind
  EXPECT_EQ(RealBlanks() - EmulatedBlanks(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Call()) << i;
  EXPECT_FALSE(Call());
  EXPECT_EQ(vblCount, 6u);
}

TEST_F(VBLTest, AShortGapIsCaughtUpOneBlankACall) {
  EXPECT_TRUE(Call());
  EXPECT_TRUE(Call(9 * 17));  // 9 behind: below 10, so every blank is made
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(Call()) << i;
  EXPECT_FALSE(Call());
  EXPECT_EQ(vblCount, 10u);
}

TEST_F(VBLTest, AStallOfASecondOrMoreIsForgotten) {
  EXPECT_TRUE(Call());
  EXPECT_TRUE(Call(1000));
  EXPECT_FALSE(Call());
  EXPECT_TRUE(Call(5000));
  EXPECT_FALSE(Call(16));
  EXPECT_EQ(vblCount, 3u);
}

// A wait for a blank may stop once a call at the same tick count found none:
// calling on, with the virtual clock standing still, never makes one.
TEST_F(VBLTest, AWaitOnAStandingClockStopsAfterOneEmptyCall) {
  EXPECT_TRUE(Call());
  EXPECT_TRUE(BlankMayStillCome());  // the last call made a blank
  EXPECT_TRUE(Call(40));             // two blanks due: the first now ...
  EXPECT_TRUE(BlankMayStillCome());
  EXPECT_TRUE(Call());  // ... the second on the next call at the same count
  EXPECT_FALSE(Call());
  EXPECT_FALSE(BlankMayStillCome());
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(Call()) << i;
  platform::headless::AdvanceClock(11);  // 6 + 11 = 17: the clock moved, a blank is due
  EXPECT_TRUE(BlankMayStillCome());
  EXPECT_TRUE(Call());
  EXPECT_EQ(vblCount, 4u);
}

TEST_F(VBLTest, QuickPlayMakesABlankEveryCall) {
  quickPlay = 1;
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(Call());
}

TEST_F(VBLTest, TheTickCountMayWrap) {
  Headless().clock = 0xFFFFFFF0u;
  EXPECT_TRUE(Call());
  EXPECT_TRUE(Call(17));  // across the wrap of the 32-bit tick count
  EXPECT_FALSE(Call(16));
  EXPECT_TRUE(Call(1));
}

TEST_F(VBLTest, StylusPollMovesThePointerOnlyInsideTheScreenAndNotInPlayback) {
  d.pointerShown1 = 1;
  lastStylusPoint = {100, 50};
  Call();
  EXPECT_EQ(d.mouseX, 100);
  EXPECT_EQ(d.pointerLatchedY, 50);
  EXPECT_EQ(d.pointerShown2, 1);

  lastStylusPoint = {0, 200};  // the point of a miss
  Call(17);
  EXPECT_EQ(d.mouseX, 100);
  EXPECT_EQ(d.mouseY, 50);

  vyrtest::TempDir dir;  // a playback that hands on nothing yet
  dir.Write("Playfile.log", "#\n00ffffff 0 0 3 0\n");
  StartStopPlayback(true);
  ASSERT_TRUE(IsPlaybackActive());
  lastStylusPoint = {10, 10};
  Call(17);
  EXPECT_EQ(d.mouseX, 100);
}

TEST_F(VBLTest, RepaintRequestsBeforeTheTaskIsEnabled) {
  Call();  // blank 1: vblCount was 0, even
  Call(17);
  Call(17);
  EXPECT_EQ(Headless().invalidations, 2u);  // on the blanks made from counts 0 and 2
}

TEST_F(VBLTest, TheEnabledTaskRunsEveryBlank) {
  static int runs;
  runs = 0;
  view.RunVBLTask = [] { ++runs; };
  vblTaskEnabled = true;
  Call();
  Call(17);
  EXPECT_EQ(runs, 2);
}

TEST_F(VBLTest, AnEnabledTaskThatIsNotBuiltIsADiagnosticFailure) {
  vblTaskEnabled = true;
  Call();
  EXPECT_TRUE(FatalErrorPending());
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_NE(Headless().boxes[0].text.find("vertical-blank task"), std::string::npos);
}

TEST_F(VBLTest, MultiplierIsClamped) {
  struct Case {
    int64_t in;
    int out;
  };
  for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{8, 8}, Case{99, 99},
                       Case{100, 99}, Case{int64_t{1} << 40, 99}}) {
    SetVBLMultiplier(c.in);
    EXPECT_EQ(vblMultiplier, c.out) << c.in;
  }
}

TEST_F(VBLTest, PacingTables) {
  const int32_t speeds[7] = {1000, 55, 33, 22, 15, 11, 7};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(SpeedTable[i], speeds[i]);
  EXPECT_EQ(volumeTable[3].divisor, 8);
  EXPECT_EQ(volumeTable[3].attenuation, 18);
  EXPECT_EQ(volumeTable[4].divisor, 65535);
  EXPECT_EQ(gameSpeed, 4);
}

TEST_F(VBLTest, TheBlankCounterWrapsWithoutOverflow) {
  quickPlay = 1;
  vblCount = 0xFFFFFFFEu;
  EXPECT_TRUE(Call());
  EXPECT_TRUE(Call());
  EXPECT_EQ(vblCount, 0u);
}

}  // namespace

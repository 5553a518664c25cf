/*
 * Checks the headless platform, which plays a queued script of events, box answers and dialog
 * answers through the same Api table a real host would fill. The tests share one global state, so
 * each begins with Reset, then fills the script, then calls the Api and reads back what was
 * recorded.
 */
#include "platform/headless.h"

#include <gtest/gtest.h>

namespace {

namespace hl = platform::headless;
using platform::HostEvent;
using platform::HostEventKind;

TEST(HeadlessTest, TimerEventsMoveTheVirtualClockAndTheScriptEndsTheLoop) {
  hl::Reset();
  const platform::Api& api = hl::GetApi();
  hl::QueueEvent(HostEventKind::Create);
  hl::QueueTimers(2);
  HostEvent e;
  ASSERT_TRUE(api.GetEvent(&e));
  EXPECT_EQ(e.kind, HostEventKind::Create);
  EXPECT_EQ(api.TickCount(), 0u);
  ASSERT_TRUE(api.GetEvent(&e));
  ASSERT_TRUE(api.GetEvent(&e));
  // The clock moves by delivery, not by real time: Create leaves it at 0 and each timer adds 50,
  // so two timers give 100.
  EXPECT_EQ(api.TickCount(), 100u);
  EXPECT_FALSE(api.GetEvent(&e));
}

// A run with no time bound: timers go on past the script until the quit, or
// until the caller's own condition says the run is over.
TEST(HeadlessTest, EndlessTimersRunUntilTheQuitOrTheCallersEnd) {
  hl::Reset();
  const platform::Api& api = hl::GetApi();
  hl::QueueEvent(HostEventKind::Create);
  hl::Get().endlessTimers = true;
  HostEvent e;
  ASSERT_TRUE(api.GetEvent(&e));
  EXPECT_EQ(e.kind, HostEventKind::Create);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(api.GetEvent(&e));
    ASSERT_EQ(e.kind, HostEventKind::Timer);
  }
  EXPECT_EQ(api.TickCount(), 50000u);
  api.PostQuit(0);
  EXPECT_FALSE(api.GetEvent(&e));

  hl::Reset();
  hl::Get().endlessTimers = true;
  // Static, so the lambda can use it without a capture. The condition is asked once per delivery:
  // it sees 3, 2 and 1 as true, then 0 ends the loop after three events.
  static int left;
  left = 3;
  hl::Get().keepRunning = [] { return left-- > 0; };
  int delivered = 0;
  while (api.GetEvent(&e)) ++delivered;
  EXPECT_EQ(delivered, 3);
}

TEST(HeadlessTest, AQuitStopsDeliveryAndKeepsTheFirstExitCode) {
  hl::Reset();
  const platform::Api& api = hl::GetApi();
  hl::QueueTimers(3);
  api.PostQuit(4);
  api.PostQuit(0);
  HostEvent e;
  // The quit overtakes the three timers still queued.
  EXPECT_FALSE(api.GetEvent(&e));
  EXPECT_EQ(api.ExitCode(), 4);
}

TEST(HeadlessTest, BoxesAreAnsweredFromTheScriptAndLogged) {
  hl::Reset();
  const platform::Api& api = hl::GetApi();
  hl::Get().boxAnswers = {platform::BOX_ANSWER_YES};
  EXPECT_EQ(api.MessageBox("Save?", "Q", platform::BOX_YESNO), platform::BOX_ANSWER_YES);
  // The single scripted answer is used up, so a yes/no box falls back to NO and an OK box to
  // OTHER.
  EXPECT_EQ(api.MessageBox("Again?", "Q", platform::BOX_YESNO), platform::BOX_ANSWER_NO);
  EXPECT_EQ(api.MessageBox("Done", "Note", platform::BOX_OK), platform::BOX_ANSWER_OTHER);
  ASSERT_EQ(hl::Get().boxes.size(), 3u);
  EXPECT_EQ(hl::Get().boxes[2].caption, "Note");

  hl::Get().dialogAnswers = {{true, "edited"}, {false, "ignored"}};
  std::string text = "original";
  EXPECT_TRUE(api.TextDialog("Game Version", text, true));
  EXPECT_EQ(text, "edited");
  // A refused dialog leaves the caller's text alone, even though its script entry carries one.
  EXPECT_FALSE(api.TextDialog("Game Version", text, true));
  EXPECT_EQ(text, "edited");
}

TEST(HeadlessTest, FramesAreCapturedWithoutTheStride) {
  hl::Reset();
  // Two rows of two pixels with a stride of 3; the 99s are row padding and must not reach the
  // captured frame.
  const uint16_t pixels[6] = {1, 2, 99, 3, 4, 99};
  hl::GetApi().PresentPicture(pixels, 2, 2, 3);
  EXPECT_EQ(hl::Get().lastFrame.pixels, (std::vector<uint16_t>{1, 2, 3, 4}));
  EXPECT_EQ(hl::Get().framesPresented, 1u);
}

}  // namespace

/*
 * Checks how errors and warnings reach the user and what they leave behind. SystemError and
 * ReportUnusedCode show a box, post a quit and set the fatal state, which keeps the first code and
 * stops routines from being resumed. ShowMessageBox switches dispatch off while its box is up. The
 * headless host records each box and supplies scripted answers; the printline tests cover the
 * separate text queue and who owns its nodes.
 */
#include "frame/messages.h"

#include <string>

#include "frame/dispatcher.h"
#include "frame/helpers.h"
#include "frame/routines.h"
#include "support/frame_fixture.h"

namespace {

using vyrtest::FrameTest;
using vyrtest::Headless;

class MessagesTest : public FrameTest {};

TEST_F(MessagesTest, SystemErrorTextsAndQuit) {
  struct Case {
    int code;
    const char* text;
    const char* shown;
  };
  // A null text is replaced by a built-in one for code 141; an empty text with code 7 falls back
  // to "SystemError".
  const Case cases[] = {
      {141, nullptr, "System Error  141\nToo many files open"},
      {7, "", "System Error  7\nSystemError"},
      {45, "No empty Timer entries", "System Error  45\nNo empty Timer entries"},
  };
  for (const Case& c : cases) {
    // Without a reset for each case the first code, 141, would be kept and the boxes would add up.
    vyrtest::ResetHeadlessFrame();
    SystemError(c.code, c.text);
    ASSERT_EQ(Headless().boxes.size(), 1u);
    EXPECT_EQ(Headless().boxes[0].text, c.shown);
    EXPECT_EQ(Headless().boxes[0].caption, "Error");
    EXPECT_TRUE(Headless().quitPosted);
    EXPECT_TRUE(FatalErrorPending());
    EXPECT_EQ(LastSystemErrorCode(), c.code);
  }
}

TEST_F(MessagesTest, LongTextsAreCutAtTheBuffer) {
  const std::string text(1000, 'x');
  SystemError(3, text.c_str());
  // The heading "System Error  3" and its line break take 16 characters, so 283 of the 1000
  // remain; the terminator makes 300.
  EXPECT_EQ(Headless().boxes[0].text.size(), 299u);
}

TEST_F(MessagesTest, SystemError41AddsTheSearchPathHelp) {
  searchPathHelp = "Files are searched in three directories.";
  SystemError(41, "Cannot find graphics.dat");
  // Cleared before the assertions, because a failing ASSERT returns at once and would leave the
  // help text set for later tests.
  searchPathHelp = nullptr;
  ASSERT_EQ(Headless().boxes.size(), 2u);
  EXPECT_EQ(Headless().boxes[1].caption, "Help");
}

TEST_F(MessagesTest, BoxStylesAndAnswers) {
  // The answers are used up in order, one for each box. A closed box gives a third result, so a
  // caller must not take "not NO" for a yes.
  Headless().boxAnswers = {platform::BOX_ANSWER_YES, platform::BOX_ANSWER_NO,
                           platform::BOX_ANSWER_OTHER};
  EXPECT_EQ(ShowMessageBox("a", "Q", MBF_YESNO), MBR_YES);
  EXPECT_EQ(ShowMessageBox("b", "Q", MBF_YESNO), MBR_NO);
  EXPECT_EQ(ShowMessageBox("c", "Q", MBF_YESNO | 12), MBR_OTHER);  // closed: neither
  const auto& boxes = Headless().boxes;
  EXPECT_EQ(boxes[0].style, platform::BOX_YESNO);
  // Flags 12 ask for both icons: the exclamation wins.
  EXPECT_EQ(boxes[2].style, platform::BOX_YESNO | platform::BOX_WARNINGICON);
  ShowMessageBox("d", nullptr, MBF_ERRORICON);
  EXPECT_EQ(boxes[3].style, platform::BOX_OK | platform::BOX_ERRORICON);
  EXPECT_EQ(boxes[3].caption, "Error");
}

TEST_F(MessagesTest, NothingIsDispatchedWhileABoxIsUp) {
  static int dispatchedDuringBox;
  dispatchedDuringBox = -1;
  Headless().onBox = [](const platform::headless::BoxRecord&) {
    dispatchedDuringBox = vyrtest::Dispatch(UIM_TIMER);
    // Adds 100 if dispatch is still on, so the expected 1 proves two things: the dispatch call
    // returned 1 and the flag was 0. The preset -1 would show that the hook never ran.
    dispatchedDuringBox += uiDispatchEnabled * 100;
  };
  cursorShown = false;
  ShowMessageBox("text");
  EXPECT_EQ(dispatchedDuringBox, 1);  // returned 1 at once, dispatch was off
  EXPECT_EQ(uiDispatchEnabled, 1);
  EXPECT_FALSE(Headless().cursorShown);  // shown for the box, hidden again after
}

TEST_F(MessagesTest, UnusedCodeReport) {
  ReportUnusedCode(0x1234);
  ASSERT_EQ(Headless().boxes.size(), 1u);
  // The address is padded to six hex digits, so 0x1234 appears as 0x001234.
  EXPECT_NE(Headless().boxes[0].text.find("relative address 0x001234 that I"), std::string::npos);
  EXPECT_TRUE(Headless().quitPosted);
}

// Every fatal report shows its box, also after the first; the first code is
// the one the program ends with.
TEST_F(MessagesTest, EveryFatalReportShowsItsBox) {
  SystemError(55990, nullptr);
  SystemError(515747, "Cannot allocate Printline Memory");
  ReportUnusedCode(0x42);
  ASSERT_EQ(Headless().boxes.size(), 3u);
  EXPECT_EQ(Headless().boxes[1].text, "System Error  515747\nCannot allocate Printline Memory");
  EXPECT_NE(Headless().boxes[2].text.find("0x000042"), std::string::npos);
  EXPECT_EQ(LastSystemErrorCode(), 55990);
  EXPECT_TRUE(FatalErrorPending());
}

TEST_F(MessagesTest, CountedWarningsStopAtTheirLimit) {
  static int shown;
  shown = 0;
  // The count lives with the caller and is passed by address; calls four and five find it at the
  // limit and show nothing.
  for (int i = 0; i < 5; ++i) ShowCountedWarning(&shown, 3, "again");
  EXPECT_EQ(Headless().boxes.size(), 3u);
  EXPECT_EQ(Headless().boxes[0].caption, "Warning");
}

TEST_F(MessagesTest, PrintlinesComeOutInOrder) {
  EXPECT_EQ(TakePrintline(&printlineList), nullptr);
  AddPrintline(&printlineList, 15, -1, "one");
  AddPrintline(&printlineList, 4, 1, "two");
  AddPrintline(&printlineList, 2, 1, "");
  // A taken node leaves the list and belongs to the caller, who has to free it with FreeMemory.
  PrintlineNode* a = TakePrintline(&printlineList);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->text, "one");
  EXPECT_EQ(a->colour, 15);
  EXPECT_EQ(a->flag, -1);  // widened with its sign
  PrintlineNode* b = TakePrintline(&printlineList);
  EXPECT_STREQ(b->text, "two");
  FreeMemory(a);
  FreeMemory(b);
  // The third is freed by the list's own release.
}

TEST_F(MessagesTest, PrintlineAllocationFailure) {
  FailNextAllocations(1);
  AddPrintline(&printlineList, 1, 1, "lost");
  // A node that could not be allocated must not be linked, so the list stays empty.
  EXPECT_EQ(printlineList.head, nullptr);
  EXPECT_EQ(LastSystemErrorCode(), 55990);  // the allocator's stop comes first
  EXPECT_TRUE(FatalErrorPending());
}

// After a fatal error the program finishes the current message and resumes
// nothing more: the routine that failed is not resumed again.
TEST_F(MessagesTest, NoRoutineRunsAfterSystemError) {
  static int runs;
  runs = 0;
  RegisterRoutine(RID_RunMainMenu, [](const RoutineFrame&, const EngineEvent&) {
    // The create message accounts for the first run and the first timer message for the second,
    // which fails. Both timer messages return 2, so only the run count shows that the last one
    // resumed nothing.
    if (++runs == 2) SystemError(60, "Watchdog Timer failure");
  });
  vyrtest::Dispatch(UIM_CREATE);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(vyrtest::Timer(), 2);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(vyrtest::Timer(), 2);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(Headless().boxes.size(), 1u);
}

}  // namespace

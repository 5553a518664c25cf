/*
 * Drives the trace file and the scratch buffer through their global state, with a new temporary
 * directory as the program directory for each test. SwitchTrace turns one kind of trace on or off,
 * and the shared file, held in traceFile, opens with the first switch and closes with the last.
 * File numbers are chosen by what exists on disk, so the tests fill directories with placeholder
 * files to steer the choice. Failures are observed through the recorded message boxes and through
 * the switches falling back to off.
 */
#include "frame/trace.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"

namespace {

namespace fs = std::filesystem;
using vyrtest::FrameTest;

class TraceTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    char pattern[] = "/tmp/vyr-trace-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array and not a literal.
    root = mkdtemp(pattern);
    SetProgramDirectory(root.c_str());
  }
  void TearDown() override {
    vyrtest::ResetHeadlessFrame();  // the trace and every file closed
    fs::remove_all(root);
    FrameTest::TearDown();
  }
  // GetFileName can give null for a handle without a file, and a std::string must not be built
  // from null, hence the empty string.
  std::string TraceName() { return GetFileName(traceFile) ? GetFileName(traceFile) : ""; }
  // The range is half open: 0 to 100 makes TRACE000.txt up to TRACE099.txt. An existing directory
  // is accepted, so a later call can add more numbers.
  void Fill(const fs::path& dir, int from, int to) {
    fs::create_directories(dir);
    char name[32];
    for (int i = from; i < to; ++i) {
      std::snprintf(name, sizeof name, "TRACE%03d.txt", i);
      std::ofstream(dir / name) << "taken";
    }
  }
  fs::path root;
};

TEST_F(TraceTest, NumberingAndPlace) {
  // No traces folder: the first free number in the directory itself.
  ASSERT_TRUE(OpenTraceFile());
  EXPECT_EQ(TraceName(), (root / "TRACE000.txt").string());
  CloseTraceFile();
  EXPECT_EQ(traceFile, -1);
  ASSERT_TRUE(OpenTraceFile());
  // Closing leaves TRACE000.txt on disk, so its number stays taken.
  EXPECT_EQ(TraceName(), (root / "TRACE001.txt").string());
  CloseTraceFile();

  // With a traces folder, there, skipping the numbers taken.
  Fill(root / "traces", 0, 3);
  ASSERT_TRUE(OpenTraceFile());
  EXPECT_EQ(TraceName(), (root / "traces" / "TRACE003.txt").string());
  CloseTraceFile();

  // A full traces folder falls back to the directory itself.
  Fill(root / "traces", 3, 100);
  ASSERT_TRUE(OpenTraceFile());
  // The first two openings left 000 and 001 in the directory itself, which makes 002 its first
  // free number.
  EXPECT_EQ(TraceName(), (root / "TRACE002.txt").string());
  CloseTraceFile();
  EXPECT_TRUE(vyrtest::BoxTexts().empty());
}

TEST_F(TraceTest, AllNumbersTakenLeavesTheSwitchOff) {
  Fill(root / "traces", 0, 100);
  Fill(root, 0, 100);
  // SwitchTrace returns the state the switch ends in, so a failed switch-on gives false.
  EXPECT_FALSE(SwitchTrace(TRACE_TIMER, true));
  EXPECT_FALSE(timerTrace);
  EXPECT_EQ(traceFile, -1);
  EXPECT_EQ(vyrtest::BoxTexts(), (std::vector<std::string>{"Too many Trace files"}));
  EXPECT_EQ(vyrtest::Headless().boxes.back().caption, "");
}

TEST_F(TraceTest, CannotCreateInTheDirectoryItself) {
  SetDefaultDirectory((root / "missing").c_str());  // new files would go there
  EXPECT_FALSE(OpenTraceFile());
  ASSERT_EQ(vyrtest::BoxTexts().size(), 1u);
  // Number 000 is free here, but the directory for new files does not exist, so the failure comes
  // from creating the file.
  EXPECT_EQ(vyrtest::BoxTexts()[0], "Cannot open file TRACE000.txt for Trace");
}

TEST_F(TraceTest, TheThreeSwitchesShareOneFile) {
  EXPECT_TRUE(SwitchTrace(TRACE_TIMER, true));
  const int16_t file = traceFile;
  ASSERT_GE(file, 1);
  EXPECT_TRUE(SwitchTrace(TRACE_AI, true));
  EXPECT_EQ(traceFile, file);
  EXPECT_FALSE(SwitchTrace(TRACE_TIMER, false));
  EXPECT_EQ(traceFile, file);  // the AI trace still writes
  EXPECT_TRUE(aiTrace);
  EXPECT_FALSE(SwitchTrace(TRACE_AI, false));
  EXPECT_EQ(traceFile, -1);
  EXPECT_TRUE(fs::exists(root / "TRACE000.txt"));
  // A second file would have taken number 001, so its absence shows that the AI switch reused the
  // open one.
  EXPECT_FALSE(fs::exists(root / "TRACE001.txt"));
}

// The trace file is the program's, not the game's, and the timer trace notes
// every file opened.
TEST_F(TraceTest, TraceFileOutlivesGameFilesAndLogsOpens) {
  std::ofstream(root / "dungeon.dat") << "d";
  ASSERT_TRUE(SwitchTrace(TRACE_TIMER, true));
  const int h = OpenFile("dungeon.dat", "rb");
  ASSERT_GE(h, 1);
  CloseAllFiles();
  EXPECT_FALSE(IsFileOpen(h));
  ASSERT_NE(TraceStream(), nullptr);
  // Turning off the last switch closes the file, which brings buffered lines to disk before they
  // are read back.
  SwitchTrace(TRACE_TIMER, false);
  std::ifstream in(root / "TRACE000.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "Opened " + (root / "dungeon.dat").string() + "\n");
}

TEST_F(TraceTest, AFailedWriteStopsTheTraceWithOneBox) {
  ASSERT_TRUE(SwitchTrace(TRACE_TIMER, true));
  ASSERT_TRUE(SwitchTrace(TRACE_AI, true));
  // The trace's stream now writes to a device that is always full.
  FileEntry& e = fileTable.entries[traceFile];
  // The stream is replaced inside the table entry, so the handle in traceFile stays valid and
  // TraceStream hands out the new stream.
  std::fclose(e.stream);
  e.stream = std::fopen("/dev/full", "w");
  ASSERT_NE(e.stream, nullptr);
  // Without a buffer the write fails inside fputs and marks the stream at once; with one, the
  // error would wait for a flush.
  std::setvbuf(e.stream, nullptr, _IONBF, 0);
  std::fputs("a line\n", TraceStream());
  // The failure is noticed on the next request for the stream, which closes the file and clears
  // both switches. The later request finds no trace and adds no second box.
  EXPECT_EQ(TraceStream(), nullptr);
  EXPECT_EQ(traceFile, -1);
  EXPECT_FALSE(timerTrace);
  EXPECT_FALSE(aiTrace);
  EXPECT_EQ(TraceStream(), nullptr);
  const auto boxes = vyrtest::BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Cannot write to the trace file"), std::string::npos) << boxes[0];
}

TEST_F(TraceTest, ScratchBufferGrowsKeepsAndSurvivesFailure) {
  GrowScratchBuffer(16);
  ASSERT_NE(scratchBuffer, nullptr);
  std::memcpy(scratchBuffer, "0123456789abcdef", 16);
  uint8_t* before = scratchBuffer;
  GrowScratchBuffer(8);  // not above the current size: nothing changes
  EXPECT_EQ(scratchBuffer, before);
  EXPECT_EQ(scratchBufferSize, 16);
  GrowScratchBuffer(4096);
  EXPECT_EQ(scratchBufferSize, 4096);
  EXPECT_EQ(std::memcmp(scratchBuffer, "0123456789abcdef", 16), 0);

  before = scratchBuffer;
  FailNextAllocations(1);
  // A megabyte is above the current 4096 bytes, so this call must allocate and meets the prepared
  // failure.
  GrowScratchBuffer(1 << 20);
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_EQ(scratchBuffer, before);
  EXPECT_EQ(scratchBufferSize, 4096);  // the old size, not the one asked for
  EXPECT_EQ(std::memcmp(scratchBuffer, "0123456789abcdef", 16), 0);
}

}  // namespace

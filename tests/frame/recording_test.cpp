/*
 * Checks the text log of a played game by recording into a temporary directory and comparing the
 * lines read back. A test opens a log, records into it and closes it before reading. The header
 * fills the first 41 lines, so what a test recorded begins at index 41. With the queue armed,
 * lines recorded before a file is open wait and follow the header once it opens. The other tests
 * cover the choice of file name, where a scripted answer must be set before the call that shows
 * the question.
 */
#include "frame/recording.h"

#include <sstream>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "frame/files.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::FrameTest;
using vyrtest::Headless;

// The newline that ends the text adds no empty entry, so the size is the number of written lines.
// An empty line in the middle still counts, which the index checks rely on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The test's own copy of one generator step, used to predict the state printed in a log line. The
// product wraps at 32 bits, as the generator's does: Step(0) is 11 and Step(1) is 0xbb40e638. It
// must change together with the generator.
uint32_t Step(uint32_t s) { return s * 0xBB40E62Du + 11u; }

class RecordingTest : public FrameTest {
 protected:
  // Built anew for each test, so no record number is taken until the test itself writes one.
  vyrtest::TempDir dir;
};

TEST_F(RecordingTest, HeaderLines) {
  const std::vector<std::string> lines = Lines(RecordFileHeader());
  // One "#" line, 27 command lines at 1 to 27 and 13 parameter lines at 28 to 40, 41 in all. A
  // line added to the header also moves the indexes and totals used in the tests below.
  ASSERT_EQ(lines.size(), 1u + 27u + 13u);
  EXPECT_EQ(lines[0], "#");
  EXPECT_EQ(lines[1], "#                  0001 --> Turn Left");
  EXPECT_EQ(lines[20], "#                  0add --> Mouse button up");
  EXPECT_EQ(lines[27], "#                  ffff --> Drag out of chartacter order area");
  EXPECT_EQ(lines[28], "## Parameters you can change");
  EXPECT_EQ(lines[33], "##   #[No]Sleep");
  EXPECT_EQ(lines[34], "##   #[No]Sleep //Skip over any delays for flashing buttons, etc");
  EXPECT_EQ(lines[40], "##   #DSATrace<On/Off>");
}

TEST_F(RecordingTest, EventLinesCarryTimeAndStateAfterTheSignatureLines) {
  graphicsSignature = 0x12345678;
  dungeonSignature = 0xabcdef01;
  d.gameRunning = 1;
  d.gameTime = 0x1f;
  d.RandomNumber = 0x01010101;
  StartStopRecording(true);
  ASSERT_TRUE(IsRecording());
  RecordEventValues(0x10, 0x20, 3);
  RecordEventValues(1, 2, 4);
  CloseRecordFile();
  // The log is accepted from either directory, since this test is about its contents and not its
  // place.
  const std::vector<std::string> lines = Lines(dir.Read("logs/Record000.log").empty()
                                                   ? dir.Read("Record000.log")
                                                   : dir.Read("logs/Record000.log"));
  ASSERT_EQ(lines.size(), 41u + 4u);
  // Each signature line states the generator before its one draw.
  uint32_t s = 0x01010101;
  char want[64];
  std::snprintf(want, sizeof want, "0000001f 1234 5678 6666 %08x", s);
  EXPECT_EQ(lines[41], want);
  s = Step(s);
  std::snprintf(want, sizeof want, "0000001f abcd ef01 6667 %08x", s);
  EXPECT_EQ(lines[42], want);
  s = Step(s);
  std::snprintf(want, sizeof want, "0000001f 0010 0020 0003 %08x", s);
  EXPECT_EQ(lines[43], want);
  // The state is the same as on the line before: writing an event draws no number, only the two
  // signature lines did. The signatures are not repeated for the second event either.
  std::snprintf(want, sizeof want, "0000001f 0001 0002 0004 %08x", s);  // written once each
  EXPECT_EQ(lines[44], want);
  // Four lines were written but only two count, because the signature lines are not commands.
  EXPECT_EQ(recordedCommandCount, 2);
}

// No record file is opened here, so the count cannot depend on recording. One row decides: y 47
// leaves the count at 0, y 48 raises it to 1.
TEST_F(RecordingTest, TheSpellAreaTapIsNeitherCountedNorRecordedButOthersCountAlways) {
  RecordEventValues(276, 47, 100);
  EXPECT_EQ(recordedCommandCount, 0);
  RecordEventValues(276, 48, 100);
  RecordEventValues(0, 0, 0x3333);  // special codes are not commands
  EXPECT_EQ(recordedCommandCount, 1);
}

TEST_F(RecordingTest, RandomDrawsDrawOneMoreThanAsked) {
  d.RandomNumber = 5;
  randomDrawCount = 0;
  RecordRandomDraws(4);
  EXPECT_EQ(randomDrawCount, 5);
  // One more than -1 is no draw at all, so the count stays at 5.
  RecordRandomDraws(-1);
  EXPECT_EQ(randomDrawCount, 5);
}

TEST_F(RecordingTest, QueuedLinesAreWrittenBehindTheHeader) {
  ArmRecordLineQueue();
  RecordLine("#QKRules\n");
  d.gameTime = 7;
  RecordEventValues(1, 2, 3);
  OpenRecordFile();
  CloseRecordFile();
  const std::vector<std::string> lines = Lines(dir.Read("Record000.log"));
  // The 41 header lines, the queued option line and the queued event. The event keeps the time at
  // which it was recorded, 7.
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[41], "#QKRules");
  EXPECT_EQ(lines[42].substr(0, 23), "00000007 0001 0002 0003");
}

TEST_F(RecordingTest, AnArmedQueueNeverEndsTheGame) {
  ArmRecordLineQueue();
  for (int i = 0; i < 100; ++i) RecordEventValues(1, 2, 3);
  EXPECT_FALSE(FatalErrorPending());
  EXPECT_TRUE(Headless().boxes.empty());
  // The hundred events are already waiting, so a further full limit of lines must overflow the
  // queue whatever the limit's value.
  for (size_t i = 0; i < kRecordLineQueueLimit; ++i) RecordLine("#QKRules\n");
  EXPECT_FALSE(FatalErrorPending());
  EXPECT_EQ(Headless().boxes.size(), 1u);  // one warning, once
}

TEST_F(RecordingTest, NumbersAreTakenInTurnInTheLogsDirectory) {
  dir.Write("logs/Record000.log", "old");
  dir.Write("logs/Record001.log", "old");
  OpenRecordFile();
  CloseRecordFile();
  EXPECT_TRUE(dir.Exists("logs/Record002.log"));
  EXPECT_FALSE(dir.Exists("Record000.log"));
}

TEST_F(RecordingTest, AFullSetOfLogsIsDeletedOnlyWhenTheUserSaysSo) {
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "logs/Record%03d.log", i);
    dir.Write(name, "old");
  }
  Headless().boxAnswers = {platform::BOX_ANSWER_NO};
  OpenRecordFile();
  EXPECT_FALSE(IsRecording());
  // Box 0 is the question whether to delete, box 1 the message that follows the refusal.
  ASSERT_EQ(Headless().boxes.size(), 2u);
  EXPECT_EQ(Headless().boxes[1].text, "Too many Record files");  // shown once
  EXPECT_EQ(dir.Read("logs/Record050.log"), "old");

  Headless().boxAnswers = {platform::BOX_ANSWER_YES};
  OpenRecordFile();
  ASSERT_TRUE(IsRecording());
  CloseRecordFile();
  EXPECT_NE(dir.Read("logs/Record000.log"), "old");
  // Number 50 is gone although only number 0 was needed: a yes clears the whole set, and numbering
  // starts again at 000.
  EXPECT_FALSE(dir.Exists("logs/Record050.log"));
}

// Where the next record file goes: the first free number of "logs", up to
// the last one, else the current directory when there is no "logs".
TEST_F(RecordingTest, NumberingUpToTheLimitAndTheFallbackDirectory) {
  struct Case {
    const char* name;
    bool logsDirectory;
    // A count, not a last number: 99 takes 000 to 098 and leaves 099 as the only free name.
    int takenInLogs;     // Record000 .. below this exist in logs
    int takenInCurrent;  // the same in the current directory
    const char* want;
  } cases[] = {
      {"the last number in logs", true, 99, 0, "logs/Record099.log"},
      {"no logs directory", false, 0, 0, "Record000.log"},
      {"no logs directory, numbers taken here", false, 0, 3, "Record003.log"},
      {"the last number here", false, 0, 99, "Record099.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory for each case, so the names taken in one do not shift the number found in the
    // next.
    vyrtest::TempDir here;
    vyrtest::ResetHeadlessFrame();
    char name[32];
    // Writing any file below logs creates the directory without taking a record number.
    if (c.logsDirectory) here.Write("logs/placeholder", "");
    for (int i = 0; i < c.takenInLogs; ++i) {
      std::snprintf(name, sizeof name, "logs/Record%03d.log", i);
      here.Write(name, "old");
    }
    for (int i = 0; i < c.takenInCurrent; ++i) {
      std::snprintf(name, sizeof name, "Record%03d.log", i);
      here.Write(name, "old");
    }
    OpenRecordFile();
    ASSERT_TRUE(IsRecording());
    CloseRecordFile();
    // Nothing was recorded, so the file holds the header alone.
    EXPECT_EQ(Lines(here.Read(c.want)).size(), 41u);
    EXPECT_TRUE(Headless().boxes.empty());
    if (c.logsDirectory) {
      EXPECT_FALSE(here.Exists("Record000.log"));
    }
  }
}

// A record file that cannot be created is named in the box: the number that
// was free, not the first of the set.
TEST_F(RecordingTest, AFailedCreationNamesTheFileThatFailed) {
  for (int i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Record%03d.log", i);
    dir.Write(name, "old");
  }
  // No logs directory: its first name is looked for and cannot be created;
  // here three names are taken, the fourth is looked for, and its creation fails.
  fileFaults.passOpens = 6;
  fileFaults.failOpens = 1;
  OpenRecordFile();
  EXPECT_FALSE(IsRecording());
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].text, "Cannot open file Record003.log for Recording");
}

// With every name of logs taken and the user refusing, nothing is written
// anywhere, and the current directory is not used instead.
TEST_F(RecordingTest, AFullLogsDirectoryIsNotReplacedByTheCurrentOne) {
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "logs/Record%03d.log", i);
    dir.Write(name, "old");
  }
  Headless().boxAnswers = {platform::BOX_ANSWER_NO};
  OpenRecordFile();
  EXPECT_FALSE(IsRecording());
  // A full logs directory differs from a missing one: only the missing one leads to the current
  // directory.
  EXPECT_FALSE(dir.Exists("Record000.log"));
  EXPECT_EQ(dir.Read("logs/Record099.log"), "old");
}

}  // namespace

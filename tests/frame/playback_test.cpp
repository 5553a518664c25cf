#include "frame/playback.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "frame/config.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/recording.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::FrameTest;
using vyrtest::Headless;

struct Taken {
  uint32_t time;
  uint16_t x, y, code;
  bool operator==(const Taken&) const = default;
};

class PlaybackTest : public FrameTest {
 protected:
  vyrtest::TempDir dir;

  // Runs game ticks from the current time until `until`, drawing one number a
  // tick as a game would, and collects every event the play file hands on.
  std::vector<Taken> Play(uint32_t until) {
    std::vector<Taken> taken;
    for (; d.gameTime <= until && IsPlaybackActive(); ++d.gameTime) {
      NextRandom();
      RecordedEvent c{};
      while (NextPlaybackEvent(&c)) taken.push_back({d.gameTime, c.x, c.y, c.code});
    }
    return taken;
  }

  void StartPlayback(const std::string& content) {
    dir.Write("Playfile.log", content);
    StartStopPlayback(true);
    ASSERT_TRUE(IsPlaybackActive());
  }
};

// A recorded game replays: the same commands at the same times, every check
// passing, the signature and random-draw lines drawing as they did.
TEST_F(PlaybackTest, ARecordedGameReplaysExactly) {
  graphicsSignature = 0x11112222;
  dungeonSignature = 0x33334444;
  d.gameRunning = 1;
  d.RandomNumber = 0xdeadbeef;
  const uint32_t seed = d.RandomNumber;
  std::vector<Taken> recorded;
  StartStopRecording(true);
  for (d.gameTime = 0; d.gameTime < 400; ++d.gameTime) {
    NextRandom();
    if (d.gameTime % 37 == 5 || d.gameTime % 91 == 0) {
      const Taken t{d.gameTime, static_cast<uint16_t>(d.gameTime & 0xff), 7,
                    static_cast<uint16_t>(1 + d.gameTime % 6)};
      RecordEventValues(t.x, t.y, t.code);
      recorded.push_back(t);
    }
  }
  const std::string path = recordFile.path;
  CloseRecordFile();
  ASSERT_GT(recorded.size(), 10u);

  d.RandomNumber = seed;
  d.gameTime = 0;
  playFilePath = path;
  StartStopPlayback(true);
  ASSERT_TRUE(IsPlaybackActive());
  const std::vector<Taken> replayed = Play(500);
  EXPECT_EQ(replayed, recorded);
  ASSERT_EQ(Headless().boxes.size(), 1u);  // no check failed, no signature differed
  EXPECT_EQ(Headless().boxes[0].text, "End Of PlaybackFile");
  EXPECT_FALSE(IsPlaybackActive());
}

// A save or a load writes its own signature line when it happens, in the
// replay as in the game recorded; the played line is not recorded again, so
// the replay's recording holds each once, as the first run's did.
TEST_F(PlaybackTest, PlayedSignatureLinesAreNotRecordedAgain) {
  d.gameRunning = 1;
  d.RandomNumber = 1;
  StartStopRecording(true);
  const std::string path = recordFile.path;
  StartPlayback(
      "#\n"
      "00000002 a6ad 0402 6668 00000003\n"
      "00000003 a804 1c29 6669 00000001\n"
      "00000004 0000 0000 0003 00000001\n");
  EXPECT_EQ(Play(10), (std::vector<Taken>{{4, 0, 0, 3}}));
  CloseRecordFile();
  ASSERT_EQ(Headless().boxes.size(), 1u);  // no check failed
  std::ifstream in(path);
  std::vector<std::string> codes;  // the command of each event line
  for (std::string line; std::getline(in, line);)
    if (line.size() > 22 && line[0] != '#') codes.push_back(line.substr(19, 4));
  // The command is the game's to record when it runs it; only the end mark
  // is the playback's own.
  EXPECT_EQ(codes, (std::vector<std::string>{"5555"}));
}

TEST_F(PlaybackTest, CompressedFormsReferBackThroughTheirTables) {
  d.RandomNumber = 1;
  // A "+" line, a triple reference repeating it, a pair reference and a check
  // reference; checks are draw counts since the previous event. Text after a
  // line's fields is a comment.
  StartPlayback(
      "#\n"
      "+3 10 20 3 4 ; forward\n"
      "2 0 2\n"
      "0 2 ; the pair again\n"
      "0\n");
  const std::vector<Taken> taken = Play(20);
  const std::vector<Taken> want = {{3, 0x10, 0x20, 3}, {5, 0x10, 0x20, 3}, {7, 0x10, 0x20, 3},
                                   {9, 0x10, 0x20, 3}};
  EXPECT_EQ(taken, want);
  EXPECT_EQ(playTriples.count, 1);
  EXPECT_EQ(playPairs.count, 1);
  EXPECT_EQ(playChecks.count, 1);
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].text, "End Of PlaybackFile");
}

TEST_F(PlaybackTest, AnEventIsNotTakenBeforeItsTime) {
  d.RandomNumber = 1;
  StartPlayback("#\n00000010 0001 0002 0003 00000000\n00000020 0001 0002 0004 00000000\n");
  Headless().boxAnswers = {platform::BOX_ANSWER_NO, platform::BOX_ANSWER_NO};
  d.gameTime = 0x0f;
  RecordedEvent c{};
  EXPECT_FALSE(NextPlaybackEvent(&c));
  d.gameTime = 0x10;
  EXPECT_TRUE(NextPlaybackEvent(&c));
  EXPECT_EQ(c.code, 3);
  d.gameTime = 0x20;
  EXPECT_TRUE(NextPlaybackEvent(&c));
  EXPECT_FALSE(NextPlaybackEvent(&c));  // at the end, but the game time has not passed it
  EXPECT_TRUE(IsPlaybackActive());
  d.gameTime = 0x21;
  EXPECT_FALSE(NextPlaybackEvent(&c));
  EXPECT_FALSE(IsPlaybackActive());
}

TEST_F(PlaybackTest, AFailedCheckAsksAndResynchronisesOnlyFromAState) {
  d.RandomNumber = 1;
  StartPlayback("#\n00000001 0001 0002 0003 12345678\n+1 1 2 3 9\n2 0 77\n");
  Headless().boxAnswers = {platform::BOX_ANSWER_NO, platform::BOX_ANSWER_NO,
                           platform::BOX_ANSWER_NO};
  d.gameTime = 1;
  RecordedEvent c{};
  ASSERT_TRUE(NextPlaybackEvent(&c));
  EXPECT_EQ(d.RandomNumber, 0x12345678u);  // an absolute line's check is a state
  EXPECT_EQ(Headless().boxes.back().caption, "Playback error");
  d.gameTime = 2;
  ASSERT_TRUE(NextPlaybackEvent(&c));
  EXPECT_EQ(d.RandomNumber, 9u);
  d.gameTime = 4;
  const uint32_t before = d.RandomNumber;
  ASSERT_TRUE(NextPlaybackEvent(&c));
  EXPECT_EQ(d.RandomNumber, before);  // a reference line's check is a draw count: kept
  EXPECT_EQ(Headless().boxes.size(), 3u);
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(PlaybackTest, YesToTheCheckQuestionEndsTheProgram) {
  d.RandomNumber = 1;
  StartPlayback("#\n00000001 0001 0002 0003 12345678\n");
  Headless().boxAnswers = {platform::BOX_ANSWER_YES};
  d.gameTime = 1;
  RecordedEvent c{};
  EXPECT_FALSE(NextPlaybackEvent(&c));
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_EQ(LastSystemErrorCode(), 32188);
}

TEST_F(PlaybackTest, OptionLines) {
  struct Case {
    const char* line;
    int multiplier;
  };
  for (const Case c : {Case{"#FastVBL", 4}, Case{"#FastVBL150", 4}, Case{"#FastVBL99", 99},
                       Case{"#FastVBL 7", 7}, Case{"#FastVBL 8 ", 8}, Case{"#FastVBL 8 x", 4}}) {
    vyrtest::ResetHeadlessFrame();
    StartPlayback(std::string("#\n") + c.line + "\n00000100 0 0 3 0\n");
    RecordedEvent e{};
    NextPlaybackEvent(&e);
    EXPECT_EQ(vblMultiplier, c.multiplier) << c.line;
    ClosePlayback();
  }
  vyrtest::ResetHeadlessFrame();
  ArmRecordLineQueue();
  StartPlayback("#\n#QKRules\n#NoSpeedLimit\n#NoSound\n#ExtraTicks\n# a comment\n00000100 0 0 3 0\n");
  RecordedEvent e{};
  NextPlaybackEvent(&e);
  EXPECT_TRUE(qkRules);
  EXPECT_EQ(quickPlay, 0x20000000);
  EXPECT_TRUE(noSound);
  EXPECT_TRUE(extraTicks);
  ASSERT_EQ(recordFile.lines.size(), 1u);
  EXPECT_EQ(recordFile.lines[0], "#QKRules\n");
}

// A hostile or damaged play file ends its playback with a box naming the
// line; the program goes on, and nothing outside the tables is read.
TEST_F(PlaybackTest, BadLinesEndThePlaybackWithABox) {
  struct Case {
    const char* line;
    const char* text;
  };
  const Case cases[] = {
      {"5 0", "Improper playfile format"},        // pair reference to no row
      {"7", "Improper playfile format"},          // check reference to no row
      {"1 9 0", "Improper playfile format"},      // triple reference to no row
      {"1 2 3 4", "Improper playfile format"},    // four fields
      {"", "Improper playfile format"},           // no fields
      {"+1 2 3 4", "Playback Plus line did not have 5 fields"},
      {"+1 2 3 4 ffffffffff", "Playback Plus line did not have 5 fields"},
      {"+1 0 fffff 2221 0", "Improper playfile format"},  // draws beyond the cap
      {"+1 0 0 2222 7fffffff", "Improper playfile format"},
      {"00000001 ffff 0001 dddd 00000000", "may not change"},  // a poke outside the allowed fields
  };
  for (const Case& c : cases) {
    vyrtest::ResetHeadlessFrame();
    Headless().boxAnswers = {platform::BOX_ANSWER_NO};
    StartPlayback(std::string("#\n") + c.line + "\n");
    d.gameTime = 1;
    RecordedEvent e{};
    EXPECT_FALSE(NextPlaybackEvent(&e)) << c.line;
    EXPECT_FALSE(IsPlaybackActive()) << c.line;
    EXPECT_FALSE(FatalErrorPending()) << c.line;
    ASSERT_FALSE(Headless().boxes.empty()) << c.line;
    EXPECT_NE(Headless().boxes.back().text.find(c.text), std::string::npos)
        << c.line << ": " << Headless().boxes.back().text;
    EXPECT_NE(Headless().boxes.back().text.find("line 2 of"), std::string::npos) << c.line;
  }
  vyrtest::ResetHeadlessFrame();
  StartPlayback("#\n" + std::string(120, '1') + "\n");
  RecordedEvent e{};
  EXPECT_FALSE(NextPlaybackEvent(&e));
  EXPECT_FALSE(IsPlaybackActive());  // an over-long line is bad, never split
}

TEST_F(PlaybackTest, APokeMayChangeOnlyNamedFields) {
  const size_t offset = offsetof(GameRecord, mouseX);
  char line[64];
  std::snprintf(line, sizeof line, "00000001 %04zx 0063 dddd 00000000\n", offset);
  Headless().boxAnswers = {platform::BOX_ANSWER_NO};
  StartPlayback(std::string("#\n") + line);
  d.gameTime = 1;
  RecordedEvent e{};
  NextPlaybackEvent(&e);
  EXPECT_EQ(d.mouseX, 0x63);
}

TEST_F(PlaybackTest, MissingEmptyAndWrongVersionFiles) {
  playFilePath = "nowhere.log";
  StartStopPlayback(true);
  EXPECT_FALSE(IsPlaybackActive());
  EXPECT_EQ(Headless().boxes.back().text, "Cannot open Playfile \"nowhere.log\"");
  std::filesystem::create_directory(dir.path() + "/folder.log");
  playFilePath = "folder.log";
  StartStopPlayback(true);
  EXPECT_FALSE(IsPlaybackActive());
  EXPECT_EQ(Headless().boxes.back().text,
            "Cannot open Playfile \"folder.log\"\n./folder.log is a directory");
  playFilePath = "Playfile.log";
  dir.Write("Playfile.log", "");
  StartStopPlayback(true);
  EXPECT_FALSE(IsPlaybackActive());
  dir.Write("Playfile.log", "version 2\n00000001 0 0 3 0\n");
  StartStopPlayback(true);
  EXPECT_TRUE(IsPlaybackActive());  // the wrong version is reported and still plays
  EXPECT_EQ(Headless().boxes.back().text, "Playback file is not the correct version");
  ClosePlayback();
  // The version is read from the second character on; the first may be anything.
  const size_t boxes = Headless().boxes.size();
  dir.Write("Playfile.log", "V\n00000001 0 0 3 0 comment\n");
  StartStopPlayback(true);
  EXPECT_TRUE(IsPlaybackActive());
  EXPECT_EQ(Headless().boxes.size(), boxes);
}

TEST_F(PlaybackTest, AnnotationsAreShownAtTheirTimes) {
  dir.Write("annotation.txt", "#100\nfirst line\nsecond line\n#250\nlater\n#0\n");
  std::string lines = "#\n";
  for (int t = 0x50; t <= 0x120; t += 0x10) {
    char line[64];
    std::snprintf(line, sizeof line, "%08x 0000 0000 0003 00000000\n", t);
    lines += line;
  }
  Headless().defaultYesNoAnswer = platform::BOX_ANSWER_NO;
  d.RandomNumber = 0;
  StartPlayback(lines);
  for (d.gameTime = 0; d.gameTime <= 0x130; ++d.gameTime) {
    RecordedEvent e{};
    while (NextPlaybackEvent(&e)) {
      d.RandomNumber = 0;  // keep every check passing
      if (d.gameTime == 0x70) {
        ASSERT_EQ(Headless().dialogs.size(), 1u);  // first due event at or after 100
        EXPECT_EQ(Headless().dialogs[0].textShown, "first line\r\nsecond line\r\n");
      }
    }
  }
  ASSERT_EQ(Headless().dialogs.size(), 2u);
  EXPECT_EQ(Headless().dialogs[1].textShown, "later\r\n");
}

}  // namespace

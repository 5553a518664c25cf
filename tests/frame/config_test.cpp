/*
 * Checks how settings get into the game from command-line options, config text and discard lines,
 * and what the start of a game then does with them. A test feeds text to a parser, then reads the
 * globals it filled; problems show up as headless message boxes, whose number and wording are part
 * of the expected result. Globals and boxes carry over from one parse to the next inside a test,
 * so the order of the calls matters. Tests that name folders create them before parsing, because a
 * directory that does not exist is refused.
 */
#include "frame/config.h"

#include <string>
#include <vector>

#include "frame/files.h"
#include "frame/input.h"
#include "frame/screen_areas.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"
#include "dungeon/discard_service.h"
#include "frame/playback.h"
#include "frame/recording.h"

#include <sys/stat.h>

namespace {

using vyrtest::FrameTest;
using vyrtest::Headless;

class ConfigTest : public FrameTest {};

TEST_F(ConfigTest, CommandLineOptions) {
  EXPECT_TRUE(extraTicks);  // on until PLAY= or the menu clears it
  vyrtest::TempDir dir;
  ASSERT_EQ(::mkdir("Storage", 0755), 0);
  ASSERT_EQ(::mkdir("Storage/Game", 0755), 0);
  // Option names are matched in either case, a quoted value may hold blanks, and REPEAT= counts as
  // on although its value is empty. The two folders made above must exist for DIRECTORY to be
  // accepted; it is stored with a backslash added at its end.
  ParseCommandLineText(
      "DIRECTORY=Storage\\Game size=LARGE PLAY=\"my play.log\" QUICK=7 RECORD=1 "
      "VBLMULTIPLIER=8 DUNGEON=other.dat WIDTH=99 DIRECTX=1 REPEAT=");
  EXPECT_EQ(configuredDirectory, "Storage\\Game\\");
  EXPECT_EQ(displaySize, 2);
  EXPECT_EQ(playFilePath, "my play.log");
  EXPECT_TRUE(playOnStart);
  EXPECT_FALSE(extraTicks);
  EXPECT_EQ(quickPlay, 7);
  EXPECT_TRUE(recordOnStart);
  EXPECT_EQ(vblMultiplier, 8);
  EXPECT_EQ(dungeonPath, "other.dat");
  EXPECT_EQ(windowSizeWords[1], 99);
  EXPECT_TRUE(directXOption);
  EXPECT_TRUE(repeatPlayback);
  EXPECT_TRUE(Headless().boxes.empty());

  // SIZE=FULL would end the game at its start: it is read as the largest
  // size, with a warning.
  ParseCommandLineText("SIZE=full NORECORD=1 UNKNOWN=3");
  EXPECT_FALSE(fullScreen);
  EXPECT_EQ(displaySize, 4);
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].caption, "Warning");
  EXPECT_TRUE(noRecord);
  // RECORD=1 from the first parse is still in force here, so this shows that NORECORD takes it
  // back. UNKNOWN=3 adds no box: the single one is the warning about SIZE.
  EXPECT_FALSE(recordOnStart);
}

TEST_F(ConfigTest, HostArgumentsKeepTheirBlanks) {
  // Here the arguments arrive already split, so blanks need no quotes. The last two lack a name or
  // a value and must not disturb the options before them.
  ParseCommandLine({"PLAY=a file with blanks.log", "size=verylarge", "=novalue", "JUNK"});
  EXPECT_EQ(playFilePath, "a file with blanks.log");
  EXPECT_EQ(displaySize, 3);
}

TEST_F(ConfigTest, BadCommandLineValuesAreRefusedWithABox) {
  ParseCommandLineText("VBLMULTIPLIER=0");
  // Values out of range are pulled to the nearest limit, 0 to 1 and 100000 to 99, with one box for
  // each.
  EXPECT_EQ(vblMultiplier, 1);
  ParseCommandLineText("VBLMULTIPLIER=100000");
  EXPECT_EQ(vblMultiplier, 99);
  ASSERT_EQ(Headless().boxes.size(), 2u);
  const std::string longPath(90, 'x');
  ApplyCommandLineOption("DUNGEON", longPath);
  EXPECT_EQ(dungeonPath, "dungeon.dat");  // never cut into another name
  EXPECT_EQ(Headless().boxes.size(), 3u);
  ParseCommandLineText("PLAY=\"unclosed");  // bounded: no run past the line
  EXPECT_EQ(playFilePath, "unclosed");
}

TEST_F(ConfigTest, ConfigLinesFillKeyMapsAreasAndTheWindow) {
  vyrtest::TempDir dir;
  ASSERT_EQ(::mkdir("My Game", 0755), 0);
  // The return value is the number of bad lines. Comments, blank lines, a carriage return before
  // the newline, lower-case keywords and free text after PLACE must not add to it.
  const int bad = ReadConfigText(
      "; a comment\n"
      "KEY 1 77 3\r\n"
      "key 2 61 0d\n"
      "SCAN 1 48 4\n"
      "MSCAN 1 0d 20 30 l\n"
      "MSCAN 1 0e 20 30 r\n"
      "HIDETIME\n"
      "WINDOWTOP = 5\n"
      "CEDISPLAY TIME 0 0 8 100 0 0 0 0 0 5\n"
      "DIRECTORY \"My Game\"\n"
      "PLACE anything at all\n"
      "\n"
      "   \n");
  EXPECT_EQ(bad, 0);
  EXPECT_TRUE(Headless().boxes.empty());
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 0x77, 1, KM_KEY), 3);
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 0x61, 2, KM_KEY), 0x0d);
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 0x48, 1, KM_SCAN), 4);
  // A mouse mapping packs x into the high 16 bits and y into the low ones, so 20 and 30, read as
  // hexadecimal, give 0x200030.
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 0x0d, 1, KM_MSCAN_LEFT), (0x20 << 16) | 0x30);
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 0x0e, 1, KM_MSCAN_RIGHT), (0x20 << 16) | 0x30);
  EXPECT_TRUE(hideTime);
  EXPECT_EQ(windowRectangle.top, 5);
  EXPECT_EQ(configuredDirectory, "My Game\\");
  int32_t x, y;
  GetTimeAreaWindowPosition(&x, &y);
  // The coordinates of CEDISPLAY are decimal, unlike the numbers of KEY and MSCAN: "100" gives
  // 100, not 0x100.
  EXPECT_EQ(y, 100);
}

TEST_F(ConfigTest, OnlyTheFirstBadLineIsReportedAndGoodLinesStillCount) {
  struct Case {
    const char* line;
  };
  const Case badLines[] = {
      {"WINDOWTOP 5"},            // no "=" token
      {"KEY 1 zz 3"},             // not hexadecimal
      {"MSCAN 1 0d 140 30 L"},    // x beyond the game screen
      {"CEDISPLAY VIEWPORT 0 33 0 0 224 136 0 1 1 18"},
      {"FROBNICATE"},
      {"WINDOWLEFT = x"},
      {"DIRECTORY /no/such/folder/of/vyr"},  // a folder that does not exist
      {"DIRECTORY /dev/null"},               // a name that is not a folder
  };
  for (const Case& c : badLines) {
    // Boxes left by the previous case would break the count of one below.
    vyrtest::ResetHeadlessFrame();
    const std::string text = std::string("HIDEMENU\n") + c.line + "\nHIDETIME\nFROB 2\n";
    EXPECT_EQ(ReadConfigText(text.c_str()), 2) << c.line;
    ASSERT_EQ(Headless().boxes.size(), 1u) << c.line;
    EXPECT_EQ(Headless().boxes[0].caption, "Bad Config Line");
    EXPECT_EQ(Headless().boxes[0].text, std::string("Line number = 2\n") + c.line);
    EXPECT_TRUE(hideMenu);
    EXPECT_TRUE(hideTime);
  }
}

TEST_F(ConfigTest, AnOverLongLineIsOneBadLineNotTwo) {
  const std::string text = "KEY 1 77 3 " + std::string(600, 'x') + "\nHIDETIME\n";
  // A reader that cut the line at a buffer's end would count its tail as a second bad line.
  EXPECT_EQ(ReadConfigText(text.c_str()), 1);
  EXPECT_TRUE(hideTime);
  // The box quotes the start of the line only.
  EXPECT_EQ(Headless().boxes[0].text, "Line number = 1\nKEY 1 77 3 " + std::string(49, 'x') + "...");
}

TEST_F(ConfigTest, NulAndControlBytesMakeABadLineShownEscaped) {
  static const char kText[] = "\0HIDEMENU\nKEY 1 77\x01 3\nHIDETIME\n";
  // The length is passed because a string built from the pointer alone would stop at the leading
  // NUL and be empty. The 1 taken off is the literal's own terminator.
  const std::string text(kText, sizeof kText - 1);
  EXPECT_EQ(ReadConfigText(text), 2);
  EXPECT_FALSE(hideMenu);  // the line with the NUL is not read as HIDEMENU
  EXPECT_TRUE(hideTime);   // the lines after it still count
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].text, "Line number = 1\n\\0HIDEMENU");
  vyrtest::ResetHeadlessFrame();
  // The second bad line is read again alone, since only the first bad line of a text is quoted in
  // a box.
  EXPECT_EQ(ReadConfigText(std::string("KEY 1 77\x01 3\n")), 1);
  EXPECT_EQ(Headless().boxes[0].text, "Line number = 1\nKEY 1 77\\x01 3");
}

TEST_F(ConfigTest, ManyKeyLinesAllCount) {
  std::string text;
  // The loop writes decimal digits that are read back as hexadecimal, so the codes stay distinct.
  // The last line, "KEY 1 5999 5000", maps 0x5999 to 0x5000.
  for (int i = 0; i < 5000; ++i) text += "KEY 1 " + std::to_string(1000 + i) + " " + std::to_string(i + 1) + "\n";
  EXPECT_EQ(ReadConfigText(text), 0);
  EXPECT_EQ(keyMapTable.count, 5000u);
  EXPECT_GE(keyMapTable.capacity, keyMapTable.count);
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 0x1000, 1, KM_KEY), 1);
  EXPECT_EQ(LookupKeyMapping(&keyMapTable, 0x5999, 1, KM_KEY), 0x5000);  // values are hexadecimal too
}

TEST_F(ConfigTest, ADirectoryThatIsNoFolderIsRefusedWithABox) {
  struct Case {
    const char* value;
  };
  for (const Case& c : {Case{"/no/such/folder/of/vyr"}, Case{"/dev/null"}}) {
    vyrtest::ResetHeadlessFrame();
    ParseCommandLine({std::string("DIRECTORY=") + c.value});
    EXPECT_EQ(configuredDirectory, "") << c.value;
    ASSERT_EQ(Headless().boxes.size(), 1u) << c.value;
    EXPECT_EQ(Headless().boxes[0].text, std::string("DIRECTORY=") + c.value + " is not a folder; it is ignored.");
  }
}

TEST_F(ConfigTest, AConfigFileThatCannotBeReadIsMissing) {
  vyrtest::TempDir dir;
  SetDefaultDirectory(dir.path().c_str());
  // On POSIX systems a folder can be opened for reading, though reading from it fails, so a
  // successful open does not prove there is a config file.
  ASSERT_EQ(::mkdir("config.txt", 0755), 0);  // a folder of that name
  ReadConfigFile();
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].text, "Cannot find config.txt");
}

TEST_F(ConfigTest, MissingConfigFileWarns) {
  ReadConfigFile();
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].text, "Cannot find config.txt");
  EXPECT_EQ(Headless().boxes[0].caption, "Warning");
}

TEST_F(ConfigTest, Tokens) {
  // Each call moves this position past what it read; setting it back to 0 starts a new text.
  int at = 0;
  const char* line = "  one\t\"two three\" 1f zz\n after";
  EXPECT_EQ(NextConfigToken(line, &at), "one");
  EXPECT_EQ(NextConfigToken(line, &at), "two three");
  int32_t v = 0;
  EXPECT_TRUE(NextConfigInt(line, &at, &v, 0, 100));  // begins with a decimal number
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(NextConfigInt(line, &at, &v, 0, 0xffff) == false);  // "zz" is neither
  // The failed number read has still consumed "zz", otherwise it would come back here.
  EXPECT_EQ(NextConfigToken(line, &at), "");  // a token ends at the newline
  at = 0;
  // No decimal number begins "ff", so it is read as hexadecimal: 15 * 16 + 15 = 255.
  EXPECT_TRUE(NextConfigInt("ff", &at, &v, 0, 300));
  EXPECT_EQ(v, 255);
  at = 0;
  // A value above the maximum is refused, not pulled down to 300.
  EXPECT_FALSE(NextConfigInt("500", &at, &v, 0, 300));
}

// The hook below captures nothing, so what it collects has to live outside the test.
std::vector<std::string> discards;

TEST_F(ConfigTest, DiscardLines) {
  discards.clear();
  discard.AddDiscardParameters = [](const char* name, int32_t n, double a, double b,
                                     double c) -> int32_t {
    discards.push_back(std::string(name) + "|" + std::to_string(n) + "|" + std::to_string(a) +
                       "|" + std::to_string(b) + "|" + std::to_string(c));
    return 0;
  };
  EXPECT_EQ(ParseDiscardLine("DAGGER 3 1.5 2 0.25"), 0);
  // The last four tokens are the numbers and everything before them is the name. This name has 19
  // characters; the parser passes it on, leaving any limit on length to the hook.
  EXPECT_EQ(ParseDiscardLine("MAGIC BOX OF WONDER 2 1 1 1"), 0);
  EXPECT_EQ(ParseDiscardLine("TOO FEW 1 2"), 1);
  EXPECT_EQ(ParseDiscardLine("DAGGER x 1 2 3"), 1);
  // The two refused lines never reached the hook.
  ASSERT_EQ(discards.size(), 2u);
  EXPECT_EQ(discards[0], "DAGGER|3|1.500000|2.000000|0.250000");
  EXPECT_EQ(discards[1].substr(0, 22), "MAGIC BOX OF WONDER|2|");
}

TEST_F(ConfigTest, GameStartAppliesRecordingAndPlaysThePlayFileOnce) {
  vyrtest::TempDir dir;
  dir.Write("game.log", "#\n00ffffff 0 0 3 0\n");
  OnGameRunning(true);
  EXPECT_EQ(recordFile.queuedLines, 0);  // no recording asked: the line queue is armed
  EXPECT_EQ(recordFile.handle, -1);
  ParseCommandLineText("RECORD=1 PLAY=game.log");
  OnGameRunning(true);
  EXPECT_GE(recordFile.handle, 0);
  EXPECT_TRUE(IsPlaybackActive());
  // Playback is ended by hand, so that finding it active after the restart could only mean the
  // play file was opened again.
  StartStopPlayback(false);
  OnGameRunning(false);
  OnGameRunning(true);  // a restart records again but does not reopen the play file
  EXPECT_GE(recordFile.handle, 0);
  EXPECT_FALSE(IsPlaybackActive());
  EXPECT_TRUE(gameActive);
}

}  // namespace

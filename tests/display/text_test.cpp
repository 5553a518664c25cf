// The message area (wrapping, drawing, expiry, the scroll and its wait, the
// time rescaling, the message templates) and the dungeon texts (every code in
// every mode, the escapes, the bounds of a bad dungeon).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "builder/demo_font.h"
#include "builder/png_writer.h"
#include "common/table_images.h"
#include "display/dungeon_text.h"
#include "display/message_area.h"
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "display_fixture.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/records.h"
#include "reference.h"

namespace {

// Tests text from its stored form to pixels on a screen buffer that belongs to the fixture. The
// message tests set the game time by hand, print, and then drive expiry with UpdateMessageArea and
// scrolling with RunVBLTask, looking at pixels, line times and waiting pieces in between. The
// dungeon text tests pack codes into words as a dungeon file holds them, point the global dungeon
// data at those buffers and decode them in each mode. Both fixtures lend their own memory to
// global pointers and take it back in TearDown before the base fixture runs. The palette serves
// the captured pictures.
constexpr uint16_t kPalette[16] = {0x000, 0x700, 0x070, 0x007, 0x111, 0x222, 0x333, 0x444,
                                   0x555, 0x666, 0x001, 0x010, 0x100, 0x200, 0x020, 0x777};

class MessageAreaTest : public vyrtest::DisplayTest {
 protected:
  std::vector<uint8_t> screen = std::vector<uint8_t>(kScreenBytes);
  std::vector<uint8_t> font = builder::BuildFontItem();

  void SetUp() override {
    DisplayTest::SetUp();
    // -1 marks a line with no text to expire.
    for (int32_t& t : d.messageLineTimes) t = -1;
    d.screen = screen.data();
    FreeMemory(d.font);
    d.font = nullptr;
    // The font is already freed and null here, so TearDown puts back null and not a pointer into
    // this fixture's vector, which the vector alone must free.
    savedFont = d.font;
    d.font = font.data();
    vyrtest::LoadStandardTextMasks();  // as a graphics file gives them
    d.gameTime = 1000;
    HideMousePointer(0);
  }
  void TearDown() override {
    d.font = savedFont;
    d.screen = nullptr;
    DisplayTest::TearDown();
  }
  uint8_t* savedFont = nullptr;

  // The pieces a text wraps into, none drawn.
  std::vector<std::string> Pieces(const char* text) {
    messageArea.scrollPending = 1;
    PrintMessage(15, text);
    std::vector<std::string> out;
    for (const MessagePiece& p : messageArea.pieces)
      out.push_back(std::to_string(p.line) + ":" + std::to_string(p.column) + ":" + p.text);
    messageArea.pieces.clear();
    messageArea.scrollPending = 0;
    return out;
  }
  // A message line is seven pixel rows high, and one pixel of a colour other than 0 anywhere in
  // them counts as ink.
  bool LineInked(int line) const {
    for (int y = kMessageTop + 7 * line; y < kMessageTop + 7 * line + 7; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (ref::Get(screen.data(), kScreenStride, x, y) != 0) return true;
    return false;
  }
  // Saves the screen as a picture to look at. The test checks that it was written, not what it
  // shows.
  void Capture(const std::string& name) const {
    const std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(builder::WritePlanarPng(path.c_str(), screen.data(), kScreenWidth, kScreenHeight, kScreenStride, kPalette));
  }
};

TEST_F(MessageAreaTest, TextsWrapIntoPiecesAtTwentyFiveColumns) {
  using V = std::vector<std::string>;
  const std::string w24(24, 'X'), w25(25, 'Y'), w30(30, 'Z');
  struct Case {
    std::string text;
    V pieces;
  } cases[] = {
      {"HELLO WORLD", {"0:0:HELLO", "0:5: ", "0:6:WORLD"}},
      {"\nA", {"0:0:A"}},  // a line break at the very start does nothing
      {w24 + " AB", {"0:0:" + w24, "0:24: ", "1:2:AB"}},  // continuation lines start at column 2
      {w25 + " B", {"0:0:" + w25, "1:2:B"}},              // a space in column 25 is dropped
      {w30, {"1:2:" + std::string(23, 'Z'), "2:2:ZZZZZZZ"}},  // a word longer than a line is broken
      {"A\nB\nC\nD\nE", {"0:0:A", "1:0:B", "2:0:C", "3:0:D", "-1:0:", "3:0:E"}},  // the fifth line scrolls
  };
  for (const Case& c : cases) {
    // The writing position carries over from one message to the next, so each case needs a fresh
    // state.
    messageArea = MessageAreaState();
    EXPECT_EQ(Pieces(c.text.c_str()), c.pieces) << c.text;
  }
  // After the area is cleared a text that starts with a line break begins on line 0.
  ClearMessageArea();
  EXPECT_EQ(Pieces("\nX"), V{"0:0:X"});
}

TEST_F(MessageAreaTest, ASixLineTextWaitsForLineZeroThenScrollsOverSevenBlanks) {
  PrintMessage(15, "ONE\nTWO\nTHREE\nFOUR\nFIVE\nSIX");
  for (int l = 0; l < 4; ++l) EXPECT_TRUE(LineInked(l)) << l;
  // Printed at 1000, a line lasts 70 ticks. FIVE and SIX wait as pieces, because scrolling now
  // would push out ONE, which belongs to the same message.
  EXPECT_EQ(d.messageLineTimes[0], 1070);
  EXPECT_EQ(d.messageLineTimes[3], 1070);
  Capture("messages_four_lines.png");
  // Line 0 still shows the same text: the scroll waits.
  d.gameTime = 1069;
  UpdateMessageArea();
  EXPECT_FALSE(MessageScrollRunning());
  EXPECT_FALSE(messageArea.pieces.empty());
  // Expired at 70 ticks: the lines are erased and the scroll starts.
  d.gameTime = 1070;
  UpdateMessageArea();
  EXPECT_FALSE(LineInked(0));
  ASSERT_TRUE(MessageScrollRunning());
  EXPECT_EQ(messageArea.scrollStep, 0);
  // A line of another text on the screen shows the scroll row by row.
  for (int x = 0; x < kScreenWidth; ++x) ref::Set(screen.data(), kScreenStride, x, 185, 7);
  for (int blank = 0; blank < 7; ++blank) {
    RunVBLTask();
    Capture("messages_scroll_blank" + std::to_string(blank) + ".png");
    // The row drawn at 185 rises by one with each blank: 184 after the first and 178 after the
    // seventh, one whole line of seven rows.
    EXPECT_EQ(ref::Get(screen.data(), kScreenStride, 100, 184 - blank), 7) << blank;
    EXPECT_EQ(messageArea.scrollStep, blank == 6 ? -1 : blank + 1);
  }
  // scrollStep is already -1, but the scroll counts as pending until one more blank has passed, so
  // the waiting pieces may not be drawn before that.
  EXPECT_EQ(messageArea.scrollPending, 1);
  RunVBLTask();
  EXPECT_EQ(messageArea.scrollPending, 0);
  EXPECT_EQ(ref::Get(screen.data(), kScreenStride, 100, 178), 7) << "one line up";
  // The waiting pieces are drawn after the scroll.
  UpdateMessageArea();
  EXPECT_TRUE(LineInked(3));
  Capture("messages_after_scroll.png");
}

TEST_F(MessageAreaTest, AnOlderTextOnLineZeroScrollsAtOnce) {
  PrintMessage(15, "FIRST");
  d.gameTime = 1010;
  PrintMessage(15, "\nA\nB\nC\nD");
  EXPECT_TRUE(MessageScrollRunning());
}

TEST_F(MessageAreaTest, LinesLastSeventyTicksOrSevenHundredWhileResting) {
  d.partyResting = 1;
  PrintMessage(15, "RESTING");
  EXPECT_EQ(d.messageLineTimes[0], 1700);
  d.partyResting = 0;
  d.gameTime = 1001;
  PrintMessage(15, "\nAWAKE");
  // By itself this line would expire at 1001 + 70 = 1071. It is held to the 1700 of the line
  // above, so lines do not vanish from the bottom up.
  EXPECT_EQ(d.messageLineTimes[1], 1700) << "never before the line above";
  d.gameTime = 1699;
  UpdateMessageArea();
  EXPECT_TRUE(LineInked(0));
  d.gameTime = 1700;
  UpdateMessageArea();
  EXPECT_FALSE(LineInked(0));
  EXPECT_FALSE(LineInked(1));
  EXPECT_EQ(d.messageLineTimes[0], -1);
}

TEST_F(MessageAreaTest, TimesMoveWithTheGameTimeAndScaleWithTheTickRate) {
  const int32_t times[4] = {1070, -1, 1035, 1000};
  std::memcpy(d.messageLineTimes, times, sizeof times);
  ScaleMessageTimes(4, 4);
  EXPECT_EQ(std::vector<int32_t>(d.messageLineTimes, d.messageLineTimes + 4), std::vector<int32_t>(times, times + 4));
  // The part scaled is the time left, r, counted from the game time of 1000. 70 gives 359 / 10 =
  // 35 and 35 gives 184 / 10 = 18; a line due now stays due and -1 stays empty.
  ScaleMessageTimes(4, 9);  // (r * 5 + 9) / 10
  EXPECT_EQ(std::vector<int32_t>(d.messageLineTimes, d.messageLineTimes + 4), (std::vector<int32_t>{1035, -1, 1018, 1000}));
  // Going back does not restore every time: 18 gives 184 / 5 = 36, where 35 was left at first.
  ScaleMessageTimes(9, 4);  // (r * 10 + 4) / 5
  EXPECT_EQ(std::vector<int32_t>(d.messageLineTimes, d.messageLineTimes + 4), (std::vector<int32_t>{1070, -1, 1036, 1000}));
  // The time left is carried over to the new clock, so 70 ticks after 1000 become 70 ticks after
  // 5000.
  RebaseMessageTimes(5000);
  EXPECT_EQ(std::vector<int32_t>(d.messageLineTimes, d.messageLineTimes + 4), (std::vector<int32_t>{5070, -1, 5036, 5000}));
}

TEST_F(MessageAreaTest, TemplatesAndTheirEscapes) {
  // The name fills its field, so the expansion has to stop at eight letters by itself and not look
  // for a zero.
  std::memcpy(d.characters[0].name, "ALEXANDR", 8);  // eight letters and no zero
  struct Case {
    const char* text;
    int16_t acting;
    std::string expanded;
  } cases[] = {
      {"@N@N", 0, "\n\n  \n "},
      {"@p HITS", 1, "\nALEXANDR  HITS"},
      {"@p HITS", 0, "\n  HITS"},  // nobody acts: no name
      {"50@% OFF", 0, "\n50@% OFF"},  // an unknown escape stands as it is
      {"END@", 0, "\nEND@"},
  };
  for (const Case& c : cases) {
    // The acting champion is counted from 1: 1 stands for characters[0], and 0 for nobody.
    d.actingChampion = c.acting;
    EXPECT_EQ(ExpandMessageTemplate(c.text), c.expanded) << c.text;
  }
  EXPECT_FALSE(FatalErrorPending());
  PrintExpandedText("", 3, false);
  EXPECT_EQ(printlineList.head, nullptr) << "nothing to say, nothing queued";
  PrintExpandedText("@NHELLO", 3, false);
  ASSERT_NE(printlineList.head, nullptr);
  EXPECT_STREQ(printlineList.head->text, "\n\n HELLO");
  // The queue is global, so it is emptied here and leaves nothing for later tests.
  FreePrintlineList(&printlineList);
}

TEST_F(MessageAreaTest, NothingIsDrawnPastTheRightEdge) {
  // The 64 bytes behind the screen show any write past its end. Text running off the right edge
  // would otherwise carry on at the start of the next row, since rows follow each other in memory.
  std::vector<uint8_t> guard(kScreenBytes + 64, 0);
  d.screen = guard.data();
  DrawScreenText(300, 198, 15, 0, "A VERY LONG TEXT THAT RUNS OFF THE SCREEN", 0);
  for (size_t i = kScreenBytes; i < guard.size(); ++i) ASSERT_EQ(guard[i], 0);
  for (int y = 194; y < 200; ++y) EXPECT_EQ(ref::Get(guard.data(), kScreenStride, 0, y), 0) << "no spill into row starts";
}

// ---- dungeon texts ------------------------------------------------------------------

class DungeonTextTest : public vyrtest::DisplayTest {
 protected:
  // The global dungeon data points into these members, so they must outlive each decode, and
  // SetTexts sets the pointers again after refilling them.
  uint8_t header[44] = {};
  std::vector<uint8_t> packed;
  std::vector<uint32_t> offsets;
  TextRecord record{};

  void SetUp() override {
    DisplayTest::SetUp();
    d.dungeonHeader = header;
    uint8_t* t = ImageBytes(d.tablesItem559);
    // Escape code 29 takes an entry of the two-letter strings and 30 one of the eight-byte
    // strings. These are entries 3 and 2, with the raw table holding the long string as letter
    // codes from A = 0.
    std::memcpy(t + kItem559ShortStrings + 2 * 3, "TH", 2);
    std::memcpy(t + kItem559LongStrings + 8 * 2, "DUNGEON", 8);
    const uint8_t raw[8] = {3, 20, 13, 6, 4, 14, 13, 0};  // "DUNGEON" as codes, 0 ending it early
    std::memcpy(t + kItem559RawLongStrings + 8 * 2, raw, 8);
    record.SetVisible(true);
    for (Character& c : d.characters) std::memset(c.name, 0, sizeof c.name);
    std::memcpy(d.characters[0].name, "ZED", 3);
    // Eight letters fill the name with no zero after them, which tests that copying stops at the
    // field's end.
    std::memcpy(d.characters[1].name, "IAIDOKAS", 8);
    d.characterCount = 2;
    d.leader = 1;
  }
  void TearDown() override {
    // The database, the record store and the borrowed pointers go before the base TearDown, so
    // that it finds nothing belonging to this fixture.
    DestroyDatabaseTable();
    ClearKeyedRecordStore();
    d.dungeonHeader = nullptr;
    d.packedTexts = nullptr;
    d.textOffsets = nullptr;
    d.packedTextWordCount = 0;
    DisplayTest::TearDown();
  }
  // The texts, each a list of codes (31 is added as the end, three codes a word).
  void SetTexts(const std::vector<std::vector<int>>& texts, bool terminate = true) {
    packed.clear();
    offsets.clear();
    // Taken by value, because the end code and the padding are added to the copy.
    for (std::vector<int> codes : texts) {
      // Offsets count 16-bit words, not bytes.
      offsets.push_back(static_cast<uint32_t>(packed.size() / 2));
      // Without the end code the padding is 26, a space, so the text has no end of its own.
      if (terminate) codes.push_back(31);
      while (codes.size() % 3) codes.push_back(terminate ? 31 : 26);
      for (size_t i = 0; i < codes.size(); i += 3) {
        // Three five-bit codes share a word, the first one highest, stored high byte first. Codes
        // 7, 8 and 31 make 0x1D1F.
        const uint16_t w = static_cast<uint16_t>(codes[i] << 10 | codes[i + 1] << 5 | codes[i + 2]);
        packed.push_back(static_cast<uint8_t>(w >> 8));
        packed.push_back(static_cast<uint8_t>(w));
      }
    }
    d.packedTexts = packed.data();
    d.textOffsets = reinterpret_cast<uint8_t*>(offsets.data());
    d.packedTextWordCount = static_cast<uint32_t>(packed.size() / 2);
    header[2 * 3] = static_cast<uint8_t>(texts.size());
  }
  std::string Decode(uint16_t mode, int32_t size = 990, int32_t* result = nullptr) {
    // The sixteen spare bytes and the 0x7F filling make a missing terminator show up as extra
    // characters in the result. Raw text ends in kRawEnd because 0 is the letter A there.
    std::vector<char> buffer(static_cast<size_t>(size) + 16, '\x7f');
    const int32_t r = DecodeText(buffer.data(), &record, mode, size);
    if (result) *result = r;
    const char end = mode == TEXT_RAW ? static_cast<char>(kRawEnd) : 0;
    return std::string(buffer.data(), static_cast<size_t>(std::find(buffer.begin(), buffer.end(), end) - buffer.begin()));
  }
};

// Built one character at a time, since a string literal would be cut at code 0.
std::string Raw(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST_F(DungeonTextTest, EveryCodeInEveryMode) {
  struct Case {
    std::vector<int> codes;
    std::string raw, message, text;
  } cases[] = {
      {{0, 26, 1, 27, 25}, Raw({0, 26, 1, 27, 25}), "\nA B.Z", "A B.Z"},
      {{0, 28, 1}, Raw({0, 128, 1}), "\nA B", "A\nB"},
      {{0, 28, 28, 1}, Raw({0, 128, 128, 1}), "\nA\nB", "A\n\nB"},  // two separators make one line break
      {{29, 3, 30, 2}, "TH" + Raw({3, 20, 13, 6, 4, 14, 13}), "\nTHDUNGEON", "THDUNGEON"},
      {{}, "", "\n", ""},
  };
  for (const Case& c : cases) {
    SetTexts({c.codes});
    EXPECT_EQ(Decode(TEXT_RAW), c.raw);
    EXPECT_EQ(Decode(TEXT_MESSAGE), c.message);
    EXPECT_EQ(Decode(TEXT_PLAIN | TEXT_EVEN_HIDDEN), c.text);
  }
}

TEST_F(DungeonTextTest, HiddenTextsDecodeOnlyWithBitFifteen) {
  SetTexts({{7, 8}});
  record.SetVisible(false);
  // A hidden text gives nothing at all, not even the line break that opens an empty message.
  EXPECT_EQ(Decode(TEXT_MESSAGE), "");
  EXPECT_EQ(Decode(TEXT_RAW), "");
  EXPECT_EQ(Decode(TEXT_MESSAGE | TEXT_EVEN_HIDDEN), "\nHI");
}

TEST_F(DungeonTextTest, ABadDungeonReadsNothingOutsideItsTexts) {
  SetTexts({{7, 8}});
  record.SetTextIndex(5);  // beyond the count
  EXPECT_EQ(Decode(TEXT_PLAIN), "");
  // A text without its end stops at the end of the block.
  SetTexts({{7, 8, 9, 10}}, false);
  record.SetTextIndex(0);
  // Decoding is bounded by the two packed words: four letters and the two padding spaces.
  EXPECT_EQ(Decode(TEXT_PLAIN), "HIJK  ");
}

TEST_F(DungeonTextTest, ALongTextIsCutWithOneWarningEvenAtASeparator) {
  std::vector<int> codes;
  for (int i = 0; i < 20; ++i) codes.push_back(i % 2 ? 28 : 0);
  SetTexts({codes});
  EXPECT_EQ(Decode(TEXT_PLAIN, 10), "A\nA\nA\n");
  // The cut raises a box but no fatal error, and the next overlong text, in another mode, raises
  // none.
  EXPECT_EQ(LastBox(), "Text Too Long");
  EXPECT_FALSE(FatalErrorPending());
  const size_t boxes = vyrtest::Headless().boxes.size();
  Decode(TEXT_MESSAGE, 10);
  EXPECT_EQ(vyrtest::Headless().boxes.size(), boxes) << "once a run";
}

TEST_F(DungeonTextTest, NameAndRegisterEscapes) {
  ASSERT_TRUE(AllocateDatabase(DatabaseTable, DB_STORE, 0));
  // Registers live in the keyed record store, so the store must be open before a text is put into
  // one.
  ASSERT_TRUE(OpenKeyedRecordStore());
  ASSERT_TRUE(StoreTextRegister("RED DOOR", 1));
  ASSERT_TRUE(StoreTextRegister(std::string(150, 'Q').c_str(), 65535));
  struct Case {
    std::string in, out;
    int32_t result;
  } cases[] = {
      {"HI .Q.A.", "HI IAIDOKAS.", 1},         // the leader, eight letters
      {".Q.B WAVES", "ZED WAVES", 1},          // champion 0
      {"OH .Q.D.", "OH ", 0},                  // champion 2 of 2 is missing: cut
      {".Q.F!", "!", 1},                       // F to K insert nothing
      {"THE .R.AAAB.", "THE RED DOOR.", 1},    // register 1
      {".R.PPPP", std::string(99, 'Q'), 1},    // register 65535, at most 99 characters
      {"NO .R.AAAC HERE", "NO ", 0},           // no such register
      {".Q.Z .R.XY", ".Q.Z .R.XY", 1},         // not escapes: copied as they stand
      {".Q.", ".Q.", 1},                       // shorter than 4
  };
  for (const Case& c : cases) {
    std::vector<char> text(200, 0);
    std::memcpy(text.data(), c.in.data(), c.in.size());
    EXPECT_EQ(ExpandTextEscapes(text.data(), 150, false), c.result) << c.in;
    EXPECT_EQ(std::string(text.data()), c.out) << c.in;
  }
  // In raw codes: names become codes.
  std::vector<char> raw = {27, 16, 27, 1, static_cast<char>(kRawEnd)};
  EXPECT_EQ(ExpandTextEscapes(raw.data(), 20, true), 1);
  EXPECT_EQ(Raw({25, 4, 3, static_cast<int>(kRawEnd)}), std::string(raw.data(), 4));
  // A failed escape makes DecodeText answer -1.
  SetTexts({{27, 16, 27, 3}});  // ".Q.D": champion 2 of 2
  int32_t result = 0;
  // The text begins with the failed escape, so the cut leaves nothing before it.
  EXPECT_EQ(Decode(TEXT_PLAIN, 990, &result), "");
  EXPECT_EQ(result, -1);
}

}  // namespace

/*
 * Checks the small shared routines one by one: random draws, guarded constants, string and memory
 * copies, byte swapping, text lists, allocation and sound. Most cases compare a result with a
 * literal chosen at an edge, such as a count of 0 or overlapping ranges. The random tests set
 * d.RandomNumber and read randomDrawCount, while the failure tests read the boxes and the quit
 * flag that the headless host recorded.
 */
#include "frame/helpers.h"

#include <cstring>

#include "common/game_record.h"
#include "frame/messages.h"
#include "support/frame_fixture.h"

namespace {

using vyrtest::FrameTest;

class HelpersTest : public FrameTest {};

// The generator's sequence from a fixed seed: state after each draw, and what
// each kind of draw makes of it. Playback depends on these bit for bit.
TEST_F(HelpersTest, GeneratorSequenceFromFixedSeed) {
  struct Step {
    uint32_t state;
    int32_t next, boolean, direction, below7;
  };
  // The columns follow from the state: next is state >> 8, boolean its lowest bit, direction its
  // lowest two bits, and below7 the remainder of its low 16 bits only. In the second entry
  // 0x9c78ff32 gives 0x9c78ff = 10254591; the low part 0x78ff = 30975 is 7 * 4425, so below7 is 0,
  // where the full number would leave 4.
  const Step table[] = {
      {0x7ee30323, 8315651, 1, 3, 1}, {0x9c78ff32, 10254591, 1, 3, 0},
      {0x890bc7d5, 8981447, 1, 3, 5}, {0x38db7e7c, 3726206, 0, 2, 1},
      {0x6538a3d7, 6633635, 1, 3, 2}, {0xb0e7f6d6, 11593718, 0, 2, 1},
  };
  for (int kind = 0; kind < 4; ++kind) {
    // Each kind of draw restarts from the same seed, which shows that all four advance the state
    // by exactly one step per draw.
    d.RandomNumber = 0x12345678;
    randomDrawCount = 0;
    for (const Step& s : table) {
      int32_t got = 0, want = 0;
      switch (kind) {
        case 0: got = NextRandom(), want = s.next; break;
        case 1: got = RandomBool(), want = s.boolean; break;
        case 2: got = Random(), want = s.direction; break;
        case 3: got = RandomBelow(7), want = s.below7; break;
      }
      EXPECT_EQ(d.RandomNumber, s.state) << "kind " << kind;
      EXPECT_EQ(got, want) << "kind " << kind;
    }
    EXPECT_EQ(randomDrawCount, 6);
  }
}

TEST_F(HelpersTest, DrawFromZeroAndTheUncountedCases) {
  d.RandomNumber = 0;
  EXPECT_EQ(NextRandom(), 0);
  // From state 0 only the generator's added constant remains. 11 >> 8 is 0, so the three kinds of
  // draw here all give 0.
  EXPECT_EQ(d.RandomNumber, 11u);
  d.RandomNumber = 0;
  EXPECT_EQ(RandomBool(), 0);
  d.RandomNumber = 0;
  EXPECT_EQ(Random(), 0);
  EXPECT_EQ(randomDrawCount, 3);

  // RandomBelow(0) draws nothing; the second generator never touches the game's.
  d.RandomNumber = 99;
  EXPECT_EQ(RandomBelow(0), 0);
  const uint32_t secondary[] = {52, 97, 17, 88};
  for (uint32_t want : secondary) EXPECT_EQ(SecondaryRandom(100), want);
  EXPECT_EQ(SecondaryRandom(0), 0u);
  EXPECT_EQ(d.RandomNumber, 99u);
  EXPECT_EQ(randomDrawCount, 3);
}

// Only the special values may be stored as record-name constants.
TEST_F(HelpersTest, AssignRNVALRefusesOrdinaryNames) {
  uint16_t r = 7;
  AssignRNVAL(r, 0xfffe);
  EXPECT_EQ(r, 0xfffe);
  AssignRNVAL(r, 0);
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(FatalErrorPending());
  // The last value is wider than 16 bits. Cut down it would become 0xffff, the value SetRNnul
  // stores, so the check has to happen before narrowing.
  for (uint32_t bad : {1u, 0xff7fu, 0x1ffffu}) {
    // The first fatal code is kept until cleared; without this, the later values would pass on the
    // code left by the first.
    ClearFatalError();
    r = 5;
    AssignRNVAL(r, bad);
    EXPECT_EQ(r, 5) << bad;
    EXPECT_EQ(LastSystemErrorCode(), 11330337) << bad;
  }
  EXPECT_EQ(vyrtest::Headless().boxes.front().text, "Illegal RNVAL");
  EXPECT_EQ(vyrtest::Headless().boxes.front().caption, "Sys Error");
}

TEST_F(HelpersTest, LimitValue) {
  struct Case {
    int32_t lo, v, hi, want;
  };
  // With lo = 10 and hi = 5, 7 is below lo and gives 10, while 12 passes the lower test and is
  // then cut to 5.
  const Case cases[] = {
      {5, 3, 10, 5}, {5, 12, 10, 10}, {5, 7, 10, 7}, {5, 5, 10, 5}, {5, 10, 10, 10},
      {10, 7, 5, 10}, {10, 12, 5, 5}, {10, 3, 5, 10},  // lo > hi: the lower test wins
  };
  for (const Case& c : cases) EXPECT_EQ(LimitValue(c.lo, c.v, c.hi), c.want) << c.lo << " " << c.v << " " << c.hi;
}

TEST_F(HelpersTest, StringsAndBoundedCopies) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  CopyStringBounded(buffer, "abc", 0);
  EXPECT_EQ(buffer[0], 'x');  // n = 0 copies nothing
  CopyStringBounded(buffer, "abcdef", 3);
  EXPECT_EQ(std::memcmp(buffer, "abcx", 4), 0);  // not terminated when n runs out first
  CopyStringBounded(buffer, "ab", 6);
  EXPECT_STREQ(buffer, "ab");
  // Unlike strncpy, the copy does not pad the rest of n with zeros.
  EXPECT_EQ(buffer[3], 'x');  // stops after the NUL
  CopyStringSafe(buffer, sizeof buffer, "a long text");
  EXPECT_STREQ(buffer, "a long ");

  EXPECT_EQ(CompareStrings("abc", "abc"), 0);
  // As signed chars 0xf0 would be -16 and sort before 0x10, turning the result round.
  EXPECT_GT(CompareStrings("ab\xf0", "ab\x10"), 0);  // bytes compare unsigned
  EXPECT_LT(CompareStrings("ab", "abc"), 0);
  EXPECT_EQ(FindCharacter("hello", 'l') - "hello", 0 + 2);
  EXPECT_EQ(FindCharacter("hello", 'z'), nullptr);
  EXPECT_EQ(ByteSwap32(0x11223344u), 0x44332211u);
}

TEST_F(HelpersTest, StridedFillsAndOverlappingMoves) {
  uint8_t bytes[10] = {};
  // A negative stride walks down from the start: offsets 8, 5 and 2.
  FillBytesStrided(bytes + 8, 3, 7, -3);
  EXPECT_EQ(bytes[8], 7);
  EXPECT_EQ(bytes[5], 7);
  EXPECT_EQ(bytes[2], 7);
  EXPECT_EQ(bytes[0] + bytes[1] + bytes[3] + bytes[4] + bytes[6] + bytes[7] + bytes[9], 0);
  FillBytesStrided(bytes, 0, 9, 1);  // a count of 0 stores nothing
  EXPECT_EQ(bytes[0], 0);

  char text[] = "abcdef";
  // The source comes first, the reverse of memmove. A plain forward byte copy would overwrite its
  // own source and give "ababab".
  MoveMemory(text, text + 2, 4);
  EXPECT_STREQ(text, "ababcd");

  uint16_t source[3] = {1, 2, 3}, target[4] = {};
  uint16_t* cursor = target;
  CopyWordsAdvance(&cursor, source, 2);  // count + 1 words
  EXPECT_EQ(cursor, target + 3);
  EXPECT_EQ(target[2], 3);
}

TEST_F(HelpersTest, ClickZoneListSwapStopsAtTheEndRecordAndTheLimit) {
  // Two records in big-endian order, the second ending the list, then a third
  // that must stay untouched.
  uint8_t list[36] = {0x00, 0x03, 0x00, 0x0A, 0x00, 0x14, 0x00, 0x1E, 0x00, 0x28, 0x00, 0x02,
                      0x00, 0x00, 0x11, 0x22, 0, 0, 0, 0, 0, 0, 0, 0,
                      0x12, 0x34};
  SwapClickZoneList(list, sizeof list);
  uint16_t w;
  std::memcpy(&w, list, 2);
  EXPECT_EQ(w, 3);
  std::memcpy(&w, list + 14, 2);
  // The end record is itself swapped before the walk stops; this is its second word.
  EXPECT_EQ(w, 0x1122);
  EXPECT_EQ(list[24], 0x12);  // after the end record
  uint8_t unterminated[12] = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
  SwapClickZoneList(unterminated, 12);  // no end record: stops at the limit
  EXPECT_EQ(unterminated[0], 1);
}

TEST_F(HelpersTest, TextListAddsLineBreaksBetweenLinesOnly) {
  char* text = nullptr;
  NewTextList(&text);
  AppendTextLine(&text, "first");
  EXPECT_STREQ(text, "first");
  AppendTextLine(&text, "second");
  EXPECT_STREQ(text, "first\r\nsecond");
  ShowTextList(&text, "Items");
  ASSERT_EQ(vyrtest::Headless().dialogs.size(), 1u);
  EXPECT_EQ(vyrtest::Headless().dialogs[0].textShown, "first\r\nsecond");
  FreeTextList(&text);
  EXPECT_EQ(text, nullptr);
}

TEST_F(HelpersTest, AllocationFailureShowsBothBoxesAndStops) {
  FailNextAllocations(1);
  EXPECT_EQ(AllocateMemory(16), nullptr);
  const auto& boxes = vyrtest::Headless().boxes;
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Cannot allocate memory");
  EXPECT_EQ(boxes[0].caption, "Fatal error");
  // The second box comes from the fatal error that follows the allocator's own message; with no
  // text of its own it shows the fallback "SystemError".
  EXPECT_EQ(boxes[1].text, "System Error  55990\nSystemError");
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_TRUE(vyrtest::Headless().quitPosted);
}

TEST_F(HelpersTest, FailedReallocationKeepsTheOldBlock) {
  auto* p = static_cast<char*>(AllocateMemory(4));
  std::memcpy(p, "abc", 4);
  FailNextAllocations(1);
  // The result must not be stored straight into p: on failure the caller still owns the old block,
  // and its address would be lost.
  EXPECT_EQ(ReallocateMemory(p, 1 << 20), nullptr);
  EXPECT_STREQ(p, "abc");
  FreeMemory(p);
}

TEST_F(HelpersTest, WideAndNarrowRecordsKeepTheCodes) {
  WideString w;
  SetWideString(&w, "A\xe9");
  // The char 0xe9 may be negative; widened with its sign it would arrive as 0xffe9.
  EXPECT_EQ(WideStringPointer(&w)[1], 0xe9);
  EXPECT_EQ(WideStringPointer(&w)[2], 0);
  NarrowString n;
  SetNarrowString(&n, WideStringPointer(&w));
  EXPECT_STREQ(NarrowStringPointer(&n), "A\xe9");
}

TEST_F(HelpersTest, RecordWordBits) {
  uint16_t record[3] = {0, 0, 0x0100};
  // The 4 is a byte offset, which makes it word index 2, and bit 8 is 0x0100.
  EXPECT_TRUE(TestRecordWord4Bit8(record));
  SetImportantBit(record, true);
  EXPECT_EQ(record[1], 0x80);
  SetImportantBit(record, false);
  EXPECT_EQ(record[1], 0);
  SetRNnul(&record[0]);
  EXPECT_EQ(record[0], 0xFFFF);
}

TEST_F(HelpersTest, SoundCallsReachTheHost) {
  // The RIFF size field leaves out its first eight bytes, so 36 here stands for the 44 bytes
  // expected below.
  uint8_t wave[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'};
  EXPECT_TRUE(PlaySoundBuffer(wave, 6));
  EXPECT_FALSE(PlaySoundBuffer(wave, 6));  // still playing: not interrupted
  StopSound();
  EXPECT_TRUE(PlaySoundBuffer(wave, 6));
  ASSERT_EQ(vyrtest::Headless().sounds.size(), 3u);
  EXPECT_EQ(vyrtest::Headless().sounds[0].size, 44u);
  EXPECT_FALSE(PlaySoundBuffer("not a wave", 6));
}

}  // namespace

/*
 * Checks the checksum routines and checked file access by working out each expected value beside
 * the call, with the arithmetic written out in the test. The checked stream is one shared state: a
 * Begin call returns the check gathered so far and starts again at 0xffff, so it both opens and
 * ends a measured stretch. The summed block calls instead work on the file in d.gameFile and carry
 * their sum through a pointer. Failures are brought about by setting fileFaults just before the
 * call that should meet them.
 */
#include "dungeon/checks.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/game_record.h"
#include "dungeon_fixture.h"
#include "frame/files.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::DungeonTest;

// Multiplier of the byte fold: each step is check * M + byte + 11, kept to 32 bits by unsigned
// wrapping.
constexpr uint32_t M = 0xBB40E62Du;

class ChecksTest : public DungeonTest {
 protected:
  // Plain file names given to the file calls resolve here, which is how dir.Read can see what
  // CreateFile made.
  vyrtest::TempDir dir;
};

// The added 11 makes even zero bytes count: none gives 0, one gives 11, two give 11 * M + 11. The
// literal at the end fixes that last value without using M.
TEST_F(ChecksTest, ChecksumBytesVectors) {
  const uint8_t zeros[2] = {0, 0};
  const uint8_t abc[3] = {'a', 'b', 'c'};
  struct Case {
    const uint8_t* bytes;
    size_t n;
    uint32_t want;
  } cases[] = {
      {zeros, 0, 0},
      {zeros, 1, 11},
      {zeros, 2, 11u * M + 11u},
      {abc, 3, ((('a' + 11u) * M + 'b' + 11u) * M) + 'c' + 11u},
  };
  for (const Case& c : cases) EXPECT_EQ(ChecksumBytes(c.bytes, c.n), c.want) << c.n;
  EXPECT_EQ(ChecksumBytes(zeros, 2), 0x0BC9E3FAu);
}

TEST_F(ChecksTest, ChecksumWordsReadsBigEndianWordsWithARunningKey) {
  const uint8_t one[2] = {0x12, 0x34};
  const uint16_t key = 0xf00d;
  // The sum starts from the key itself: 0xf00d + 0x1234 + 0xe239 is 0x1e47a, cut to 0xe47a. With
  // no words the key comes back unchanged.
  EXPECT_EQ(ChecksumWords(one, key, 1), static_cast<uint16_t>(key + 0x1234 + (0x1234 ^ key)));
  // Three words: the key steps by n - i after each.
  const uint8_t three[6] = {0x00, 0x01, 0xff, 0xff, 0x80, 0x00};
  // The key runs 7, 10, 12 and the sum 7, 14, 2, 14, wrapping at 16 bits on the second and third
  // words.
  uint16_t k = 7, c = 7;
  const uint16_t w[3] = {0x0001, 0xffff, 0x8000};
  for (int i = 0; i < 3; ++i) {
    c = static_cast<uint16_t>(c + w[i] + (w[i] ^ k));
    k = static_cast<uint16_t>(k + 3 - i);
  }
  EXPECT_EQ(ChecksumWords(three, 7, 3), c);
  EXPECT_EQ(ChecksumWords(three, 9, 0), 9);
}

TEST_F(ChecksTest, TheStreamCheckStartsAt0xffffAndReadBackMatchesWrite) {
  const int out = CreateFile("stream.bin", "wb", false);
  ASSERT_GE(out, 1);
  BeginCheckedWrite(out);
  EXPECT_EQ(BeginCheckedWrite(out), 0xffffu);  // over no data
  const uint32_t longs[2] = {0x01020304, 0xa0b0c0d0};
  const uint16_t words[3] = {1, 2, 0xffff};
  const uint8_t bytes[1] = {0x7f};
  ASSERT_TRUE(WriteCheckedLongs(longs, 2));
  ASSERT_TRUE(WriteCheckedWords(words, 3));
  ASSERT_TRUE(WriteCheckedBytes(bytes, 1));
  // Ends the stretch begun above and yields the check over 8 + 6 + 1 = 15 bytes.
  const uint32_t written = BeginCheckedWrite(out);
  ASSERT_EQ(CloseFile(out), 0);

  // The check is the fold from 0xffff over the bytes in memory order.
  std::vector<uint8_t> all(15);
  std::memcpy(all.data(), longs, 8);
  std::memcpy(all.data() + 8, words, 6);
  all[14] = 0x7f;
  uint32_t want = 0xffff;
  for (uint8_t b : all) want = want * M + b + 11u;
  EXPECT_EQ(written, want);

  const int in = OpenFile("stream.bin", "rb");
  ASSERT_GE(in, 1);
  BeginCheckedRead(in);
  uint32_t l[2];
  uint16_t w[3];
  uint8_t b[1];
  ASSERT_TRUE(ReadCheckedLongs(l, 2));
  ASSERT_TRUE(ReadCheckedWords(w, 3));
  ASSERT_TRUE(ReadCheckedBytes(b, 1));
  EXPECT_EQ(BeginCheckedRead(in), written);
  EXPECT_EQ(l[1], 0xa0b0c0d0u);
  // At the end of the file a read comes short, and says so.
  EXPECT_FALSE(ReadCheckedInts(l, 1));
  CloseFile(in);
}

TEST_F(ChecksTest, AShortReadIsAFailureAndFoldsOnlyWhatCame) {
  dir.Write("eight.bin", "ABCDEFGH");
  const int in = OpenFile("eight.bin", "rb");
  ASSERT_GE(in, 1);
  BeginCheckedRead(in);
  // Makes one read deliver half of what was asked, here 4 of 8 bytes. It is set again below, where
  // the 4 bytes left would otherwise satisfy the read.
  fileFaults.shortReads = 1;
  uint8_t buffer[8];
  EXPECT_EQ(ReadChecked(buffer, 8), 4);
  uint32_t want = 0xffff;
  for (char c : std::string("ABCD")) want = want * M + static_cast<uint8_t>(c) + 11u;
  EXPECT_EQ(checkedStream.check, want);
  fileFaults.shortReads = 1;
  EXPECT_FALSE(ReadCheckedInts(buffer, 1));
  CloseFile(in);
}

TEST_F(ChecksTest, ByteSumsWrapIn16BitsAndFailuresLeaveTheSumAlone) {
  std::string data(300, '\xff');
  dir.Write("dungeon.bin", data);
  d.gameFile = static_cast<int16_t>(OpenFile("dungeon.bin", "rb"));
  ASSERT_GE(d.gameFile, 1);
  std::vector<uint8_t> buffer(300);
  uint16_t sum = 0xfff0;
  EXPECT_EQ(ReadSummedBlock(buffer.data(), &sum, 300), 1);
  // 65520 + 76500 = 142020, which wraps twice and leaves 10948.
  EXPECT_EQ(sum, static_cast<uint16_t>(0xfff0 + 300 * 255));
  const uint16_t before = sum;
  EXPECT_EQ(ReadSummedBlock(buffer.data(), &sum, 1), 0);  // the end of the file
  EXPECT_EQ(sum, before);
  CloseFile(d.gameFile);

  d.gameFile = static_cast<int16_t>(CreateFile("save.bin", "wb", false));
  ASSERT_GE(d.gameFile, 1);
  sum = 1;
  EXPECT_EQ(WriteSummedBlock(buffer.data(), &sum, 2), 1);
  EXPECT_EQ(sum, 1 + 2 * 255);
  fileFaults.failWrites = 1;
  EXPECT_EQ(WriteSummedBlock(buffer.data(), &sum, 2), 0);
  EXPECT_EQ(sum, 1 + 2 * 255);
  EXPECT_EQ(WriteSaveBytes(buffer.data(), 0), 1);
  CloseFile(d.gameFile);
  // Only the first write's two bytes are in the file; the failed write and the empty one added
  // nothing.
  EXPECT_EQ(dir.Read("save.bin"), "\xff\xff");
}

TEST_F(ChecksTest, TraceIndentationStaysInsideItsText) {
  EXPECT_EQ(TraceIndentStart(false), nullptr);
  EXPECT_EQ(TraceIndentDeeper(nullptr), nullptr);
  const char* indent = TraceIndentStart(true);
  ASSERT_NE(indent, nullptr);
  EXPECT_EQ(std::string(indent), "  ");
  // Enough steps to reach the front of the fixed text, where a further step returns the same
  // pointer.
  for (int i = 0; i < 18; ++i) indent = TraceIndentDeeper(indent);
  EXPECT_EQ(std::string(indent), std::string(kTraceIndentLength, ' '));  // the first character
  EXPECT_EQ(TraceIndentDeeper(indent), indent);                           // and no further
}

}  // namespace

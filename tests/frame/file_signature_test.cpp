/*
 * Checks that a file's two signature words come from the digest of its plain bytes, read from the
 * current position to the end. Each file test writes a generated pattern, reopens the file, and
 * compares the words with those worked out from the same bytes in memory. Both sides turn the
 * digest into words with the same function, so the last test checks that step on hand-made
 * digests.
 */
#include "frame/file_signature.h"

#include <cstring>
#include <string>

#include "common/md5.h"
#include "frame/files.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::FrameTest;

std::string Content(size_t n) {
  std::string s(n, '\0');
  // The shifted term keeps 256-byte blocks from repeating: byte 0 is 0, but byte 256 is 2.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + (i >> 7));
  return s;
}

void Expected(const std::string& bytes, uint32_t* first, uint32_t* second) {
  uint8_t digest[16];
  Md5Digest(bytes.data(), bytes.size(), digest);
  SignatureFromDigest(digest, first, second);
}

TEST_F(FrameTest, FileSignatureIsTheDigestOfTheRestOfTheFile) {
  vyrtest::TempDir dir;
  for (size_t size : {size_t{0}, size_t{999}, size_t{1000}, size_t{2500}}) {
    const std::string content = Content(size);
    dir.Write("sig.dat", content);
    const int h = OpenFile("sig.dat", "rb");
    ASSERT_GE(h, 0);
    uint32_t first = 0, second = 0, wantFirst, wantSecond;
    ComputeFileSignature(h, &first, &second);
    Expected(content, &wantFirst, &wantSecond);
    EXPECT_EQ(first, wantFirst) << size;
    EXPECT_EQ(second, wantSecond) << size;
    EXPECT_EQ(TellFile(h), 0) << "the file is left at its start";
    // From where the file stands: callers set it to the start first.
    if (size > 100) {
      // The expected digest now skips the first 100 bytes, yet the file must still end at position
      // 0, not at 100.
      SeekFile(100, h, FILE_SEEK_SET);
      ComputeFileSignature(h, &first, &second);
      Expected(content.substr(100), &wantFirst, &wantSecond);
      EXPECT_EQ(first, wantFirst);
      EXPECT_EQ(TellFile(h), 0);
    }
    CloseFile(h);
  }
  // A handle without a file changes nothing.
  uint32_t first = 7, second = 8;
  // The loop closed each handle it opened, so 5 has no stream; 7 and 8 would show any write to the
  // outputs.
  ComputeFileSignature(5, &first, &second);
  EXPECT_EQ(first, 7u);
  EXPECT_EQ(second, 8u);
}

// Files larger than the stream buffer, plain and enciphered on disk: the
// signature is the digest of the plain bytes, as computed in memory.
TEST_F(FrameTest, FileSignatureOfLargeFilesPlainAndEnciphered) {
  vyrtest::TempDir dir;
  // One size is exactly 64 KiB, one leaves a single byte over, and one spans several such blocks
  // with a remainder.
  for (size_t size : {size_t{65536}, size_t{65537}, size_t{200003}}) {
    const std::string content = Content(size);
    for (const bool enciphered : {false, true}) {
      const int w = CreateFile("big.dat", "wb", false);
      ASSERT_GE(w, 1);
      if (enciphered) EncipherFile(w, fileCipherKey, kFileCipherKeyLength);
      ASSERT_EQ(WriteFile(w, static_cast<int32_t>(size), content.data()), static_cast<int32_t>(size));
      ASSERT_EQ(CloseFile(w), 0);
      const int h = OpenFile("big.dat", "rb");
      ASSERT_GE(h, 1);
      // The cipher is set per open handle, so the reader needs the key again before its first
      // read.
      if (enciphered) EncipherFile(h, fileCipherKey, kFileCipherKeyLength);
      uint32_t first = 0, second = 0, wantFirst, wantSecond;
      ComputeFileSignature(h, &first, &second);
      Expected(content, &wantFirst, &wantSecond);
      EXPECT_EQ(first, wantFirst) << size << (enciphered ? " enciphered" : "");
      EXPECT_EQ(second, wantSecond) << size << (enciphered ? " enciphered" : "");
      CloseFile(h);
    }
  }
}

TEST_F(FrameTest, SignatureWordsAreLittleEndianAndTheFirstIsNeverZero) {
  uint8_t digest[16] = {0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
  uint32_t first, second;
  SignatureFromDigest(digest, &first, &second);
  // Bytes 0 to 3 are all zero, so the first word would be 0 and becomes 1 instead.
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 0x12345678u);
  digest[0] = 0x01;
  digest[3] = 0x80;
  SignatureFromDigest(digest, &first, &second);
  EXPECT_EQ(first, 0x80000001u);
  // The halves 0x0001, 0x0002, 0x0030 and 0x0000 combine into 0x0033.
  EXPECT_EQ(SignatureCheckValue(0x00010002u, 0x00300000u), 0x0033);
}

}  // namespace

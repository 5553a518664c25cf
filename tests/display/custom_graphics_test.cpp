/*
 * Feeds hand-packed code streams and whole graphics files to the section decoder and reader, then
 * compares bytes, message boxes and error codes. The decoder tests work on memory alone. The file
 * tests go through the fixture, which writes the file, reads sections from it and remembers the
 * returned blocks until TearDown. Reporting state outlives a single read, so a test that expects a
 * further box calls ResetDisplayState first.
 */
#include "display/custom_graphics.h"

#include <cstring>

#include "common/md5.h"
#include "display/graphics_writer.h"
#include "display_fixture.h"
#include "frame/file_signature.h"
#include "frame/files.h"
#include "frame/recording.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::Bytes;
using vyrtest::SectionSpec;

// Stores each word low byte first whatever the machine's own order: 0x41 | 0x42 << 9 is 0x8441 and
// becomes the bytes 41 84 00 00.
Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return out;
}

Bytes Decode(const Bytes& packed, size_t size, bool* ok) {
  // The 0xEE filling makes bytes the decoder left unwritten show up in the comparison.
  Bytes out(size, 0xEE);
  *ok = DecodeCustomSection(packed.data(), packed.size(), out.data(), size);
  return out;
}

class CustomGraphicsTest : public vyrtest::DisplayTest {
 protected:
  void Write(const Bytes& file) {
    file_ = file;
    dir_.Write(kCustomGraphicsFileName, vyrtest::ToString(file));
  }
  uint8_t* Read(int32_t type, int32_t id, int32_t minimum = 0, int32_t* size = nullptr, int32_t report = 1) {
    uint8_t* p = ReadCustomGraphic(type, id, minimum, size, report);
    // Failed reads are kept too, so TearDown also passes null to FreeMemory.
    blocks_.push_back(p);
    return p;
  }
  void TearDown() override {
    // The blocks go back before the base class releases the memory pool.
    for (uint8_t* p : blocks_) FreeMemory(p);
    DisplayTest::TearDown();
  }
  vyrtest::TempDir dir_;
  Bytes file_;
  std::vector<uint8_t*> blocks_;
};

// Codes are packed from the low bits of each word and start nine bits wide, so three codes fill 27
// bits and the fourth is split.
TEST(CustomDecoderTest, KnownStreams) {
  bool ok;
  // 0x41, 0x42, then entry 256 (0x41 0x42).
  EXPECT_EQ(Decode(Words({0x41u | 0x42u << 9 | 256u << 18}), 4, &ok), (Bytes{0x41, 0x42, 0x41, 0x42}));
  EXPECT_TRUE(ok);
  // A code split across words: the five bits left are its high part.
  const uint32_t d = 0x44;
  // 0x44 is split in two: its high part, 4, fills the five bits left, and its low four bits, also
  // 4, open the next word.
  EXPECT_EQ(Decode(Words({0x41u | 0x42u << 9 | 0x43u << 18 | (d >> 4) << 27, d & 0xF}), 4, &ok),
            (Bytes{0x41, 0x42, 0x43, 0x44}));
  EXPECT_TRUE(ok);
  // A code one ahead of the dictionary: the previous string and its first byte.
  EXPECT_EQ(Decode(Words({0x41u | 256u << 9}), 3, &ok), (Bytes{0x41, 0x41, 0x41}));
  EXPECT_TRUE(ok);
  // The widen code 511 early: the next code is ten bits and entry 256 stays.
  EXPECT_EQ(Decode(Words({0x41u | 0x42u << 9 | 511u << 18 | (256u >> 5) << 27, 256u & 31}), 4, &ok),
            (Bytes{0x41, 0x42, 0x41, 0x42}));
  EXPECT_TRUE(ok);
  // Long sections cross the widen codes at 511 and 1023.
  Bytes plain;
  // i * 7 alone would repeat every 256 bytes; the i >> 4 term shifts the pattern, so that the
  // stream keeps producing new dictionary entries.
  for (int i = 0; i < 3000; ++i) plain.push_back(static_cast<uint8_t>(i * 7 + (i >> 4)));
  EXPECT_EQ(Decode(vyrtest::VariantLzw(plain), plain.size(), &ok), plain);
  EXPECT_TRUE(ok);
}

TEST(CustomDecoderTest, DamagedStreamsFail) {
  bool ok;
  // The 14 zero bits left in the word hold just one more nine-bit code, so three bytes at most can
  // come out.
  Decode(Words({0x41u | 0x42u << 9}), 5, &ok);  // ends before five bytes
  EXPECT_FALSE(ok);
  Decode(Words({300u}), 1, &ok);  // a first code that is no byte
  EXPECT_FALSE(ok);
  // Two codes have defined only entry 256, so 257 is the furthest a third code may reach.
  Decode(Words({0x41u | 0x42u << 9 | 300u << 18}), 4, &ok);  // far ahead of the dictionary
  EXPECT_FALSE(ok);
  // Widen codes without end would widen the codes past any use.
  Decode(Words({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), 2, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(CustomGraphicsTest, SectionsAreFoundByTypeAndId) {
  std::vector<SectionSpec> sections;
  for (int type = 0; type < SECTION_TYPE_COUNT; ++type) {
    // Each section exceeds its type's minimum, and the factor type + 3 gives each its own
    // contents, so a section returned for the wrong type fails the comparison.
    Bytes b(static_cast<size_t>(kSectionMinimumSize[type]) + 600);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * (type + 3));
    sections.push_back({type, 10 + type, b});
  }
  sections.push_back({SECTION_PORTRAIT, 11, Bytes(100, 0x77)});  // a second portrait 11: never found
  Write(vyrtest::CustomFile(sections));
  for (int type = 0; type < SECTION_TYPE_COUNT; ++type) {
    int32_t size = -1;
    uint8_t* p = Read(type, 10 + type, kSectionMinimumSize[type], &size);
    ASSERT_NE(p, nullptr) << type;
    EXPECT_EQ(size, static_cast<int32_t>(sections[type].bytes.size()));
    EXPECT_EQ(std::memcmp(p, sections[type].bytes.data(), sections[type].bytes.size()), 0) << type;
  }
  // The first byte tells the duplicates apart: it is 0 in the first portrait and 0x77 in the
  // second.
  EXPECT_EQ(Read(SECTION_PORTRAIT, 11)[0], sections[1].bytes[0]);
  // Smaller than the reader asks for: nothing, and no box.
  int32_t size = -1;
  // The size starts at -1, so the 0 expected below proves that the reader sets it on failure as
  // well.
  EXPECT_EQ(Read(SECTION_SOUND, 12, 100000, &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

TEST_F(CustomGraphicsTest, OnlyTheFirstProblemOfARunIsReported) {
  Write(vyrtest::CustomFile({{SECTION_SOUND, 7, Bytes(50, 1)}}));
  EXPECT_EQ(Read(SECTION_PORTRAIT, 7), nullptr);
  ASSERT_EQ(vyrtest::Headless().boxes.size(), 1u);
  EXPECT_EQ(LastBox(), "Missing section in VYRgraphics.dat.\nSection id=7, Type=Portrait");
  EXPECT_EQ(vyrtest::Headless().boxes.back().caption, "error");
  // A bad magic later shows nothing.
  ResetDisplayState();
  // This stands for a run that has already shown its one box: the read still fails, but the box
  // count stays at 1.
  customGraphicsReports.errorBoxesAllowed = false;
  Write(Bytes{'V', 'Y', 'R', 'x', 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Read(SECTION_SOUND, 7), nullptr);
  EXPECT_EQ(vyrtest::Headless().boxes.size(), 1u);
  // With boxes allowed: the bad magic's own text.
  ResetDisplayState();
  // The bad file is still in place; the reset closed it, so this read opens it again and meets the
  // magic afresh.
  EXPECT_EQ(Read(SECTION_SOUND, 7), nullptr);
  EXPECT_EQ(LastBox(), "VYRgraphics.dat file starts badly");
}

TEST_F(CustomGraphicsTest, DamagedDirectoriesAndSectionsAreRefused) {
  // Each case damages one field of a copy of this file, so nothing but that field can cause the
  // refusal.
  const Bytes good = vyrtest::CustomFile({{SECTION_SOUND, 1, Bytes(60, 2)}});
  const struct {
    const char* what;
    // Byte position of the field to overwrite: the count is at 8 and the first directory entry
    // starts at 12, with its unpacked size 12 bytes in and its offset 16 bytes in.
    size_t at;
    uint32_t value;
    const char* box;
  } cases[] = {
      {"count", 8, 0x10000000, "VYRgraphics.dat has a damaged directory"},
      {"offset", 12 + 16, 0x7FFFFF00, "Damaged section in VYRgraphics.dat.\nSection id=1, Type=Sound"},
      {"unpacked size", 12 + 12, 0x7FFFFFFF, "Damaged section in VYRgraphics.dat.\nSection id=1, Type=Sound"},
      {"stream short", 12 + 12, 200, "Damaged section in VYRgraphics.dat.\nSection id=1, Type=Sound"},
  };
  for (const auto& c : cases) {
    // Without the reset the second case would show no box, since only the first problem of a run
    // is reported.
    ResetDisplayState();
    vyrtest::Headless().boxes.clear();
    Bytes f = good;
    for (int i = 0; i < 4; ++i) f[c.at + static_cast<size_t>(i)] = static_cast<uint8_t>(c.value >> (8 * i));
    Write(f);
    EXPECT_EQ(Read(SECTION_SOUND, 1), nullptr) << c.what;
    EXPECT_EQ(LastBox(), c.box) << c.what;
  }
}

// With no saved signature a missing file is tolerated: three boxes appear on the first read, no
// fatal error is pending, and the second read fails silently.
TEST_F(CustomGraphicsTest, AMissingFileIsReportedOnce) {
  EXPECT_EQ(Read(SECTION_PORTRAIT, 1), nullptr);
  auto texts = vyrtest::BoxTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Cannot find 'VYRgraphics.dat'");
  EXPECT_EQ(vyrtest::Headless().boxes[1].caption, "Help");
  EXPECT_EQ(texts[2], "Can't open VYRgraphics.dat");
  EXPECT_FALSE(FatalErrorPending());
  EXPECT_EQ(Read(SECTION_PORTRAIT, 1), nullptr);
  EXPECT_EQ(vyrtest::BoxTexts().size(), 3u);
  // A saved game that names the file cannot go on without it.
  ResetDisplayState();
  // One nonzero word is enough to say that the saved game was made with the file, which turns its
  // absence into a system error.
  savedVyrGraphicsSignature[0] = 5;
  EXPECT_EQ(Read(SECTION_PORTRAIT, 1), nullptr);
  EXPECT_EQ(LastSystemErrorCode(), kMissingFileError);
}

TEST_F(CustomGraphicsTest, TheSignatureIsTestedAgainstTheSavedGame) {
  Write(vyrtest::CustomFile({{SECTION_SOUND, 1, Bytes(60, 2)}}));
  uint8_t digest[16];
  Md5Digest(file_.data(), file_.size(), digest);
  uint32_t first, second;
  std::memcpy(&first, digest, 4);
  std::memcpy(&second, digest + 4, 4);
  uint16_t check = SignatureCheckValue(first, second);
  // In the table below a check of 0 means that none is expected, so a computed 0 is taken as 1;
  // the opened file has to follow the same rule for the matching case to pass.
  if (check == 0) check = 1;
  char text[120];
  const struct {
    // Compared with the first eight bytes of the file's digest; two zeros mean that no signature
    // was saved.
    uint32_t saved0, saved1;
    uint16_t check;
    bool suppressed;
    int32_t error;
    // Whether opening the file must leave a nonzero signature behind.
    bool computed;
  } cases[] = {
      {0, 0, 0, false, 0, false},  // a new game: nothing computed
      {first, second, 0, false, 0, true},
      {first + 1, second, 0, false, kSignatureError, true},
      {0, 0, check, false, 0, true},
      {0, 0, static_cast<uint16_t>(check ^ 2), false, kSignatureError, true},
      {0, 0, static_cast<uint16_t>(check ^ 2), true, 0, false},
  };
  for (const auto& c : cases) {
    ResetDisplayState();
    ClearFatalError();
    // Cleared so that a nonzero value afterwards can only come from this opening.
    vyrGraphicsSignature = vyrGraphicsSignatureSecond = 0;
    savedVyrGraphicsSignature[0] = c.saved0;
    savedVyrGraphicsSignature[1] = c.saved1;
    expectedVyrGraphicsCheck = c.check;
    vyrGraphicsCheckSuppressed = c.suppressed;
    OpenCustomGraphicsFile();
    EXPECT_EQ(LastSystemErrorCode(), c.error);
    EXPECT_EQ(vyrGraphicsSignature != 0, c.computed);
    if (!c.error) {
      // Computing the digest reads the file, so the position must be back at the start for later
      // readers.
      EXPECT_EQ(TellFile(customGraphicsFileHandle), 0);
      continue;
    }
    // A mismatch of the saved words prints the actual words, second before first; a mismatch of
    // the check prints the actual check value.
    if (c.saved0)
      std::snprintf(text, sizeof text, "System Error  15468\nIncorrect VYRGraphics File signature\n%08x %08x", second,
                    first);
    else
      std::snprintf(text, sizeof text, "System Error  15468\nIncorrect VYRGraphics File signature\nActual Signature = %d",
                    check);
    EXPECT_EQ(LastBox(), text);
  }
}

}  // namespace

/*
 * Checks the unpacking of dungeon texts from 5-bit codes. The fixture lays out a small header, an
 * offset table and packed words in its own arrays and points the global record d at them, so a
 * test installs its words first and then asks for a text by number.
 */
#include "dungeon/dungeon_text_unpack.h"

#include <cstring>
#include <string>

#include "common/game_record.h"
#include "dungeon/dungeon_file.h"
#include "support/frame_fixture.h"

namespace {

class UnpackTextTest : public vyrtest::FrameTest {
 protected:
  uint8_t header[64] = {};
  uint8_t offsets[8] = {};
  uint8_t packed[16] = {};
  // Text 0: codes packed three to a big-endian word; text 1 starts at word 3.
  void Install(std::initializer_list<uint16_t> words) {
    size_t i = 0;
    for (uint16_t w : words) {
      packed[2 * i] = static_cast<uint8_t>(w >> 8);
      packed[2 * i + 1] = static_cast<uint8_t>(w);
      ++i;
    }
    header[2 * DH_TEXT_COUNT] = 2;  // little-endian in memory
    const uint32_t second = 3;
    std::memcpy(offsets + 4, &second, 4);
    d.dungeonHeader = header;
    d.textOffsets = offsets;
    d.packedTexts = packed;
    d.packedTextWordCount = static_cast<uint32_t>(i);
  }
  void TearDown() override {
    d.dungeonHeader = d.textOffsets = d.packedTexts = nullptr;
    d.packedTextWordCount = 0;
    FrameTest::TearDown();
  }
  static uint16_t W(int a, int b, int c) { return static_cast<uint16_t>(a << 10 | b << 5 | c); }
};

TEST_F(UnpackTextTest, CodesBecomeCapitalsAndTheBufferBoundsTheText) {
  // Code 0 is A and 7 is H, so 7, 4, 11 reads HEL; 26 is a space, 28 a slash and 31 the end. Code
  // 29 takes entry 1 of the short strings, two bytes in, and 30 takes entry 0 of the long ones.
  Install({W(7, 4, 11), W(11, 14, 28), W(31, 0, 0), W(29, 1, 26), W(30, 0, 31)});
  std::memcpy(ImageBytes(d.tablesItem559) + kItem559ShortStrings + 2, "B", 1);
  std::memcpy(ImageBytes(d.tablesItem559) + kItem559LongStrings, "DOOR", 4);
  char text[32];
  EXPECT_EQ(UnpackDungeonText(text, sizeof text, 0), 6);
  EXPECT_STREQ(text, "HELLO/");
  UnpackDungeonText(text, sizeof text, 1);
  EXPECT_STREQ(text, "B DOOR");
  char small[4];
  EXPECT_EQ(UnpackDungeonText(small, sizeof small, 0), 3);
  EXPECT_STREQ(small, "HEL");
  EXPECT_EQ(UnpackDungeonText(text, sizeof text, 2), 0);  // no such text
  EXPECT_STREQ(text, "");
}

TEST_F(UnpackTextTest, AnUnendedTextStopsAtTheEndOfTheTexts) {
  // Neither word holds the end code 31, so only packedTextWordCount, here 2, stops the reading.
  Install({W(0, 1, 2), W(3, 4, 5)});
  char text[32];
  UnpackDungeonText(text, sizeof text, 0);
  EXPECT_STREQ(text, "ABCDEF");
}

}  // namespace

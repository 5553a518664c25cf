/*
 * Runs ExpandGraphic on hand-written and encoded pictures and checks its status and output.
 * Picture puts a header before raw commands, Pixels reads the output back in the order of the
 * command stream, and the random test takes its pictures from builder::EncodePicture. Output
 * buffers mostly start as 0xEE, so bytes that were never written stand out. The limit 999999 lies
 * above every picture size used here, so it cuts nothing short.
 */
#include "display/expand.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "builder/picture_encoder.h"
#include "display_fixture.h"
#include "reference.h"

namespace {

using vyrtest::DisplayTest;
using Bytes = std::vector<uint8_t>;

// The header is four bytes, width then height, high byte first: 320 by 1 becomes 01 40 00 01. The
// commands are not checked, so a test can pass broken ones.
Bytes Picture(int w, int h, const Bytes& commands) {
  Bytes p(4 + commands.size());
  p[0] = static_cast<uint8_t>(w >> 8);
  p[1] = static_cast<uint8_t>(w);
  p[2] = static_cast<uint8_t>(h >> 8);
  p[3] = static_cast<uint8_t>(h);
  std::copy(commands.begin(), commands.end(), p.begin() + 4);
  return p;
}

// The first n pixels of the expanded stream (rows of stride * 2 pixels).
std::vector<int> Pixels(const Bytes& bitmap, int stride, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(ref::Get(bitmap.data(), stride, i % (stride * 2), i / (stride * 2)));
  return out;
}

class ExpandTest : public DisplayTest {
 protected:
  std::mt19937 rng{77};
  int Below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
};

// The low nibble of a command is a colour, and counts are stored less one. 0x23 gives 3 pixels of
// colour 3, 0x8F 0x0B gives 12 of colour 15, and 0x97 0x04 gives 5: the 7 in the command itself,
// then A, B, C, D from the next two bytes. 0xB2 0x02 copies 3 pixels from the row above and adds
// one of colour 2.
TEST_F(ExpandTest, CommandsGiveTheirPixels) {
  struct Case {
    const char* name;
    int width, height;
    Bytes commands;
    int skip;  // pixels of the stream before the ones checked
    std::vector<int> pixels;
  } cases[] = {
      {"single pixels and a short run", 16, 1, {0x23, 0x01, 0x8F, 0x0B}, 0, {3, 3, 3, 1, 15}},
      {"run of 16 in one command", 16, 1, {0x85, 0x0F}, 0, std::vector<int>(16, 5)},
      {"odd nibble count: first pixel from the command", 16, 1, {0x97, 0x04, 0xAB, 0xCD, 0x8A, 0x0A}, 0,
       {7, 10, 11, 12, 13, 10}},
      {"even nibble count", 16, 1, {0x96, 0x03, 0x12, 0x34, 0x86, 0x0B}, 0, {1, 2, 3, 4, 6}},
      {"copy from the row above then one pixel", 16, 2,
       {0x97, 0x04, 0xAB, 0xCD, 0x8A, 0x0A, 0xB2, 0x02, 0x8E, 0x0B}, 16, {7, 10, 11, 2, 14, 14}},
      {"two-byte count", 320, 1, {0xC3, 0x01, 0x3F, 0x80, 0x00}, 318, {3, 3}},
  };
  // In the last case 0x013F + 1 = 320 pixels fill the row, and the command left over still gives
  // EXPAND_OK.
  for (const auto& c : cases) {
    const Bytes p = Picture(c.width, c.height, c.commands);
    const int stride = (c.width + 15) / 16 * 8;
    Bytes out(static_cast<size_t>(stride * c.height), 0xEE);
    EXPECT_EQ(ExpandGraphic(p.data(), p.size(), out.data(), 0, 0, 999999), EXPAND_OK) << c.name;
    auto got = Pixels(out, stride, c.skip + static_cast<int>(c.pixels.size()));
    got.erase(got.begin(), got.begin() + c.skip);
    EXPECT_EQ(got, c.pixels) << c.name;
  }
}

TEST_F(ExpandTest, PaddingPixelsArePartOfTheStream) {
  // 20 wide: 16 bytes a row, 32 pixels; a run of 40 covers row 0 and 8 pixels of row 1.
  const Bytes p = Picture(20, 2, {0x80 | 6, 39, 0x80 | 1, 23});
  // The runs give 40 + 24 = 64 pixels, two full rows of 32. If only the 20 visible pixels of a row
  // counted, the first run alone would fill the picture.
  Bytes out(32);
  ASSERT_EQ(ExpandGraphic(p.data(), p.size(), out.data(), 0, 0, 999999), EXPAND_OK);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(ref::Get(out.data(), 16, x, 0), 6);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(ref::Get(out.data(), 16, x, 1), x < 8 ? 6 : 1) << x;
}

TEST_F(ExpandTest, TheMaximumStopsInTheMiddleOfACommand) {
  // Colour 5 is binary 0101, so in each group plane 0 (bytes 0 and 1) is set and plane 1 (bytes 2
  // and 3) is clear. The single run covers all 64 * 4 = 256 pixels; a maximum of 8 bytes ends it
  // after 16.
  const Bytes p = Picture(64, 4, {0xC5, 0x00, 0xFF});
  Bytes out(128, 0xEE);
  EXPECT_EQ(ExpandGraphic(p.data(), p.size(), out.data(), 0, 0, 8), EXPAND_OK);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[2], 0x00);
  for (size_t i = 8; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << i;
  // A maximum that is not a whole group is rounded down.
  std::fill(out.begin(), out.end(), 0xEE);
  EXPECT_EQ(ExpandGraphic(p.data(), p.size(), out.data(), 0, 0, 20), EXPAND_OK);
  EXPECT_EQ(out[15], 0x00);
  EXPECT_EQ(out[16], 0xEE);
}

TEST_F(ExpandTest, RandomPicturesSurviveTheRoundTrip) {
  for (int iter = 0; iter < 400; ++iter) {
    // The first 20 pictures can reach 700 by 120, which leaves room for counts above 256 that need
    // two bytes.
    const int w = 1 + Below(iter < 20 ? 700 : 90), h = 1 + Below(iter < 20 ? 120 : 12);
    const int stride = (w + 15) / 16 * 8;
    Bytes bitmap(static_cast<size_t>(stride * h));
    // Flat stretches, noise and repeated rows, so every command form occurs.
    int colour = Below(16);
    for (int y = 0; y < h; ++y) {
      const int kind = Below(4);
      for (int x = 0; x < stride * 2; ++x) {
        int c;
        if (kind == 0 && y > 0) c = ref::Get(bitmap.data(), stride, x, y - 1);
        else if (kind == 1) c = Below(16);
        else {
          if (Below(kind == 2 ? 12 : 400) == 0) colour = Below(16);
          c = colour;
        }
        if (kind == 0 && y > 0 && Below(50) == 0) c = Below(16);
        ref::Set(bitmap.data(), stride, x, y, c);
      }
    }
    builder::EncoderOptions options;
    options.useRowCopies = Below(5) != 0;
    options.useRuns = Below(5) != 0;
    const Bytes p = builder::EncodePicture(bitmap.data(), w, h, options);
    Bytes out(bitmap.size(), 0xEE);
    ASSERT_EQ(ExpandGraphic(p.data(), p.size(), out.data(), 0, 0, 999999), EXPAND_OK) << iter;
    ASSERT_EQ(out, bitmap) << "iteration " << iter << " " << w << "x" << h;
  }
}

TEST_F(ExpandTest, HostilePicturesAreRejectedWithoutOverrun) {
  Bytes bitmap(40 * 6);
  for (size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = static_cast<uint8_t>(i * 7 / 5 % 200);  // never 0xEE, nor bits of it
  const Bytes good = builder::EncodePicture(bitmap.data(), 80, 6);
  // Every shortened copy runs out of commands: an error, the rest left blank.
  for (size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
    Bytes out(bitmap.size(), 0xEE);
    // A cut inside the four header bytes gives EXPAND_BAD_HEADER. From four bytes on the size is
    // known, so the whole output is overwritten even when no command follows.
    const ExpandStatus s = ExpandGraphic(cut.data(), cut.size(), out.data(), 0, 0, 999999);
    ASSERT_EQ(s, n < 4 ? EXPAND_BAD_HEADER : EXPAND_INPUT_ENDED) << n;
    if (n >= 4) {
      for (uint8_t b : out) ASSERT_NE(b, 0xEE) << n;
    }
  }
  struct Case {
    const char* name;
    Bytes picture;
    ExpandStatus status;
  } cases[] = {
      {"copy on the first row", Picture(16, 2, {0xB1, 0x03}), EXPAND_COPY_ON_FIRST_ROW},
      {"run past the declared size", Picture(16, 1, {0x81, 0x10}), EXPAND_PAST_END},
      {"nibbles past the declared size", Picture(16, 1, {0x8F, 0x0D, 0x90, 0x03, 0x12, 0x34}),
       EXPAND_PAST_END},
      {"count byte missing", Picture(16, 1, {0x81}), EXPAND_INPUT_ENDED},
      {"two-byte count cut", Picture(16, 1, {0xC1, 0x00}), EXPAND_INPUT_ENDED},
  };
  for (const auto& c : cases) {
    Bytes out(16, 0xEE);
    EXPECT_EQ(ExpandGraphic(c.picture.data(), c.picture.size(), out.data(), 0, 0, 999999), c.status)
        << c.name;
  }
}

TEST_F(ExpandTest, OnlyScreenPicturesGoToTheLogicalScreen) {
  // A null destination means the logical screen. Width 319 has the same 160-byte stride as 320 but
  // is still refused.
  const Bytes narrow = Picture(319, 1, {0xC3, 0x01, 0x3F});
  EXPECT_EQ(ExpandGraphic(narrow.data(), narrow.size(), nullptr, 0, 0, 999999), EXPAND_BAD_DESTINATION);
  // A screen picture of 300 rows stops at the end of the screen.
  const Bytes tall = Picture(320, 300, {0xC7, 0xFF, 0xFF, 0xC7, 0xFF, 0xFF});
  // The first run alone is 65536 pixels, more than the 320 * 200 = 64000 of the screen, so the
  // stop falls inside it.
  EXPECT_EQ(ExpandGraphic(tall.data(), tall.size(), nullptr, 0, 0, 999999), EXPAND_OK);
  uint8_t* screen = GetLogicalScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(ref::Get(screen, 160, 319, 199), 7);
}

}  // namespace

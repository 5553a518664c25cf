/*
 * Checks the drawing routines against a plain pixel model in ref, with random cases for breadth
 * and hand-made ones for the edges. A random test copies the destination, lets the model draw into
 * the copy and the real routine into the original, and compares the whole buffers, so a write
 * outside the rectangle fails too. The bitmaps are planar: 16 pixels form a group of 8 bytes, two
 * for each of the four planes, and a stride counts bytes.
 */
#include "display/draw.h"

#include <cstring>
#include <random>
#include <vector>

#include "display_fixture.h"
#include "reference.h"

namespace {

using vyrtest::DisplayTest;

class DrawTest : public DisplayTest {
 protected:
  // The fixed seed gives each test the same sequence on every run, so the iteration number in a
  // failure message is enough to find the case again.
  std::mt19937 rng{20240611};
  int Below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  // Both ends are included; hi must not be below lo, since Below needs a positive count.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

  // A rectangle inside a bitmap of w x h pixels, biased towards narrow ones
  // and group edges.
  ref::Rect RandomRect(int w, int h) {
    ref::Rect r;
    r.x1 = Below(w);
    // A quarter of the rectangles are one pixel wide and a quarter end at a group's last pixel or
    // one past it: from x1 20 that is 31 or 32, held to the bitmap's width.
    switch (Below(4)) {
      case 0: r.x2 = r.x1; break;
      case 1: r.x2 = std::min(w - 1, (r.x1 | 15) + Below(2)); break;
      default: r.x2 = Between(r.x1, w - 1); break;
    }
    r.y1 = Below(h);
    // At most 12 rows, which keeps the many iterations short.
    r.y2 = Between(r.y1, std::min(h - 1, r.y1 + Below(12)));
    return r;
  }

  // The rectangle in the memory form the flag selects, at an odd or even address.
  const void* Store(const ref::Rect& r, bool bytes, bool odd) {
    // The filling makes a read outside the stored rectangle produce a wrong edge instead of a
    // harmless 0.
    std::memset(rectMemory, 0xEE, sizeof rectMemory);
    uint8_t* p = rectMemory + (odd ? 1 : 0);
    // ReadScreenRect takes the form from this global flag, so it must be set together with the
    // bytes.
    d.byteRects = bytes ? 1 : 0;
    const int v[4] = {r.x1, r.x2, r.y1, r.y2};
    for (int i = 0; i < 4; ++i) {
      if (bytes) {
        // One byte is enough because the bitmaps in these tests are at most 96 pixels wide.
        p[i] = static_cast<uint8_t>(v[i]);
      } else {
        p[2 * i] = static_cast<uint8_t>(v[i]);
        p[2 * i + 1] = static_cast<uint8_t>(v[i] >> 8);
      }
    }
    return p;
  }
  // Eight bytes for the word form, one for the odd start, and a few that keep the filling.
  uint8_t rectMemory[12];
};

// Each case fills a single pixel in a single plane and expects exactly one bit. Pixel 8 is the top
// bit of the group's second byte, plane 1 starts two bytes on, and pixel 16 starts the next group
// at byte 8.
TEST_F(DrawTest, PixelAddressesFollowTheLayout) {
  struct Case {
    int x, plane, byte, bit;
  } cases[] = {{0, 0, 0, 7}, {7, 0, 0, 0}, {8, 0, 1, 7}, {15, 0, 1, 0},
               {0, 1, 2, 7}, {15, 1, 3, 0}, {16, 0, 8, 7}, {31, 3, 15, 0}};
  for (const auto& c : cases) {
    uint8_t b[32] = {};
    const ScreenRect r = {static_cast<int16_t>(c.x), static_cast<int16_t>(c.x), 1, 1};
    FillRectangle(b, r, static_cast<uint16_t>(1 << c.plane), 16);
    uint8_t want[32] = {};
    // The rectangle lies in row 1 and the stride is 16, so the bit is expected 16 bytes further
    // on.
    want[16 + c.byte] = static_cast<uint8_t>(1 << c.bit);
    EXPECT_EQ(0, std::memcmp(b, want, 32)) << c.x << " plane " << c.plane;
  }
}

TEST_F(DrawTest, BlitMatchesThePixelModel) {
  for (int iter = 0; iter < 3000; ++iter) {
    const int dw = Between(1, 96), dh = Between(1, 20);
    // The width is rounded up to whole groups: 17 pixels take 16 bytes. Half of the cases add a
    // group that belongs to no pixel and must stay unchanged.
    const int ds = (dw + 15) / 16 * 8 + 8 * Below(2);
    auto dst = ref::Random(rng, static_cast<size_t>(ds * dh));
    const bool bytes = Below(4) == 0;
    const ref::Rect r = RandomRect(dw, dh);
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    const int sx = Below(40), sy = Below(4);
    // The source row must hold the offset as well as the width, or the blit would read into the
    // next row.
    const int ss = (sx + w + 15) / 16 * 8 + 8 * Below(2);
    auto src = ref::Random(rng, static_cast<size_t>(ss * (sy + h)));
    // few colours in the source, so that the transparent one occurs
    if (Below(2))
      for (int y = 0; y < sy + h; ++y)
        for (int x = 0; x < ss * 2; ++x) ref::Set(src.data(), ss, x, y, Below(3));
    // -1 stands for no transparent colour; otherwise it is 0 to 2, the same colours the thinned
    // source uses.
    const int t = Below(3) == 0 ? -1 : Below(16) % 3;
    auto want = dst;
    ref::Blit(src.data(), want.data(), r, sx, sy, ss, ds, t);
    BlitBitmap(src.data(), dst.data(), ReadScreenRect(Store(r, bytes, Below(2))), static_cast<int16_t>(sx),
               static_cast<int16_t>(sy), static_cast<int16_t>(ss), static_cast<int16_t>(ds),
               static_cast<int16_t>(t));
    ASSERT_EQ(dst, want) << "iteration " << iter << " rect " << r.x1 << "-" << r.x2 << ","
                         << r.y1 << "-" << r.y2 << " source " << sx << "," << sy << " t " << t;
  }
}

TEST_F(DrawTest, BlitEdgeCases) {
  // Source x 5 into x1 3 moves the picture two pixels left.
  uint8_t src[8] = {}, dst[8] = {};
  ref::Set(src, 8, 5, 0, 9);
  ref::Set(src, 8, 9, 0, 4);
  const ScreenRect r = {3, 12, 0, 0};
  BlitBitmap(src, dst, r, 5, 0, 8, 8, -1);
  // Pixels 5 and 9 arrive at 3 and 7, so the shift also holds across bytes.
  EXPECT_EQ(ref::Get(dst, 8, 3, 0), 9);
  EXPECT_EQ(ref::Get(dst, 8, 7, 0), 4);
  // An all-colour-0 source with transparent colour 0 changes nothing.
  uint8_t zero[16] = {}, busy[16];
  std::memset(busy, 0x5A, sizeof busy);
  const ScreenRect all = {0, 15, 0, 1};
  BlitBitmap(zero, busy, all, 0, 0, 8, 8, 0);
  for (uint8_t b : busy) EXPECT_EQ(b, 0x5A);
  EXPECT_FALSE(FatalErrorPending());
  // A transparent colour above 15 is reported and nothing is drawn.
  BlitBitmap(zero, busy, all, 0, 0, 8, 8, 16);
  for (uint8_t b : busy) EXPECT_EQ(b, 0x5A);
  // The fatal error was still absent above, so this one comes from colour 16.
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_NE(LastBox().find("0x008c90"), std::string::npos);
}

TEST_F(DrawTest, BlitWithoutDestinationDrawsIntoTheLogicalScreen) {
  uint8_t src[8];
  std::memset(src, 0xFF, sizeof src);
  const ScreenRect r = {16, 31, 199, 199};
  // A null destination selects the logical screen, whose stride is 160 bytes; the rectangle is one
  // full group in row 199.
  BlitBitmap(src, nullptr, r, 0, 0, 8, 160, -1);
  uint8_t* screen = GetLogicalScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(ref::Get(screen, 160, 16, 199), 15);
  EXPECT_EQ(ref::Get(screen, 160, 15, 199), 0);
}

TEST_F(DrawTest, FillMatchesThePixelModel) {
  for (int iter = 0; iter < 3000; ++iter) {
    const int w = Between(1, 96), h = Between(1, 20);
    const int stride = (w + 15) / 16 * 8;
    auto b = ref::Random(rng, static_cast<size_t>(stride * h));
    const ref::Rect r = RandomRect(w, h);
    // Bit 15 asks for the stipple. 0x0230 sets bits outside both that flag and the four colour
    // bits, and the routine must agree with the model there as well.
    const int colour = Below(16) | (Below(2) ? 0x8000 : 0) | (Below(4) == 0 ? 0x0230 : 0);
    auto want = b;
    ref::Fill(want.data(), r, colour, stride);
    FillRectangle(b.data(), ReadScreenRect(Store(r, Below(3) == 0, Below(2))), static_cast<uint16_t>(colour),
                  static_cast<int16_t>(stride));
    ASSERT_EQ(b, want) << "iteration " << iter;
  }
}

// Only pixels whose x + y is odd are painted: 1,10 and 0,11 have the sum 11, while 0,10 and 1,11
// have even sums and stay 0.
TEST_F(DrawTest, StippleStartsFromTheRowParity) {
  uint8_t b[16 * 12] = {};
  const ScreenRect r = {0, 1, 10, 11};
  FillRectangle(b, r, 0x8000 | 4, 16);
  EXPECT_EQ(ref::Get(b, 16, 1, 10), 4);
  EXPECT_EQ(ref::Get(b, 16, 0, 11), 4);
  EXPECT_EQ(ref::Get(b, 16, 0, 10), 0);
  EXPECT_EQ(ref::Get(b, 16, 1, 11), 0);
}

TEST_F(DrawTest, ScaleMatchesThePixelModel) {
  for (int iter = 0; iter < 1500; ++iter) {
    const int sw = Between(1, 150), sh = Between(1, 30);
    // The lower bound keeps each ratio below 64 to 1, which ScaleBitmap refuses: 64 columns shrink
    // to 2 at the least.
    const int dw = Between(sw / 64 + 1, sw), dh = Between(sh / 64 + 1, sh);
    uint8_t map[16];
    // A map entry divided by ten is the new colour, so 0 to 159 covers colours 0 to 15 with every
    // remainder.
    for (auto& m : map) m = static_cast<uint8_t>(Below(160));
    const int ss = (sw + 15) / 16 * 8, ds = (dw + 15) / 16 * 8;
    auto src = ref::Random(rng, static_cast<size_t>(ss * sh));
    auto dst = ref::Random(rng, static_cast<size_t>(ds * dh));
    auto want = dst;
    ref::Scale(src.data(), want.data(), sw, sh, dw, dh, map);
    ASSERT_TRUE(ScaleBitmap(src.data(), dst.data(), static_cast<int16_t>(sw),
                            static_cast<int16_t>(sh), static_cast<int16_t>(dw),
                            static_cast<int16_t>(dh), map));
    ASSERT_EQ(dst, want) << sw << "x" << sh << " to " << dw << "x" << dh;
  }
}

TEST_F(DrawTest, ScaleColumnsAndInPlaceRecolouring) {
  EXPECT_EQ(ref::ScaleSource(2048, 5), 11);  // 32 to 16 columns: column i reads 2i + 1
  // 32 x 1 to 16 x 1 through the identity map: the odd columns.
  uint8_t identity[16];
  for (int k = 0; k < 16; ++k) identity[k] = static_cast<uint8_t>(10 * k);
  uint8_t src[16] = {}, dst[8] = {};
  for (int x = 0; x < 32; ++x) ref::Set(src, 16, x, 0, x % 16);
  ASSERT_TRUE(ScaleBitmap(src, dst, 32, 1, 16, 1, identity));
  // Column 5 reads source column 11 and so has colour 11; column 8 reads 17, which has colour 1.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ref::Get(dst, 8, i, 0), (2 * i + 1) % 16) << i;
  // Equal sizes in one buffer recolour in place.
  uint8_t swap[16];
  // The added 9 must be dropped by the division: colour 3 has the entry 129 and becomes 12.
  for (int k = 0; k < 16; ++k) swap[k] = static_cast<uint8_t>(10 * (15 - k) + 9);
  uint8_t icon[128];
  for (int i = 0; i < 128; ++i) icon[i] = static_cast<uint8_t>(i * 37);
  uint8_t want[128];
  std::memcpy(want, icon, sizeof want);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ref::Set(want, 8, x, y, 15 - ref::Get(want, 8, x, y));
  // Source and destination may be one buffer here because equal sizes put each pixel back where it
  // was read.
  ASSERT_TRUE(ScaleBitmap(icon, icon, 16, 16, 16, 16, swap));
  EXPECT_EQ(0, std::memcmp(icon, want, 128));
}

TEST_F(DrawTest, ScaleRefusesGrowthAndHugeRatiosAndReportsBadMaps) {
  uint8_t src[8 * 64] = {}, dst[8 * 64] = {};
  uint8_t map[16] = {};
  // The three calls fail for a wider target, a height of 0 and a ratio of 64 to 1. They are
  // refused without an error, unlike the map below.
  EXPECT_FALSE(ScaleBitmap(src, dst, 8, 8, 9, 8, map));
  EXPECT_FALSE(ScaleBitmap(src, dst, 8, 8, 8, 0, map));
  EXPECT_FALSE(ScaleBitmap(src, dst, 64, 1, 1, 1, map));
  EXPECT_FALSE(FatalErrorPending());
  // 160 divided by ten is colour 16, one above the highest, and this is reported in a box.
  map[0] = 16 * 10;
  EXPECT_FALSE(ScaleBitmap(src, dst, 8, 8, 8, 8, map));
  EXPECT_NE(LastBox().find("0x0085f8"), std::string::npos);
}

TEST_F(DrawTest, CyclicPatternMatchesThePixelModel) {
  for (int iter = 0; iter < 1500; ++iter) {
    const int dw = Between(1, 96), dh = Between(1, 16);
    const int ds = (dw + 15) / 16 * 8;
    auto dst = ref::Random(rng, static_cast<size_t>(ds * dh));
    const ref::Rect r = RandomRect(dw, dh);
    // Groups are counted by the rectangle's width, not by the groups it touches in the
    // destination: 17 pixels need 2. The mask and the work bitmap hold 8 bytes for each.
    const int groupsARow = (r.x2 - r.x1) / 16 + 1;
    const int groups = groupsARow * (r.y2 - r.y1 + 1);
    const int length = Between(1, 7);
    // Starts up to three times the length test that an index past the pattern's end wraps.
    const int start = Below(3 * length);
    auto pattern = ref::Random(rng, static_cast<size_t>(8 * length));
    auto mask = ref::Random(rng, static_cast<size_t>(8 * groups));
    std::vector<uint8_t> work(static_cast<size_t>(8 * groups));
    static const int kModes[] = {-1, 0x8A, 0x80, 0x8F, 0, 10};
    const int mode = kModes[Below(6)];
    // the source position keeps the rectangle inside the work bitmap
    const int sx = Below(16 * groupsARow - (r.x2 - r.x1));
    auto want = dst;
    ref::Cyclic(pattern.data(), want.data(), mask.data(), r, length, start, ds, mode, sx, 0);
    BlitCyclicPattern(pattern.data(), dst.data(), mask.data(), work.data(),
                      ReadScreenRect(Store(r, Below(3) == 0, Below(2))), static_cast<int16_t>(length),
                      static_cast<int16_t>(start), static_cast<int16_t>(ds),
                      static_cast<int16_t>(mode), static_cast<int16_t>(sx), 0);
    ASSERT_EQ(dst, want) << "iteration " << iter << " mode " << mode;
  }
}

TEST_F(DrawTest, CyclicPatternTakesGroupsFromTheStartIndexAndWraps) {
  uint8_t pattern[24];
  for (int g = 0; g < 3; ++g) std::memset(pattern + 8 * g, g == 0 ? 0 : g == 1 ? 0xFF : 0x0F, 8);
  uint8_t dst[40] = {}, work[40];
  // 80 pixels are five groups; starting at group 2 of 3, the index wraps to 0 twice.
  const ScreenRect r = {0, 79, 0, 0};
  BlitCyclicPattern(pattern, dst, nullptr, work, r, 3, 2, 40, -1, 0, 0);
  const int expected[] = {2, 0, 1, 2, 0};
  for (int g = 0; g < 5; ++g) EXPECT_EQ(0, std::memcmp(dst + 8 * g, pattern + 8 * expected[g], 8)) << g;
  // An empty pattern, a masked mode without mask and a bad mode draw nothing.
  std::memset(dst, 0x33, sizeof dst);
  BlitCyclicPattern(pattern, dst, nullptr, work, r, 0, 0, 40, -1, 0, 0);
  BlitCyclicPattern(pattern, dst, nullptr, work, r, 3, 0, 40, 10, 0, 0);
  // The length 0 and mode 10 without its mask both leave the destination alone and raise no error;
  // only the unknown mode 5 is reported.
  for (uint8_t b : dst) EXPECT_EQ(b, 0x33);
  EXPECT_FALSE(FatalErrorPending());
  BlitCyclicPattern(pattern, dst, nullptr, work, r, 3, 0, 40, 5, 0, 0);
  EXPECT_NE(LastBox().find("0x008d9a"), std::string::npos);
}

// A font whose glyph of code c in row r is a hash of both, bits 5-7 included.
class TextTest : public DrawTest {
 protected:
  // The font comes from the pool, so it is allocated after the base SetUp; the fixture's TearDown
  // frees it. Its 768 bytes are six rows of 128 codes.
  void SetUp() override {
    DrawTest::SetUp();
    d.font = static_cast<uint8_t*>(AllocateMemory(768));
    for (int i = 0; i < 768; ++i) d.font[i] = static_cast<uint8_t>(rng());
    vyrtest::LoadStandardTextMasks();
  }
};

// A cell across two groups is masked by the tables' masks: masks that keep
// every pixel leave the background of a blank glyph unpainted there.
TEST_F(TextTest, StraddlingCellsUseTheLoadedMasks) {
  // With a blank glyph only the background is painted, so the pixels show exactly what the masks
  // cover.
  std::memset(d.font, 0, 768);
  uint8_t b[16 * 8] = {};
  // The cell covers pixels 12 to 16, with its last pixel in the second group. Rows run from y - 4
  // to y + 1, so y 4 puts the first row at 0.
  DrawText(b, 16, 12, 4, 0, 15, "A", 999, 0);
  EXPECT_EQ(ref::Get(b, 16, 12, 0), 15);
  EXPECT_EQ(ref::Get(b, 16, 16, 0), 15);
  EXPECT_EQ(ref::Get(b, 16, 17, 0), 0);
  EXPECT_EQ(ref::Get(b, 16, 11, 0), 0);
  std::memset(d.tablesItem562.textMasks, 0xFF, sizeof d.tablesItem562.textMasks);
  uint8_t c[16 * 8] = {};
  DrawText(c, 16, 12, 4, 0, 15, "A", 999, 0);
  for (int px = 0; px < 32; ++px) EXPECT_EQ(ref::Get(c, 16, px, 0), 0) << px;
}

TEST_F(TextTest, TextMatchesThePixelModel) {
  for (int iter = 0; iter < 2000; ++iter) {
    const int w = 160, h = 12;
    const int stride = 80;
    auto b = ref::Random(rng, static_cast<size_t>(stride * h));
    char text[12];
    const int len = Below(11);
    // Zero is left out because it ends the text; bytes above 127 are included, so codes past the
    // font's 128 are tried.
    for (int i = 0; i < len; ++i) text[i] = static_cast<char>(Between(1, 255));
    text[len] = 0;
    // Ten characters of six pixels each fit to the right of x. The lowest y, 0, cuts off four
    // rows, and the highest, 10, ends in the last row.
    const int x = Below(w - 6 * 10 - 4), y = Between(0, h - 2);
    const int fg = Below(16), bg = Below(16), max = Below(4) == 0 ? Below(5) : 999;
    auto want = b;
    ref::Text(want.data(), stride, x, y, fg, bg, text, max, d.font);
    DrawText(b.data(), stride, static_cast<int16_t>(x), static_cast<int16_t>(y),
             static_cast<int16_t>(fg), static_cast<int16_t>(bg), text, static_cast<int16_t>(max), 1);
    ASSERT_EQ(b, want) << "iteration " << iter << " x " << x << " y " << y << " text length " << len;
  }
}

TEST_F(TextTest, KerningBitsStayInTheCellsGroup) {
  std::memset(d.font, 0, 768);
  // 0x3F sets the five bits of the cell and bit 5, which belongs to the pixel to its left.
  for (int r = 0; r < 6; ++r) d.font[r * 128 + 'A'] = 0x3F;
  for (int x : {3, 0}) {
    uint8_t b[16 * 8] = {};
    DrawText(b, 16, static_cast<int16_t>(x), 4, 5, 0, "A", 999, 0);
    for (int px = 0; px < 16; ++px) {
      // At x 3 the extra bit paints pixel 2. At x 0 it would fall into the group before the cell,
      // so it is dropped.
      const bool painted = (px >= x && px <= x + 4) || (x == 3 && px == 2);
      EXPECT_EQ(ref::Get(b, 16, px, 0), painted ? 5 : 0) << "x " << x << " pixel " << px;
    }
  }
}

TEST_F(TextTest, LimitsColoursAndRowsAboveTheBitmap) {
  uint8_t b[80 * 6];
  std::memset(b, 0x11, sizeof b);
  DrawText(b, 80, 0, 1, 1, 2, "", 999, 0);
  DrawText(b, 80, 0, 1, 1, 2, "ABC", 0, 0);
  // Neither the empty text nor the limit 0 paints even a background.
  for (uint8_t v : b) EXPECT_EQ(v, 0x11);
  // At y 1 the glyph rows are -3 to 2: the three above the bitmap are left out.
  std::vector<uint8_t> want(b, b + sizeof b);
  ref::Text(want.data(), 80, 0, 1, 1, 2, "AB", 999, d.font);
  // The limit 2 must stop "ABC" after two characters, which gives the same picture as the
  // unlimited "AB" above.
  DrawText(b, 80, 0, 1, 1, 2, "ABC", 2, 0);
  EXPECT_EQ(std::vector<uint8_t>(b, b + sizeof b), want);
  // The last glyph row is 2, so everything from row 3 down keeps its filling.
  for (int i = 3 * 80; i < 6 * 80; ++i) EXPECT_EQ(b[i], 0x11) << i;
  EXPECT_FALSE(FatalErrorPending());
  // Colour 16 is above the highest of the 16 colours and is reported.
  DrawText(b, 80, 0, 4, 16, 2, "A", 999, 0);
  EXPECT_NE(LastBox().find("0x001756"), std::string::npos);
}

}  // namespace

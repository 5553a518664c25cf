// The word-at-a-time primitives and expander against their first, slow forms
// (slow_forms.cpp): the same bytes, statuses and reports on random pictures,
// rectangles, colours and alignments.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "builder/picture_encoder.h"
#include "display/draw.h"
#include "display/expand.h"
#include "display/viewport.h"
#include "display_fixture.h"
#include "reference.h"
#include "slow_forms.h"

namespace {

using vyrtest::DisplayTest;
using Bytes = std::vector<uint8_t>;

class FastFormsTest : public DisplayTest {
 protected:
  std::mt19937 rng{1717};
  int Below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

  // A bitmap of a few colours in stretches, so that a transparent colour
  // covers whole groups, parts of groups and single pixels.
  Bytes Patchy(int stride, int h) {
    Bytes b(static_cast<size_t>(stride * h));
    const int colours = Between(1, 4);
    int c = Below(16);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < stride * 2; ++x) {
        if (Below(Between(1, 24)) == 0) c = Below(colours) * 5 % 16;
        ref::Set(b.data(), stride, x, y, c);
      }
    return b;
  }

  // A rectangle inside w x h, biased towards single groups, group edges and
  // whole rows.
  ref::Rect RandomRect(int w, int h) {
    ref::Rect r;
    switch (Below(5)) {
      case 0: r.x1 = 16 * Below((w + 15) / 16); r.x2 = std::min(w - 1, r.x1 + 16 * Between(1, 8) - 1); break;
      case 1: r.x1 = Below(w); r.x2 = std::min(w - 1, (r.x1 | 15) + Below(3)); break;
      case 2: r.x1 = 0; r.x2 = w - 1; break;
      default: r.x1 = Below(w); r.x2 = Between(r.x1, w - 1); break;
    }
    r.y1 = Below(h);
    r.y2 = Between(r.y1, std::min(h - 1, r.y1 + Below(6)));
    return r;
  }

  static ScreenRect Screen(const ref::Rect& r) {
    return {static_cast<int16_t>(r.x1), static_cast<int16_t>(r.x2), static_cast<int16_t>(r.y1),
            static_cast<int16_t>(r.y2)};
  }
};

TEST_F(FastFormsTest, BlitInAndOutOfPhase) {
  d.byteRects = 0;
  for (int iter = 0; iter < 4000; ++iter) {
    const int dw = Between(1, 300), dh = Between(1, 8);
    const int ds = (dw + 15) / 16 * 8;
    const ref::Rect r = RandomRect(dw, dh);
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    // In phase about half the time: the source pixel under x1 at x1's place
    // in its group.
    const int sw = w + Below(40) + 16;
    const int ss = (sw + 15) / 16 * 8;
    int sx = Below(sw - w + 1);
    if (Below(2) == 0) sx = std::max(0, std::min(sw - w, (sx & ~15) + (r.x1 & 15)));
    const int sy = Below(3);
    const Bytes src = Patchy(ss, sy + h);
    const Bytes dst = ref::Random(rng, static_cast<size_t>(ds * dh));
    const int16_t t = static_cast<int16_t>(Below(4) == 0 ? -1 : Below(16));
    const ScreenRect rect = Screen(r);
    Bytes fast = dst, want = dst;
    BlitBitmap(src.data(), fast.data(), rect, static_cast<int16_t>(sx), static_cast<int16_t>(sy),
               static_cast<int16_t>(ss), static_cast<int16_t>(ds), t);
    slow::BlitBitmap(src.data(), want.data(), rect, static_cast<int16_t>(sx), static_cast<int16_t>(sy),
                     static_cast<int16_t>(ss), static_cast<int16_t>(ds), t);
    ASSERT_EQ(fast, want) << "iteration " << iter << ": x " << r.x1 << "-" << r.x2 << " from " << sx
                          << " transparent " << t;
  }
}

// A blit within one bitmap, its source rows overlapping the rows it writes:
// each source group is read before the destination groups after it are
// written, as in the slow form.
// Mirroring puts each row's pixel x at width - 1 - x, for odd and even
// numbers of groups (the middle group of an odd row mirrors in place).
TEST_F(FastFormsTest, MirrorReversesEveryRow) {
  for (int groups : {1, 2, 3, 14}) {
    const int stride = groups * 8, h = 5, w = groups * 16;
    const Bytes before = Patchy(stride, h);
    Bytes after = before;
    MirrorBitmap(after.data(), stride, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(ref::Get(after.data(), stride, x, y), ref::Get(before.data(), stride, w - 1 - x, y))
            << groups << " groups, x " << x << " y " << y;
  }
}

TEST_F(FastFormsTest, BlitWithinOneBitmap) {
  d.byteRects = 0;
  for (int iter = 0; iter < 2000; ++iter) {
    const int w = Between(17, 300), h = Between(2, 10);
    const int stride = (w + 15) / 16 * 8;
    const ref::Rect r = RandomRect(w, h);
    const int rw = r.x2 - r.x1 + 1, rh = r.y2 - r.y1 + 1;
    const int sx = Below(w - rw + 1), sy = Below(h - rh + 1);
    const int16_t t = static_cast<int16_t>(Below(3) == 0 ? -1 : Below(16));
    const ScreenRect rect = Screen(r);
    const Bytes b = Patchy(stride, h);
    Bytes fast = b, want = b;
    BlitBitmap(fast.data(), fast.data(), rect, static_cast<int16_t>(sx), static_cast<int16_t>(sy),
               static_cast<int16_t>(stride), static_cast<int16_t>(stride), t);
    slow::BlitBitmap(want.data(), want.data(), rect, static_cast<int16_t>(sx), static_cast<int16_t>(sy),
                     static_cast<int16_t>(stride), static_cast<int16_t>(stride), t);
    ASSERT_EQ(fast, want) << "iteration " << iter << ": x " << r.x1 << "-" << r.x2 << " from " << sx << ", " << sy;
  }
}

TEST_F(FastFormsTest, FillWithAndWithoutStipple) {
  d.byteRects = 0;
  for (int iter = 0; iter < 3000; ++iter) {
    const int w = Between(1, 300), h = Between(1, 8);
    const int stride = (w + 15) / 16 * 8;
    const ScreenRect rect = Screen(RandomRect(w, h));
    const uint16_t colour = static_cast<uint16_t>(Below(16) | (Below(2) ? 0x8000 : 0) | (Below(4) == 0 ? 0x0370 : 0));
    const Bytes b = ref::Random(rng, static_cast<size_t>(stride * h));
    Bytes fast = b, want = b;
    FillRectangle(fast.data(), rect, colour, static_cast<int16_t>(stride));
    slow::FillRectangle(want.data(), rect, colour, static_cast<int16_t>(stride));
    ASSERT_EQ(fast, want) << "iteration " << iter << " colour " << colour;
  }
}

// Bad map entries stop the scaling where the first pixel of their colour is
// met (a fatal report), with the same groups already drawn.
TEST_F(FastFormsTest, ScaleWithGoodAndBadColourMaps) {
  for (int iter = 0; iter < 2000; ++iter) {
    const int sw = Between(1, 260), sh = Between(1, 20);
    const int dw = Between(sw / 64 + 1, sw), dh = Between(sh / 64 + 1, sh);
    uint8_t map[16];
    for (auto& m : map) m = static_cast<uint8_t>(Below(160));
    const bool bad = Below(6) == 0;
    if (bad) map[Below(16)] = static_cast<uint8_t>(Between(160, 255));
    const int ss = (sw + 15) / 16 * 8, ds = (dw + 15) / 16 * 8;
    const Bytes src = Below(2) ? ref::Random(rng, static_cast<size_t>(ss * sh)) : Patchy(ss, sh);
    const Bytes dst = ref::Random(rng, static_cast<size_t>(ds * dh));
    Bytes fast = dst, want = dst;
    const bool gotFast = ScaleBitmap(src.data(), fast.data(), static_cast<int16_t>(sw), static_cast<int16_t>(sh),
                                     static_cast<int16_t>(dw), static_cast<int16_t>(dh), map);
    if (!gotFast) {
      EXPECT_TRUE(FatalErrorPending());
    }
    const bool gotSlow = slow::ScaleBitmap(src.data(), want.data(), static_cast<int16_t>(sw), static_cast<int16_t>(sh),
                                           static_cast<int16_t>(dw), static_cast<int16_t>(dh), map);
    ASSERT_EQ(gotFast, gotSlow) << iter;
    ASSERT_EQ(fast, want) << "iteration " << iter << ": " << sw << "x" << sh << " to " << dw << "x" << dh;
  }
}

// Encoded pictures, whole, cut short, damaged, and expanded under limits that
// end inside commands: every status and every output byte alike.
TEST_F(FastFormsTest, ExpandGoodAndDamagedPicturesUnderAnyLimit) {
  for (int iter = 0; iter < 3000; ++iter) {
    const int w = Between(1, iter < 100 ? 400 : 70), h = Between(1, iter < 100 ? 40 : 8);
    const int stride = (w + 15) / 16 * 8;
    Bytes bitmap = Below(3) ? Patchy(stride, h) : ref::Random(rng, static_cast<size_t>(stride * h));
    for (int y = 1; y < h; ++y)  // repeated rows, for the row copies
      if (Below(3) == 0) std::memcpy(&bitmap[static_cast<size_t>(y * stride)], &bitmap[static_cast<size_t>((y - 1) * stride)], static_cast<size_t>(stride));
    builder::EncoderOptions options;
    options.useRowCopies = Below(4) != 0;
    options.useRuns = Below(4) != 0;
    Bytes picture = builder::EncodePicture(bitmap.data(), w, h, options);
    switch (Below(5)) {
      case 0: picture.resize(4 + static_cast<size_t>(Below(static_cast<int>(picture.size()) - 3))); break;
      case 1:
        for (int k = Between(1, 4); k > 0; --k) picture[4 + static_cast<size_t>(Below(static_cast<int>(picture.size()) - 4))] = static_cast<uint8_t>(rng());
        break;
      default: break;
    }
    const int total = stride * h;
    const int32_t maximum = Below(3) == 0 ? Between(0, total + 20) : 999999;
    const Bytes before(static_cast<size_t>(total) + 16, 0xA5);
    Bytes fast = before, want = before;
    const ExpandStatus a = ExpandGraphic(picture.data(), picture.size(), fast.data(), 0, 0, maximum);
    const ExpandStatus b = slow::ExpandGraphic(picture.data(), picture.size(), want.data(), 0, 0, maximum);
    ASSERT_EQ(a, b) << "iteration " << iter;
    ASSERT_EQ(fast, want) << "iteration " << iter << " " << w << "x" << h << " limit " << maximum;
  }
}

// Command streams of random bytes: mostly errors, from every command form.
TEST_F(FastFormsTest, ExpandRandomCommandStreams) {
  for (int iter = 0; iter < 3000; ++iter) {
    const int w = Between(1, 64), h = Between(1, 6);
    Bytes picture(4 + static_cast<size_t>(Below(80)));
    for (auto& v : picture) v = static_cast<uint8_t>(rng());
    picture[0] = static_cast<uint8_t>(w >> 8);
    picture[1] = static_cast<uint8_t>(w);
    picture[2] = 0;
    picture[3] = static_cast<uint8_t>(h);
    const int total = (w + 15) / 16 * 8 * h;
    Bytes fast(static_cast<size_t>(total) + 16, 0x5A), want = fast;
    const ExpandStatus a = ExpandGraphic(picture.data(), picture.size(), fast.data(), 0, 0, 999999);
    const ExpandStatus b = slow::ExpandGraphic(picture.data(), picture.size(), want.data(), 0, 0, 999999);
    ASSERT_EQ(a, b) << "iteration " << iter;
    ASSERT_EQ(fast, want) << "iteration " << iter;
  }
}

}  // namespace

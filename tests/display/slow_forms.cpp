// The drawing primitives and the picture expander as they were first built,
// pixel by pixel and group by group with every check inside the loops. The
// word-at-a-time forms in src/display must give exactly their results, bytes,
// statuses and reports alike; the tests compare them on random input and the
// benchmarks time them side by side.
#include "slow_forms.h"

#include <cstring>

#include "common/game_record.h"
#include "display/draw.h"
#include "display/planar.h"
#include "frame/helpers.h"
#include "frame/messages.h"

namespace slow {

namespace {

// Draws on bitmaps whose rows are made of 16-pixel groups, each held as four 16-bit plane words in
// eight bytes, with bit 15 as the leftmost pixel. Blitting and filling build a keep mask for each
// group, where a set bit leaves the destination pixel as it was, so partial groups at the
// rectangle's edges need no pixel loop. Scaling picks one source pixel for each destination pixel
// and gathers the results into groups. The picture expander decodes a byte stream and hands
// pixels, runs and copies to ExpandOutput, which holds the one unfinished group and checks the
// output limit.
struct Group {
  uint16_t w[4];
};

inline Group LoadGroup(const uint8_t* p) {
  return {{LoadPlane(p), LoadPlane(p + 2), LoadPlane(p + 4), LoadPlane(p + 6)}};
}

inline void StoreGroup(uint8_t* p, const Group& g) {
  for (int i = 0; i < 4; ++i) StorePlane(p + 2 * i, g.w[i]);
}

// (destination AND keep) OR (source AND NOT keep), plane by plane.
inline void MergeGroup(uint8_t* p, const Group& s, uint16_t keep) {
  // With nothing to keep, the group is stored without reading the destination, with the same
  // result as the merge below.
  if (keep == 0) {
    StoreGroup(p, s);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    uint8_t* q = p + 2 * i;
    StorePlane(q, static_cast<uint16_t>((LoadPlane(q) & keep) | (s.w[i] & ~keep)));
  }
}

inline uint16_t PlanePattern(int colour, int plane) { return (colour >> plane) & 1 ? 0xFFFF : 0; }

// The plane pattern of each colour: 0xFFFF in the planes of its bits.
struct ColourPattern {
  uint16_t w[4];
};
// Usable at compile time, so kPatterns is a constant table. Colour 5 gives 0xFFFF, 0, 0xFFFF, 0,
// lowest plane first.
constexpr ColourPattern MakePattern(int c) {
  return {{static_cast<uint16_t>(c & 1 ? 0xFFFF : 0), static_cast<uint16_t>(c & 2 ? 0xFFFF : 0),
           static_cast<uint16_t>(c & 4 ? 0xFFFF : 0), static_cast<uint16_t>(c & 8 ? 0xFFFF : 0)}};
}
constexpr ColourPattern kPatterns[16] = {
    MakePattern(0),  MakePattern(1),  MakePattern(2),  MakePattern(3),
    MakePattern(4),  MakePattern(5),  MakePattern(6),  MakePattern(7),
    MakePattern(8),  MakePattern(9),  MakePattern(10), MakePattern(11),
    MakePattern(12), MakePattern(13), MakePattern(14), MakePattern(15)};

// Pixels k to 15 of a group, and pixels 0 to k.
constexpr uint16_t FromMask(int k) { return static_cast<uint16_t>(0xFFFF >> k); }
// The shift is done in int and the cast drops what goes past bit 15. Anded with FromMask it
// selects a span: pixels 4 to 6 are 0x0FFF & 0xFE00 = 0x0E00.
constexpr uint16_t ToMask(int k) { return static_cast<uint16_t>(0xFFFF << (15 - k)); }

// The output: the current group is built in w[] and stored when it is full.
struct ExpandOutput {
  uint8_t* base;
  int64_t limitGroups;    // groups that may be written
  int64_t group = 0;      // the current group
  int32_t strideGroups;   // groups a row
  int k = 0;              // the next pixel of the current group
  uint16_t w[4] = {};
  bool spill = false;     // pixels were left over when the output was full

  bool Full() const { return group >= limitGroups; }

  // Does not test the limit itself: each caller has made sure that the current group may be
  // written. Clearing w[] is what lets the next group be built with OR alone.
  void Flush() {
    uint8_t* p = base + group * 8;
    for (int i = 0; i < 4; ++i) StorePlane(p + 2 * i, w[i]);
    w[0] = w[1] = w[2] = w[3] = 0;
    k = 0;
    ++group;
  }

  void Pixel(int c) {
    if (Full()) {
      spill = true;
      return;
    }
    const uint16_t bit = static_cast<uint16_t>(0x8000 >> k);
    for (int p = 0; p < 4; ++p)
      if ((c >> p) & 1) w[p] |= bit;
    if (++k == 16) Flush();
  }

  // Fills up the current group, then stores whole groups directly, then starts a new one with the
  // rest. From k = 10 a run of 40 takes 6 pixels, two whole groups and 2 more, which leaves k = 2.
  void Run(int c, int64_t count) {
    const ColourPattern& pat = kPatterns[c];
    while (count > 0) {
      if (Full()) {
        spill = true;
        return;
      }
      if (k == 0 && count >= 16) {
        int64_t whole = count / 16;
        // Clipped to the room left. What remains of count then meets Full() on the next pass and
        // sets spill.
        if (whole > limitGroups - group) whole = limitGroups - group;
        uint8_t* p = base + group * 8;
        for (int64_t g = 0; g < whole; ++g, p += 8)
          for (int i = 0; i < 4; ++i) StorePlane(p + 2 * i, pat.w[i]);
        group += whole;
        count -= whole * 16;
        continue;
      }
      const int take = count < 16 - k ? static_cast<int>(count) : 16 - k;
      const uint16_t mask = static_cast<uint16_t>(FromMask(k) & ToMask(k + take - 1));
      for (int i = 0; i < 4; ++i) w[i] |= pat.w[i] & mask;
      k += take;
      count -= take;
      if (k == 16) Flush();
    }
  }

  // The same pixel positions one row earlier; the caller checks that there is one.
  void CopyAbove(int64_t count) {
    // A later pass can read groups that an earlier pass of this same copy wrote, when the copy is
    // longer than a row.
    while (count > 0) {
      if (Full()) {
        spill = true;
        return;
      }
      // Worked out again on each pass because group moves on. With a stride of 160 bytes, 20
      // groups, group 25 is copied from group 5, which is already stored.
      const uint8_t* above = base + (group - strideGroups) * 8;
      if (k == 0 && count >= 16) {
        std::memcpy(base + group * 8, above, 8);
        ++group;
        count -= 16;
        continue;
      }
      const int take = count < 16 - k ? static_cast<int>(count) : 16 - k;
      const uint16_t mask = static_cast<uint16_t>(FromMask(k) & ToMask(k + take - 1));
      for (int i = 0; i < 4; ++i) w[i] |= LoadPlane(above + 2 * i) & mask;
      k += take;
      count -= take;
      if (k == 16) Flush();
    }
  }
};

}  // namespace

// Each destination group is put together from one or two neighbouring source groups, shifted into
// place, then merged under a keep mask. The rectangle's right and bottom edges are inclusive, and
// a negative transparent colour means that all source pixels are drawn.
void BlitBitmap(const uint8_t* source, uint8_t* destination, ScreenRect rect, int16_t sourceX,
                int16_t sourceY, int16_t sourceStride, int16_t destinationStride,
                int16_t transparent) {
  if (transparent > 15) {
    ReportUnusedCode(0x8C90);
    return;
  }
  if (!destination) {
    destination = GetLogicalScreen();
    if (!destination) return;
  }
  const ScreenRect r = rect;
  if (r.x2 < r.x1 || r.y2 < r.y1) return;
  const bool masked = transparent >= 0;
  uint16_t t[4] = {};
  if (masked)
    for (int p = 0; p < 4; ++p) t[p] = PlanePattern(transparent, p);

  const int g1 = r.x1 >> 4, g2 = r.x2 >> 4;
  // Pixels left of x1 in the first group and right of x2 in the last are protected. The index on
  // the right reaches 16 when x2 is the last pixel of its group.
  const uint16_t leftKeep = kLeftKeep[r.x1 & 15];
  const uint16_t rightKeep = static_cast<uint16_t>(~kLeftKeep[(r.x2 & 15) + 1]);
  // Source groups that hold pixels of the rectangle; others are never read.
  const int sg1 = sourceX >> 4;
  const int sg2 = (sourceX + r.x2 - r.x1) >> 4;
  // The source pixel under the first pixel of destination group g1.
  const int base = sourceX - r.x1 + 16 * g1;
  // With sourceX = 3 and x1 = 21, g1 is 1 and base is -2, so q0 is -1 and shift is 14. Source
  // pixel 0 then lands on destination pixel 18, and source pixel 3 on 21 as asked.
  const int q0 = base >> 4;  // arithmetic shift: floor
  const int shift = base & 15;

  for (int y = r.y1; y <= r.y2; ++y) {
    const uint8_t* srow = source + static_cast<int32_t>(sourceY + y - r.y1) * sourceStride;
    uint8_t* drow = destination + static_cast<int32_t>(y) * destinationStride;
    auto load = [&](int q) -> Group {
      // Groups outside the rectangle's source span read as zero. Their pixels can only fall
      // outside the rectangle, where the edge masks keep the destination.
      if (q < sg1 || q > sg2) return Group{};
      return LoadGroup(srow + q * 8);
    };
    Group cur = load(q0);
    for (int g = g1, q = q0; g <= g2; ++g, ++q) {
      Group s;
      // Aligned groups need one load each. Otherwise cur carries the right-hand group over to the
      // next step, so that no source group is loaded twice in a row.
      if (shift == 0) {
        s = g == g1 ? cur : load(q);
      } else {
        const Group next = load(q + 1);
        for (int p = 0; p < 4; ++p)
          s.w[p] = static_cast<uint16_t>(cur.w[p] << shift | next.w[p] >> (16 - shift));
        cur = next;
      }
      uint16_t keep = 0;
      // Both edge masks apply when the rectangle lies within a single group.
      if (g == g1) keep |= leftKeep;
      if (g == g2) keep |= rightKeep;
      // A bit comes out set where all four planes equal the transparent colour's, so exactly those
      // pixels keep the destination.
      if (masked)
        keep |= static_cast<uint16_t>(~(s.w[0] ^ t[0]) & ~(s.w[1] ^ t[1]) & ~(s.w[2] ^ t[2]) &
                                      ~(s.w[3] ^ t[3]));
      MergeGroup(drow + g * 8, s, keep);
    }
  }
}

// The low four bits of colour give the colour and bit 15 asks for a stipple, which paints every
// other pixel and leaves the rest as they were.
void FillRectangle(uint8_t* bitmap, ScreenRect rect, uint16_t colour, int16_t stride) {
  const ScreenRect r = rect;
  if (r.x2 < r.x1 || r.y2 < r.y1) return;
  const int c = colour & 15;
  const int g1 = r.x1 >> 4, g2 = r.x2 >> 4;
  const uint16_t leftKeep = kLeftKeep[r.x1 & 15];
  const uint16_t rightKeep = static_cast<uint16_t>(~kLeftKeep[(r.x2 & 15) + 1]);
  const bool stipple = colour & 0x8000;
  // On even rows 0xAAAA keeps the even pixels, on odd rows 0x5555 keeps the odd ones, so a pixel
  // is painted when x + y is odd. The pattern depends on the position in the bitmap and not on the
  // rectangle's corner, so adjoining fills line up.
  uint16_t stippleKeep = stipple ? ((r.y1 & 1) ? 0x5555 : 0xAAAA) : 0;
  uint16_t pattern[4];
  for (int p = 0; p < 4; ++p) pattern[p] = PlanePattern(c, p);
  for (int y = r.y1; y <= r.y2; ++y) {
    uint8_t* row = bitmap + static_cast<int32_t>(y) * stride;
    for (int g = g1; g <= g2; ++g) {
      uint16_t keep = stippleKeep;
      if (g == g1) keep |= leftKeep;
      if (g == g2) keep |= rightKeep;
      uint8_t* q = row + g * 8;
      for (int p = 0; p < 4; ++p, q += 2)
        StorePlane(q, static_cast<uint16_t>((LoadPlane(q) & keep) | (pattern[p] & ~keep)));
    }
    if (stipple) stippleKeep = static_cast<uint16_t>(~stippleKeep);
  }
}

bool ScaleBitmap(const uint8_t* source, uint8_t* destination, int16_t sourceWidth,
                 int16_t sourceHeight, int16_t destinationWidth, int16_t destinationHeight,
                 const uint8_t* colourMap) {
  const int32_t sw = sourceWidth, sh = sourceHeight;
  const int32_t dw = destinationWidth, dh = destinationHeight;
  // Enlarging is refused, and so is shrinking by 64 or more, which keeps the 1024ths below within
  // 16 bits.
  if (dw <= 0 || dh <= 0 || dw > sw || dh > sh || sw >= 64 * dw || sh >= 64 * dh) return false;
  const uint64_t hx = static_cast<uint64_t>(1024 * sw / dw) & 0xFFFF;
  const uint64_t hy = static_cast<uint64_t>(1024 * sh / dh) & 0xFFFF;
  const int32_t sstride = PlanarStride(sw), dstride = PlanarStride(dw);
  int8_t mapped[16];  // the colour each source colour becomes, -1 when the entry is bad
  for (int k = 0; k < 16; ++k) {
    const int v = colourMap[k] / 10;
    mapped[k] = static_cast<int8_t>(v >= 0 && v <= 15 ? v : -1);
  }
  // 16.16 fixed point: the middle of the destination row plus just under a half. From 4 rows to 2,
  // hy is 2048 and rows 1 and 3 are taken; at equal sizes each row maps to itself. Starting at
  // 32768 would instead begin an unscaled copy at row 1. As hy is at least 1024, the last row
  // taken stays below sh.
  uint64_t rowAcc = 32767 + 32 * hy;
  for (int32_t j = 0; j < dh; ++j, rowAcc += 64 * hy) {
    const uint8_t* srow = source + static_cast<int64_t>(rowAcc >> 16) * sstride;
    uint8_t* drow = destination + static_cast<int64_t>(j) * dstride;
    int32_t loaded = -1;
    Group s{};
    Group o{};
    int k = 0;
    uint8_t* out = drow;
    uint64_t colAcc = 32767 + 32 * hx;
    for (int32_t i = 0; i < dw; ++i, colAcc += 64 * hx) {
      const int32_t sc = static_cast<int32_t>(colAcc >> 16);
      // sc does not decrease along a row, so a group is loaded again only when the column leaves
      // it.
      if ((sc >> 4) != loaded) {
        loaded = sc >> 4;
        s = LoadGroup(srow + loaded * 8);
      }
      const int bit = 15 - (sc & 15);
      const int colour = ((s.w[0] >> bit) & 1) | ((s.w[1] >> bit) & 1) << 1 |
                         ((s.w[2] >> bit) & 1) << 2 | ((s.w[3] >> bit) & 1) << 3;
      const int m = mapped[colour];
      // A bad map entry matters only when a pixel uses it. The groups stored before that stay in
      // the destination.
      if (m < 0) {
        ReportUnusedCode(0x85F8);
        return false;
      }
      const uint16_t b = static_cast<uint16_t>(0x8000 >> k);
      for (int p = 0; p < 4; ++p)
        if ((m >> p) & 1) o.w[p] |= b;
      // The last group of a row is stored even when partly filled, its unused pixels as colour 0.
      // A width of 20 stores 16 pixels, then 4 and 12 zeros.
      if (++k == 16 || i == dw - 1) {
        StoreGroup(out, o);
        out += 8;
        o = Group{};
        k = 0;
      }
    }
  }
  return true;
}

// The two unnamed arguments are not used: expansion begins at the start of destination. A maximum
// of zero or less writes nothing and still answers EXPAND_OK, provided the header and destination
// pass.
ExpandStatus ExpandGraphic(const uint8_t* picture, size_t pictureBytes, uint8_t* destination,
                           int16_t, int16_t, int32_t maximum) {
  if (!picture || pictureBytes < 4) return EXPAND_BAD_HEADER;
  const int32_t width = picture[0] << 8 | picture[1];
  const int64_t total = ::ExpandedPictureBytes(picture, pictureBytes);
  if (!destination) {
    if (width != kScreenWidth) return EXPAND_BAD_DESTINATION;
    destination = GetLogicalScreen();
    if (!destination) return EXPAND_BAD_DESTINATION;
    if (maximum > kScreenBytes) maximum = kScreenBytes;
  }
  int64_t limit = maximum > 0 ? maximum : 0;
  if (limit > total) limit = total;
  // Output is written in whole groups of eight bytes, so a limit between two groups is rounded
  // down.
  limit &= ~int64_t{7};
  if (limit == 0) return EXPAND_OK;
  // When the caller's maximum cuts the picture short, pixels left over are expected and are not
  // reported as an error.
  const bool wholePicture = limit == total;

  ExpandOutput out;
  out.base = destination;
  out.limitGroups = limit / 8;
  out.strideGroups = PlanarStride(width) / 8;

  ExpandStatus status = EXPAND_OK;
  size_t i = 4;
  while (!out.Full()) {
    if (i >= pictureBytes) {
      status = EXPAND_INPUT_ENDED;
      break;
    }
    const int f = picture[i++];
    const int c = f & 0x0F;
    if (f < 0x10) {
      out.Pixel(f);
      continue;
    }
    if (f < 0x80) {
      // The high digit gives 2 to 8 pixels: 0x35 is 4 pixels of colour 5.
      out.Run(c, (f >> 4) + 1);
      continue;
    }
    int64_t count;
    if (f & 0x40) {
      // i is never beyond pictureBytes here, so the unsigned subtraction cannot wrap.
      if (pictureBytes - i < 2) {
        status = EXPAND_INPUT_ENDED;
        break;
      }
      count = (picture[i] << 8 | picture[i + 1]) + 1;
      i += 2;
    } else {
      if (i >= pictureBytes) {
        status = EXPAND_INPUT_ENDED;
        break;
      }
      count = picture[i++] + 1;
    }
    if (!(f & 0x10)) {
      out.Run(c, count);
    } else if (f & 0x20) {
      // Testing the start is enough, since the copy only moves forward and so keeps a full row
      // above it.
      if (out.group < out.strideGroups) {
        status = EXPAND_COPY_ON_FIRST_ROW;
        break;
      }
      out.CopyAbove(count);
      out.Pixel(c);
    } else {
      // An odd count takes its first pixel from the code itself, so the rest fill whole bytes.
      // 0x97 0x02 0x12 has a count of 3 and gives colours 7, 1 and 2.
      if (count & 1) out.Pixel(c);
      for (int64_t pair = count / 2; pair > 0 && !out.Full(); --pair) {
        if (i >= pictureBytes) {
          status = EXPAND_INPUT_ENDED;
          break;
        }
        const int b = picture[i++];
        out.Pixel(b >> 4);
        out.Pixel(b & 0x0F);
        // The loop ends once the output is full and Pixel() is not called for the remaining pairs,
        // so the overflow is noted here.
        if (pair > 1 && out.Full()) out.spill = true;
      }
      // The break above leaves only the pair loop; this one ends the decoding.
      if (status != EXPAND_OK) break;
    }
  }
  if (status != EXPAND_OK) {
    // What was not decoded is left blank, never stale.
    if (!out.Full() && out.k > 0) out.Flush();
    if (!out.Full())
      std::memset(destination + out.group * 8, 0, static_cast<size_t>((out.limitGroups - out.group) * 8));
    return status;
  }
  if (out.spill && wholePicture) return EXPAND_PAST_END;
  return EXPAND_OK;
}

}  // namespace slow

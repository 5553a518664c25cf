#include "display/draw.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/game_record.h"
#include "display/group_word.h"
#include "display/planar.h"
#include "frame/helpers.h"
#include "frame/messages.h"

const uint16_t kLeftKeep[17] = {0x0000, 0x8000, 0xC000, 0xE000, 0xF000, 0xF800,
                                0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0,
                                0xFFF0, 0xFFF8, 0xFFFC, 0xFFFE, 0xFFFF};

namespace gw = group_word;

namespace {

// Source group q of a row when it holds pixels of the rectangle (groups first
// to last); nothing otherwise, and then it is not read.
inline uint64_t LoadIfInside(const uint8_t* row, int q, int first, int last) {
  return q < first || q > last ? 0 : gw::Load(row + q * 8);
}

// Source group s into the destination group at p, keeping the pixels of keep
// and, when masked, those where the source has the transparent colour. A group
// that keeps nothing is stored without reading the destination.
inline void Put(uint8_t* p, uint64_t s, uint16_t keep, bool masked, uint64_t transparent) {
  if (masked) keep |= gw::PixelsOfColour(s, transparent);
  if (keep == 0)
    gw::Store(p, s);
  else
    gw::Store(p, gw::Merge(gw::Load(p), s, keep));
}

// The source group under destination group q of a row out of phase: the end of
// group cur and the start of group next.
inline uint64_t Shifted(uint64_t cur, uint64_t next, int shift) {
  const uint64_t high = gw::Spread(static_cast<uint16_t>(0xFFFFu << shift));
  return ((cur << shift) & high) | ((next >> (16 - shift)) & ~high);
}

// The groups between the edges of a row in phase: n source groups over n
// destination groups. Pixel masks and colours act on every bit alike, so the
// words stay in memory order here (no byte swaps): the colour and the keep
// mask are taken to that order, and the keep mask of a group is the same in
// each 16-bit lane. Several groups at a time only when the source and the
// destination lie apart; a blit within one bitmap goes a group at a time,
// each source group read just before its destination group is written.
inline void PutMiddleInPhase(const uint8_t* sp, uint8_t* dp, int n, bool masked, uint64_t transparent, bool apart) {
  if (n <= 0) return;
  if (!apart) {
    for (int i = 0; i < n; ++i, sp += 8, dp += 8) Put(dp, gw::Load(sp), 0, masked, transparent);
    return;
  }
  if (!masked) {
    std::memcpy(dp, sp, static_cast<size_t>(n) * 8);
    return;
  }
  uint64_t t;
  gw::Store(reinterpret_cast<uint8_t*>(&t), transparent);  // memory order
  int i = 0;
#if defined(__SSE2__)
  // Two groups at a time: the planes' differences from the transparent colour
  // ORed across the four lanes of each group leave, in every lane, the pixels
  // to draw.
  const __m128i tt = _mm_set1_epi64x(static_cast<long long>(t));
  for (; i + 2 <= n; i += 2, sp += 16, dp += 16) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
    __m128i x = _mm_xor_si128(sv, tt);
    x = _mm_or_si128(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)));
    x = _mm_or_si128(x, _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_or_si128(_mm_and_si128(x, sv), _mm_andnot_si128(x, dv)));
  }
#endif
  for (; i < n; ++i, sp += 8, dp += 8) {
    uint64_t sv, dv;
    std::memcpy(&sv, sp, 8);
    std::memcpy(&dv, dp, 8);
    uint64_t x = sv ^ t;
    x |= std::rotr(x, 32);
    x |= std::rotr(x, 16);
    dv = (sv & x) | (dv & ~x);
    std::memcpy(dp, &dv, 8);
  }
}

#if defined(__SSE2__)
// The bytes of every 16-bit lane swapped: plane words between memory order
// and their values.
inline __m128i SwapLaneBytes(__m128i x) { return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8)); }

// A group word (plane 0 in the top 16 bits) with its planes in the other order
// (plane 0 in the low 16 bits), and back.
constexpr uint64_t ReversePlanes(uint64_t v) {
  return (v >> 48) | ((v >> 16) & 0xFFFF0000ull) | ((v << 16) & 0xFFFF00000000ull) | (v << 48);
}
#endif

// Out of phase between the edges: n destination groups from dp, destination
// group i from the end of source group i and the start of group i + 1, where
// source group 0 is cur (already read) and group 1 is at sp. Every source
// group is read once, before the destination groups that follow it are
// written. Returns source group n, which the right edge starts from. Two
// groups at a time only when the source and the destination lie apart.
inline uint64_t PutMiddleOutOfPhase(const uint8_t* sp, uint8_t* dp, int n, int shift, uint64_t cur, bool masked,
                                    uint64_t transparent, bool apart) {
  int i = 0;
#if defined(__SSE2__)
  if (n >= 2 && apart) {
    // Two destination groups at a time, planes as values in 16-bit lanes
    // (plane p of the first group in lane p, of the second in lane 4 + p).
    uint64_t tm;
    gw::Store(reinterpret_cast<uint8_t*>(&tm), transparent);
    const __m128i tt = _mm_set1_epi64x(static_cast<long long>(tm));
    const __m128i left = _mm_cvtsi32_si128(shift), right = _mm_cvtsi32_si128(16 - shift);
    // a: source groups i and i + 1.
    __m128i a = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(ReversePlanes(cur))),
                                   SwapLaneBytes(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sp))));
    for (; i + 2 <= n; i += 2, dp += 16) {
      // c: source groups i + 2 and, when a later destination group needs it, i + 3.
      const __m128i* at = reinterpret_cast<const __m128i*>(sp + 8 * (i + 1));
      const __m128i c = SwapLaneBytes(i + 3 <= n ? _mm_loadu_si128(at) : _mm_loadl_epi64(at));
      const __m128i next = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(c), 1));
      const __m128i sv = SwapLaneBytes(_mm_or_si128(_mm_sll_epi16(a, left), _mm_srl_epi16(next, right)));
      __m128i* out = reinterpret_cast<__m128i*>(dp);
      if (masked) {
        __m128i x = _mm_xor_si128(sv, tt);
        x = _mm_or_si128(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)));
        x = _mm_or_si128(x, _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1)));
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(x, sv), _mm_andnot_si128(x, _mm_loadu_si128(out))));
      } else {
        _mm_storeu_si128(out, sv);
      }
      a = c;
    }
    // Source group i is in the low half of a, and group i + 1, when loaded, in the high half.
    cur = ReversePlanes(static_cast<uint64_t>(_mm_cvtsi128_si64(a)));
    if (i < n) {
      const uint64_t next = ReversePlanes(static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a))));
      Put(dp, Shifted(cur, next, shift), 0, masked, transparent);
      return next;
    }
    return cur;
  }
#endif
  for (; i < n; ++i, dp += 8) {
    const uint64_t next = gw::Load(sp + 8 * i);
    Put(dp, Shifted(cur, next, shift), 0, masked, transparent);
    cur = next;
  }
  return cur;
}

// Bits 7 - k of a byte as byte k of a word in memory order: one plane's 8
// pixels as 8 bytes of 0 or 1.
constexpr uint64_t PixelBytes(int b) {
  uint64_t v = 0;
  for (int k = 0; k < 8; ++k) {
    const uint64_t bit = (b >> (7 - k)) & 1;
    const int at = std::endian::native == std::endian::little ? k : 7 - k;
    v |= bit << (8 * at);
  }
  return v;
}

struct PixelByteTable {
  uint64_t v[256];
  constexpr PixelByteTable() : v() {
    for (int b = 0; b < 256; ++b) v[b] = PixelBytes(b);
  }
};
constexpr PixelByteTable kPixelBytes;

// The colours of a group's 16 pixels, one byte each.
inline void GroupColours(const uint8_t* p, uint8_t colours[16]) {
  for (int half = 0; half < 2; ++half) {
    const uint64_t v = kPixelBytes.v[p[half]] | kPixelBytes.v[p[2 + half]] << 1 |
                       kPixelBytes.v[p[4 + half]] << 2 | kPixelBytes.v[p[6 + half]] << 3;
    std::memcpy(colours + 8 * half, &v, 8);
  }
}

}  // namespace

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
  const uint64_t t = masked ? gw::kColours[transparent] : 0;

  const int g1 = r.x1 >> 4, g2 = r.x2 >> 4;
  const uint16_t leftKeep = kLeftKeep[r.x1 & 15];
  const uint16_t rightKeep = static_cast<uint16_t>(~kLeftKeep[(r.x2 & 15) + 1]);
  // Source groups that hold pixels of the rectangle; others are never read.
  const int sg1 = sourceX >> 4;
  const int sg2 = (sourceX + r.x2 - r.x1) >> 4;
  // The source pixel under the first pixel of destination group g1.
  const int base = sourceX - r.x1 + 16 * g1;
  const int q0 = base >> 4;  // arithmetic shift: floor
  const int shift = base & 15;
  // Whether the rows read and the rows written share no byte.
  const auto span = [](const uint8_t* b, int32_t first, int32_t last, int32_t stride) {
    const intptr_t at = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(b));
    const intptr_t from = at + static_cast<intptr_t>(first) * stride;
    const intptr_t to = at + static_cast<intptr_t>(last + 1) * stride;
    return std::pair<intptr_t, intptr_t>(std::min(from, to), std::max(from, to));
  };
  const auto [sLow, sHigh] = span(source, sourceY, sourceY + r.y2 - r.y1, sourceStride);
  const auto [dLow, dHigh] = span(destination, r.y1, r.y2, destinationStride);
  const bool apart = sHigh <= dLow || dHigh <= sLow;

  for (int y = r.y1; y <= r.y2; ++y) {
    const uint8_t* srow = source + static_cast<int32_t>(sourceY + y - r.y1) * sourceStride;
    uint8_t* drow = destination + static_cast<int32_t>(y) * destinationStride;
    if (g1 == g2) {
      const uint64_t cur = LoadIfInside(srow, q0, sg1, sg2);
      const uint64_t s = shift == 0 ? cur : Shifted(cur, LoadIfInside(srow, q0 + 1, sg1, sg2), shift);
      Put(drow + g1 * 8, s, static_cast<uint16_t>(leftKeep | rightKeep), masked, t);
      continue;
    }
    if (shift == 0) {
      // In phase: source group q0 + i under destination group g1 + i, all of
      // them inside the rectangle's source groups.
      // An edge group that keeps nothing of the destination goes with them.
      const uint8_t* sp = srow + q0 * 8;
      uint8_t* dp = drow + g1 * 8;
      const int last = g2 - g1;
      const int from = leftKeep == 0 ? 0 : 1, to = rightKeep == 0 ? last : last - 1;
      if (from == 1) Put(dp, gw::Load(sp), leftKeep, masked, t);
      PutMiddleInPhase(sp + 8 * from, dp + 8 * from, to - from + 1, masked, t, apart);
      if (to < last) Put(dp + 8 * last, gw::Load(sp + 8 * last), rightKeep, masked, t);
      continue;
    }
    // Out of phase: each destination group takes the end of one source group
    // and the start of the next; each source group is read once. Between the
    // edges both lie inside the rectangle's source groups.
    uint64_t cur = LoadIfInside(srow, q0, sg1, sg2);
    uint64_t next = LoadIfInside(srow, q0 + 1, sg1, sg2);
    Put(drow + g1 * 8, Shifted(cur, next, shift), leftKeep, masked, t);
    const int middle = g2 - g1 - 1;
    cur = PutMiddleOutOfPhase(srow + (q0 + 2) * 8, drow + (g1 + 1) * 8, middle, shift, next, masked, t, apart);
    next = LoadIfInside(srow, q0 + 1 + (g2 - g1), sg1, sg2);
    Put(drow + g2 * 8, Shifted(cur, next, shift), rightKeep, masked, t);
  }
}

void FillRectangle(uint8_t* bitmap, ScreenRect rect, uint16_t colour, int16_t stride) {
  const ScreenRect r = rect;
  if (r.x2 < r.x1 || r.y2 < r.y1) return;
  const uint64_t pattern = gw::kColours[colour & 15];
  const int g1 = r.x1 >> 4, g2 = r.x2 >> 4;
  const uint16_t leftKeep = kLeftKeep[r.x1 & 15];
  const uint16_t rightKeep = static_cast<uint16_t>(~kLeftKeep[(r.x2 & 15) + 1]);
  const bool stipple = colour & 0x8000;
  uint16_t stippleKeep = stipple ? ((r.y1 & 1) ? 0x5555 : 0xAAAA) : 0;
  auto fill = [&](uint8_t* p, uint16_t keep) { gw::Store(p, gw::Merge(gw::Load(p), pattern, keep)); };
  for (int y = r.y1; y <= r.y2; ++y) {
    uint8_t* row = bitmap + static_cast<int32_t>(y) * stride;
    if (g1 == g2) {
      fill(row + g1 * 8, static_cast<uint16_t>(stippleKeep | leftKeep | rightKeep));
    } else {
      fill(row + g1 * 8, static_cast<uint16_t>(stippleKeep | leftKeep));
      uint8_t* p = row + (g1 + 1) * 8;
      if (stippleKeep == 0) {
        for (int g = g1 + 1; g < g2; ++g, p += 8) gw::Store(p, pattern);
      } else {
        for (int g = g1 + 1; g < g2; ++g, p += 8) fill(p, stippleKeep);
      }
      fill(p, static_cast<uint16_t>(stippleKeep | rightKeep));
    }
    if (stipple) stippleKeep = static_cast<uint16_t>(~stippleKeep);
  }
}

bool ScaleBitmap(const uint8_t* source, uint8_t* destination, int16_t sourceWidth,
                 int16_t sourceHeight, int16_t destinationWidth, int16_t destinationHeight,
                 const uint8_t* colourMap) {
  const int32_t sw = sourceWidth, sh = sourceHeight;
  const int32_t dw = destinationWidth, dh = destinationHeight;
  if (dw <= 0 || dh <= 0 || dw > sw || dh > sh || sw >= 64 * dw || sh >= 64 * dh) return false;
  const uint64_t hx = static_cast<uint64_t>(1024 * sw / dw) & 0xFFFF;
  const uint64_t hy = static_cast<uint64_t>(1024 * sh / dh) & 0xFFFF;
  const int32_t sstride = PlanarStride(sw), dstride = PlanarStride(dw);
  // What each source colour becomes, as a whole group of that colour; a bad
  // map entry is reported when a pixel of its colour is met.
  uint64_t mapped[16];
  bool bad[16];
  for (int k = 0; k < 16; ++k) {
    const int v = colourMap[k] / 10;
    bad[k] = v > 15;
    mapped[k] = bad[k] ? 0 : gw::kColours[v];
  }
  bool anyBad = false;
  for (bool b : bad) anyBad |= b;
  // The source column of every destination column, the same for every row,
  // and the source groups they fall in.
  std::vector<uint16_t> columns(static_cast<size_t>(dw));
  std::vector<uint16_t> groups;
  uint64_t colAcc = 32767 + 32 * hx;
  for (int32_t i = 0; i < dw; ++i, colAcc += 64 * hx) {
    const uint16_t sc = static_cast<uint16_t>(colAcc >> 16);
    columns[static_cast<size_t>(i)] = sc;
    if (groups.empty() || groups.back() != sc >> 4) groups.push_back(static_cast<uint16_t>(sc >> 4));
  }
  // The colour of every source pixel of the row, one byte each (the groups
  // that are sampled only).
  std::vector<uint8_t> colours(static_cast<size_t>(sstride) * 2);

  uint64_t rowAcc = 32767 + 32 * hy;
  for (int32_t j = 0; j < dh; ++j, rowAcc += 64 * hy) {
    const uint8_t* srow = source + static_cast<int64_t>(rowAcc >> 16) * sstride;
    uint8_t* out = destination + static_cast<int64_t>(j) * dstride;
    for (const uint16_t g : groups) GroupColours(srow + g * 8, colours.data() + 16 * g);
    const uint16_t* column = columns.data();
    for (int32_t i = 0; i < dw; i += 16, out += 8) {
      // One destination group: up to 16 pixels, each from its source column.
      const int n = dw - i < 16 ? static_cast<int>(dw - i) : 16;
      uint64_t o = 0;
      for (int k = 0; k < n; ++k) {
        const int c = colours[column[i + k]];
        if (anyBad && bad[c]) {
          ReportUnusedCode(0x85F8);
          return false;
        }
        o |= mapped[c] & (gw::kFirstPixel >> k);
      }
      gw::Store(out, o);
    }
  }
  return true;
}

void BlitCyclicPattern(const uint8_t* pattern, uint8_t* destination, const uint8_t* mask,
                       uint8_t* work, ScreenRect rect, int16_t patternLength, int16_t startIndex,
                       int16_t destinationStride, int16_t mode, int16_t sourceX, int16_t sourceY) {
  const int lowByte = mode & 0xFF;
  int16_t transparent;
  bool masking = false;
  if (lowByte == 0xFF) {
    transparent = -1;
  } else if (lowByte & 0x80) {
    transparent = static_cast<int16_t>(mode & 0x7F);
  } else if (mode == 0 || mode == 10) {
    masking = true;
    transparent = mode;
  } else {
    ReportUnusedCode(0x8D9A);
    return;
  }
  // A masked mode without its mask, or an empty pattern, draws nothing.
  if ((masking && !mask) || patternLength <= 0) return;
  const ScreenRect r = rect;
  if (r.x2 < r.x1 || r.y2 < r.y1) return;
  const int32_t groupsARow = (r.x2 - r.x1) / 16 + 1;
  const int32_t groups = groupsARow * (r.y2 - r.y1 + 1);
  int32_t index = startIndex % patternLength;
  if (index < 0) index += patternLength;
  for (int32_t i = 0; i < groups; ++i) {
    uint8_t* w = work + i * 8;
    std::memcpy(w, pattern + index * 8, 8);
    if (masking) {
      const uint16_t m = LoadPlane(mask + i * 8);
      for (int p = 0; p < 4; ++p) {
        const uint16_t v = LoadPlane(w + 2 * p);
        const bool forcedOn = mode == 10 && (p == 1 || p == 3);
        StorePlane(w + 2 * p, static_cast<uint16_t>(forcedOn ? (v | ~m) : (v & m)));
      }
    }
    if (++index == patternLength) index = 0;
  }
  BlitBitmap(work, destination, rect, sourceX, sourceY, static_cast<int16_t>(8 * groupsARow),
             destinationStride, transparent);
}

void DrawGlyph(uint8_t* bitmap, int32_t stride, int32_t groupByte, int32_t topRow, uint16_t keep01,
               uint16_t keep23, const uint8_t* glyph, int shiftLeft, int16_t foreground,
               int16_t background) {
  for (int r = 0; r < 6; ++r) {
    const int32_t row = topRow + r;
    if (row < 0) continue;
    const uint32_t b = glyph[r * 128];
    const uint16_t g = static_cast<uint16_t>(shiftLeft >= 0 ? b << shiftLeft : b >> -shiftLeft);
    uint8_t* q = bitmap + row * stride + groupByte;
    for (int p = 0; p < 4; ++p, q += 2) {
      const uint16_t keep = p < 2 ? keep01 : keep23;
      uint16_t v = static_cast<uint16_t>(LoadPlane(q) & keep);
      if ((foreground >> p) & 1) v |= g;
      if ((background >> p) & 1) v |= static_cast<uint16_t>(~keep & ~g);
      StorePlane(q, v);
    }
  }
}

void DrawText(uint8_t* bitmap, int16_t stride, int16_t x, int16_t y, int16_t foreground,
              int16_t background, const char* text, int16_t maxCharacters, int16_t translate) {
  if (translate & 0xFF) text = TranslateText(text);
  if (!text || !*text || !d.font || !bitmap) return;
  if (foreground < 0 || foreground > 15) {
    ReportUnusedCode(0x1756);
    foreground = 0;
  }
  if (background < 0 || background > 15) {
    ReportUnusedCode(0x17AE);
    background = 0;
  }
  int p = x & 15;
  int32_t groupByte = (x >> 4) * 8;
  const int32_t topRow = y - 4;
  for (int n = 0; n < maxCharacters && text[n]; ++n) {
    int c = static_cast<uint8_t>(text[n]);
    if (c >= 128) c = ' ';  // the font has 128 codes
    const uint8_t* glyph = d.font + c;
    if (p <= 11) {
      const uint16_t keep = static_cast<uint16_t>(0x07FF >> p | 0x07FF << (16 - p));
      DrawGlyph(bitmap, stride, groupByte, topRow, keep, keep, glyph, 11 - p, foreground,
                background);
      p += 6;
      if (p >= 16) {
        p -= 16;
        groupByte += 8;
      }
    } else {
      // The masks of the game tables (graphics item 562): second-group
      // masks first, then first-group masks, one entry for pixels 12 to 15.
      const uint8_t* second = d.tablesItem562.textMasks + 4 * (p - 12);
      const uint8_t* first = d.tablesItem562.textMasks + 16 + 4 * (p - 12);
      DrawGlyph(bitmap, stride, groupByte, topRow, LoadPlane(first), LoadPlane(first + 2), glyph,
                11 - p, foreground, background);
      DrawGlyph(bitmap, stride, groupByte + 8, topRow, LoadPlane(second), LoadPlane(second + 2),
                glyph, 27 - p, foreground, background);
      p -= 10;
      groupByte += 8;
    }
  }
}

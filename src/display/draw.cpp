#include "display/draw.h"

#include <cstring>

#include "common/game_record.h"
#include "display/planar.h"
#include "frame/helpers.h"
#include "frame/messages.h"

const uint16_t kLeftKeep[17] = {0x0000, 0x8000, 0xC000, 0xE000, 0xF000, 0xF800,
                                0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0,
                                0xFFF0, 0xFFF8, 0xFFFC, 0xFFFE, 0xFFFF};

namespace {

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
  uint16_t t[4] = {};
  if (masked)
    for (int p = 0; p < 4; ++p) t[p] = PlanePattern(transparent, p);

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

  for (int y = r.y1; y <= r.y2; ++y) {
    const uint8_t* srow = source + static_cast<int32_t>(sourceY + y - r.y1) * sourceStride;
    uint8_t* drow = destination + static_cast<int32_t>(y) * destinationStride;
    auto load = [&](int q) -> Group {
      if (q < sg1 || q > sg2) return Group{};
      return LoadGroup(srow + q * 8);
    };
    Group cur = load(q0);
    for (int g = g1, q = q0; g <= g2; ++g, ++q) {
      Group s;
      if (shift == 0) {
        s = g == g1 ? cur : load(q);
      } else {
        const Group next = load(q + 1);
        for (int p = 0; p < 4; ++p)
          s.w[p] = static_cast<uint16_t>(cur.w[p] << shift | next.w[p] >> (16 - shift));
        cur = next;
      }
      uint16_t keep = 0;
      if (g == g1) keep |= leftKeep;
      if (g == g2) keep |= rightKeep;
      if (masked)
        keep |= static_cast<uint16_t>(~(s.w[0] ^ t[0]) & ~(s.w[1] ^ t[1]) & ~(s.w[2] ^ t[2]) &
                                      ~(s.w[3] ^ t[3]));
      MergeGroup(drow + g * 8, s, keep);
    }
  }
}

void FillRectangle(uint8_t* bitmap, ScreenRect rect, uint16_t colour, int16_t stride) {
  const ScreenRect r = rect;
  if (r.x2 < r.x1 || r.y2 < r.y1) return;
  const int c = colour & 15;
  const int g1 = r.x1 >> 4, g2 = r.x2 >> 4;
  const uint16_t leftKeep = kLeftKeep[r.x1 & 15];
  const uint16_t rightKeep = static_cast<uint16_t>(~kLeftKeep[(r.x2 & 15) + 1]);
  const bool stipple = colour & 0x8000;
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
  if (dw <= 0 || dh <= 0 || dw > sw || dh > sh || sw >= 64 * dw || sh >= 64 * dh) return false;
  const uint64_t hx = static_cast<uint64_t>(1024 * sw / dw) & 0xFFFF;
  const uint64_t hy = static_cast<uint64_t>(1024 * sh / dh) & 0xFFFF;
  const int32_t sstride = PlanarStride(sw), dstride = PlanarStride(dw);
  int8_t mapped[16];  // the colour each source colour becomes, -1 when the entry is bad
  for (int k = 0; k < 16; ++k) {
    const int v = colourMap[k] / 10;
    mapped[k] = static_cast<int8_t>(v >= 0 && v <= 15 ? v : -1);
  }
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
      if ((sc >> 4) != loaded) {
        loaded = sc >> 4;
        s = LoadGroup(srow + loaded * 8);
      }
      const int bit = 15 - (sc & 15);
      const int colour = ((s.w[0] >> bit) & 1) | ((s.w[1] >> bit) & 1) << 1 |
                         ((s.w[2] >> bit) & 1) << 2 | ((s.w[3] >> bit) & 1) << 3;
      const int m = mapped[colour];
      if (m < 0) {
        ReportUnusedCode(0x85F8);
        return false;
      }
      const uint16_t b = static_cast<uint16_t>(0x8000 >> k);
      for (int p = 0; p < 4; ++p)
        if ((m >> p) & 1) o.w[p] |= b;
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

#include "display/expand.h"

#include <cstring>

#include "display/planar.h"

namespace {

// The plane pattern of each colour: 0xFFFF in the planes of its bits.
struct ColourPattern {
  uint16_t w[4];
};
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
constexpr uint16_t ToMask(int k) { return static_cast<uint16_t>(0xFFFF << (15 - k)); }

// The output: the current group is built in w[] and stored when it is full.
struct Output {
  uint8_t* base;
  int64_t limitGroups;    // groups that may be written
  int64_t group = 0;      // the current group
  int32_t strideGroups;   // groups a row
  int k = 0;              // the next pixel of the current group
  uint16_t w[4] = {};
  bool spill = false;     // pixels were left over when the output was full

  bool Full() const { return group >= limitGroups; }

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

  void Run(int c, int64_t count) {
    const ColourPattern& pat = kPatterns[c];
    while (count > 0) {
      if (Full()) {
        spill = true;
        return;
      }
      if (k == 0 && count >= 16) {
        int64_t whole = count / 16;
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
    while (count > 0) {
      if (Full()) {
        spill = true;
        return;
      }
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

int64_t ExpandedPictureBytes(const uint8_t* picture, size_t pictureBytes) {
  if (!picture || pictureBytes < 4) return 0;
  const int32_t width = picture[0] << 8 | picture[1];
  const int32_t height = picture[2] << 8 | picture[3];
  return static_cast<int64_t>(height) * PlanarStride(width);
}

ExpandStatus ExpandGraphic(const uint8_t* picture, size_t pictureBytes, uint8_t* destination,
                           int16_t, int16_t, int32_t maximum) {
  if (!picture || pictureBytes < 4) return EXPAND_BAD_HEADER;
  const int32_t width = picture[0] << 8 | picture[1];
  const int64_t total = ExpandedPictureBytes(picture, pictureBytes);
  if (!destination) {
    if (width != kScreenWidth) return EXPAND_BAD_DESTINATION;
    destination = GetLogicalScreen();
    if (!destination) return EXPAND_BAD_DESTINATION;
    if (maximum > kScreenBytes) maximum = kScreenBytes;
  }
  int64_t limit = maximum > 0 ? maximum : 0;
  if (limit > total) limit = total;
  limit &= ~int64_t{7};
  if (limit == 0) return EXPAND_OK;
  const bool wholePicture = limit == total;

  Output out;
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
      out.Run(c, (f >> 4) + 1);
      continue;
    }
    int64_t count;
    if (f & 0x40) {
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
      if (out.group < out.strideGroups) {
        status = EXPAND_COPY_ON_FIRST_ROW;
        break;
      }
      out.CopyAbove(count);
      out.Pixel(c);
    } else {
      if (count & 1) out.Pixel(c);
      for (int64_t pair = count / 2; pair > 0 && !out.Full(); --pair) {
        if (i >= pictureBytes) {
          status = EXPAND_INPUT_ENDED;
          break;
        }
        const int b = picture[i++];
        out.Pixel(b >> 4);
        out.Pixel(b & 0x0F);
        if (pair > 1 && out.Full()) out.spill = true;
      }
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

#include "display/expand.h"

#include <cstring>

#include "display/group_word.h"
#include "display/planar.h"

namespace gw = group_word;

namespace {

// The output: the current group is built in one word and stored when it is
// full. Each command checks once whether all its pixels fit; only the command
// that reaches the end of the output goes pixel by pixel with the checks.
struct Output {
  uint8_t* base;
  int64_t limitGroups;    // groups that may be written
  int64_t group = 0;      // the current group
  int32_t strideGroups;   // groups a row
  int k = 0;              // the next pixel of the current group
  uint64_t w = 0;
  bool spill = false;     // pixels were left over when the output was full

  bool Full() const { return group >= limitGroups; }
  // Whether count more pixels fit.
  bool Fits(int64_t count) const { return count <= (limitGroups - group) * 16 - k; }

  void Flush() {
    gw::Store(base + group * 8, w);
    w = 0;
    k = 0;
    ++group;
  }

  // ---- unchecked: the caller made sure the pixels fit

  void PutPixel(int c) {
    w |= gw::kColours[c] & (gw::kFirstPixel >> k);
    if (++k == 16) Flush();
  }

  void PutRun(int c, int64_t count) {
    const uint64_t colour = gw::kColours[c];
    if (k > 0) {
      const int take = count < 16 - k ? static_cast<int>(count) : 16 - k;
      w |= colour & gw::Span(k, take);
      k += take;
      count -= take;
      if (k < 16) return;
      Flush();
    }
    uint8_t* p = base + group * 8;
    for (; count >= 16; count -= 16, p += 8, ++group) gw::Store(p, colour);
    if (count > 0) {
      w = colour & gw::Span(0, static_cast<int>(count));
      k = static_cast<int>(count);
    }
  }

  // The same pixel positions one row earlier; the caller checks that there is
  // one. Whole groups are copied one after the other, so a copy longer than a
  // row repeats what it has just written.
  void PutCopy(int64_t count) {
    if (k > 0) {
      const int take = count < 16 - k ? static_cast<int>(count) : 16 - k;
      w |= gw::Load(base + (group - strideGroups) * 8) & gw::Span(k, take);
      k += take;
      count -= take;
      if (k < 16) return;
      Flush();
    }
    uint8_t* p = base + group * 8;
    const int64_t back = static_cast<int64_t>(strideGroups) * 8;
    for (; count >= 16; count -= 16, p += 8, ++group) std::memcpy(p, p - back, 8);
    if (count > 0) {
      w = gw::Load(p - back) & gw::Span(0, static_cast<int>(count));
      k = static_cast<int>(count);
    }
  }

  // ---- checked: pixels past the end are dropped and marked

  void Pixel(int c) {
    if (Full()) {
      spill = true;
      return;
    }
    PutPixel(c);
  }

  // Cuts a run of count pixels to what fits before the limit, marking the
  // spill; false when nothing is to be put.
  bool Clip(int64_t& count) {
    if (count <= 0) return false;
    if (Full()) {
      spill = true;
      return false;
    }
    const int64_t room = (limitGroups - group) * 16 - k;
    if (count > room) {
      spill = true;
      count = room;
    }
    return true;
  }

  void Run(int c, int64_t count) {
    if (Clip(count)) PutRun(c, count);
  }

  void CopyAbove(int64_t count) {
    if (Clip(count)) PutCopy(count);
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
      if (out.Fits(count + 1)) {
        out.PutCopy(count);
        out.PutPixel(c);
      } else {
        out.CopyAbove(count);
        out.Pixel(c);
      }
    } else if (out.Fits(count) && pictureBytes - i >= static_cast<size_t>(count / 2)) {
      // Pixels two a byte, all of them inside the input and the output.
      if (count & 1) out.PutPixel(c);
      const uint8_t* b = picture + i;
      i += static_cast<size_t>(count / 2);
      for (const uint8_t* e = picture + i; b < e; ++b) {
        out.PutPixel(*b >> 4);
        out.PutPixel(*b & 0x0F);
      }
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

/*
 * Packs a four-plane bitmap into pixel commands. The pixels are first unpacked into one long
 * array, row after row, and runs, copies and literal stretches may all cross row ends. At each
 * position the encoder measures a run and a copy from the row above, takes the one that covers
 * more, and otherwise gathers literals until a worthwhile run or copy begins.
 */
#include "builder/picture_encoder.h"

#include <algorithm>

namespace builder {

// Sixteen pixels take eight bytes, one 16-bit word for each plane, so the planes' bytes lie two
// apart. For x = 21 the byte offset in the row is 8 + 0 and the bit is 7 - 5 = 2; plane 0 gives
// the lowest bit of the colour.
int PlanarPixel(const uint8_t* bitmap, int32_t stride, int32_t x, int32_t y) {
  const uint8_t* p = bitmap + y * stride + (x / 16) * 8 + (x % 16) / 8;
  const int bit = 7 - x % 8;
  int c = 0;
  for (int plane = 0; plane < 4; ++plane) c |= ((p[2 * plane] >> bit) & 1) << plane;
  return c;
}

// Clears bits as well as setting them, so the old colour does not matter. Only the low four bits
// of colour are used.
void SetPlanarPixel(uint8_t* bitmap, int32_t stride, int32_t x, int32_t y, int colour) {
  uint8_t* p = bitmap + y * stride + (x / 16) * 8 + (x % 16) / 8;
  const int bit = 7 - x % 8;
  for (int plane = 0; plane < 4; ++plane) {
    if ((colour >> plane) & 1) p[2 * plane] = static_cast<uint8_t>(p[2 * plane] | 1 << bit);
    else p[2 * plane] = static_cast<uint8_t>(p[2 * plane] & ~(1 << bit));
  }
}

namespace {

// A count is stored less one in at most 16 bits, which makes 65536 the longest.
constexpr int64_t kMaxCount = 65536;

void PutCount(std::vector<uint8_t>& out, int first, int64_t count) {
  // first has bit 7 set; bit 6 chooses the two-byte count.
  const int64_t n = count - 1;
  // A count of 256 still fits one byte as 255; 300 is stored as 299, the bytes 0x01 0x2B.
  if (n < 256) {
    out.push_back(static_cast<uint8_t>(first));
    out.push_back(static_cast<uint8_t>(n));
  } else {
    out.push_back(static_cast<uint8_t>(first | 0x40));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
  }
}

}  // namespace

std::vector<uint8_t> EncodePicture(const uint8_t* bitmap, int32_t width, int32_t height,
                                   const EncoderOptions& options) {
  // A width of 20 gives a stride of 16 bytes and rows of 32 pixels.
  const int32_t stride = (width + 15) / 16 * 8;
  const int64_t rowPixels = stride * 2;
  const int64_t total = rowPixels * height;
  std::vector<int> px(static_cast<size_t>(total));
  for (int64_t i = 0; i < total; ++i)
    px[i] = PlanarPixel(bitmap, stride, static_cast<int32_t>(i % rowPixels),
                        static_cast<int32_t>(i / rowPixels));

  std::vector<uint8_t> out = {static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width),
                              static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height)};
  auto runAt = [&](int64_t i) {
    int64_t n = 1;
    while (i + n < total && n < kMaxCount && px[i + n] == px[i]) ++n;
    return n;
  };
  // A copy needs one more pixel after it, written in its own colour.
  auto copyAt = [&](int64_t i) -> int64_t {
    // The first row has nothing above it to copy.
    if (!options.useRowCopies || i < rowPixels) return 0;
    int64_t n = 0;
    while (i + n + 1 < total && n < kMaxCount && px[i + n] == px[i + n - rowPixels]) ++n;
    return n;
  };
  int64_t i = 0;
  while (i < total) {
    const int64_t run = options.useRuns ? runAt(i) : 1;
    const int64_t copy = copyAt(i);
    // A copy also writes the pixel after it, hence copy + 1. On a tie the run wins: a run of 4
    // takes one byte, a copy of 3 takes two.
    if (copy >= 3 && copy + 1 > run) {
      PutCount(out, 0xB0 | px[i + copy], copy);
      i += copy + 1;
      continue;
    }
    if (run >= 2) {
      const int c = px[i];
      // Short runs fit one byte with bit 7 clear: five pixels of colour 3 give 4 << 4 | 3 = 0x43.
      if (run <= 8) out.push_back(static_cast<uint8_t>((run - 1) << 4 | c));
      else PutCount(out, 0x80 | c, run);
      i += run;
      continue;
    }
    // A literal stretch: up to where a run or a copy of 3 or more starts.
    int64_t n = 1;
    while (i + n < total && n < kMaxCount) {
      const int64_t j = i + n;
      // A run of two does not end the stretch, as two pixels take one byte here as well.
      if ((options.useRuns && runAt(j) >= 3) || copyAt(j) >= 3) break;
      ++n;
    }
    if (n == 1) {
      out.push_back(static_cast<uint8_t>(px[i]));
      i += 1;
      continue;
    }
    // Odd counts take their first pixel in the command byte.
    PutCount(out, 0x90 | (n & 1 ? px[i] : 0), n);
    // Colours 1, 2, 3 give 0x91, the count byte 2, then 0x23: the first pixel is already written,
    // so the pairs start at the second.
    int64_t j = i + (n & 1);
    for (; j < i + n; j += 2) out.push_back(static_cast<uint8_t>(px[j] << 4 | px[j + 1]));
    i += n;
  }
  return out;
}

}  // namespace builder

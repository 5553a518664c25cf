// A slow model of the four-plane picture format, pixel by pixel from the
// address rule, and of what each drawing primitive must do to it. The
// group-wise primitives are compared with it.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace ref {

using Bitmap = std::vector<uint8_t>;

// Pixel (x, y) is bit 7 - (x mod 8) of byte y*S + (x div 16)*8 + 2p + (x mod 16) div 8.
inline int Get(const uint8_t* b, int stride, int x, int y) {
  int c = 0;
  for (int p = 0; p < 4; ++p)
    c |= ((b[y * stride + (x / 16) * 8 + 2 * p + (x % 16) / 8] >> (7 - x % 8)) & 1) << p;
  return c;
}

inline void Set(uint8_t* b, int stride, int x, int y, int c) {
  for (int p = 0; p < 4; ++p) {
    uint8_t& byte = b[y * stride + (x / 16) * 8 + 2 * p + (x % 16) / 8];
    const uint8_t bit = static_cast<uint8_t>(1 << (7 - x % 8));
    byte = (c >> p) & 1 ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
  }
}

inline Bitmap Random(std::mt19937& rng, size_t bytes) {
  Bitmap b(bytes);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

struct Rect {
  int x1, x2, y1, y2;
};

inline void Blit(const uint8_t* src, uint8_t* dst, Rect r, int sx, int sy, int ss, int ds, int t) {
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) {
      const int c = Get(src, ss, sx + x - r.x1, sy + y - r.y1);
      if (t >= 0 && c == t) continue;
      Set(dst, ds, x, y, c);
    }
}

inline void Fill(uint8_t* b, Rect r, int colour, int stride) {
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) {
      if ((colour & 0x8000) && ((x + y) & 1) == 0) continue;
      Set(b, stride, x, y, colour & 15);
    }
}

inline int64_t ScaleSource(int64_t h, int64_t i) { return (32767 + 32 * h + 64 * h * i) / 65536; }

inline void Scale(const uint8_t* src, uint8_t* dst, int sw, int sh, int dw, int dh,
                  const uint8_t* map) {
  const int64_t hx = (1024 * sw / dw) % 65536, hy = (1024 * sh / dh) % 65536;
  const int ss = (sw + 15) / 16 * 8, ds = (dw + 15) / 16 * 8;
  for (int j = 0; j < dh; ++j)
    for (int i = 0; i < ds * 2; ++i) {
      const int c = i < dw ? map[Get(src, ss, static_cast<int>(ScaleSource(hx, i)),
                                     static_cast<int>(ScaleSource(hy, j)))] / 10
                           : 0;
      Set(dst, ds, i, j, c);
    }
}

// The cyclic pattern: the work pixel at (u, v) of a work bitmap of G groups
// a row, then the blit of the rectangle from (sx, sy) of it.
inline void Cyclic(const uint8_t* pattern, uint8_t* dst, const uint8_t* mask, Rect r, int length,
                   int start, int ds, int mode, int sx, int sy) {
  const int groupsARow = (r.x2 - r.x1) / 16 + 1;
  const int low = mode & 0xFF;
  const bool masking = mode == 0 || mode == 10;
  const int t = low == 0xFF ? -1 : (low & 0x80) ? (mode & 0x7F) : mode;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) {
      const int u = sx + x - r.x1, v = sy + y - r.y1;
      const int gi = v * groupsARow + u / 16;
      const int pg = (start + gi) % length;
      int c = Get(pattern + pg * 8, 8, u % 16, 0);
      if (masking && !((mask[gi * 8 + (u % 16) / 8] >> (7 - u % 8)) & 1)) c = mode;
      if (t >= 0 && c == t) continue;
      Set(dst, ds, x, y, c);
    }
}

// Text: cells 6 pixels apart; glyph bits 4..0 are the cell's five pixels,
// bits 5-7 OR the foreground 1-3 pixels left of the cell within its group.
inline void Text(uint8_t* b, int stride, int x, int y, int fg, int bg, const char* text, int max,
                 const uint8_t* font) {
  for (int n = 0; n < max && text[n]; ++n) {
    int ch = static_cast<uint8_t>(text[n]);
    if (ch >= 128) ch = ' ';
    const int cx = x + 6 * n;
    for (int r = 0; r < 6; ++r) {
      const int row = y - 4 + r;
      if (row < 0) continue;
      const int g = font[r * 128 + ch];
      for (int k = 0; k < 5; ++k) Set(b, stride, cx + k, row, (g >> (4 - k)) & 1 ? fg : bg);
      for (int k = 1; k <= 3; ++k) {
        const int px = cx - k;
        if (px < 0 || px / 16 != cx / 16 || !((g >> (4 + k)) & 1)) continue;
        Set(b, stride, px, row, Get(b, stride, px, row) | fg);
      }
    }
  }
}

}  // namespace ref

/*
 * Serves champion portraits as 464-byte four-plane pictures, held in a linked list that is
 * searched by id. On a miss, GetPortraitBitmap has ReadPortraitSection check and convert the
 * bitmap section, then copies the result into a new node. A portrait that fails gets a node too,
 * holding the default picture, so the file is not read and the message not shown again for that
 * id. The default picture is built from a table of pixel runs by a constexpr constructor.
 */
#include "display/portraits.h"

#include <cstdio>
#include <cstring>

#include "display/custom_graphics.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/playback.h"

namespace {

// The value is sign-extended from 32 bits and returned as 64, so a colour count with its top bit
// set comes out negative and is refused, and products of width and height are worked out in 64
// bits.
int64_t Little32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The colour-0 pixels of the default picture: rows, then column runs.
struct Run {
  // Both rows are inclusive, so one entry can serve several equal rows.
  int row1, row2;
  int columns[8][2];  // inclusive runs, {-1,-1} ends
};
constexpr Run kErrorRuns[] = {
    {2, 2, {{1, 5}, {-1, -1}}},
    {3, 4, {{1, 1}, {-1, -1}}},
    {5, 5, {{1, 4}, {7, 7}, {-1, -1}}},
    {6, 6, {{1, 1}, {7, 7}, {9, 11}, {-1, -1}}},
    {7, 7, {{1, 1}, {7, 8}, {-1, -1}}},
    {8, 9, {{1, 1}, {7, 7}, {-1, -1}}},
    {10, 10, {{1, 5}, {7, 7}, {11, 11}, {-1, -1}}},
    {11, 11, {{7, 7}, {11, 11}, {13, 15}, {-1, -1}}},
    {12, 12, {{7, 7}, {11, 12}, {-1, -1}}},
    {13, 13, {{7, 7}, {11, 11}, {-1, -1}}},
    {14, 14, {{7, 7}, {11, 11}, {16, 19}, {-1, -1}}},
    {15, 17, {{11, 11}, {15, 15}, {20, 20}, {-1, -1}}},
    {18, 18, {{11, 11}, {15, 15}, {20, 20}, {23, 23}, {-1, -1}}},
    {19, 19, {{15, 15}, {20, 20}, {23, 23}, {25, 27}, {-1, -1}}},
    {20, 20, {{15, 15}, {20, 20}, {23, 24}, {-1, -1}}},
    {21, 21, {{15, 15}, {20, 20}, {23, 23}, {-1, -1}}},
    {22, 22, {{16, 19}, {23, 23}, {-1, -1}}},
    {23, 26, {{23, 23}, {-1, -1}}},
};

// Sixteen pixels take 8 bytes: four plane words, each with its left 8 pixels in the first byte.
// For x = 21 the group starts at byte 8, 21 % 16 = 5 picks the first byte of each word, and the
// bit is 0x80 >> 5 = 0x04. There is no bounds check, so callers keep x and y inside the picture.
void SetPixel(uint8_t* picture, int stride, int x, int y, int colour) {
  uint8_t* g = picture + y * stride + (x / 16) * 8 + (x % 16 < 8 ? 0 : 1);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < 4; ++p) {
    if (colour >> p & 1) g[2 * p] |= bit;
    else g[2 * p] &= static_cast<uint8_t>(~bit);
  }
}

struct DefaultPicture {
  uint8_t bytes[kPortraitBytes] = {};
  // Uses the layout of SetPixel with a fixed row of 16 bytes, which gives 29 * 16 = 464 bytes. The
  // bytes start at zero, so colour 0 needs no write and colour 2 sets plane 1 alone.
  constexpr DefaultPicture() {
    for (int y = 0; y < kPortraitHeight; ++y)
      for (int x = 0; x < kPortraitWidth; ++x) {
        bool ink = false;
        for (const Run& r : kErrorRuns)
          if (y >= r.row1 && y <= r.row2)
            for (const auto& c : r.columns) {
              // The end mark must stop the loop: the unused pairs after it are {0, 0} and would
              // ink column 0.
              if (c[0] < 0) break;
              if (x >= c[0] && x <= c[1]) ink = true;
            }
        const int colour = ink ? 0 : 2;
        const int at = y * 16 + (x / 16) * 8 + (x % 16 < 8 ? 0 : 1);
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
        for (int p = 0; p < 4; ++p)
          if (colour >> p & 1) bytes[at + 2 * p] = static_cast<uint8_t>(bytes[at + 2 * p] | bit);
      }
  }
};
constexpr DefaultPicture kDefaultPortrait;

}  // namespace

const uint8_t* DefaultPortrait() { return kDefaultPortrait.bytes; }

// Playback suppresses the box alone; a fatal error still reaches SystemError.
void ShowBitmapError(const char* name, const char* message, bool fatal) {
  if (!IsPlaybackActive()) {
    char text[400];
    std::snprintf(text, sizeof text, "Bitmap file error - filename = %s\n%s", name, message);
    ShowMessageBox(text, "Error", MBF_OK);
  }
  if (fatal) SystemError(13276, nullptr);
}

// On failure it returns 0 and leaves out untouched. On success the caller owns out->picture. A
// result of 1 with a null picture means that the size was wrong, so callers must test the picture
// as well.
int32_t ReadPortraitSection(int32_t id, PortraitPicture* out, bool report, bool fatal) {
  char name[40];
  std::snprintf(name, sizeof name, "Portrait[%d]", id);
  int32_t size = 0;
  uint8_t* s = ReadCustomGraphic(SECTION_PORTRAIT, id, 58, &size, report ? 1 : 0);
  auto Fail = [&](const char* message) {
    FreeMemory(s);
    if (report) ShowBitmapError(name, message, fatal);
    return 0;
  };
  if (!s) return Fail("Cannot find portrait");
  if (s[0] != 'B' || s[1] != 'M') return Fail("That does not look like a bitmap file");
  if ((s[28] | s[29] << 8) != 4) return Fail("That is not a 16-color bitmap");
  const int64_t width = Little32(s + 18), height = Little32(s + 22), listed = Little32(s + 46);
  // A listed count of 0 stands for the full 16 colours; the count matters here because it tells
  // where the pixels start.
  const int64_t colours = listed == 0 ? 16 : listed;
  // At most 16 colours and a portrait's size, before anything is allocated
  // or read; another size is answered with its size alone (the caller says so).
  if (colours < 0 || colours > 16) return Fail("That is not a 16-color bitmap");
  if (width != kPortraitWidth || height != kPortraitHeight) {
    FreeMemory(s);
    out->picture = nullptr;
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    return 1;
  }
  // Two pixels share a byte. With 32 x 29 pixels and 16 colours, rows take 16 bytes and start at
  // 54 + 64 = 118, so at least 118 + 464 = 582 bytes are needed. Rows of 16 bytes need no padding
  // to a multiple of 4.
  const int64_t rowBytes = (width + 1) / 2, start = 54 + 4 * colours;
  if (size < height * rowBytes + start) return Fail("Not enough pixel data");
  auto* picture = static_cast<uint8_t*>(AllocateMemory(static_cast<size_t>(height * ((width + 15) / 16) * 8)));
  if (!picture) return Fail("Cannot allocate memory for bitmap");
  std::memset(picture, 0, static_cast<size_t>(height * ((width + 15) / 16) * 8));
  const int stride = static_cast<int>((width + 15) / 16 * 8);
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = s + start + (height - 1 - y) * rowBytes;  // the file's last row first
    for (int64_t x = 0; x < width; ++x) {
      // The high half of a byte is the left pixel. Its value is taken as the colour number
      // directly; the file's own palette is skipped.
      const int colour = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
      SetPixel(picture, stride, static_cast<int>(x), static_cast<int>(y), colour);
    }
  }
  FreeMemory(s);
  out->picture = picture;
  out->width = static_cast<int32_t>(width);
  out->height = static_cast<int32_t>(height);
  return 1;
}

// The returned pointer belongs to the cache node and stays valid when more portraits are added,
// until the cache is cleared.
const uint8_t* GetPortraitBitmap(int32_t id) {
  for (PortraitNode* n = portraitCache.first.get(); n; n = n->next.get())
    if (n->id == id) return n->picture;
  PortraitPicture p;
  const uint8_t* picture = DefaultPortrait();
  if (ReadPortraitSection(id, &p, true, false)) {
    if (p.width != kPortraitWidth || p.height != kPortraitHeight || !p.picture) {
      char name[40];
      std::snprintf(name, sizeof name, "Portrait[%03d]", id);
      ShowBitmapError(name, "Portrait bitmap not 32 by 29", false);
    } else {
      picture = p.picture;
    }
  }
  auto node = std::make_unique<PortraitNode>();
  node->id = id;
  // The copy must come before the release below, because picture may point at p.picture.
  std::memcpy(node->picture, picture, kPortraitBytes);
  FreeMemory(p.picture);
  // The old chain moves into the new node before the node becomes the head; the other order would
  // lose the chain.
  node->next = std::move(portraitCache.first);
  portraitCache.first = std::move(node);
  return portraitCache.first->picture;
}

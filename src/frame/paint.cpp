#include "frame/paint.h"

#include <algorithm>
#include <cstring>

#include "common/game_record.h"
#include "frame/host.h"
#include "frame/screen_areas.h"
#include "frame/services.h"
#include "frame/vbl.h"
#include "platform/platform.h"
#include "display/view_service.h"
#include "frame/frame_state_internal.h"

using namespace frame_internal;  // this module's variables (defined in frame_state.cpp)

namespace {

constexpr int kScreenRowBytes = 160;

// Pixels x .. x + count - 1 of row y, one colour number (0-15) each, into out.
// Sixteen pixels share a group of four plane words; each group is read once.
// Byte j of entry b is bit 7 - j of b: one plane byte spread over eight pixels.
struct PlaneSpread {
  uint64_t bytes[256];
  constexpr PlaneSpread() : bytes() {
    for (int b = 0; b < 256; ++b)
      for (int j = 0; j < 8; ++j) bytes[b] |= static_cast<uint64_t>((b >> (7 - j)) & 1) << (8 * j);
  }
};
constexpr PlaneSpread kSpread;

void PlanarRow(const uint8_t* screen, int x, int y, int count, uint8_t* out) {
  const uint8_t* row = screen + y * kScreenRowBytes;
  int i = 0;
  while (i < count) {
    const int px = x + i;
    if ((px & 7) == 0 && count - i >= 8) {
      // Eight pixels on a byte boundary at once (bytes in memory order).
      const uint8_t* half = row + (px >> 4) * 8 + ((px >> 3) & 1);
      const uint64_t v = kSpread.bytes[half[0]] | kSpread.bytes[half[2]] << 1 | kSpread.bytes[half[4]] << 2 |
                         kSpread.bytes[half[6]] << 3;
      for (int j = 0; j < 8; ++j) out[i + j] = static_cast<uint8_t>(v >> (8 * j));
      i += 8;
      continue;
    }
    const uint8_t* group = row + (px >> 4) * 8;
    unsigned words[4];
    for (int plane = 0; plane < 4; ++plane)
      words[plane] = static_cast<unsigned>(group[2 * plane]) << 8 | group[2 * plane + 1];
    for (int bit = 15 - (px & 15); bit >= 0 && i < count; --bit, ++i)
      out[i] = static_cast<uint8_t>(((words[0] >> bit) & 1u) | ((words[1] >> bit) & 1u) << 1 |
                                    ((words[2] >> bit) & 1u) << 2 | ((words[3] >> bit) & 1u) << 3);
  }
}

int ShownWidth(const ScreenArea& a) { return a.mode == 1 ? 60 : a.width; }

// Pixel i (0-59) of a squeezed 64-pixel row: columns 44, 45, 51 and 52 drop out.
int SqueezedSource(int i) {
  static constexpr int kTail[16] = {46, 47, 48, 49, 50, 53, 54, 55, 56, 57, 60, 61, 62, 63, 58, 59};
  return i < 44 ? i : kTail[i - 44];
}

// One step of the hash: the register moves up a bit (its top bit folded back
// in as 0x8d), then takes the byte. Without a branch: the top bit is a coin
// toss, which a branch predictor loses.
constexpr uint32_t HashStep(uint32_t h, uint8_t p) { return ((h << 1) ^ (0x8dU & (0U - (h >> 31)))) ^ p; }

// Eight steps of the register alone: the top byte's fold-backs, by the byte.
struct HashFold {
  uint32_t eight[256];
  constexpr HashFold() : eight() {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t h = b << 24;
      for (int i = 0; i < 8; ++i) h = HashStep(h, 0);
      eight[b] = h;
    }
  }
};
constexpr HashFold kHashFold;

// The steps are linear: eight of them at once move the register up a byte
// (the table folds its top byte back) and take the eight bytes, each moved
// up by the steps after it (never far enough to fold).
uint32_t HashPixels(const std::vector<uint8_t>& pixels) {
  uint32_t h = 0;
  const size_t n = pixels.size();
  const uint8_t* p = pixels.data();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint32_t taken = static_cast<uint32_t>(p[i]) << 7 ^ static_cast<uint32_t>(p[i + 1]) << 6 ^
                           static_cast<uint32_t>(p[i + 2]) << 5 ^ static_cast<uint32_t>(p[i + 3]) << 4 ^
                           static_cast<uint32_t>(p[i + 4]) << 3 ^ static_cast<uint32_t>(p[i + 5]) << 2 ^
                           static_cast<uint32_t>(p[i + 6]) << 1 ^ p[i + 7];
    h = (h << 8) ^ kHashFold.eight[h >> 24] ^ taken;
  }
  for (; i < n; ++i) h = HashStep(h, p[i]);
  return h;
}

// The owners depend only on the window's size and the listed areas' places and
// sizes; while those stay the same the map is kept.
std::vector<int32_t>& OwnersKey() {
  static std::vector<int32_t> key;
  return key;
}

void BuildOwners(const ScreenAreaList& list) {
  std::vector<int32_t> key = {windowPicture.width, windowPicture.height, static_cast<int32_t>(owner.size())};
  for (int i = 0; i < list.count; ++i) {
    const ScreenArea& a = screenAreas[list.records[i]];
    key.insert(key.end(), {list.records[i], a.windowX, a.windowY, ShownWidth(a), a.height});
  }
  if (owner.size() == windowPicture.pixels.size() && key == OwnersKey()) return;
  owner.assign(windowPicture.pixels.size(), 0);
  key[2] = static_cast<int32_t>(owner.size());
  OwnersKey() = key;
  for (int i = 0; i < list.count; ++i) {
    const int r = list.records[i];
    const ScreenArea& a = screenAreas[r];
    for (int y = 0; y < a.height; ++y) {
      const int wy = a.windowY + y;
      if (wy < 0 || wy >= windowPicture.height) continue;
      for (int x = 0; x < ShownWidth(a); ++x) {
        const int wx = a.windowX + x;
        if (wx < 0 || wx >= windowPicture.width) continue;
        owner[static_cast<size_t>(wy) * windowPicture.width + wx] = static_cast<uint8_t>(r + 1);
      }
    }
  }
  for (int r = 0; r < kScreenAreaCount; ++r) areaUncovered[r] = false;
  for (int i = 0; i < list.count; ++i) {
    const int r = list.records[i];
    const ScreenArea& a = screenAreas[r];
    bool uncovered = true;
    for (int y = 0; y < a.height && uncovered; ++y) {
      const int wy = a.windowY + y;
      if (wy < 0 || wy >= windowPicture.height) continue;
      for (int x = 0; x < ShownWidth(a) && uncovered; ++x) {
        const int wx = a.windowX + x;
        if (wx >= 0 && wx < windowPicture.width)
          uncovered = owner[static_cast<size_t>(wy) * windowPicture.width + wx] == static_cast<uint8_t>(r + 1);
      }
    }
    areaUncovered[r] = uncovered;
  }
}

// The screen bytes PlanarRow reads for an area: in each of its rows, from the
// group of its first pixel to the end of the group of its last. Byte offsets
// into the screen, first and one past the last; false for an area outside
// the screen's first quadrant.
bool AreaBytes(const ScreenArea& a, size_t* first, size_t* end) {
  if (a.x < 0 || a.y < 0 || a.width <= 0 || a.height <= 0) return false;
  *first = static_cast<size_t>(a.y) * kScreenRowBytes + static_cast<size_t>(a.x >> 4) * 8;
  *end = static_cast<size_t>(a.y + a.height - 1) * kScreenRowBytes + static_cast<size_t>((a.x + a.width - 1) >> 4) * 8 + 8;
  return true;
}

// Whether an area's bytes are what the last copying paint read, and it was
// found current then at the same place: its kept pixels are its pixels now.
bool KeptPixelsCurrent(int r, const ScreenArea& a, const uint8_t* screen) {
  const KeptPlace& k = keptPlaces[r];
  if (!keptValid[r] || paintSerial == 0 || k.paint != paintSerial || k.x != a.x || k.y != a.y || k.width != a.width ||
      k.height != a.height)
    return false;
  size_t first, end;
  if (!AreaBytes(a, &first, &end) || end > lastPaintedScreen.size()) return false;
  const size_t groupsFirst = static_cast<size_t>(a.x >> 4) * 8;
  const size_t rowBytes = static_cast<size_t>((a.x + a.width - 1) >> 4) * 8 + 8 - groupsFirst;
  for (int y = 0; y < a.height; ++y) {
    const size_t at = static_cast<size_t>(a.y + y) * kScreenRowBytes + groupsFirst;
    if (std::memcmp(screen + at, lastPaintedScreen.data() + at, rowBytes) != 0) return false;
  }
  return true;
}

}  // namespace

uint16_t PaletteColourToRGB555(uint16_t colour) {
  const unsigned r = (colour >> 8) & 7, g = (colour >> 4) & 7, b = colour & 7;
  return static_cast<uint16_t>((r * 31 / 7) << 10 | (g * 31 / 7) << 5 | (b * 31 / 7));
}

void BuildColourChannelTables() {
  for (int i = 0; i < 512; ++i) {
    colourChannelRed[i] = static_cast<uint8_t>(((i >> 6) & 7) * 36 | ((i >> 7) & 3));
    colourChannelGreen[i] = static_cast<uint8_t>(((i >> 3) & 7) * 36 | ((i >> 4) & 3));
    colourChannelBlue[i] = static_cast<uint8_t>((i & 7) * 36 | ((i >> 1) & 3));
  }
}

void SetWindowPictureSize(int width, int height) {
  windowPicture.width = width < 1 ? 1 : width > kMaxWindowWidth ? kMaxWindowWidth : width;
  windowPicture.height = height < 1 ? 1 : height > kMaxWindowHeight ? kMaxWindowHeight : height;
  windowPicture.pixels.assign(static_cast<size_t>(windowPicture.width) * windowPicture.height, 0);
  lastScreenType = -1;  // everything is painted anew
}

void PaintWindow() {
  lastPaint = PaintStatistics();
  if (windowPicture.pixels.empty()) SetWindowPictureSize(windowPicture.width, windowPicture.height);
  UpdateCurrentScreenAreas();
  if (!(vblMultiplier == 1 || vblMultiplier == 99 || (d.gameTime & 15) == 0)) return;
  const uint8_t* screen = view.GetLogicalScreen();
  if (!screen) return;
  lastPaint.painted = true;

  uint16_t palettes[2][16];
  if (d.viewportMode != 0) {
    std::memcpy(palettes[0], d.palettes[0], sizeof palettes[0]);
    std::memcpy(palettes[1], d.palettes[1], sizeof palettes[1]);
    view.SetPalette(d.palettes[0]);
  } else {
    const uint16_t* standard = view.StandardPalette();
    std::memcpy(palettes[0], standard, sizeof palettes[0]);
    std::memcpy(palettes[1], standard, sizeof palettes[1]);
  }
  if (HasPlatform() && !Host().PicturesWanted()) {
    lastScreenType = -1;  // a picture wanted again is painted anew
    return;
  }
  bool force[2];
  for (int p = 0; p < 2; ++p) {
    const bool changed = !palettesKnown || std::memcmp(palettes[p], lastPalettes[p], sizeof palettes[p]);
    std::memcpy(lastPalettes[p], palettes[p], sizeof palettes[p]);
    force[p] = changed || forceFullRepaint || screenType != lastScreenType;
  }
  palettesKnown = true;
  if (screenType != lastScreenType) {
    std::fill(windowPicture.pixels.begin(), windowPicture.pixels.end(), 0);
    lastPaint.cleared = true;
  }
  forceFullRepaint = false;
  lastScreenType = screenType;

  BuildOwners(currentScreenAreas);
  std::vector<uint8_t> pixels;
  for (int i = 0; i < currentScreenAreas.count; ++i) {
    const int r = currentScreenAreas.records[i];
    ScreenArea& a = screenAreas[r];
    if (a.width <= 0 || a.height <= 0) continue;
    const uint8_t* overlayMap = nullptr;
    const uint16_t* overlayTable = nullptr;
    bool overlayChanged = false;
    const bool overlay = a.overlay && screenType == 4 &&
                         view.GetViewportOverlay(palettes[a.palette & 1], &overlayMap,
                                                     &overlayTable, &overlayChanged);
    const bool unchanged = !force[a.palette & 1] && !overlayChanged;
    if (KeptPixelsCurrent(r, a, screen)) {
      keptPlaces[r].paint = paintSerial + 1;
      if (unchanged) continue;
    } else {
      pixels.resize(static_cast<size_t>(a.width) * a.height);
      for (int y = 0; y < a.height; ++y)
        PlanarRow(screen, a.x, a.y + y, a.width, &pixels[static_cast<size_t>(y) * a.width]);
      keptPlaces[r] = KeptPlace{a.x, a.y, a.width, a.height, paintSerial + 1};
      if (unchanged && keptValid[r] && keptPixels[r] == pixels) continue;
      std::swap(keptPixels[r], pixels);
      keptValid[r] = true;
      a.contentHash = HashPixels(keptPixels[r]);  // (kept pixels found current keep their hash)
    }
    const std::vector<uint8_t>& areaPixels = keptPixels[r];

    uint16_t colours[16];
    for (int c = 0; c < 16; ++c) colours[c] = PaletteColourToRGB555(palettes[a.palette & 1][c]);
    const int shown = ShownWidth(a);
    // The columns that fall inside the window.
    const int firstX = a.windowX < 0 ? -a.windowX : 0;
    const int endX = std::min(shown, windowPicture.width - a.windowX);
    const uint8_t ownerId = static_cast<uint8_t>(r + 1);
    // The common case: a plain area that nothing covers, without the overlay,
    // two pixels at a time.
    const bool plain = a.mode != 1 && !overlay && areaUncovered[r];
    uint32_t pairs[256];
    if (plain)
      for (int c = 0; c < 256; ++c) {
        const uint16_t two[2] = {colours[c & 15], colours[c >> 4]};  // the first pixel first in memory
        std::memcpy(&pairs[c], two, sizeof pairs[c]);
      }
    for (int y = 0; y < a.height; ++y) {
      const int wy = a.windowY + y;
      if (wy < 0 || wy >= windowPicture.height) continue;
      const size_t rowAt = static_cast<size_t>(wy) * windowPicture.width + a.windowX;
      if (plain) {
        const uint8_t* from = &areaPixels[static_cast<size_t>(y) * a.width];
        uint16_t* to = &windowPicture.pixels[rowAt];
        int x = firstX;
        for (; x + 2 <= endX; x += 2) {
          const uint32_t two = pairs[from[x] | from[x + 1] << 4];
          std::memcpy(&to[x], &two, sizeof two);
        }
        if (x < endX) to[x] = colours[from[x]];
        continue;
      }
      for (int x = firstX; x < endX; ++x) {
        const size_t at = rowAt + x;
        if (owner[at] != ownerId) continue;  // an area above covers it
        const int sx = a.mode == 1 ? SqueezedSource(x) : x;
        // A squeezed area narrower than 64 pixels has nothing past its width: colour 0.
        const uint8_t value = sx < a.width ? areaPixels[static_cast<size_t>(y) * a.width + sx] : 0;
        uint16_t rgb = colours[value];
        if (overlay) {
          // The overlay map runs from its last row backwards, 224 bytes a row.
          const uint8_t j = sx < 224 ? overlayMap[static_cast<size_t>(a.height - 1 - y) * 224 + sx] : 0;
          rgb = overlayTable[16 * j + value];
        }
        windowPicture.pixels[at] = rgb;
      }
    }
    ++lastPaint.areasCopied;
  }
  // What this paint read, for the next one.
  size_t extent = 0;
  for (int i = 0; i < currentScreenAreas.count; ++i) {
    size_t first, end;
    if (AreaBytes(screenAreas[currentScreenAreas.records[i]], &first, &end)) extent = std::max(extent, end);
  }
  lastPaintedScreen.assign(screen, screen + extent);
  ++paintSerial;
  if ((lastPaint.areasCopied || lastPaint.cleared) && HasPlatform())
    Host().PresentPicture(windowPicture.pixels.data(), windowPicture.width, windowPicture.height,
                          windowPicture.width);
}

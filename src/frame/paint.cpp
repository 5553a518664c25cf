#include "frame/paint.h"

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

uint8_t PlanarPixel(const uint8_t* screen, int x, int y) {
  const uint8_t* group = screen + y * kScreenRowBytes + (x >> 4) * 8;
  const int bit = 15 - (x & 15);
  uint8_t colour = 0;
  for (int plane = 0; plane < 4; ++plane) {
    const unsigned word = static_cast<unsigned>(group[2 * plane]) << 8 | group[2 * plane + 1];
    colour |= static_cast<uint8_t>(((word >> bit) & 1u) << plane);
  }
  return colour;
}

int ShownWidth(const ScreenArea& a) { return a.mode == 1 ? 60 : a.width; }

// Pixel i (0-59) of a squeezed 64-pixel row: columns 44, 45, 51 and 52 drop out.
int SqueezedSource(int i) {
  static constexpr int kTail[16] = {46, 47, 48, 49, 50, 53, 54, 55, 56, 57, 60, 61, 62, 63, 58, 59};
  return i < 44 ? i : kTail[i - 44];
}

uint32_t HashPixels(const std::vector<uint8_t>& pixels) {
  uint32_t h = 0;
  for (uint8_t p : pixels) h = ((h << 1) ^ ((h >> 31) ? 0x8dU : 0U)) ^ p;
  return h;
}

void BuildOwners(const ScreenAreaList& list) {
  owner.assign(windowPicture.pixels.size(), 0);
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
    pixels.resize(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        pixels[static_cast<size_t>(y) * a.width + x] = PlanarPixel(screen, a.x + x, a.y + y);

    const uint8_t* overlayMap = nullptr;
    const uint16_t* overlayTable = nullptr;
    bool overlayChanged = false;
    const bool overlay = a.overlay && screenType == 4 &&
                         view.GetViewportOverlay(palettes[a.palette & 1], &overlayMap,
                                                     &overlayTable, &overlayChanged);
    if (!force[a.palette & 1] && !overlayChanged && keptValid[r] && keptPixels[r] == pixels) continue;
    keptPixels[r] = pixels;
    keptValid[r] = true;
    a.contentHash = HashPixels(pixels);

    uint16_t colours[16];
    for (int c = 0; c < 16; ++c) colours[c] = PaletteColourToRGB555(palettes[a.palette & 1][c]);
    const int shown = ShownWidth(a);
    for (int y = 0; y < a.height; ++y) {
      const int wy = a.windowY + y;
      if (wy < 0 || wy >= windowPicture.height) continue;
      for (int x = 0; x < shown; ++x) {
        const int wx = a.windowX + x;
        if (wx < 0 || wx >= windowPicture.width) continue;
        const size_t at = static_cast<size_t>(wy) * windowPicture.width + wx;
        if (owner[at] != r + 1) continue;  // an area above covers it
        const int sx = a.mode == 1 ? SqueezedSource(x) : x;
        // A squeezed area narrower than 64 pixels has nothing past its width: colour 0.
        const uint8_t value = sx < a.width ? pixels[static_cast<size_t>(y) * a.width + sx] : 0;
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
  if ((lastPaint.areasCopied || lastPaint.cleared) && HasPlatform())
    Host().PresentPicture(windowPicture.pixels.data(), windowPicture.width, windowPicture.height,
                          windowPicture.width);
}

/*
 * Loads a bitmap that lies over the view and builds the 15-bit colour table that mixes it with the
 * game's 16 palette colours. SelectViewportOverlay loads the pixels and stores four parameters,
 * and the GetViewportOverlay service later builds the table from them and hands out both buffers.
 * BlendViewportPalette changes the shared colour channel tables that BuildDisplayPalette reads, so
 * it also affects the mixed colours. The changed flag carries news of a new overlay or new
 * parameters to the next successful fetch.
 */
#include "display/overlay.h"

#include <algorithm>
#include <cstring>

#include "common/game_file_settings.h"
#include "display/custom_graphics.h"
#include "display/display_state_internal.h"
#include "display/graphics_file.h"
#include "display/view_service.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/paint.h"
#include "frame/screen_areas.h"

using namespace display_internal;

namespace {

// The sign is kept, so a header field of four FF bytes reads as -1 and fails the range checks
// instead of passing as a huge size.
int64_t Little32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The boxes of the overlay loader, while its message flag is on.
void OverlayBox(const char* text, const char* caption, bool switchOff) {
  if (!overlayMessages.on) return;
  ShowMessageBox(text, caption, MBF_OK);
  // After such an error the loader shows no further boxes while the flag stays off.
  if (switchOff) overlayMessages.on = false;
}

// Packs the low three bits of each colour nibble into an index from 0 to 511. For 0x743 this is
// 448 + 32 + 3 = 483.
int ChannelIndex(uint16_t word) { return (word >> 8 & 7) << 6 | (word >> 4 & 7) << 3 | (word & 7); }

template <class T>
bool Have(T*& buffer, size_t count) {
  // A buffer is allocated once and reused by later loads. The count has no effect on an existing
  // one, so each buffer must be requested with the same size every time.
  if (!buffer) buffer = static_cast<T*>(AllocateMemory(sizeof(T) * count));
  return buffer != nullptr;
}

}  // namespace

// Every check on the bitmap comes before the first write to the pixels and colours, so a rejected
// file leaves the earlier ones intact. The caller sets o.id and o.loaded.
int32_t LoadViewportOverlay(ViewportOverlay& o, int32_t id) {
  int32_t size = 0;
  uint8_t* s = ReadCustomGraphic(SECTION_VIEWPORT_OVERLAY, id, 54, &size, 1);
  if (!s) {
    OverlayBox("Cannot find overlay", "error", true);
    return 0;
  }
  // These are the width, height and used-colour fields of a BMP header, which is 54 bytes long
  // here. A colour count of 0 stands for 256.
  const int64_t width = Little32(s + 18), height = Little32(s + 22), listed = Little32(s + 46);
  const int64_t colours = listed == 0 ? 256 : listed;
  // Only the view's own size and at most 256 colours fit the buffers.
  if (width != 224 || height != 136 || colours < 0 || colours > 256) {
    FreeMemory(s);
    OverlayBox("Overlay too big", "error", true);
    return 0;
  }
  // Rows are rounded up to an even width, giving 224 * 136 = 30464 pixel bytes. With 256 colours
  // the file must hold at least 54 + 1024 + 30464 = 31542 bytes.
  const int64_t colourBytes = 4 * colours, n = (width + 1) / 2 * 2 * height;
  if (size < 54 + colourBytes + n) {
    FreeMemory(s);
    OverlayBox("Incomplete Overlay Bitmap", "Error", false);
    return 0;
  }
  if (n > kOverlayPixelBytes) {
    FreeMemory(s);
    OverlayBox("Overlay too big", "error", true);
    return 0;
  }
  if (!Have(o.pixels, kOverlayPixelBytes) || !Have(o.colours, 256) || !Have(o.table, 256 * 16)) {
    FreeMemory(s);
    return 0;
  }
  std::memset(o.colours, 0, 256 * sizeof(uint32_t));
  // The mask drops the fourth byte and leaves red in bits 16 to 23, green in 8 to 15 and blue in 0
  // to 7. Colours the file does not list stay black.
  for (int64_t c = 0; c < colours; ++c) o.colours[c] = static_cast<uint32_t>(Little32(s + 54 + 4 * c)) & 0xFFFFFF;
  std::memcpy(o.pixels, s + 54 + colourBytes, static_cast<size_t>(n));
  FreeMemory(s);
  return 1;
}

// o.id changes only after a successful load, so asking again for an id that failed tries the file
// again. The result is 1 when a parameter differs from the stored ones, otherwise p4.
int32_t SelectViewportOverlay(int32_t id, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
  ViewportOverlay& o = viewportOverlay;
  if (id != o.id) {
    if (LoadViewportOverlay(o, id)) {
      o.id = id;
      o.loaded = true;
      // The saved game records that it uses the custom graphics file. A load
      // that fails leaves that record alone.
      fileSettings.overlayActive = true;
    } else {
      o.loaded = false;
    }
    o.changed = true;
  }
  const int32_t p[4] = {p1, p2, p3, p4};
  const bool differs = !std::equal(p, p + 4, o.p);
  if (differs) o.changed = true;
  std::copy(p, p + 4, o.p);
  return differs ? 1 : p4;
}

void FreeViewportOverlay(ViewportOverlay& o) {
  FreeMemory(o.pixels);
  FreeMemory(o.colours);
  FreeMemory(o.table);
  o.pixels = nullptr;
  o.colours = nullptr;
  o.table = nullptr;
  // With id -1, selecting the same overlay again loads it afresh into new buffers.
  o.id = -1;
  o.loaded = false;
}

// Mixes the tables as they stand, so repeated calls add up: 50 percent twice brings them about
// three quarters of the way to the stored palette. A negative id rebuilds the tables to start
// over.
int32_t BlendViewportPalette(int32_t id, int32_t percent) {
  if (id < 0) {
    BuildColourChannelTables();
    return 1;
  }
  int32_t size = 0;
  uint8_t* s = ReadCustomGraphic(SECTION_VIEWPORT_PALETTE, id, 1024, &size, 1);
  if (!s) return 0;
  const int32_t p = std::clamp(percent, 0, 100);
  uint8_t* tables[3] = {colourChannelRed, colourChannelGreen, colourChannelBlue};
  for (int e = 0; e < 512; ++e) {
    const uint32_t c = static_cast<uint32_t>(s[2 * e] | s[2 * e + 1] << 8);  // little-endian
    const uint32_t five[3] = {c >> 10 & 31, c >> 5 & 31, c & 31};
    for (int k = 0; k < 3; ++k) {
      // Widens 5 bits to 8 by repeating the top bits, so 31 becomes 255. At 50 percent, a table
      // value of 100 then becomes (12750 + 5000 + 50) / 100 = 178, where the 50 rounds to nearest.
      const int32_t c8 = static_cast<int32_t>(five[k] << 3 | five[k] >> 2);
      tables[k][e] = static_cast<uint8_t>((p * c8 + tables[k][e] * (100 - p) + 50) / 100);
    }
  }
  FreeMemory(s);
  ForceFullRepaint();
  return 1;
}

// Without blending, or with no overlay loaded, only the first 16 entries are written. Otherwise
// all 4096 are, with the entry for overlay colour j over palette colour i at 16 * j + i.
void BuildDisplayPalette(ViewportOverlay& o, const uint16_t* palette, bool blend) {
  if (!o.table) return;
  if (!blend) {
    for (int i = 0; i < 16; ++i) {
      const uint16_t w = palette[i];
      // Widens 3 bits to 5, so 7 becomes 31 and 4 becomes 18.
      auto five = [](int c) { return static_cast<uint16_t>(c << 2 | c >> 1); };
      o.table[i] = static_cast<uint16_t>(five(w >> 8 & 7) << 10 | five(w >> 4 & 7) << 5 | five(w & 7));
    }
    return;
  }
  int32_t R[16], G[16], B[16];
  for (int i = 0; i < 16; ++i) {
    const int k = ChannelIndex(palette[i]);
    R[i] = colourChannelRed[k], G[i] = colourChannelGreen[k], B[i] = colourChannelBlue[k];
  }
  if (!o.loaded || !o.colours) {
    for (int i = 0; i < 16; ++i) o.table[i] = static_cast<uint16_t>((R[i] >> 3) << 10 | (G[i] >> 3) << 5 | B[i] >> 3);
    return;
  }
  // p[1] is the palette colour's share in percent, and the overlay gets the rest.
  const int32_t b = std::clamp(o.p[1], 0, 100), c = 100 - b;
  for (int j = 0; j < 256; ++j) {
    const int32_t r = o.colours[j] >> 16 & 0xFF, g = o.colours[j] >> 8 & 0xFF, bl = o.colours[j] & 0xFF;
    // Bit 0 of p[0] makes overlay colour p[3] fully transparent, whatever the shares are.
    const bool seeThrough = (o.p[0] & 1) && j == o.p[3];
    for (int i = 0; i < 16; ++i) {
      // Dividing by 800 removes the percent and cuts 8 bits to 5 in one step. With b = 25, overlay
      // red 200 and palette red 100 give (15000 + 2500) / 800 = 21, and the largest result is 31.
      o.table[16 * j + i] =
          seeThrough ? static_cast<uint16_t>((R[i] / 8) << 10 | (G[i] / 8) << 5 | B[i] / 8)
                     : static_cast<uint16_t>(((c * r + b * R[i]) / 800) << 10 | ((c * g + b * G[i]) / 800) << 5 |
                                             (c * bl + b * B[i]) / 800);
    }
  }
}

void RegisterOverlayServices() {
  AddGraphicsReleaseStep([] { FreeViewportOverlay(viewportOverlay); });
  view.SelectViewportOverlay = [](int32_t id, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    SelectViewportOverlay(id, p1, p2, p3, p4);
  };
  view.GetViewportOverlayParameters = [](int32_t* id, int32_t parameters[4]) {
    const ViewportOverlay& o = viewportOverlay;
    *id = o.id;
    std::copy(o.p, o.p + 4, parameters);
    return o.id >= 0;
  };
  view.GetViewportOverlay = [](const uint16_t* palette, const uint8_t** map, const uint16_t** table, bool* changed) {
    ViewportOverlay& o = viewportOverlay;
    // Leaving here keeps o.changed set, so the change is still reported by the next call that
    // succeeds.
    if (!o.loaded || !o.pixels || !o.table) return false;
    // The table is rebuilt on every call because it depends on the palette passed in. The caller
    // gets pointers to the overlay's own buffers, which stay valid until FreeViewportOverlay.
    BuildDisplayPalette(o, palette, true);
    *map = o.pixels;
    *table = o.table;
    *changed = o.changed;
    o.changed = false;
    return true;
  };
  view.HideViewportOverlay = [] {
    // Hiding keeps the id, pixels and parameters. Only the loaded flag stops the overlay from
    // being handed out.
    viewportOverlay.loaded = false;
    viewportOverlay.changed = true;
  };
  view.FreeViewportOverlay = [] { FreeViewportOverlay(viewportOverlay); };
}

// Viewport overlays and the display palette. An overlay is a 224 x 136
// picture of 8-bit pixels (rows bottom-up) with its own 256 colours, from a
// "Viewport Overlay" section of the custom graphics file; the painter shows
// each viewport pixel in the colour that the overlay pixel under it and the
// game colour choose from a table of 256 x 16 colours. A "Viewport Palette"
// section retints the game's colours by a percentage.
#pragma once

#include <cstdint>

constexpr int32_t kOverlayPixelBytes = 224 * 136;

struct ViewportOverlay {
  int32_t id = -1;
  uint8_t* pixels = nullptr;    // 30464 bytes
  uint32_t* colours = nullptr;  // 256: blue bits 0-7, green 8-15, red 16-23
  uint16_t* table = nullptr;    // 256 x 16 RGB555, entry 16 j + i
  int32_t p[4] = {};            // p1 bit 0: see-through colour p4; p2 the game colours' percent
  bool changed = false;
  bool loaded = false;  // the current id was loaded: blending is on
};
extern ViewportOverlay viewportOverlay;

// 1 when overlay `id` was loaded into the object.
int32_t LoadViewportOverlay(ViewportOverlay& o, int32_t id);
// Loads the overlay when the id differs, records the parameters; 1 when a
// parameter differs from the recorded ones, else p4.
int32_t SelectViewportOverlay(int32_t id, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
void FreeViewportOverlay(ViewportOverlay& o);
// id < 0 puts the channel tables back; else mixes palette section id into
// them by `percent` (0-100). 0 when the section is missing.
int32_t BlendViewportPalette(int32_t id, int32_t percent);
// The colour table for 16 game palette words.
void BuildDisplayPalette(ViewportOverlay& o, const uint16_t* palette, bool blend);

// Fills the overlay slots of the view table.
void RegisterOverlayServices();

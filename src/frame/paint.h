// Painting the game screen into the window: every screen area of the current
// list is converted from the four-plane screen through its 16-colour palette
// into 16-bit RGB555 pixels and copied to its place in the window, where no
// area above it covers it. Areas whose pixels and palette have not changed
// since the last paint are left alone.
#pragma once

#include <cstdint>
#include <vector>

// The window picture the painter keeps (window pixels, RGB555).
struct WindowPicture {
  int width = 240;
  int height = 320;
  std::vector<uint16_t> pixels;
};
extern WindowPicture windowPicture;

// The largest window the painter fills: a screen area may start at window
// point 4096 across and down and be up to 320 by 200 pixels.
constexpr int kMaxWindowWidth = 4096 + 320;
constexpr int kMaxWindowHeight = 4096 + 200;

// Sizes the window picture (the window shell does it once the window exists);
// each side is kept within 1 and its largest size.
void SetWindowPictureSize(int width, int height);

// Paints the changed areas and hands the picture to the host.
void PaintWindow();

// Counts, for tests and diagnostics: areas converted and copied by the last
// paint, and whether it painted at all.
struct PaintStatistics {
  int areasCopied = 0;
  bool painted = false;
  bool cleared = false;
};
extern PaintStatistics lastPaint;

// The colour channel tables: for each 9-bit colour (3 bits a channel) its
// 8-bit red, green and blue.
extern uint8_t colourChannelRed[512], colourChannelGreen[512], colourChannelBlue[512];
void BuildColourChannelTables();

// A palette colour (three bits a channel, red in bits 8-10) as RGB555.
uint16_t PaletteColourToRGB555(uint16_t colour);

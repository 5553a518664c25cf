#include "builder/demo_designs.h"

namespace builder::designs {

namespace {

constexpr int kPictureWidth = 128, kPictureHeight = 88;

void Le16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One planar pixel: groups of four 16-bit plane words, high byte first.
void SetPixel(std::vector<uint8_t>& b, size_t start, int wordsPerRow, int groupWords, int x, int y, int colour) {
  const size_t at = start + 2 * (static_cast<size_t>(y) * wordsPerRow + static_cast<size_t>(x / 16) * groupWords) +
                    (x % 16 < 8 ? 0 : 1);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int p = 0; p < groupWords; ++p)
    if (colour >> p & 1) b[at + 2 * p] |= bit;
}

std::vector<uint8_t> SkinTable() {
  std::vector<uint8_t> b;
  Le16(b, 4);  // skins 0 (none) to 3
  for (int skin = 0; skin <= 3; ++skin) Le16(b, 0);
  // Each skin: eight words for its programs, its program set, no further
  // words, an empty list.
  for (int skin = 1; skin <= 3; ++skin) {
    const size_t at = b.size();
    b[2 + 2 * static_cast<size_t>(skin)] = static_cast<uint8_t>(at);
    b[3 + 2 * static_cast<size_t>(skin)] = static_cast<uint8_t>(at >> 8);
    for (int k = 0; k < 8; ++k) Le16(b, 0);
    Le16(b, kMosaicSet + static_cast<uint32_t>(skin - 1));
    Le16(b, 0);
    Le16(b, 0);
  }
  return b;
}

// Sprite section: one sprite, one placement; the sprite's rows of groups of
// five words (the mask, then the four planes).
std::vector<uint8_t> MossSprites() {
  std::vector<uint8_t> b;
  Le16(b, 1);
  Le16(b, 8);  // the sprite's offset
  Le16(b, 1);
  b.push_back(static_cast<uint8_t>(kMossX));
  b.push_back(static_cast<uint8_t>(kMossY));
  b.push_back(static_cast<uint8_t>(kMossWidth));
  b.push_back(static_cast<uint8_t>(kMossHeight));
  for (int y = 0; y < kMossHeight; ++y)
    for (int g = 0; g < kMossWidth / 16; ++g) {
      uint32_t words[5] = {};
      for (int i = 0; i < 16; ++i) {
        const int x = 16 * g + i;
        if (!MossBit(x, y)) continue;
        words[0] |= 0x8000u >> i;
        for (int p = 0; p < 4; ++p)
          if (MossColour(x, y) >> p & 1) words[1 + p] |= 0x8000u >> i;
      }
      for (uint32_t w : words) {
        b.push_back(static_cast<uint8_t>(w >> 8));
        b.push_back(static_cast<uint8_t>(w));
      }
    }
  return b;
}

std::vector<uint8_t> TilePicture() {
  std::vector<uint8_t> b;
  Le32(b, kPictureWidth);
  b.resize(4 + kPictureWidth * kPictureHeight / 2, 0);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) SetPixel(b, 4, 4 * kPictureWidth / 16, 4, x, y, MosaicColour(x, y));
  return b;
}

std::vector<uint8_t> Masks() {
  std::vector<uint8_t> b;
  Le32(b, 3);
  for (int i = 0; i < 3; ++i) Le32(b, 0);
  for (int depth = 1; depth <= 3; ++depth) {
    const MosaicMask m = MosaicMaskOf(depth);
    Put32(b, 4 + 4 * static_cast<size_t>(depth - 1), static_cast<uint32_t>(b.size()));
    for (int v : {0, 0, m.dx, m.dy, m.width, m.height}) Le16(b, static_cast<uint32_t>(v));
    const size_t start = b.size();
    b.resize(start + static_cast<size_t>(m.height) * (m.width / 16) * 2, 0);
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x)
        if (MosaicBit(x, y)) SetPixel(b, start, m.width / 16, 1, x, y, 1);
  }
  return b;
}

// An 8-bit bitmap file of the mist: rows bottom-up, four-byte colours.
std::vector<uint8_t> MistOverlay() {
  std::vector<uint8_t> b(54, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 18, 224);
  Put32(b, 22, 136);
  b[28] = 8;
  Put32(b, 46, 9);
  for (int c = 0; c < 9; ++c) {
    const int v = c == 0 ? 0 : 150 + 12 * c;  // greys towards white
    Le32(b, static_cast<uint32_t>(v << 16 | v << 8 | (v + 10 > 255 ? 255 : v + 10)));
  }
  for (int y = 135; y >= 0; --y)
    for (int x = 0; x < 224; ++x) b.push_back(static_cast<uint8_t>(MistAt(x, y)));
  return b;
}

// Warmer colours: red up a little, blue down (5 bits a channel, little-endian).
std::vector<uint8_t> WarmPalette() {
  std::vector<uint8_t> b;
  for (int c = 0; c < 512; ++c) {
    const int r = (c >> 6 & 7) * 31 / 7, g = (c >> 3 & 7) * 31 / 7, bl = (c & 7) * 31 / 7;
    Le16(b, static_cast<uint32_t>((r + 4 > 31 ? 31 : r + 4) << 10 | g << 5 | (bl > 6 ? bl - 6 : 0)));
  }
  return b;
}

}  // namespace

bool MossBit(int x, int y) { return y < 5 + (x * 7) % 16; }  // drips of 5 to 20 rows
int MossColour(int x, int y) { return (x / 3 + y / 4) % 3 == 0 ? 11 : 14; }

int MistAt(int x, int y) {
  // Bands drifting across the lower view, thin (see-through) between them.
  const int band = (y + (x / 12) % 5) % 24;
  if (y < 60 || band > 9) return 0;
  return 1 + (band + x / 20) % 8;
}

MosaicMask MosaicMaskOf(int depth) {
  switch (depth) {
    case 1: return {48, 12, 128, 88};
    case 2: return {72, 28, 80, 48};
    default: return {80, 32, 64, 36};
  }
}

bool MosaicBit(int x, int y) { return x % 8 != 7 && y % 8 != 7; }  // 7 x 7 tiles, grout between

int MosaicColour(int x, int y) {
  static const int kTiles[6] = {1, 2, 3, 11, 13, 15};
  return kTiles[(x / 8 * 5 + y / 8 * 3) % 6];
}

std::vector<CustomSection> BuildDesignSections(const std::vector<std::vector<uint8_t>>& programSets) {
  std::vector<CustomSection> out = {
      {kSectionBackgroundGraphic, kSkinTable, SkinTable()},
      {kSectionBackgroundGraphic, kMossSprites, MossSprites()},
      {kSectionBackgroundGraphic, kMosaicPicture, TilePicture()},
      {kSectionBackgroundGraphic, kMosaicMasks, Masks()},
      {kSectionViewportOverlay, kMistOverlay, MistOverlay()},
      {kSectionViewportPalette, kWarmPalette, WarmPalette()},
  };
  for (size_t i = 0; i < programSets.size() && i < 3; ++i)
    out.push_back({kSectionBackgroundGraphic, kMosaicSet + static_cast<uint32_t>(i), programSets[i]});
  return out;
}

}  // namespace builder::designs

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

// One sprite's bytes: its width and height, then rows of groups of five
// words (the mask, then the four planes), high byte first.
void AppendSprite(std::vector<uint8_t>& b, int width, int height, bool (*bit)(int, int), int (*colour)(int, int)) {
  b.push_back(static_cast<uint8_t>(width));
  b.push_back(static_cast<uint8_t>(height));
  for (int y = 0; y < height; ++y)
    for (int g = 0; g < width / 16; ++g) {
      uint32_t words[5] = {};
      for (int i = 0; i < 16; ++i) {
        const int x = 16 * g + i;
        if (!bit(x, y)) continue;
        words[0] |= 0x8000u >> i;
        for (int p = 0; p < 4; ++p)
          if (colour(x, y) >> p & 1) words[1 + p] |= 0x8000u >> i;
      }
      for (uint32_t w : words) {
        b.push_back(static_cast<uint8_t>(w >> 8));
        b.push_back(static_cast<uint8_t>(w));
      }
    }
}

// Sprite section: the sprites' offsets, the placements (x, y), the sprites:
// sprite 0 the moss at placement 0, sprite 1 the banner at placement 1.
std::vector<uint8_t> Sprites() {
  std::vector<uint8_t> b;
  Le16(b, 2);
  Le16(b, 0);  // the offsets, filled below
  Le16(b, 0);
  Le16(b, 2);
  b.push_back(static_cast<uint8_t>(kMossX));
  b.push_back(static_cast<uint8_t>(kMossY));
  b.push_back(static_cast<uint8_t>(kBannerX));
  b.push_back(static_cast<uint8_t>(kBannerY));
  b[2] = static_cast<uint8_t>(b.size()), b[3] = static_cast<uint8_t>(b.size() >> 8);
  AppendSprite(b, kMossWidth, kMossHeight, MossBit, MossColour);
  b[4] = static_cast<uint8_t>(b.size()), b[5] = static_cast<uint8_t>(b.size() >> 8);
  AppendSprite(b, kBannerWidth, kBannerHeight, BannerBit, BannerColour);
  return b;
}

}  // namespace

std::vector<uint8_t> PortraitFile(int id) {
  constexpr int kWidth = 32, kHeight = 29;
  std::vector<uint8_t> b(54, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, 54 + 64 + kWidth / 2 * kHeight);
  Put32(b, 10, 54 + 64);
  Put32(b, 14, 40);
  Put32(b, 18, kWidth);
  Put32(b, 22, kHeight);
  b[26] = 1;
  b[28] = 4;
  Put32(b, 34, kWidth / 2 * kHeight);
  Put32(b, 46, 16);
  for (int c = 0; c < 16; ++c) Le32(b, static_cast<uint32_t>(c * 17 * 0x010101));
  for (int y = kHeight - 1; y >= 0; --y)
    for (int x = 0; x < kWidth; x += 2)
      b.push_back(static_cast<uint8_t>(PortraitColour(id, x, y) << 4 | PortraitColour(id, x + 1, y)));
  return b;
}

namespace {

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

bool BannerBit(int x, int y) {
  if (y == 0) return true;  // the rod
  if (x < 2 || x > 29) return false;
  if (y < 46) return true;
  const int fromMiddle = x < 16 ? 15 - x : x - 16;  // 0 to 13
  return fromMiddle >= y - 44;  // the swallowtail's notch
}

int BannerColour(int x, int y) {
  if (y == 0) return 9;  // the rod
  if (x == 2 || x == 29 || y == 1) return 14;  // a hem
  const int fromMiddle = x < 16 ? 15 - x : x - 16;
  if (fromMiddle + (y > 20 ? y - 20 : 20 - y) <= 7) return 0;  // a diamond
  return 12;                                                     // on the cloth
}

namespace {

// What tells the portraits apart: the colours of the background, skin,
// hair (or hood) and eyes, how the hair is worn, and a beard.
enum class Hair { kShort, kLong, kBald, kHood };
struct Face {
  int background, skin, hair, eyes, clothes;
  Hair style;
  bool beard;
};
constexpr Face kFaces[kPortraitCount] = {
    {10, 13, 9, 3, 15, Hair::kShort, false},  // 24
    {15, 8, 12, 9, 11, Hair::kLong, false},   // 25
    {4, 14, 0, 11, 12, Hair::kBald, true},    // 26
    {11, 6, 5, 9, 5, Hair::kHood, false},     // 27
    {12, 13, 14, 15, 3, Hair::kLong, true},   // 28
    {5, 8, 9, 2, 10, Hair::kShort, true},     // 29
};

bool InEllipse(int x, int y, int cx, int cy, int rx, int ry) {
  const int64_t dx = x - cx, dy = y - cy;
  return dx * dx * ry * ry + dy * dy * rx * rx <= int64_t{rx} * rx * ry * ry;
}

}  // namespace

int PortraitColour(int id, int x, int y) {
  if (id < kFirstPortrait || id >= kFirstPortrait + kPortraitCount) return 9;
  const Face& f = kFaces[id - kFirstPortrait];
  if (x <= 0 || y <= 0 || x >= 31 || y >= 28) return 7;  // the frame
  const bool head = InEllipse(x, y, 16, 13, 8, 10);
  const bool around = InEllipse(x, y, 16, 14, 11, 13);
  if (y >= 24 && !head) return f.clothes;
  if (f.style == Hair::kHood && around && !InEllipse(x, y, 16, 14, 6, 8)) return f.hair;
  if (f.style == Hair::kLong && around && !head && y < 24) return f.hair;
  if (!head) return f.background;
  if ((f.style == Hair::kShort || f.style == Hair::kLong) && y < 7) return f.hair;
  if (y == 11 && (x == 12 || x == 13 || x == 19 || x == 20)) return f.eyes;
  if (y == 9 && ((x >= 11 && x <= 14) || (x >= 18 && x <= 21))) return f.style == Hair::kBald ? 9 : f.hair;
  if (x == 16 && y >= 13 && y <= 15) return 9;           // the nose
  if (y == 18 && x >= 13 && x <= 19) return 12;          // the mouth
  if (f.beard && y >= 17) return f.hair;
  return f.skin;
}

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
      {kSectionBackgroundGraphic, kMossSprites, Sprites()},
      {kSectionBackgroundGraphic, kMosaicPicture, TilePicture()},
      {kSectionBackgroundGraphic, kMosaicMasks, Masks()},
      {kSectionViewportOverlay, kMistOverlay, MistOverlay()},
      {kSectionViewportPalette, kWarmPalette, WarmPalette()},
  };
  // Portrait 24 is among the demo's one section of each kind.
  for (int id = kFirstPortrait + 1; id < kFirstPortrait + kPortraitCount; ++id)
    out.push_back({kSectionPortrait, static_cast<uint32_t>(id), PortraitFile(id)});
  for (size_t i = 0; i < programSets.size() && i < 3; ++i)
    out.push_back({kSectionBackgroundGraphic, kMosaicSet + static_cast<uint32_t>(i), programSets[i]});
  return out;
}

}  // namespace builder::designs

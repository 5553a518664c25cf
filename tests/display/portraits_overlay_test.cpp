// Portraits from the custom file and the built-in "Error" picture; viewport
// overlays, the palette section's blend and the painter's colour table.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/game_file_settings.h"
#include "display/custom_graphics.h"
#include "display/graphics_writer.h"
#include "display/overlay.h"
#include "display/portraits.h"
#include "display/sections.h"
#include "display_fixture.h"
#include "frame/paint.h"
#include "support/temp_dir.h"

namespace {

using vyrtest::Bytes;

// Writes the low n bytes of v, lowest first, and grows the buffer with zeros when the field ends
// past it. With at equal to b.size() it therefore appends, which is how the files' colour tables
// and palette words are built.
void Put(Bytes& b, size_t at, uint32_t v, int n) {
  if (b.size() < at + n) b.resize(at + n);
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A 4-bit bitmap file: width x height, bottom-up rows of (width + 1) / 2 bytes.
Bytes PortraitFile(int width, int height, int (*colour)(int, int)) {
  // 54 header bytes, then 16 colour entries of 4 bytes, left black; the pixels start at 118.
  Bytes b(54 + 64, 0);
  b[0] = 'B', b[1] = 'M';
  Put(b, 18, static_cast<uint32_t>(width), 4);
  Put(b, 22, static_cast<uint32_t>(height), 4);
  // Offset 28 holds the bits per pixel, 4 here. It is a two-byte field, hence the last argument.
  Put(b, 28, 4, 2);
  // Bitmap files store the bottom row first, so y counts down. The left pixel of a pair goes into
  // the high four bits, and an odd width leaves the last low half 0.
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; x += 2)
      b.push_back(static_cast<uint8_t>(colour(x, y) << 4 | (x + 1 < width ? colour(x + 1, y) : 0)));
  return b;
}
// The colour changes with x and with y, so swapped pixels, rows or planes show up: (3, 5) gives
// 13, (5, 3) gives 11.
int Diagonal(int x, int y) { return (x + 2 * y) % 16; }

// An 8-bit overlay file of 224 x height pixels (pixel j = row + x) % 256.
Bytes OverlayFile(int width, int height, int extraBytes = 0) {
  Bytes b(54, 0);
  Put(b, 18, static_cast<uint32_t>(width), 4);
  Put(b, 22, static_cast<uint32_t>(height), 4);
  // Stored lowest byte first, an entry reads blue 0x40, green 255 - c, red c, 0. Entry 5 is
  // 0x0005FA40.
  for (int c = 0; c < 256; ++c) Put(b, b.size(), static_cast<uint32_t>(c << 16 | (255 - c) << 8 | 0x40), 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < (width + 1) / 2 * 2; ++x) b.push_back(static_cast<uint8_t>(x + y));
  b.resize(b.size() + extraBytes, 0);
  return b;
}

// A row of 32 pixels is two groups of 8 bytes, each with four 16-bit words, high byte first. Word
// p supplies bit p of the colour; x = 20 is bit 11 of the words of group 1.
int PixelOf(const uint8_t* picture, int x, int y) {
  const uint8_t* g = picture + y * 16 + (x / 16) * 8;
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((g[2 * p] << 8 | g[2 * p + 1]) >> (15 - x % 16) & 1) << p;
  return c;
}

// Each test writes its own custom graphics file and then judges refusals by the message boxes that
// the headless display has recorded.
class PortraitOverlayTest : public vyrtest::DisplayTest {
 protected:
  void WriteFile(const std::vector<vyrtest::SectionSpec>& sections) {
    dir_.Write(kCustomGraphicsFileName, vyrtest::ToString(vyrtest::CustomFile(sections)));
  }
  // Adds one for each recorded box whose text contains the part, however often it occurs there.
  int Boxes(const std::string& part) const {
    int n = 0;
    for (const auto& b : vyrtest::Headless().boxes) n += b.text.find(part) != std::string::npos;
    return n;
  }
  vyrtest::TempDir dir_;
};

// The samples sit on strokes (colour 0) and just beside them (colour 2), for instance (5, 2)
// against (6, 2), which catches a picture shifted by one pixel.
TEST_F(PortraitOverlayTest, TheDefaultPortraitSpellsError) {
  const uint8_t* p = DefaultPortrait();
  struct Case {
    int x, y, colour;
  } cases[] = {{1, 2, 0}, {5, 2, 0}, {6, 2, 2}, {0, 0, 2}, {1, 3, 0}, {7, 5, 0}, {9, 6, 0}, {8, 7, 0},
               {13, 11, 0}, {16, 14, 0}, {20, 17, 0}, {25, 19, 0}, {24, 20, 0}, {23, 26, 0}, {23, 27, 2}, {31, 28, 2}};
  for (const Case& c : cases) EXPECT_EQ(PixelOf(p, c.x, c.y), c.colour) << c.x << "," << c.y;
  int ink = 0;
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 32; ++x) ink += PixelOf(p, x, y) == 0;
  // The sum is 82. Counting over the whole picture also catches stray ink that the samples would
  // miss.
  EXPECT_EQ(ink, 5 + 2 + 5 + 5 + 3 + 4 + 7 + 5 + 3 + 2 + 6 + 9 + 10 + 4 + 3 + 5 + 4);
}

TEST_F(PortraitOverlayTest, APortraitIsConvertedPixelByPixelAndReadOnce) {
  WriteFile({{SECTION_PORTRAIT, 3, PortraitFile(32, 29, Diagonal)}, {SECTION_PORTRAIT, 7, PortraitFile(32, 30, Diagonal)}});
  const uint8_t* p = GetPortraitBitmap(3);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(PixelOf(p, x, y), Diagonal(x, y)) << x << "," << y;
  // The second time it comes from the cache: the file is not read again.
  CloseCustomGraphicsFile();
  std::filesystem::remove(dir_.path() + "/" + kCustomGraphicsFileName);
  EXPECT_EQ(GetPortraitBitmap(3), p);
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
  // 32 x 30: the default, and one box naming the portrait.
  WriteFile({{SECTION_PORTRAIT, 7, PortraitFile(32, 30, Diagonal)}});
  const uint8_t* seven = GetPortraitBitmap(7);
  // A refused portrait still yields a drawable picture, with the same bytes as the default one.
  EXPECT_EQ(0, std::memcmp(seven, DefaultPortrait(), kPortraitBytes));
  EXPECT_EQ(Boxes("Portrait[007]"), 1);
  EXPECT_EQ(Boxes("Portrait bitmap not 32 by 29"), 1);
  GetPortraitBitmap(7);
  EXPECT_EQ(Boxes("Portrait[007]"), 1);
}

TEST_F(PortraitOverlayTest, BadPortraitsAreRefusedBeforeTheyAreRead) {
  // The copies are taken while notBitmap is still a good file. Each one is then damaged in a
  // single place, so each refusal has one cause.
  Bytes notBitmap = PortraitFile(32, 29, Diagonal), eightBit = notBitmap, colours = notBitmap, cut = notBitmap;
  notBitmap[0] = 'X';
  Put(eightBit, 28, 8, 2);
  // Offset 46 is the number of colours used. At 4 bytes each, 0x40000000 entries come to 2^32
  // bytes, which is 0 in 32-bit arithmetic, so the count itself has to be checked.
  Put(colours, 46, 0x40000000, 4);
  // One byte short of the 464 that 29 rows of 16 bytes need.
  cut.resize(cut.size() - 1);
  WriteFile({{SECTION_PORTRAIT, 1, notBitmap}, {SECTION_PORTRAIT, 2, eightBit}, {SECTION_PORTRAIT, 3, colours},
             {SECTION_PORTRAIT, 4, cut}});
  const char* expected[] = {"That does not look like a bitmap file", "That is not a 16-color bitmap",
                            "That is not a 16-color bitmap", "Not enough pixel data"};
  for (int id = 1; id <= 4; ++id) {
    PortraitPicture out;
    EXPECT_EQ(ReadPortraitSection(id, &out, true, false), 0) << id;
    EXPECT_EQ(out.picture, nullptr);
    // Looks at the newest box only, since cases 2 and 3 share their text and a search over all
    // boxes could not tell them apart.
    EXPECT_NE(vyrtest::Headless().boxes.back().text.find(expected[id - 1]), std::string::npos) << id;
  }
}

TEST_F(PortraitOverlayTest, OverlaysLoadAtTheirOwnSizeOnly) {
  Bytes cut = OverlayFile(224, 136);
  // Header and palette stay whole, but only 100 of the 224 * 136 = 30464 pixels are left.
  cut.resize(54 + 1024 + 100);
  Bytes colours = OverlayFile(224, 136);
  // One colour more than the 256 that a byte can select.
  Put(colours, 46, 257, 4);
  WriteFile({{SECTION_VIEWPORT_OVERLAY, 0, OverlayFile(224, 136)},
             {SECTION_VIEWPORT_OVERLAY, 1, OverlayFile(225, 136)},
             {SECTION_VIEWPORT_OVERLAY, 2, cut},
             {SECTION_VIEWPORT_OVERLAY, 3, OverlayFile(224, 137)},
             {SECTION_VIEWPORT_OVERLAY, 4, colours}});
  ViewportOverlay o;
  // The good overlay is loaded first, so that the refusals below have contents in o which they
  // must leave alone.
  EXPECT_EQ(LoadViewportOverlay(o, 0), 1);
  EXPECT_EQ(o.pixels[223], 223);
  EXPECT_EQ(o.colours[5], static_cast<uint32_t>(5 << 16 | 250 << 8 | 0x40));
  EXPECT_EQ(LoadViewportOverlay(o, 2), 0);
  EXPECT_EQ(Boxes("Incomplete Overlay Bitmap"), 1);
  EXPECT_EQ(LoadViewportOverlay(o, 1), 0);
  EXPECT_EQ(Boxes("Overlay too big"), 1);
  // A row more, or a colour more, is refused too (its box is off for the run
  // now); what was loaded stays.
  EXPECT_EQ(LoadViewportOverlay(o, 3), 0);
  EXPECT_EQ(LoadViewportOverlay(o, 4), 0);
  EXPECT_EQ(o.pixels[223], 223);
  EXPECT_EQ(LoadViewportOverlay(o, 9), 0);  // its box is off for the run now
  EXPECT_EQ(Boxes("Cannot find overlay"), 0);
  FreeViewportOverlay(o);
}

TEST_F(PortraitOverlayTest, SelectingAnOverlayAndAFailedLoad) {
  WriteFile({{SECTION_VIEWPORT_OVERLAY, 0, OverlayFile(224, 136)}});
  // The first selection loads the overlay and returns 1. Repeating it with the same values returns
  // the last argument instead.
  EXPECT_EQ(SelectViewportOverlay(0, 1, 50, 0, 5), 1);
  EXPECT_TRUE(viewportOverlay.loaded);
  EXPECT_TRUE(fileSettings.overlayActive);
  EXPECT_EQ(SelectViewportOverlay(0, 1, 50, 0, 5), 5);  // as recorded: p4
  // A missing overlay stops the blending, and keeps the saved game's record
  // that it uses the custom file.
  EXPECT_EQ(SelectViewportOverlay(4, 1, 50, 0, 5), 5);
  EXPECT_FALSE(viewportOverlay.loaded);
  EXPECT_TRUE(fileSettings.overlayActive);
  EXPECT_EQ(viewportOverlay.id, 0);
}

TEST_F(PortraitOverlayTest, TheDisplayPaletteMixesTheOverlayWithTheGameColours) {
  WriteFile({{SECTION_VIEWPORT_OVERLAY, 0, OverlayFile(224, 136)}});
  BuildColourChannelTables();
  SelectViewportOverlay(0, 1, 25, 0, 5);
  uint16_t palette[16];
  // Red runs through the levels 0-7 with i, green is 7 and blue is 0; entry 3 is 0x0370.
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>((i & 7) << 8 | 0x070);
  BuildDisplayPalette(viewportOverlay, palette, true);
  const uint16_t* t = viewportOverlay.table;
  // Widens a 3-bit level to 8 bits by repeating its bits: 7 gives 252 | 3 = 255, and 3 gives 108 |
  // 1 = 109.
  const auto channel = [](uint16_t w, int shift) { return (w >> shift & 7) * 36 | (w >> shift & 7) >> 1; };
  for (int j : {0, 4, 5, 6, 255})
    for (int i : {0, 3, 15}) {
      const int R = channel(palette[i], 8), G = channel(palette[i], 4), B = channel(palette[i], 0);
      const int r = j, g = 255 - j, bl = 0x40;
      // Index 5, the last argument of the selection, shows the game colour alone. Elsewhere the
      // game colour weighs 25 percent; dividing by 800 removes the percent and reduces 8 bits to
      // 5. For j = 0, i = 3: red 25 * 109 / 800 = 3, green 31, blue 4800 / 800 = 6.
      const uint16_t expected = j == 5 ? static_cast<uint16_t>((R / 8) << 10 | (G / 8) << 5 | B / 8)
                                       : static_cast<uint16_t>(((75 * r + 25 * R) / 800) << 10 |
                                                               ((75 * g + 25 * G) / 800) << 5 | (75 * bl + 25 * B) / 800);
      EXPECT_EQ(t[16 * j + i], expected) << j << " " << i;
    }
}

TEST_F(PortraitOverlayTest, APaletteSectionBlendsTheChannels) {
  Bytes section;
  // Each word holds red 31, green 0 and blue 16 in five bits apiece, so the three channels cannot
  // be mistaken for one another.
  for (int e = 0; e < 512; ++e) Put(section, section.size(), 31u << 10 | 0u << 5 | 16u, 2);  // little-endian
  WriteFile({{SECTION_VIEWPORT_PALETTE, 2, section}});
  BuildColourChannelTables();
  // Kept from before any blend, to compare with after a weight of 0 and again at the end.
  const uint8_t green = colourChannelGreen[100];
  EXPECT_EQ(BlendViewportPalette(2, 0), 1);
  EXPECT_EQ(colourChannelGreen[100], green);
  EXPECT_EQ(BlendViewportPalette(2, 100), 1);
  EXPECT_EQ(colourChannelRed[100], 255);
  EXPECT_EQ(colourChannelGreen[100], 0);
  // Five bits become eight by repeating the top ones: 128 | 4 = 132. Red 31 becomes 255 in the
  // same way.
  EXPECT_EQ(colourChannelBlue[100], 16 << 3 | 16 >> 2);
  EXPECT_EQ(BlendViewportPalette(2, 250), 1);  // held at 100
  EXPECT_EQ(colourChannelRed[7], 255);
  EXPECT_EQ(BlendViewportPalette(3, 50), 0);  // missing: the tables stay
  EXPECT_EQ(colourChannelRed[7], 255);
  // Section -1 undoes the blending: green, driven to 0 above, must be back at its first value.
  BlendViewportPalette(-1, 0);
  EXPECT_EQ(colourChannelGreen[100], green);
}

// As the program ends the sections, the overlay and the portraits go.
TEST_F(PortraitOverlayTest, TheCustomDesignsAreFreedAtExit) {
  WriteFile({{SECTION_VIEWPORT_OVERLAY, 0, OverlayFile(224, 136)},
             {SECTION_PORTRAIT, 3, PortraitFile(32, 29, Diagonal)},
             {SECTION_BACKGROUND_GRAPHIC, 9, Bytes(8, 1)}});
  // The overlay, the portrait cache and the section cache each have to hold something first, or
  // the checks after the release would pass on empty stores.
  ASSERT_EQ(SelectViewportOverlay(0, 1, 50, 0, 5), 1);
  GetPortraitBitmap(3);
  int32_t words = 0;
  ASSERT_NE(GetSectionData(sectionCache, 9, 8, &words), nullptr);
  FreeCustomDesignsAtExit();
  EXPECT_EQ(sectionCache.count, 0);
  EXPECT_EQ(sectionCache.entries, nullptr);
  EXPECT_FALSE(viewportOverlay.loaded);
  EXPECT_EQ(viewportOverlay.pixels, nullptr);
  EXPECT_EQ(portraitCache.first, nullptr);
  FreeCustomDesignsAtExit();  // twice is harmless
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

}  // namespace

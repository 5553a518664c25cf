#include "frame/paint.h"

#include <cstring>
#include <vector>

#include "common/game_record.h"
#include "frame/screen_areas.h"
#include "frame/services.h"
#include "frame/vbl.h"
#include "support/frame_fixture.h"
#include "display/view_service.h"

namespace {

using vyrtest::FrameTest;
using vyrtest::Headless;

uint8_t screen[32000];
uint16_t palette[16];

void SetPixel(int x, int y, int colour) {
  uint8_t* group = screen + y * 160 + (x >> 4) * 8;
  const int bit = 15 - (x & 15);
  for (int p = 0; p < 4; ++p) {
    unsigned w = static_cast<unsigned>(group[2 * p]) << 8 | group[2 * p + 1];
    w = (colour >> p & 1) ? (w | 1u << bit) : (w & ~(1u << bit));
    group[2 * p] = static_cast<uint8_t>(w >> 8);
    group[2 * p + 1] = static_cast<uint8_t>(w);
  }
}

class PaintTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    std::memset(screen, 0, sizeof screen);
    for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>(i & 7);  // blues, repeated
    view.GetLogicalScreen = [] { return screen; };
    view.StandardPalette = [] { return static_cast<const uint16_t*>(palette); };
    SetWindowPictureSize(240, 320);
    screenType = 4;  // the game screen
  }
  uint16_t At(int wx, int wy) { return windowPicture.pixels[static_cast<size_t>(wy) * 240 + wx]; }
};

TEST_F(PaintTest, AreasLandAtTheirWindowPlacesInTheirColours) {
  SetPixel(92, 104, 5);  // in the viewport, shown at window (100, 100)
  SetPixel(233, 124, 3);  // the turn-left arrow's first pixel, window (153, 212)
  PaintWindow();
  EXPECT_TRUE(lastPaint.cleared);  // the first paint of a screen type clears the window
  EXPECT_EQ(lastPaint.areasCopied, 15);
  EXPECT_EQ(At(100, 100), PaletteColourToRGB555(5));
  EXPECT_EQ(At(153, 212), PaletteColourToRGB555(3));
  EXPECT_EQ(At(154, 212), 0);
  EXPECT_EQ(Headless().framesPresented, 1u);
  EXPECT_EQ(PaletteColourToRGB555(0x777), 0x7fff);
  EXPECT_EQ(PaletteColourToRGB555(0x300), 13 << 10);  // 3 * 31 / 7, truncated
}

TEST_F(PaintTest, OnlyChangedAreasAreCopiedAgain) {
  PaintWindow();
  PaintWindow();
  EXPECT_EQ(lastPaint.areasCopied, 0);
  EXPECT_EQ(Headless().framesPresented, 1u);  // nothing changed: nothing handed on
  SetPixel(10, 40, 7);  // the viewport only
  PaintWindow();
  EXPECT_EQ(lastPaint.areasCopied, 1);
  EXPECT_EQ(At(18, 36), PaletteColourToRGB555(7));
}

TEST_F(PaintTest, APaletteChangeForcesTheAreasOfThatPaletteOnly) {
  d.viewportMode = 1;
  for (int i = 0; i < 16; ++i) d.palettes[0][i] = d.palettes[1][i] = static_cast<uint16_t>(i & 7);
  PaintWindow();
  d.palettes[1][3] = 0x700;  // the viewport palette
  PaintWindow();
  EXPECT_EQ(lastPaint.areasCopied, 3);  // VIEWPORT, SPELL_CONTROLS and MARCHING_ORDER use it
  screenType = 3;
  PaintWindow();
  EXPECT_TRUE(lastPaint.cleared);
  EXPECT_EQ(lastPaint.areasCopied, 15);
}

// An area the painter kept unread (its screen bytes unchanged) must still
// follow a move of its place in the screen, and show a new palette in full.
TEST_F(PaintTest, KeptAreasFollowAMovedPlaceAndANewPalette) {
  d.viewportMode = 1;
  for (int i = 0; i < 16; ++i) d.palettes[0][i] = d.palettes[1][i] = static_cast<uint16_t>(i & 7);
  SetPixel(0, 33, 5);  // the viewport's first pixel, window (8, 29)
  SetPixel(0, 34, 6);  // the one below it
  PaintWindow();
  ScreenArea& view = screenAreas[ScreenAreaRecord(VIEWPORT)];
  ++view.y;  // the same bytes, read a row lower
  PaintWindow();
  EXPECT_EQ(lastPaint.areasCopied, 1);
  EXPECT_EQ(At(8, 29), PaletteColourToRGB555(6));
  d.palettes[1][6] = 0x700;
  PaintWindow();
  EXPECT_EQ(At(8, 29), PaletteColourToRGB555(0x700));
  EXPECT_EQ(At(9, 29), PaletteColourToRGB555(0));
}

// Each copied area's hash is the one-byte-a-step hash of its colour numbers.
TEST_F(PaintTest, AnAreasHashIsThatOfItsPixels) {
  for (int y = 33; y < 33 + 136; ++y)
    for (int x = 0; x < 224; ++x) SetPixel(x, y, (x * 7 + y * 3) % 16);
  PaintWindow();
  uint32_t want = 0;
  for (int y = 33; y < 33 + 136; ++y)
    for (int x = 0; x < 224; ++x)
      want = ((want << 1) ^ ((want >> 31) ? 0x8dU : 0U)) ^ static_cast<uint32_t>((x * 7 + y * 3) % 16);
  EXPECT_EQ(screenAreas[ScreenAreaRecord(VIEWPORT)].contentHash, want);
}

TEST_F(PaintTest, AnAreaOffTheGroupBoundaryConvertsItsOwnPixels) {
  // SPELL_CONTROLS starts at game x 233: 233 % 16 == 9.
  for (int x = 233; x < 320; ++x) SetPixel(x, 32, (x % 15) + 1);
  PaintWindow();
  for (int x = 233; x < 320; ++x)
    EXPECT_EQ(At(x - 233, 169), PaletteColourToRGB555(static_cast<uint16_t>(((x % 15) + 1) & 7))) << x;
}

TEST_F(PaintTest, PortraitsAreSqueezedToSixtyPixels) {
  for (int x = 0; x < 64; ++x) SetPixel(x, 0, x % 8);
  PaintWindow();
  EXPECT_EQ(At(43, 0), PaletteColourToRGB555(43 % 8));
  EXPECT_EQ(At(44, 0), PaletteColourToRGB555(46 % 8));
  EXPECT_EQ(At(49, 0), PaletteColourToRGB555(53 % 8));
  EXPECT_EQ(At(59, 0), PaletteColourToRGB555(59 % 8));
}

TEST_F(PaintTest, AnAreaOnTopIsNeverOverwrittenByOneBelow) {
  // Put the scrolling text over the viewport's place in the window.
  ScreenArea& text = screenAreas[ScreenAreaRecord(SCROLLING_TEXT)];
  text.windowX = 8;
  text.windowY = 29;
  ToggleScrollingTextLayer();  // on top
  for (int x = 0; x < 153; ++x) SetPixel(x, 169, 2);
  PaintWindow();
  EXPECT_EQ(At(8, 29), PaletteColourToRGB555(2));
  SetPixel(0, 33, 6);  // the viewport's pixel under the text changes
  PaintWindow();
  EXPECT_EQ(lastPaint.areasCopied, 1);
  EXPECT_EQ(At(8, 29), PaletteColourToRGB555(2));  // still the text's
}

TEST_F(PaintTest, WithAFastMultiplierOnlyEverySixteenthTickIsPainted) {
  SetVBLMultiplier(4);
  d.gameTime = 17;
  PaintWindow();
  EXPECT_FALSE(lastPaint.painted);
  d.gameTime = 32;
  PaintWindow();
  EXPECT_TRUE(lastPaint.painted);
  SetVBLMultiplier(99);
  d.gameTime = 33;
  PaintWindow();
  EXPECT_TRUE(lastPaint.painted);
}

TEST_F(PaintTest, ColourChannelTables) {
  BuildColourChannelTables();
  EXPECT_EQ(colourChannelRed[0], 0);
  EXPECT_EQ(colourChannelRed[7 << 6], 7 * 36 | 3);
  EXPECT_EQ(colourChannelGreen[7 << 3], 7 * 36 | 3);
  EXPECT_EQ(colourChannelBlue[7], 7 * 36 | 3);
  EXPECT_EQ(colourChannelBlue[2], 2 * 36 | 1);
}

}  // namespace

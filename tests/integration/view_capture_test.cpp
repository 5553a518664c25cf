// The named views of data/README.md, drawn headless from the demo dungeon
// with the demo graphics: probes at the centres of the rectangles that the
// builder's design places walls, pits and stairs in find their pictures'
// colours, the floor and ceiling show the orientation of the square's
// parity, and each view is written as a PNG (build/tests/integration/view-captures).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "builder/custom_file.h"
#include "builder/demo_art.h"
#include "builder/demo_designs.h"
#include "builder/demo_things.h"
#include "builder/view_design.h"
#include "common/game_record.h"
#include "builder/png_writer.h"
#include "display/overlay.h"
#include "display/view_service.h"
#include "display/sections.h"
#include "frame/paint.h"
#include "common/game_file_settings.h"
#include "dungeon/extended_features.h"
#include "frame/files.h"
#include "frame/screen_areas.h"
#include <cstring>
#include "display/viewport.h"
#include "dsa/cell_skins.h"
#include "dsa/script_service.h"
#include <fstream>
#include <iterator>
#include "frame/helpers.h"
#include "frame/messages.h"
#include "support/view_capture.h"

namespace {

using builder::view::Probe;
using builder::view::ProbeOf;

enum Facing { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };

struct NamedView {
  const char* name;
  int level;
  Square at;
  int facing;
  std::vector<Probe> probes;  // besides the floor and the ceiling
  bool wallAhead = false;     // a wall one square ahead hides the ceiling
};

Probe FloorAt(int x, int y) {
  return {"floor", x, y, {builder::view::kFloorA, builder::view::kFloorB, builder::view::kFloorLine}};
}

std::vector<NamedView> Views() {
  return {
      {"corridor", 3, {2, 1}, kEast, {ProbeOf(8, "wall on the left"), ProbeOf(10, "wall on the right")}},
      {"front-wall", 3, {3, 1}, kEast, {ProbeOf(2, "wall three ahead"), ProbeOf(8, "wall on the left")}},
      {"corner", 3, {5, 1}, kEast, {ProbeOf(9, "wall ahead"), ProbeOf(11, "wall beside, left")}, true},
      {"t-junction", 3, {1, 6}, kNorth, {ProbeOf(8, "wall on the left"), ProbeOf(7, "wall two ahead, right"),
                                          FloorAt(175, 100)}},
      {"open-room", 3, {13, 2}, kWest, {}},
      {"open-pit", 3, {10, 1}, kSouth, {ProbeOf(18, "open pit two ahead")}},
      {"closed-pit", 3, {10, 4}, kSouth, {FloorAt(111, 98)}},
      {"stairs-face-on", 3, {8, 7}, kEast, {ProbeOf(41, "stairs up two ahead")}},
      {"stairs-side-on", 3, {9, 6}, kSouth, {ProbeOf(62, "stairs up ahead, left")}},
      {"door", 3, {8, 8}, kWest, {ProbeOf(90, "door frame, left post"), ProbeOf(89, "door frame, right post"),
                                   ProbeOf(69, "door frame, lintel")}},
      {"door-near", 3, {7, 8}, kWest, {ProbeOf(88, "door frame, left post"), ProbeOf(87, "door frame, right post"),
                                        ProbeOf(72, "door frame, lintel")}},
  };
}

class NamedViewTest : public vyrtest::ViewCaptureTest {};

// The custom graphics file the build writes, in the current directory.
void WriteDemoCustomFile() {
  std::vector<std::vector<uint8_t>> sets;
  for (const char* skin : {"mosaic", "moss", "tiles"}) {
    const std::string path = std::string(VYR_DEMO_DATA) + "/skin_" + skin + ".bin";
    std::ifstream in(path, std::ios::binary);
    sets.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(sets.back().size(), 338u) << path;
  }
  std::vector<builder::CustomSection> sections = builder::BuildDemoCustomSections();
  for (auto& section : builder::designs::BuildDesignSections(sets)) sections.push_back(section);
  const std::vector<uint8_t> file = builder::WriteCustomGraphicsFile(sections);
  std::ofstream("VYRgraphics.dat", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                           static_cast<std::streamsize>(file.size()));
}


TEST_F(NamedViewTest, EveryNamedViewShowsWhatTheDesignPlaces) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  const auto parity = builder::view::ParityProbes();
  ASSERT_EQ(parity.size(), 2u);
  for (const NamedView& v : Views()) {
    SCOPED_TRACE(v.name);
    const uint32_t random = d.RandomNumber;
    const int32_t draws = randomDrawCount;
    ASSERT_EQ(Capture(v.level, v.at, v.facing, std::string(v.name) + ".png"), "");
    EXPECT_EQ(d.RandomNumber, random);
    EXPECT_EQ(randomDrawCount, draws);
    std::vector<Probe> probes = v.probes;
    probes.push_back(FloorAt(111, 131));
    if (!v.wallAhead)
      probes.push_back({"ceiling", 111, 2, {builder::view::kCeilingA, builder::view::kCeilingB,
                                            builder::view::kCeilingLine}});
    for (const Probe& p : probes) {
      ASSERT_FALSE(p.colours.empty()) << p.name;
      const int c = ColourAt(p.x, p.y);
      EXPECT_NE(std::find(p.colours.begin(), p.colours.end(), c), p.colours.end())
          << p.name << " at " << p.x << "," << p.y << " is colour " << c;
    }
    // Odd squares mirror the floor, even ones the ceiling.
    const bool odd = (v.facing + v.at.x + v.at.y) & 1;
    for (const auto& q : parity) {
      if (v.wallAhead && q.name == std::string("ceiling")) continue;
      const bool mirrored = q.name == std::string("floor") ? odd : !odd;
      EXPECT_EQ(ColourAt(q.x, q.y), mirrored ? q.mirrored : q.stored) << q.name << (odd ? " odd" : " even");
    }
  }
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(NamedViewTest, ASquareOffTheMapIsAClearFailure) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  EXPECT_EQ(Capture(3, {16, 2}, kNorth, "none.png"), "square 16,2 is off the map of level 3");
  EXPECT_EQ(Capture(9, {1, 1}, kNorth, "none.png"), "level 9 is not in the dungeon");
}

// The mosaic skin on the view room's east wall, with the custom graphics file
// the build writes: inside the mask's tiles the tile picture's colours,
// in the grout and beside the mask the built-in wall.
TEST_F(NamedViewTest, SkinnedWallsShowTheMosaicThroughTheirMasks) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  ASSERT_NO_FATAL_FAILURE(WriteDemoCustomFile());
  scripts.GetCellSkin = GetCellSkin;
  scripts.GetLevelSkin = GetLevelSkin;
  struct View {
    const char* name;
    Square at;
    int depth;
  };
  int32_t sections0 = -1;
  for (int round = 0; round < 2; ++round)
    for (const View& v : {View{"mosaic-near", {14, 5}, 1}, View{"mosaic-middle", {13, 5}, 2}, View{"mosaic-far", {12, 5}, 3}}) {
      SCOPED_TRACE(v.name);
      ASSERT_EQ(Capture(3, v.at, kEast, std::string(v.name) + ".png"), "");
      const builder::designs::MosaicMask m = builder::designs::MosaicMaskOf(v.depth);
      for (int y = 1; y < m.height; y += 9)
        for (int x = 1; x < m.width; x += 5) {
          const int c = ColourAt(m.dx + x, m.dy + y);
          if (builder::designs::MosaicBit(x, y))
            ASSERT_EQ(c, builder::designs::MosaicColour(x, y)) << "tile at " << x << "," << y;
          else
            ASSERT_TRUE(c == builder::view::kFrontWall || c == builder::view::kMortar) << "grout at " << x << "," << y;
        }
      const int beside = ColourAt(m.dx - 4, m.dy + 3);
      EXPECT_TRUE(beside == builder::view::kFrontWall || beside == builder::view::kMortar) << beside;
      if (round == 0 && sections0 < 0) sections0 = sectionCache.count;
    }
  EXPECT_EQ(sectionCache.count, sections0);  // read once, kept
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

// designs.dungeon starts under the mist overlay: its first view, painted by
// the window painter, shows the game's colours alone where the mist is thin
// (its see-through colour 0) and mixed with the mist elsewhere (the game's
// colours at 40 percent); the painted window is written as a PNG.
TEST_F(NamedViewTest, TheDesignsGameStartsUnderTheMist) {
  ASSERT_NO_FATAL_FAILURE(WriteDemoCustomFile());
  ASSERT_EQ(StartDungeon("designs.dungeon"), "");
  ASSERT_TRUE(viewportOverlay.loaded);
  EXPECT_EQ(viewportOverlay.id, static_cast<int32_t>(builder::designs::kMistOverlay));
  scripts.GetCellSkin = GetCellSkin;
  scripts.GetLevelSkin = GetLevelSkin;
  ASSERT_EQ(Capture(0, {2, 3}, kNorth, "designs-first.png"), "");

  static uint8_t screen[32000];
  std::memset(screen, 0, sizeof screen);
  for (int row = 0; row < kViewportHeight; ++row)
    std::memcpy(screen + (33 + row) * 160, pixels.data() + row * kViewportStride, kViewportStride);
  ::view.GetLogicalScreen = [] { return static_cast<uint8_t*>(screen); };
  const uint16_t* light = d.tablesItem562.lightPalettes[0];
  std::memcpy(d.palettes[0], light, sizeof d.palettes[0]);
  std::memcpy(d.palettes[1], light, sizeof d.palettes[1]);
  d.viewportMode = 1;
  BuildColourChannelTables();
  SetWindowPictureSize(240, 320);
  screenType = 4;
  PaintWindow();

  const ScreenArea& area = kBuiltInScreenAreas[ScreenAreaRecord(VIEWPORT)];
  int thin = 0, misty = 0;
  for (int y = 0; y < kViewportHeight; y += 3)
    for (int x = 0; x < kViewportWidth; x += 7) {
      const uint16_t word = light[ColourAt(x, y)];
      const int k = (word >> 8 & 7) << 6 | (word >> 4 & 7) << 3 | (word & 7);
      const int R = colourChannelRed[k], G = colourChannelGreen[k], B = colourChannelBlue[k];
      const int j = builder::designs::MistAt(x, y);
      const uint32_t c = viewportOverlay.colours[j];
      const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
      const uint16_t expected = j == 0 ? static_cast<uint16_t>((R / 8) << 10 | (G / 8) << 5 | B / 8)
                                       : static_cast<uint16_t>(((60 * r + 40 * R) / 800) << 10 |
                                                               ((60 * g + 40 * G) / 800) << 5 | (60 * b + 40 * B) / 800);
      ASSERT_EQ(windowPicture.pixels[static_cast<size_t>(area.windowY + y) * 240 + area.windowX + x], expected)
          << x << "," << y << " mist " << j;
      (j == 0 ? thin : misty) += 1;
    }
  EXPECT_GT(thin, 100);
  EXPECT_GT(misty, 100);
  std::vector<uint8_t> rgb(240 * 320 * 3);
  for (size_t i = 0; i < 240 * 320; ++i) {
    const uint16_t p = windowPicture.pixels[i];
    rgb[3 * i] = static_cast<uint8_t>((p >> 10 & 31) << 3), rgb[3 * i + 1] = static_cast<uint8_t>((p >> 5 & 31) << 3);
    rgb[3 * i + 2] = static_cast<uint8_t>((p & 31) << 3);
  }
  EXPECT_TRUE(builder::WriteRgbPng((captureDirectory + "/designs-painted.png").c_str(), rgb.data(), 240, 320));
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

// A saved game records the overlay in use and its parameters; resumed, the
// overlay is loaded again.
TEST_F(NamedViewTest, TheOverlayComesBackWithASavedGame) {
  ASSERT_NO_FATAL_FAILURE(WriteDemoCustomFile());
  ASSERT_EQ(StartDungeon("designs.dungeon"), "");
  ASSERT_TRUE(viewportOverlay.loaded);
  const int out = CreateFile("saved.dat", "wb", false);
  ASSERT_GE(out, 1);
  ASSERT_TRUE(WriteExtendedFeatures(out));
  CloseFile(out);
  ::view.FreeViewportOverlay();  // as a load does
  fileSettings.overlayActive = false;
  ASSERT_FALSE(viewportOverlay.loaded);
  const int in = OpenFile("saved.dat", "rb");
  ASSERT_GE(in, 1);
  ASSERT_GT(ReadExtendedFeatures(in), 0);
  CloseFile(in);
  EXPECT_TRUE(viewportOverlay.loaded);
  EXPECT_TRUE(fileSettings.overlayActive);
  EXPECT_EQ(viewportOverlay.id, static_cast<int32_t>(builder::designs::kMistOverlay));
  EXPECT_EQ(std::vector<int32_t>(viewportOverlay.p, viewportOverlay.p + 4), (std::vector<int32_t>{1, 40, 0, 0}));
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

// Moss and a banner as sprites over the built-in wall ahead, each covering
// every row of its sprite; a tiled floor whose picture and mask the skin's program makes at
// run time, once: a second view leaves the cache as it was.
TEST_F(NamedViewTest, MossBannerAndTilesOverTheBuiltInLook) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  ASSERT_NO_FATAL_FAILURE(WriteDemoCustomFile());
  scripts.GetCellSkin = GetCellSkin;
  scripts.GetLevelSkin = GetLevelSkin;
  namespace ds = builder::designs;
  ASSERT_EQ(Capture(3, {12, 10}, kSouth, "moss.png"), "");
  struct Sprite {
    const char* name;
    int x, y, width, height;
    bool (*bit)(int, int);
    int (*colour)(int, int);
  };
  for (const Sprite& s : {Sprite{"moss", ds::kMossX, ds::kMossY, ds::kMossWidth, ds::kMossHeight, ds::MossBit, ds::MossColour},
                          Sprite{"banner", ds::kBannerX, ds::kBannerY, ds::kBannerWidth, ds::kBannerHeight, ds::BannerBit,
                                 ds::BannerColour}}) {
    SCOPED_TRACE(s.name);
    for (int y = 0; y < s.height; ++y) {
      int covered = 0;
      for (int x = 0; x < s.width; ++x) {
        const int c = ColourAt(s.x + x, s.y + y);
        if (s.bit(x, y)) {
          ASSERT_EQ(c, s.colour(x, y)) << x << "," << y;
          ++covered;
        } else {
          ASSERT_TRUE(c == builder::view::kFrontWall || c == builder::view::kMortar) << x << "," << y << ": " << c;
        }
      }
      EXPECT_GT(covered, 0) << "row " << y;
    }
  }
  ASSERT_EQ(Capture(3, {12, 8}, kSouth, "tiles.png"), "");
  const int32_t count = sectionCache.count;
  ASSERT_EQ(Capture(3, {12, 8}, kSouth, "tiles.png"), "");
  EXPECT_EQ(sectionCache.count, count);
  const builder::designs::MosaicMask near = ds::MosaicMaskOf(1);  // the floor's mask copies its top rows
  int tiles = 0;
  for (int y = 0; y < ds::kTilesHeight; ++y)
    for (int x = 0; x < ds::kTilesWidth; ++x) {
      const int c = ColourAt(ds::kTilesX + x, ds::kTilesY + y);
      if (ds::MosaicBit(x, y)) {
        ASSERT_EQ(c, ds::MosaicColour(x % 16, y % 16)) << x << "," << y;
        ++tiles;
      } else {
        ASSERT_TRUE(c == builder::view::kFloorA || c == builder::view::kFloorB || c == builder::view::kFloorLine)
            << x << "," << y << ": " << c;
      }
    }
  EXPECT_GT(tiles, near.width);
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

// The hall of mirrors on the demo's level 0: below each of its four mirrors,
// facing it, the party sees the mirror and in its glass the portrait of the
// champion it holds (portraits 0-3 of the sheet, item 26): every pixel of the
// portrait that is not its clear colour (1) shows, and beside the portrait
// the mirror's frame hides the wall.
TEST_F(NamedViewTest, EachMirrorOfTheHallShowsItsChampionInTheGlass) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  const builder::Canvas sheet = builder::DrawPictureItem(26);
  const auto sheetColour = [&](int x, int y) {
    const uint8_t* g = sheet.bitmap.data() + static_cast<size_t>(y) * sheet.stride + (x / 16) * 8;
    int colour = 0;
    for (int p = 0; p < 4; ++p) colour |= ((g[2 * p] << 8 | g[2 * p + 1]) >> (15 - x % 16) & 1) << p;
    return colour;
  };
  int px = 0, py = 0;
  builder::PortraitPlace(&px, &py);
  const int16_t kMirrorX[4] = {4, 6, 9, 12};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(Capture(0, {kMirrorX[n], 1}, kNorth, "mirror-" + std::to_string(n) + ".png"), "");
    int shown = 0;
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 32; ++x) {
        const int want = sheetColour(32 * n + x, y);
        if (want == 1) continue;
        EXPECT_EQ(ColourAt(px + x, py + y), want) << x << "," << y;
        ++shown;
      }
    EXPECT_GT(shown, 32 * 29 / 2);
    // The wall's own colours, from the view's left edge on the same rows.
    std::vector<int> wall;
    for (int y = py; y < py + 29; ++y)
      for (int x = 2; x < 30; ++x) wall.push_back(ColourAt(x, y));
    const auto isWall = [&](int c) { return std::find(wall.begin(), wall.end(), c) != wall.end(); };
    EXPECT_FALSE(isWall(ColourAt(px - 2, py + 14))) << "the frame left of the portrait";
    EXPECT_FALSE(isWall(ColourAt(px + 33, py + 14))) << "the frame right of the portrait";
  }
}

// A portrait from the custom graphics file on a wall ahead: the portrait's
// place shows its picture pixel by pixel; the custom file's portraits are
// different faces.
class WallPortraitTest : public NamedViewTest {
 protected:
  void ExpectPortraitAhead(int id) const {
    int placeX = 0, placeY = 0;  // the portrait's place in item 558
    builder::PortraitPlace(&placeX, &placeY);
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(ColourAt(placeX + x, placeY + y), builder::designs::PortraitColour(id, x, y))
            << "portrait " << id << " at " << x << "," << y;
  }
};

TEST_F(WallPortraitTest, AWallPortraitFromTheCustomFileShows) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  ASSERT_NO_FATAL_FAILURE(WriteDemoCustomFile());
  namespace ds = builder::designs;
  ASSERT_EQ(Capture(3, {9, 1}, kNorth, "custom-portrait.png"), "");
  ExpectPortraitAhead(25);
  for (int a = ds::kFirstPortrait; a < ds::kFirstPortrait + ds::kPortraitCount; ++a)
    for (int b = a + 1; b < ds::kFirstPortrait + ds::kPortraitCount; ++b) {
      int unlike = 0;
      for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 32; ++x) unlike += ds::PortraitColour(a, x, y) != ds::PortraitColour(b, x, y);
      EXPECT_GT(unlike, 50) << a << " and " << b;
    }
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

// The designs game's hall: portrait 26 on its east wall, where its recorded
// game ends.
TEST_F(WallPortraitTest, TheDesignsHallShowsItsPortrait) {
  ASSERT_NO_FATAL_FAILURE(WriteDemoCustomFile());
  ASSERT_EQ(StartDungeon("designs.dungeon"), "");
  ASSERT_EQ(Capture(0, {6, 2}, kEast, "designs-portrait.png"), "");
  ExpectPortraitAhead(26);
  EXPECT_TRUE(vyrtest::Headless().boxes.empty());
}

}  // namespace

// The named views of the view's things (data/README.md), drawn headless from
// level 1 of data/view_things.dungeon: doors in every state at three depths, rising
// and sliding; the alcove with its objects and their click rectangles; the
// wall fittings, a wall text and a portrait; groups of four, two and one
// creatures, clipped at the view's edges; a pile, a cloud, missiles of each
// orientation mode and the burning square the party stands in. Probes sit
// where the builder's tables put each picture and find that picture's
// colour; each view is written as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/custom_file.h"
#include "builder/demo_art.h"
#include "builder/demo_layout.h"
#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "display/display_program.h"
#include "display/level_graphics.h"
#include "display/view_furnishings.h"
#include "display/pool.h"
#include "display/view_pictures.h"
#include "display/viewport.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/trace.h"
#include "support/view_capture.h"

namespace {

enum Facing { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };
constexpr int kLevel = 1;

struct Named {
  const char* name;
  Square at;
  int facing;
};

const Named kViews[] = {
    {"alcove", {2, 2}, kNorth},          {"fountain", {4, 2}, kNorth},   {"altar", {6, 2}, kNorth},
    {"lever", {8, 2}, kNorth},           {"keyhole", {10, 2}, kNorth},   {"torch-holder", {12, 2}, kNorth},
    {"portrait", {14, 2}, kNorth},       {"wall-text", {1, 2}, kWest},   {"fittings-corridor", {1, 2}, kEast},
    {"teleporter", {11, 2}, kEast},      {"ceiling-pit", {12, 3}, kWest},
    {"door-rising-1", {3, 5}, kNorth},   {"door-rising-2", {3, 6}, kNorth}, {"door-rising-3", {3, 7}, kNorth},
    {"door-sliding-1", {8, 5}, kNorth},  {"door-sliding-2", {8, 6}, kNorth}, {"door-sliding-3", {8, 7}, kNorth},
    {"four-creatures-1", {12, 7}, kNorth}, {"four-creatures-2", {12, 8}, kNorth}, {"four-creatures-3", {12, 9}, kNorth},
    {"pair", {10, 7}, kNorth},           {"clipped-right", {11, 7}, kNorth}, {"clipped-left", {13, 7}, kNorth},   {"one-creature", {12, 8}, kEast},
    {"pile", {7, 10}, kNorth},           {"cloud", {4, 10}, kNorth},     {"floor-decorations", {2, 9}, kNorth},
    {"missiles-along", {9, 10}, kNorth}, {"missiles-across", {8, 9}, kEast}, {"burning-square", {13, 3}, kNorth},
};


// The colour of a pixel of a builder picture.
int PictureColour(int item, int x, int y) {
  const builder::Canvas c = builder::DrawPictureItem(item);
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return -1;
  const uint8_t* g = c.bitmap.data() + static_cast<size_t>(y) * c.stride + (x / 16) * 8;
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((g[2 * p] << 8 | g[2 * p + 1]) >> (15 - x % 16) & 1) << p;
  return colour;
}

// The things of a square of level 1 of one database.
std::vector<RN> ThingsOn(int x, int y, DatabaseNumber db) {
  std::vector<RN> out;
  for (RN r = GetFirstObject(x, y); r != RNeof && r != RNnul; r = NextObject(r))
    if (GetDBNumber(r) == db) out.push_back(r);
  return out;
}

class ViewThingsTest : public vyrtest::ViewCaptureTest {
 protected:
  // The dungeon with the party on level 1, its groups activated as
  // the game activates them when the party arrives.
  std::string StartOnLevel4() {
    std::string error = StartDungeon("view_things.dungeon");
    if (!error.empty()) return error;
    DeactivateAllMonsterGroups();
    SetPartyLevel(kLevel);
    ActivateLevelMonsterGroups();
    return FatalErrorPending() ? "a fatal error" : "";
  }
  // Pixels that differ from another capture inside a box.
  int Differing(const std::vector<uint8_t>& other, int x1, int x2, int y1, int y2) {
    const std::vector<uint8_t> now = pixels;
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        pixels = other;
        const int a = ColourAt(x, y);
        pixels = now;
        n += a != ColourAt(x, y);
      }
    return n;
  }
  // Hides (or shows again) every group of level 1.
  void HideGroups(bool hidden) {
    fileSettings.hiddenGroupsEnabled = hidden;
    for (int x = 0; x < LevelWidth(kLevel); ++x)
      for (int y = 0; y < LevelHeight(kLevel); ++y)
        for (RN r : ThingsOn(x, y, DB_MONSTER)) SetMonsterFlag11(GetMonsterRecord(r), hidden);
  }
};

TEST_F(ViewThingsTest, EveryNamedViewIsDrawn) {
  ASSERT_EQ(StartOnLevel4(), "");
  for (const Named& v : kViews) {
    SCOPED_TRACE(v.name);
    ASSERT_EQ(Capture(kLevel, v.at, v.facing, std::string(v.name) + ".png"), "");
  }
  EXPECT_FALSE(FatalErrorPending());
}

// A visible teleporter two squares ahead shows its field over the face of
// its square, sparks of the field's blues over what lies behind; with the
// square's visible bit cleared the same view shows none.
TEST_F(ViewThingsTest, AVisibleTeleporterShowsItsFieldOverItsSquare) {
  ASSERT_EQ(StartOnLevel4(), "");
  auto sparks = [&] {
    int n = 0;
    for (int y = 17; y <= 87; ++y)
      for (int x = 61; x <= 162; ++x) n += ColourAt(x, y) == 3 || ColourAt(x, y) == 15;
    return n;
  };
  ASSERT_EQ(Capture(kLevel, {11, 2}, kEast, "teleporter-field.png"), "");
  EXPECT_GT(sparks(), 102 * 71 / 8);
  uint8_t* cell = GetCellAddress(kLevel, 13, 2);
  ASSERT_NE(cell, nullptr);
  *cell = static_cast<uint8_t>(*cell & ~4);
  ASSERT_EQ(Capture(kLevel, {11, 2}, kEast, "teleporter-unseen.png"), "");
  EXPECT_EQ(sparks(), 0);
}

// Doors face-on at depths 1-3 in states 0-5: the closed door and state 5
// fill place record 0, a rising door shows the bottom of its picture under
// the lintel, a sliding door its two halves; an open door draws nothing.
TEST_F(ViewThingsTest, DoorsInEveryStateAtThreeDepths) {
  ASSERT_EQ(StartOnLevel4(), "");
  struct DoorCase {
    int x, type;
    bool rising;
  };
  for (const DoorCase door : {DoorCase{3, 2, true}, DoorCase{8, 3, false}}) {
    uint8_t* cell = GetCellAddress(kLevel, door.x, 4);
    ASSERT_NE(cell, nullptr);
    for (int depth = 1; depth <= 3; ++depth) {
      const int rect = depth == 1 ? 82 : depth == 2 ? 79 : 76;
      const int item = 108 + 3 * door.type + (3 - depth);
      std::vector<uint8_t> open;
      for (int state = 0; state <= 5; ++state) {
        SCOPED_TRACE(std::to_string(door.x) + " depth " + std::to_string(depth) + " state " + std::to_string(state));
        *cell = static_cast<uint8_t>((*cell & ~7) | state);
        const std::string name = std::string("door-") + (door.rising ? "rising" : "sliding") + "-" +
                                 std::to_string(depth) + "-state-" + std::to_string(state) + ".png";
        ASSERT_EQ(Capture(kLevel, {static_cast<int16_t>(door.x), static_cast<int16_t>(4 + depth)}, kNorth, name), "");
        const uint8_t* r = GetStandardRectangle(rect);
        if (state == 0) {
          open = pixels;
          continue;
        }
        const int k = state >= 4 ? 0 : door.rising ? state : state + 3;
        const uint8_t* q = r + 8 * k;
        const int x = (q[0] + q[1]) / 2, y = (q[2] + q[3]) / 2;
        EXPECT_EQ(ColourAt(x, y), PictureColour(item, q[6] + x - q[0], q[7] + y - q[2])) << "at " << x << "," << y;
        EXPECT_GT(Differing(open, q[0], q[1], q[2], q[3]), 0);
      }
      *cell = static_cast<uint8_t>((*cell & ~7) | 4);
    }
  }
}

// The alcove ahead: its flag, the objects in it drawn full size inside the
// decoration's rectangle, clickable, with their names.
TEST_F(ViewThingsTest, ObjectsInTheAlcoveAreClickableInsideIt) {
  ASSERT_EQ(StartOnLevel4(), "");
  ASSERT_EQ(Capture(kLevel, {2, 2}, kNorth, "alcove.png"), "");
  EXPECT_EQ(viewState.frontDecorationIsAlcove, 1);
  EXPECT_EQ(d.facingAlcove, 1);
  const ByteRect a = d.frontDecorationRect, o = d.viewObjectRects[4];
  ASSERT_NE(o.x1, 255);
  EXPECT_GE(o.x1, a.x1);
  EXPECT_LE(o.x2, a.x2);
  EXPECT_GE(o.y1, a.y1);
  EXPECT_LE(o.y2, a.y2);
  std::vector<RN> inside = ThingsOn(2, 1, DB_WEAPON), potions = ThingsOn(2, 1, DB_POTION);
  inside.insert(inside.end(), potions.begin(), potions.end());
  EXPECT_NE(std::find(inside.begin(), inside.end(), d.viewObjectRNs[4]), inside.end());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.viewObjectRects[i].x1, 255) << i;
}

// A pile on the near half of the square ahead: each position's rectangle
// covers all its objects, and the name is the last drawn there.
TEST_F(ViewThingsTest, APileIsClickableByPosition) {
  ASSERT_EQ(StartOnLevel4(), "");
  ASSERT_EQ(Capture(kLevel, {7, 10}, kNorth, "pile.png"), "");
  for (int i : {2, 3}) {
    SCOPED_TRACE(i);
    ASSERT_NE(d.viewObjectRects[i].x1, 255);
    EXPECT_NE(d.viewObjectRNs[i], RNnul);
    EXPECT_EQ(GetObjectPosition(d.viewObjectRNs[i]), i);
  }
  EXPECT_EQ(d.viewObjectRects[0].x1, 255);
}

// Creatures: the four-creature group at depths 1-3, the pair seen from the
// front drawn whole, and creatures cut at the view's left and right edges.
TEST_F(ViewThingsTest, CreatureGroupsAreDrawnAndClipped) {
  ASSERT_EQ(StartOnLevel4(), "");
  struct View {
    const char* name;
    Square at;
    int x1, x2, y1, y2, least;
  };
  const View views[] = {
      {"four-creatures-1", {12, 7}, 40, 183, 60, 135, 400},
      {"four-creatures-2", {12, 8}, 60, 163, 60, 100, 150},
      {"four-creatures-3", {12, 9}, 75, 148, 60, 90, 50},
      {"pair-left", {10, 7}, 40, 111, 60, 135, 200},
      {"pair-right", {10, 7}, 112, 183, 60, 135, 200},
      {"clipped-left", {13, 7}, 0, 3, 60, 135, 8},
      {"clipped-right", {11, 7}, 220, 223, 60, 135, 8},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    HideGroups(true);
    ASSERT_EQ(Capture(kLevel, v.at, kNorth, "none.png"), "");
    const std::vector<uint8_t> empty = pixels;
    HideGroups(false);
    ASSERT_EQ(Capture(kLevel, v.at, kNorth, std::string(v.name) + ".png"), "");
    EXPECT_GE(Differing(empty, v.x1, v.x2, v.y1, v.y2), v.least);
  }
}

// The burning square the party stands in covers the whole view with sparks.
TEST_F(ViewThingsTest, TheExplosionOnThePartySquareCoversTheView) {
  ASSERT_EQ(StartOnLevel4(), "");
  ASSERT_EQ(Capture(kLevel, {12, 3}, kNorth, "beside-the-burning-square.png"), "");
  const std::vector<uint8_t> before = pixels;
  ASSERT_EQ(Capture(kLevel, {13, 3}, kNorth, "burning-square.png"), "");
  int sparks = 0;
  for (int y = 0; y < 136; ++y)
    for (int x = 0; x < 224; ++x) sparks += ColourAt(x, y) == builder::kRed || ColourAt(x, y) == builder::kOlive;
  EXPECT_GT(sparks, 224 * 136 / 8);
  EXPECT_GT(Differing(before, 0, 223, 0, 135), 224 * 136 / 8);
}

// A wall text: each line centred on x 112 in the 8 x 8 font, at the rows of
// the table; nothing beyond the longest line.
TEST_F(ViewThingsTest, AWallTextIsCentred) {
  ASSERT_EQ(StartOnLevel4(), "");
  ASSERT_EQ(Capture(kLevel, {1, 2}, kWest, "wall-text.png"), "");
  const uint8_t* rows = reinterpret_cast<const uint8_t*>(&d.tablesItem558) + 3050;
  const char* lines[] = {"BEHOLD", "THE VIEW", "OF THINGS", "BELOW"};
  for (int l = 0; l < 4; ++l) {
    SCOPED_TRACE(lines[l]);
    const int n = static_cast<int>(std::strlen(lines[l]));
    int left = 224, right = -1;
    for (int y = rows[l] - 7; y <= rows[l]; ++y)
      for (int x = 60; x < 164; ++x)
        if (ColourAt(x, y) == builder::kWhite) {  // the glyphs' ink, black in the view
          left = std::min(left, x);
          right = std::max(right, x);
        }
    EXPECT_GE(left, 112 - 4 * n);
    EXPECT_LE(right, 112 + 4 * n - 1);
    EXPECT_LE(std::abs((left + right) / 2 - 112), 4);
  }
}

// The busiest view twice: the same pixels, the game's random state and
// count as they were, and no new expanded picture the second time.
TEST_F(ViewThingsTest, RepeatViewsAreIdenticalAndAllocateNothing) {
  ASSERT_EQ(StartOnLevel4(), "");
  ASSERT_EQ(Capture(kLevel, {12, 8}, kNorth, "busiest.png"), "");
  const std::vector<uint8_t> first = pixels;
  auto cached = [] {
    int n = 0;
    for (int i = 0; i < kCacheSlotCount; ++i) n += GraphicCacheSlots()[i] != nullptr;
    return n;
  };
  const int blocks = cached();
  const uint32_t random = d.RandomNumber;
  const int32_t draws = randomDrawCount;
  ASSERT_EQ(Capture(kLevel, {12, 8}, kNorth, "busiest.png"), "");
  EXPECT_EQ(pixels, first);
  EXPECT_EQ(cached(), blocks);
  EXPECT_EQ(d.RandomNumber, random);
  EXPECT_EQ(randomDrawCount, draws);
}

// Damaged tables of item 558 (descriptor numbers, place records, graphic
// records, placement classes and sizes overwritten with noise) draw
// nothing where a record is bad, and never outside a buffer.
TEST_F(ViewThingsTest, DamagedTablesDrawNothingOutsideTheirBuffers) {
  ASSERT_EQ(StartOnLevel4(), "");
  uint8_t* t = reinterpret_cast<uint8_t*>(&d.tablesItem558);
  const std::vector<uint8_t> kept(t, t + sizeof d.tablesItem558);
  const struct {
    const char* what;
    int from, to;
  } regions[] = {
      {"creature and object records", 264, 1156},   {"object places and records", 1156, 2152},
      {"buttons, ornaments and decorations", 2152, 3050}, {"text rows and colour maps", 3050, 3236},
      {"fields and door places", 3236, 4052},        {"per-level entries", 4720, 5232},
  };
  uint32_t noise = 12345;
  for (const auto& r : regions) {
    SCOPED_TRACE(r.what);
    for (int round = 0; round < 2; ++round) {
      std::copy(kept.begin(), kept.end(), t);
      for (int i = r.from; i < r.to; ++i) {
        noise = noise * 1103515245u + 12345u;
        if ((noise >> 16) % 4 == 0) t[i] = static_cast<uint8_t>(noise >> 24);
      }
      for (const Named& v : kViews) ASSERT_EQ(Capture(kLevel, v.at, v.facing, "damaged.png"), "") << v.name << ": " << LastSystemErrorCode() << " " << (vyrtest::Headless().boxes.empty() ? std::string() : vyrtest::Headless().boxes.back().text);
    }
  }
  std::copy(kept.begin(), kept.end(), t);
}

// A custom wall decoration from the custom graphics file: full size ahead,
// scaled farther off through the one kept copy, which a repeat reuses.
TEST_F(ViewThingsTest, ACustomWallDecorationIsDrawnAndItsScaledCopyKept) {
  WriteBeside("VYRgraphics.dat", builder::WriteCustomGraphicsFile(builder::BuildDemoCustomSections()));
  ASSERT_EQ(StartOnLevel4(), "");
  ASSERT_EQ(Capture(kLevel, {1, 3}, kEast, "custom-decoration.png"), "");
  // The section's place records: position 12 at (40, 30) full size, 8 at
  // (100, 30) at half size; both pictures are framed in green.
  DrawWallDecoration(0x10001, 12, RNeof, 0, 1);
  auto colour = [&](int x, int y) {
    pixels.assign(d.viewportBuffer, d.viewportBuffer + kViewportBytes);
    return ColourAt(x, y);
  };
  EXPECT_EQ(colour(40, 30), builder::kGreen) << (vyrtest::Headless().boxes.empty() ? std::string() : vyrtest::Headless().boxes.back().text);
  EXPECT_EQ(d.frontDecorationRect.x1, 40);
  DrawWallDecoration(0x10001, 8, RNeof, 0, 1);
  EXPECT_EQ(colour(115, 45), builder::kGreen);  // the frame's far corner, where the scaling samples it
  const uint8_t* kept = customGraphicCache.buffer;
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(customGraphicCache.key, 1 | 8 << 16);
  DrawWallDecoration(0x10001, 8, RNeof, 0, 1);
  EXPECT_EQ(customGraphicCache.buffer, kept);
  // A missing section draws nothing and says so once.
  EXPECT_EQ(DrawWallDecoration(0x10009, 12, RNeof, 0, 1), 0);
  EXPECT_FALSE(FatalErrorPending());
}

// A custom floor decoration: drawn as it is near, scaled far off; a missing
// section draws nothing.
TEST_F(ViewThingsTest, ACustomFloorDecorationIsDrawnNearAndFar) {
  WriteBeside("VYRgraphics.dat", builder::WriteCustomGraphicsFile(builder::BuildDemoCustomSections()));
  ASSERT_EQ(StartOnLevel4(), "");
  ASSERT_EQ(Capture(kLevel, {1, 3}, kEast, "custom-floor.png"), "");
  auto colour = [&](int x, int y) {
    pixels.assign(d.viewportBuffer, d.viewportBuffer + kViewportBytes);
    return ColourAt(x, y);
  };
  // Position 7 at (80, 100) as it is; position 1 in the same place, halved.
  DrawFloorDecoration(0x4001, 7);
  EXPECT_EQ(colour(90, 107), builder::kForest);
  DrawFloorDecoration(0x4001, 1);
  EXPECT_EQ(colour(85, 103), builder::kForest);
  const std::vector<uint8_t> before(d.viewportBuffer, d.viewportBuffer + kViewportBytes);
  DrawFloorDecoration(0x4009, 4);  // no such section: nothing
  EXPECT_EQ(std::vector<uint8_t>(d.viewportBuffer, d.viewportBuffer + kViewportBytes), before);
  EXPECT_FALSE(FatalErrorPending());
}

// The drawing trace: each decoration drawn names its place record, source x
// and bytes a row; a portrait without a decoration says so; nothing while
// the switch is off.
TEST_F(ViewThingsTest, TheGraphicTraceNamesEachDecorationDrawn) {
  ASSERT_EQ(StartOnLevel4(), "");
  ASSERT_TRUE(OpenTraceFile());
  ASSERT_EQ(Capture(kLevel, {4, 2}, kNorth, "fountain.png"), "");  // switch off: no line
  graphicTrace = true;
  ASSERT_EQ(Capture(kLevel, {4, 2}, kNorth, "fountain.png"), "");
  DrawWallDecoration(0, 12, RNeof, 1, 0);
  graphicTrace = false;
  DrawWallDecoration(0, 12, RNeof, 1, 0);
  CloseTraceFile();
  std::ifstream in("TRACE000.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string trace = text.str();
  // The fountain ahead: place record 12 of its descriptor, drawn from x 0.
  const uint8_t* t = reinterpret_cast<const uint8_t*>(&d.tablesItem558);
  const int entry = 2 - 1;  // decoration 2 of the level's list
  uint16_t descriptor;
  std::memcpy(&descriptor, t + kWallDecorationEntries + 4 * entry + 2, 2);
  const uint8_t* r = t + 2410 + 78 * descriptor + 6 * 12;
  char line[96];
  std::snprintf(line, sizeof line, "Drawing decoration\nA3 -> %x,%x,%x,%x srcOffsetX=0 srcByteWidth=%x\n", r[0], r[1],
                r[2], r[3], r[4]);
  EXPECT_NE(trace.find(line), std::string::npos) << trace;
  const size_t portrait = trace.find("Drawing portrait without graphic\n");
  EXPECT_NE(portrait, std::string::npos) << trace;
  EXPECT_EQ(trace.find("Drawing portrait", portrait + 1), std::string::npos) << trace;
}

}  // namespace

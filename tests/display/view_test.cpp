// The view-cell summaries by room type, DrawViewport's random state,
// mirroring and presentation, the level graphics' loading rules and the stat
// bars of the inventory.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "display/game_tables.h"
#include "display/level_graphics.h"
#include "display/view_cells.h"
#include "display/view_drawing_service.h"
#include "champions/champion_service.h"
#include "display/view_service.h"
#include "dsa/script_service.h"
#include "game/simulation_service.h"
#include "frame/routines.h"
#include "dungeon/script_data.h"
#include "display/viewport.h"
#include "display_fixture.h"
#include "frame/helpers.h"
#include "frame/vbl.h"
#include "support/level_builder.h"

namespace {

using vyrtest::DisplayTest;

class ViewTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    viewDrawing = kViewDrawingDefaults;
    ::view.PresentViewport = [](int16_t) {};
    for (int k = 0; k < 13; ++k) {
      wall[k].assign(static_cast<size_t>(kWallElementBytes[k]), 0);
      viewBuffers.wallSetBitmaps[k] = wall[k].data();
    }
    for (int k = 0; k < 5; ++k) {
      mirrored[k].assign(static_cast<size_t>(kWallElementBytes[7 + k]), 0);
      viewBuffers.mirroredWallSet[k] = mirrored[k].data();
    }
    floor.assign(kFloorBytes, 0);
    ceiling.assign(kCeilingBytes, 0);
    viewport.assign(kViewportBytes, 0);
    viewBuffers.floorBuffer = floor.data();
    viewBuffers.ceilingBuffer = ceiling.data();
    d.viewportBuffer = viewport.data();
  }
  void TearDown() override {
    viewBuffers = ViewBuffers();
    d.viewportBuffer = nullptr;
    viewDrawing = kViewDrawingDefaults;
    ::view = kViewDefaults;
    SetVBLMultiplier(1);
    DisplayTest::TearDown();
  }
  std::array<std::vector<uint8_t>, 13> wall;
  std::array<std::vector<uint8_t>, 5> mirrored;
  std::vector<uint8_t> floor, ceiling, viewport;
};

ViewCell Summary(int x, int y, int facing) {
  ViewCell c;
  c.x = x;
  c.y = y;
  SummarizeViewCell(c, facing);
  return c;
}

TEST_F(ViewTest, SummariesByRoomType) {
  vyrtest::DungeonBuilder b;
  // Row 1: stone, open, open pit, closed pit, stairs (E/W), door N/S, door E/W,
  // teleporter on, teleporter off, closed false wall, open false wall.
  b.AddLevel({"############", "#.Oo>DdTtFi#", "############"});
  b.SetCell(0, 7, 1, MakeCell(ROOM_TELEPORTER, 0x0C));  // on and visible
  b.Build();
  struct Case {
    int x, facing;
    int squareCode, kind, info1;
  };
  const Case cases[] = {
      {0, 0, VSQ_WALL, 0, 0},
      {1, 0, VSQ_FLOOR, 1, 0},
      {2, 0, VSQ_PIT, 2, 0},
      {3, 0, VSQ_FLOOR, 1, 0},  // a closed pit is plain floor
      {6, 0, VSQ_DOOR_SIDE, 4, 0},
      {6, 1, VSQ_DOOR_FRONT, 5, 4},  // closed: state 4
      {7, 0, VSQ_TELEPORTER, 3, 1},
      {8, 0, VSQ_TELEPORTER, 3, 0},
      {9, 0, VSQ_WALL, 0, 0},  // a closed false wall looks like a wall
      {10, 0, VSQ_FLOOR, 1, 0},  // bit 2 set: walked through as floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const ViewCell v = Summary(c.x, 1, c.facing);
    EXPECT_EQ(v.squareCode, c.squareCode);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.info1, c.info1);
  }
  // A door seen side-on carries no state or record number; face-on it does.
  EXPECT_EQ(Summary(5, 1, 1).squareCode, VSQ_DOOR_SIDE);
  EXPECT_EQ(Summary(5, 1, 0).squareCode, VSQ_DOOR_FRONT);
  // Stairs: the orientation bit against the facing's parity.
  const int stairs0 = Summary(4, 1, 0).squareCode, stairs1 = Summary(4, 1, 1).squareCode;
  EXPECT_NE(stairs0, stairs1);
  EXPECT_TRUE(stairs0 == VSQ_STAIRS_A || stairs0 == VSQ_STAIRS_B);
  // Off the map reads as stone.
  EXPECT_EQ(Summary(-3, 1, 0).squareCode, VSQ_WALL);
  EXPECT_EQ(ViewCellKindOf(VSQ_TYPE7), 255);
}

TEST_F(ViewTest, WallTextsActuatorsAndHiddenThings) {
  vyrtest::DungeonBuilder b;
  b.AddLevel({".....", ".###.", "....."});
  d.levelDecorationCount = 3;
  // On the wall at (1, 1): a visible text on the south face (position 2) and
  // two decorating actuators on the east face (position 1): the later wins.
  const RN text = b.Text(0, 1, 1, 2);
  b.Record<TextRecord>(text)->SetVisible(true);
  const RN first = b.Actuator(0, 1, 1, 1, 1);
  b.Record<ActuatorRecord>(first)->SetWallDecoration(2);
  const RN second = b.Actuator(0, 1, 1, 1, 1);
  b.Record<ActuatorRecord>(second)->SetWallDecoration(3);
  // A decoration beyond the level's count is none, with one warning a game.
  const RN bad = b.Actuator(0, 2, 1, 1, 2);
  b.Record<ActuatorRecord>(bad)->SetWallDecoration(9);
  b.Build();
  d.levelDecorationCount = 3;
  // Facing north (0), the south face is relative side 2, the east face side 1.
  ViewCell v = Summary(1, 1, 0);
  EXPECT_EQ(v.text2, text);
  EXPECT_EQ(v.info2, 0);  // the text hides any random decoration
  EXPECT_EQ(v.info1, 3);
  v = Summary(2, 1, 0);
  EXPECT_EQ(v.info2, 0);
  EXPECT_EQ(LastBox(), "Illegal Wall Graphic\nI will not warn you again!");
  const size_t boxes = vyrtest::Headless().boxes.size();
  Summary(2, 1, 0);
  EXPECT_EQ(vyrtest::Headless().boxes.size(), boxes);
}

TEST_F(ViewTest, FloorActuatorOverwritesTheRandomDecoration) {
  vyrtest::DungeonBuilder b;
  b.AddLevel({"..."});
  const RN pad = b.Actuator(0, 1, 0, 3);
  b.Record<ActuatorRecord>(pad)->SetWallDecoration(0);
  b.Build();
  d.currentLevelDescriptor[11] = 0xF2;  // 15 random floor decorations, 2 in the list
  EXPECT_EQ(Summary(1, 0, 0).info3, 0);
  EXPECT_EQ(Summary(1, 0, 0).firstThing, pad);
}

TEST_F(ViewTest, ScriptActuatorsCarryDecorationsOnlyForSlot255) {
  vyrtest::DungeonBuilder b;
  b.AddLevel({"..."});
  const RN a = b.Actuator(0, 1, 0, 47);
  b.Record<ActuatorRecord>(a)->SetDSASlot(5);
  b.Build();
  SetActuatorParamB(GetActuatorRecord(a), 0x3FFFF);
  EXPECT_EQ(Summary(1, 0, 0).info3, 0);
  DSALevelIndex[d.currentLevel][5] = 255;
  // 14 bits of the parameter: never the footprint mark.
  EXPECT_EQ(Summary(1, 0, 0).info3, 0x3FFF | 0x4000);
}

TEST_F(ViewTest, AFaceKeepsItsDecorationFromEverySide) {
  vyrtest::DungeonBuilder b;
  b.AddLevel({".....", ".....", "..#..", ".....", "....."});
  b.Build();
  d.currentLevelDescriptor[10] = static_cast<uint8_t>(15 << 4);  // 15 random wall decorations
  d.levelWidth = 5;
  d.levelHeight = 5;
  // The north face of a wall is relative side 2 facing south (2), side 1
  // facing west (3) and side 3 facing east (1).
  int decorated = 0;
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y) {
      ViewCell fromNorth, fromEast, fromWest;
      WallDecorationHash(fromNorth, 1, 1, 1, 2, x, y, false);
      WallDecorationHash(fromWest, 1, 1, 1, 3, x, y, false);
      WallDecorationHash(fromEast, 1, 1, 1, 1, x, y, false);
      EXPECT_EQ(fromNorth.info2, fromWest.info1);
      EXPECT_EQ(fromNorth.info2, fromEast.info3);
      decorated += fromNorth.info2 != 0;
    }
  EXPECT_GT(decorated, 0);
}

TEST_F(ViewTest, TheViewLeavesTheGameRandomStateAndDrawCount) {
  vyrtest::DungeonBuilder b;
  b.AddLevel({"#####", "#...#", "#...#", "#####"});
  b.Party(0, 2, 2, 0);
  b.Build();
  static int doorDraws;
  doorDraws = 0;
  // A drawing operation that draws random numbers, as door pictures do.
  viewDrawing.DrawCellThings = [](RN, int32_t, int32_t, int32_t, int32_t, uint16_t) {
    Random();
    ++doorDraws;
  };
  // The blank task that presents the view may record the random state: by
  // then it is the game's again.
  static uint32_t atPresent;
  atPresent = 0;
  ::view.PresentViewport = [](int16_t) { atPresent = d.RandomNumber; };
  d.RandomNumber = 0x12345678;
  randomDrawCount = 77;
  const uint32_t seed = viewState.displayRandomSeed;
  DrawViewport(0, Square{2, 2});
  EXPECT_EQ(atPresent, 0x12345678u);
  EXPECT_GT(doorDraws, 0);
  EXPECT_EQ(d.RandomNumber, 0x12345678u);
  EXPECT_EQ(randomDrawCount, 77);
  EXPECT_NE(viewState.displayRandomSeed, seed);  // the view's own sequence went on
  EXPECT_EQ(viewState.lastCells[17].x, 2);
  EXPECT_EQ(viewState.lastCells[17].y, 1);  // one step north
  EXPECT_EQ(viewState.lastCells[19].x, 3);  // beside the party, on its right
  EXPECT_EQ(d.frontCellKind, VSQ_FLOOR);
}

TEST_F(ViewTest, FloorAndCeilingAlternateWithTheSquaresParity) {
  vyrtest::DungeonBuilder b;
  b.AddLevel({"#####", "#...#", "#...#", "#####"});
  b.Party(0, 2, 2, 0);
  b.Build();
  // A floor and a ceiling whose left and right halves differ.
  for (int y = 0; y < kFloorRows; ++y) floor[static_cast<size_t>(y * kViewportStride)] = 0xFF;
  for (int y = 0; y < kCeilingRows; ++y) ceiling[static_cast<size_t>(y * kViewportStride)] = 0xFF;
  d.partyLevel = 0;
  d.screenChanged = 1;
  static std::vector<uint8_t> shown;
  ::view.PresentViewport = [](int16_t) { shown.assign(d.viewportBuffer, d.viewportBuffer + kViewportBytes); };
  DrawViewport(0, Square{2, 2});  // even: the ceiling is mirrored
  const std::vector<uint8_t> even = shown;
  DrawViewport(0, Square{2, 1});  // odd: the floor is mirrored
  const std::vector<uint8_t> odd = shown;
  const size_t floorRow = static_cast<size_t>(kFloorFirstRow * kViewportStride);
  EXPECT_EQ(even[floorRow], 0xFF);               // floor as drawn
  EXPECT_EQ(even[0], 0x00);                      // ceiling mirrored
  EXPECT_EQ(odd[floorRow], 0x00);                // floor mirrored
  EXPECT_EQ(odd[floorRow + kViewportStride - 7], 0xFF);  // its left pixels now at the right
  EXPECT_EQ(odd[0], 0xFF);                       // ceiling as drawn
}

TEST_F(ViewTest, SlowerSpeedsPresentEverySixteenthTick) {
  vyrtest::DungeonBuilder b;
  b.AddLevel({"...", "...", "..."});
  b.Build();
  static int presented;
  presented = 0;
  ::view.PresentViewport = [](int16_t) { ++presented; };
  SetVBLMultiplier(4);
  for (uint32_t t = 0; t < 48; ++t) {
    d.gameTime = t;
    DrawViewport(0, Square{1, 1});
  }
  EXPECT_EQ(presented, 3);
  SetVBLMultiplier(1);
  DrawViewport(0, Square{1, 1});
  EXPECT_EQ(presented, 4);
}

TEST_F(ViewTest, StatBars) {
  struct Case {
    int value, width, colour;
  };
  const Case cases[] = {{-600, 13, 8}, {-100, 28, 11}, {3000, 95, 5}, {-30000, 0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::fill(viewport.begin(), viewport.end(), 0);
    DrawStatBar(c.value, 69, 5);
    // The bar's last pixel at x 113 + width on row 69, and none after it.
    auto colourAt = [&](int x, int y) {
      const uint8_t* g = viewport.data() + y * kViewportStride + (x / 16) * 8;
      int colour = 0;
      for (int p = 0; p < 4; ++p) colour |= ((g[2 * p] << 8 | g[2 * p + 1]) >> (15 - x % 16) & 1) << p;
      return colour;
    };
    EXPECT_EQ(colourAt(113 + c.width, 69), c.colour);
    EXPECT_EQ(colourAt(114 + c.width, 69), 0);
  }
}

// The eye of the inventory: a right click or no button lets go at once and
// draws nothing; the left button or a play file's eye press waits eight
// blanks, draws the eye and describes the object in the hand.
TEST_F(ViewTest, TheEyeActsOnlyForTheLeftButtonOrAPlayFile) {
  static int icons, described, presented;
  icons = described = presented = 0;
  champions.ExtractObjectIcon = [](int16_t, uint8_t* bitmap) {
    ++icons;
    std::memset(bitmap, 0xFF, 128);
  };
  champions.DescribeObject = [](RN) { ++described; };
  ::view.PresentViewport = [](int16_t) { ++presented; };
  simulation.FlushCommandQueue = [] {};
  InitMemoryPool(0);
  vyrtest::Timer(0);
  struct Case {
    uint16_t buttons;
    bool playback;
    int draws;
  };
  for (const Case c : {Case{1, false, 0}, Case{0, false, 0}, Case{2, false, 1}, Case{0, true, 1}}) {
    SCOPED_TRACE(c.buttons);
    icons = described = presented = 0;
    d.MouseSwitches = c.buttons;
    d.EmptyHanded = 0;
    viewState.playbackEyePress = c.playback;
    CallRoutine0(RID_PressEye);
    for (int i = 0; i < 10; ++i) vyrtest::Timer(17);
    EXPECT_EQ(icons, c.draws);
    EXPECT_EQ(described, c.draws);
    EXPECT_EQ(presented, c.draws);
    EXPECT_EQ(d.PressingEye, c.draws);  // a press that acted is released by the game
    EXPECT_FALSE(viewState.playbackEyePress);
    d.PressingEye = 0;
  }
}

}  // namespace

/*
 * Checks how window points are turned into game coordinates through a table of screen areas, and
 * how that table is changed. The screen type selects areas into a current list of table indexes,
 * sorted from the highest z to the lowest and closed by END. A lower z lies nearer the viewer, so
 * the last area before END is the top-most. After a change of screen type or layer, the tests call
 * UpdateCurrentScreenAreas before they read the list.
 */
#include "frame/screen_areas.h"

#include "support/frame_fixture.h"

namespace {

using vyrtest::FrameTest;

class ScreenAreasTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Set after the base class has prepared its state, so that preparation cannot replace it.
    screenType = 4;  // the game screen
  }
};

TEST_F(ScreenAreasTest, WindowPointsMapThroughTheTopMostArea) {
  struct Case {
    int32_t wx, wy;
    bool hit;
    int32_t gx, gy;
  };
  const Case cases[] = {
      {100, 100, true, 92, 104},  // VIEWPORT
      {95, 180, false, 0, 200},   // in no area
      {0, 0, true, 0, 0},         // PORTRAIT_A
      {61, 5, true, 70, 5},       // PORTRAIT_B (tested at its full 64 width)
      {183, 213, true, 263, 125}, // MOVE_FORWARD
      {239, 319, false, 0, 200},
      {-1, 5, false, 0, 200},
  };
  for (const Case& c : cases) {
    // Values that no case expects, so a miss is seen to write 0, 200 and not to leave the outputs
    // alone.
    int32_t gx = -7, gy = -7;
    EXPECT_EQ(WindowToGamePoint(c.wx, c.wy, &gx, &gy), c.hit) << c.wx << "," << c.wy;
    EXPECT_EQ(gx, c.gx) << c.wx << "," << c.wy;
    EXPECT_EQ(gy, c.gy) << c.wx << "," << c.wy;
  }
}

TEST_F(ScreenAreasTest, ScreenTypesChooseTheirAreas) {
  struct Case {
    int32_t type;
    int count;
    int firstId;
  };
  for (const Case c : {Case{3, 15, MARCHING_ORDER}, Case{7, 1, HFULL_VCENTER},
                       Case{8, 1, PRISON_DOOR}, Case{2, 1, HCENTER_VFULL},
                       Case{0, 1, HFULL_VCENTER}, Case{12, 1, HFULL_VCENTER}}) {
    screenType = c.type;
    UpdateCurrentScreenAreas();
    EXPECT_EQ(currentScreenAreas.count, c.count) << c.type;
    EXPECT_EQ(screenAreas[currentScreenAreas.records[0]].id, c.firstId) << c.type;  // highest z first
    // The entry just past the count is the terminator, so a walk over the list may stop at END.
    EXPECT_EQ(screenAreas[currentScreenAreas.records[c.count]].id, END);
  }
}

TEST_F(ScreenAreasTest, TheScrollingTextLayerToggles) {
  UpdateCurrentScreenAreas();
  EXPECT_FALSE(IsOverScrollingText(232, 33));
  EXPECT_TRUE(IsOverScrollingText(10, 180));
  ToggleScrollingTextLayer();
  // A reference into the table, so the comparisons after the second toggle read the new z.
  const ScreenArea& text = screenAreas[ScreenAreaRecord(SCROLLING_TEXT)];
  EXPECT_EQ(text.z, 0);
  EXPECT_TRUE(forceFullRepaint);
  UpdateCurrentScreenAreas();
  const int n = currentScreenAreas.count;
  EXPECT_EQ(screenAreas[currentScreenAreas.records[n - 1]].id, SCROLLING_TEXT);  // top-most
  ToggleScrollingTextLayer();
  for (const ScreenArea& a : screenAreas) {
    if (a.id != SCROLLING_TEXT && a.id != END) {
      EXPECT_LT(a.z, text.z) << int(a.id);
    }
  }
  UpdateCurrentScreenAreas();
  EXPECT_EQ(screenAreas[currentScreenAreas.records[0]].id, SCROLLING_TEXT);  // bottom-most
}

TEST_F(ScreenAreasTest, HandStripsAndTheTimeArea) {
  EXPECT_TRUE(IsInPortraitHandStrip(40, 0));
  // The strip spans offsets 40 to 59 in a portrait and rows 0 to 28. Portraits are 69 apart, so
  // the second one's strip ends at 128.
  EXPECT_TRUE(IsInPortraitHandStrip(69 + 59, 28));
  EXPECT_FALSE(IsInPortraitHandStrip(39, 0));
  EXPECT_FALSE(IsInPortraitHandStrip(69 + 60, 10));
  EXPECT_FALSE(IsInPortraitHandStrip(50, 29));
  int32_t x, y;
  GetTimeAreaWindowPosition(&x, &y);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 212);
}

TEST_F(ScreenAreasTest, MapWindowToGameUsesTheViewportRegion) {
  int32_t gx = -1, gy = -1;
  ASSERT_TRUE(MapWindowToGame(0, 0, &gx, &gy));
  EXPECT_EQ(gx, 0);
  EXPECT_EQ(gy, 33);
  // The last point of a region twice the viewport's size. 447 halves to 223 and is capped at 222;
  // 271 halves to 135 and is capped at 134, then 33 is added.
  ASSERT_TRUE(MapWindowToGame(447, 271, &gx, &gy));
  EXPECT_EQ(gx, 222);  // capped at x + width - 2
  EXPECT_EQ(gy, 33 + 134);
  gx = gy = -9;
  EXPECT_FALSE(MapWindowToGame(448, 0, &gx, &gy));
  EXPECT_EQ(gx, -9);  // outputs untouched
}

TEST_F(ScreenAreasTest, CEDisplayLines) {
  struct Case {
    const char* rest;
    bool good;
  };
  // Ten numbers follow the name: game x and y, window x and y, width and height come first, z
  // comes last. Reaching the right edge is allowed, as 275 + 45 = 320, while 300 + 64 = 364 is
  // refused.
  const Case cases[] = {
      {"VIEWPORT 0 33 0 0 224 136 0 1 1 7", true},
      {"VIEWPORT 0 33 0 0 224 136 0 1 1 18", false},  // z beyond 17
      {"END 0 0 0 0 0 0 0 0 0 0", false},
      {"NOWHERE 0 0 0 0 0 0 0 0 0 0", false},
      {"TIME 0 0 8 100 0 0 0 0 0 5", true},
      {"VIEWPORT 0 33 0 0 224 136 0 1 1", false},     // a number missing
      {"PORTRAIT_A 300 0 0 0 64 29 1 0 0 6", false},  // past the right edge of the screen
      {"MARCHING_ORDER 275 0 195 169 45 33 1 1 0 17", true},  // the built-in placement
      {"HFULL_VCENTER 0 0 0 0 240 200 0 0 1 0", false},  // larger than the overlay
      {"SPELL_CONTROLS 233 32 0 169 87 43 0 1 0 8", true},
  };
  for (const Case& c : cases) {
    // An accepted line changes the table, so each case starts from the built-in one.
    vyrtest::ResetHeadlessFrame();
    int at = 0;
    EXPECT_EQ(ParseScreenAreaLine(c.rest, &at), c.good) << c.rest;
  }
  vyrtest::ResetHeadlessFrame();
  int at = 0;
  ASSERT_TRUE(ParseScreenAreaLine("TIME 0 0 8 100 0 0 0 0 0 5", &at));
  int32_t x, y;
  GetTimeAreaWindowPosition(&x, &y);
  // The parsed line moved the area from its built-in 212.
  EXPECT_EQ(y, 100);
}

}  // namespace

// The action area drawn from the data builder's graphics: the menu of a
// champion and the result of an action, probed at named points of headless
// captures, each written as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/demo_graphics.h"
#include "builder/png_writer.h"
#include "champions/action_area.h"
#include "champions/action_state.h"
#include "champions/champion_service.h"
#include "champions/registration.h"
#include "common/game_record.h"
#include "display/game_tables.h"
#include "display/graphics_file.h"
#include "display/planar.h"
#include "display/pointer.h"
#include "display/pool.h"
#include "display/registration.h"
#include "frame/helpers.h"
#include "frame/routines.h"
#include "frame/vbl.h"
#include "frame/ui_message.h"
#include "game/registration.h"
#include "support/frame_fixture.h"
#include "support/temp_dir.h"

namespace {

class ActionAreaTest : public vyrtest::FrameTest {
 protected:
  vyrtest::TempDir dir;
  std::string captures;

  void SetUp() override {
    FrameTest::SetUp();
    RegisterDisplaySubsystem();
    RegisterGameSubsystem();
    RegisterChampionsSubsystem();
    champions.CloseActionMenu = []() -> int16_t { return 0; };
    captures = VYR_CAPTURE_DIR;
    std::filesystem::create_directories(captures);
    std::vector<uint8_t> graphics;
    std::string error;
    ASSERT_TRUE(builder::BuildDemoGraphicsFile({}, graphics, error)) << error;
    dir.Write("graphics.dat", std::string(graphics.begin(), graphics.end()));
    std::filesystem::current_path(dir.path());
    InitMemoryPool(0);
    ASSERT_TRUE(LoadGraphicsIndex());
    ASSERT_TRUE(LoadGameTables());
    ASSERT_TRUE(LoadFont());
    ReserveGraphicsArea();
    d.screen = MainScreenImage();
    std::memset(d.screen, 0x00, 32000);
    d.characterCount = 2;
    for (int c = 0; c < 2; ++c) {
      d.characters[c] = Character{};
      std::memcpy(d.characters[c].name, c == 0 ? "ARA" : "BEN", 4);
      d.characters[c].health = 100;
      for (RN& p : d.characters[c].possessions) p = RNnul;
    }
  }
  void TearDown() override {
    ReleaseAllGraphics();
    FreeMemoryPool();
    FreeMemory(d.font);
    d.font = nullptr;
    FrameTest::TearDown();
  }
  static void Drain() {
    EngineEvent e;
    for (int guard = 0; guard < 200 && RoutineStackDepth() > 0; ++guard) {
      if (!PopEvent(&e)) {
        ++vblCount;
        PostEvent(UIM_VBL);
      } else {
        ResumeRoutine(e);
      }
    }
  }
  int At(int x, int y) const { return PlanarPixel(d.screen, 160, x, y); }
  void Write(const std::string& name) const {
    ASSERT_TRUE(builder::WritePlanarPng((captures + "/" + name).c_str(), d.screen, 320, 200, 160,
                                        d.tablesItem562.lightPalettes[0]));
  }
  // The leftmost column of the area with a pixel of colour 4 in rows 96-101,
  // where the digits and words stand; -1 for none.
  int FirstDigitColumn() const {
    for (int x = 224; x < 320; ++x)
      for (int y = 96; y <= 101; ++y)
        if (At(x, y) == 4) return x;
    return -1;
  }
};

// Each value shows on the burst of its size, its digits centred on x 274.
TEST_F(ActionAreaTest, TheResultShowsOnTheBurstOfItsSize) {
  struct Case {
    int value;
    int burstLeft, middle;  // the burst's box: its first column (its rays reach it) and middle row
    int digits;
  } const cases[] = {{7, 253, 99, 1},  {15, 253, 99, 2}, {16, 242, 99, 2}, {23, 242, 99, 2},
                     {40, 242, 99, 2}, {41, 224, 99, 2},  {120, 224, 99, 3}};
  for (const Case& c : cases) {
    std::memset(d.screen, 0, 32000);
    CallRoutine1(RID_ShowAttackResult, c.value);
    Drain();
    Write("result_" + std::to_string(c.value) + ".png");
    // Digits: each 6 pixels wide, the text starting at 274 - 3 x digits;
    // the glyph's first lit column lies within its cell.
    const int start = 274 - 3 * c.digits;
    const int first = FirstDigitColumn();
    EXPECT_GE(first, start) << c.value;
    EXPECT_LT(first, start + 6) << c.value;
    // The burst: something drawn in its box's middle row right of its left
    // edge and nothing left of it within the area.
    bool drawn = false;
    for (int x = c.burstLeft; x < c.burstLeft + 20; ++x) drawn |= At(x, c.middle) != 0;
    EXPECT_TRUE(drawn) << c.value;
    for (int x = 224; x < c.burstLeft; ++x) EXPECT_EQ(At(x, c.middle), 0) << c.value << " at " << x;
  }
  // The two smaller copies stay in the cache as expanded graphics 2 and 3.
  EXPECT_NE(GetExpandedGraphic(2), nullptr);
  EXPECT_NE(GetExpandedGraphic(3), nullptr);
}

TEST_F(ActionAreaTest, CantReachAndNeedAmmoAreWrittenAtTheirPlaces) {
  for (int value : {-1, -2}) {
    std::memset(d.screen, 0, 32000);
    CallRoutine1(RID_ShowAttackResult, value);
    Drain();
    Write(value == -1 ? "cant_reach.png" : "need_ammo.png");
    const int first = FirstDigitColumn();
    EXPECT_EQ(first >= (value == -1 ? 242 : 248) && first < (value == -1 ? 248 : 254), true) << value << " " << first;
  }
}

// A bare hand opens the menu of set 2: its name band, the three lines and
// their names from the action table.
TEST_F(ActionAreaTest, AHandOpensItsChampionsMenu) {
  d.showActionHands = 1;
  OpenActionMenu(1);
  Write("menu_ben.png");
  EXPECT_EQ(d.actingChampion, 2);
  EXPECT_EQ(d.showActionHands, 0);
  EXPECT_EQ(d.actionCount, 2);  // the third line needs more mastery
  EXPECT_STREQ(GetActionName(d.actionList[0]), "JAB");
  EXPECT_STREQ(GetActionName(d.actionList[1]), "STOMP");
  EXPECT_EQ(d.actionList[2], 255);
  // The name band is colour 4 with the name in colour 0; the first line's
  // name is colour 4 on colour 0; the empty third line shows nothing.
  EXPECT_EQ(At(224 + 5, 78), 4);
  bool name = false, line1 = false, line3 = false;
  for (int x = 235; x < 253; ++x)
    for (int y = 79; y <= 84; ++y) name |= At(x, y) == 0;
  for (int x = 241; x < 259; ++x)
    for (int y = 89; y <= 94; ++y) line1 |= At(x, y) == 4;
  for (int x = 241; x < 300; ++x)
    for (int y = 113; y <= 118; ++y) line3 |= At(x, y) == 4;
  EXPECT_TRUE(name);
  EXPECT_TRUE(line1);
  EXPECT_FALSE(line3);
  // A champion who cannot act opens nothing.
  d.actingChampion = 0;
  d.characters[0].flags |= CF_CANNOT_ACT;
  OpenActionMenu(0);
  EXPECT_EQ(d.actingChampion, 0);
}

TEST_F(ActionAreaTest, ClicksOutsideTheLinesOrHandsDoNothing) {
  d.showActionHands = 1;
  d.actingChampion = 0;
  // A hand beyond the party (the third box) and a point outside every box.
  for (auto [x, y] : {std::pair{280, 100}, {300, 80}}) {
    CallRoutine2(RID_HandleActionAreaClick, x, y);
    Drain();
    EXPECT_EQ(d.actingChampion, 0) << x;
  }
  CallRoutine2(RID_HandleActionAreaClick, 240, 100);
  Drain();
  EXPECT_EQ(d.actingChampion, 1);
  // The third line while two are shown.
  CallRoutine2(RID_HandleActionAreaClick, 260, 114);
  Drain();
  EXPECT_EQ(d.actingChampion, 1);
}

}  // namespace

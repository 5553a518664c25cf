// The dialog boxes on the data builder's graphics, headless: drawn, captured
// as PNG files for a person to look at, probed at the labels, answered by a
// tap on a box, with the frame flash captured and the screen, the input
// tables and the command queue checked afterwards.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builder/container.h"
#include "builder/demo_graphics.h"
#include "builder/demo_layout.h"
#include "builder/png_writer.h"
#include "display/dialog_box.h"
#include "display/game_tables.h"
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "game/process_commands.h"
#include "display_fixture.h"
#include "frame/input.h"
#include "frame/screen_areas.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "game/registration.h"
#include "support/demo_graphics_start.h"
#include "support/temp_dir.h"

namespace {

constexpr uint16_t kTestPalette[16] = {0x777, 0x700, 0x070, 0x007, 0x111, 0x222, 0x333, 0x444,
                                       0x555, 0x000, 0x001, 0x010, 0x100, 0x200, 0x020, 0x002};

class DialogBoxTest : public vyrtest::DisplayTest {
 protected:
  vyrtest::TempDir dir;

  void SetUp() override {
    DisplayTest::SetUp();
    RegisterGameSubsystem();
    ASSERT_EQ(vyrtest::LoadDemoGraphics(dir), "") << LastBox();
    ASSERT_TRUE(LoadFont()) << LastBox();
    SetDialogZoneLists();
    d.screen = MainScreenImage();
    std::memcpy(d.palettes[0], kTestPalette, sizeof kTestPalette);
    // The pointer stays hidden: the screen holds only what the dialog draws.
    HideMousePointer(0);
    EnableVBLTask();
  }

  // Runs the routines on the stack to their end, a blank whenever no event
  // waits; `step` is called after every event or blank.
  void Drive(const std::function<void()>& step = nullptr) {
    vyrtest::DriveRoutines(5000, step);
    ASSERT_EQ(RoutineStackDepth(), 0) << LastBox();
  }

  std::vector<uint8_t> Screen() const { return std::vector<uint8_t>(d.screen, d.screen + kScreenBytes); }

  std::string Capture(const std::string& name, const uint8_t* screen) const {
    const std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(builder::WritePlanarPng(path.c_str(), screen, kScreenWidth, kScreenHeight, kScreenStride,
                                        d.palettes[0]));
    return path;
  }

  void ShowStartMenu() {
    CallRoutine9(RID_ShowDialogBox, PointerArg(const_cast<char*>("I AM READY, MASTER")),
                 PointerArg(const_cast<char*>("WHAT IS YOUR WISH?")), PointerArg(const_cast<char*>("QUIT")),
                 PointerArg(const_cast<char*>("DUNGEON")), PointerArg(const_cast<char*>("UTILITY")),
                 PointerArg(const_cast<char*>("HINT")), 1, 1, 1);
    Drive();
  }
};

// Every pixel of the text's cells is its colour (9 for labels) or 5, and some
// are its colour.
void ExpectLabel(const uint8_t* screen, const std::string& label, int centre, int row, int dx, int dy, int ink = 9) {
  const int x = dx + centre - 3 * static_cast<int>(label.size());
  int inked = 0;
  for (int y = dy + row - 4; y <= dy + row + 1; ++y)
    for (int px = x; px < x + 6 * static_cast<int>(label.size()) - 1; ++px) {
      const int c = PlanarPixel(screen, kScreenStride, px, y);
      ASSERT_TRUE(c == ink || c == 5) << label << " at " << px << "," << y << ": colour " << c;
      inked += c == ink;
    }
  EXPECT_GT(inked, 10) << label;
}

TEST_F(DialogBoxTest, TheStartMenuIsDrawnAtOnceAndATapOnTheThirdBoxChoosesIt) {
  std::memset(d.screen, 0x5A, kScreenBytes);  // the dialog clears it first
  ShowStartMenu();
  EXPECT_EQ(screenType, 2);
  EXPECT_EQ(0, std::memcmp(standardPalette, d.palettes[0], sizeof standardPalette)) << "faded in to the screen palette";
  EXPECT_EQ(d.screenChanged, 1);
  const std::vector<uint8_t> before = Screen();
  Capture("dialog_start_menu.png", before.data());
  EXPECT_EQ(PlanarPixel(before.data(), kScreenStride, 10, 10), 0) << "outside the dialog the screen was cleared";
  const int dx = kDialogScreenRect.x1, dy = kDialogScreenRect.y1;
  const char* const labels[4] = {"QUIT", "DUNGEON", "UTILITY", "HINT"};
  for (int choice = 1; choice <= 4; ++choice) {
    const DialogLabelPlace at = DialogLabelAt(4, choice);
    ExpectLabel(before.data(), labels[choice - 1], at.x, at.y, dx, dy);
  }
  ExpectLabel(before.data(), "I AM READY, MASTER", 113, 29, dx, dy, 11);
  ExpectLabel(before.data(), "WHAT IS YOUR WISH?", 113, 37, dx, dy);

  static KeyCommand keys[2] = {{1, 'W'}, {0, 0}};
  static ClickZone zones[2] = {{1, 0, 10, 0, 10, 2}, {0, 0, 0, 0, 0, 0}};
  d.keyTable1 = keys;
  d.keyTable2 = keys;
  d.mouseZones1 = zones;
  d.mouseZones2 = zones;
  const builder::Box box = builder::DialogChoiceBox(4, 3);
  const int16_t tapX = static_cast<int16_t>((box.x1 + box.x2) / 2 + dx), tapY = static_cast<int16_t>((box.y1 + box.y2) / 2 + dy);
  bool tapped = false, sawEmptyTables = false;
  std::vector<uint8_t> outer, inner;
  CallRoutine4(RID_GetDialogChoice, 4, 1, 0, 0);
  Drive([&] {
    if (!tapped && dialog.choiceState == 5) {
      sawEmptyTables = !d.keyTable1 && !d.keyTable2 && !d.mouseZones2 && d.mouseZones1 == d.clickZoneLists[7];
      QueueClick(tapX, tapY, 2);
      tapped = true;
    }
    if (dialog.choiceState == 3 && outer.empty()) outer = Screen();
    if (dialog.choiceState == 4 && inner.empty()) inner = Screen();
  });
  EXPECT_TRUE(sawEmptyTables);
  EXPECT_EQ(RoutineResults.shortResult, 3);
  ASSERT_FALSE(outer.empty());
  ASSERT_FALSE(inner.empty());
  Capture("dialog_flash_outer.png", outer.data());
  Capture("dialog_flash_inner.png", inner.data());
  // The outer frame: colour 5 on its top line, 0 on its right line; the
  // inner phase adds the colour-13 shadow.
  const int X1 = tapX - (box.x2 - box.x1) / 2 - 3, Y1 = box.y1 + dy - 3;
  const int X2 = box.x2 + 1 + dx + 3, Y2 = box.y2 + 1 + dy + 4;
  EXPECT_EQ(PlanarPixel(outer.data(), kScreenStride, (X1 + X2) / 2, Y1), 5);
  EXPECT_EQ(PlanarPixel(outer.data(), kScreenStride, X2, (Y1 + Y2) / 2), 0);
  EXPECT_EQ(PlanarPixel(inner.data(), kScreenStride, (X1 + X2) / 2, Y2 + 2), 13);
  EXPECT_EQ(PlanarPixel(inner.data(), kScreenStride, X2 + 3, (Y1 + Y2) / 2), 13);
  EXPECT_NE(outer, before);
  EXPECT_EQ(Screen(), before) << "the frame is taken off to the last pixel";
  EXPECT_EQ(d.keyTable1, keys);
  EXPECT_EQ(d.keyTable2, keys);
  EXPECT_EQ(d.mouseZones1, zones);
  EXPECT_EQ(d.mouseZones2, zones);
  EXPECT_EQ(PendingCommandCount(), 0);
}

// Every count in both presentations: each label stands in the box its zone
// covers, framed on both sides, and nothing else of a box is left between.
TEST_F(DialogBoxTest, EveryCountShapesItsBoxesWhereTheirZonesLie) {
  const char* const labels[4] = {"ONE", "TWO", "THREE", "FOUR"};
  for (int layout = 0; layout < 2; ++layout)
    for (int count = 1; count <= 4; ++count) {
      SCOPED_TRACE(::testing::Message() << "layout " << layout << ", " << count << " boxes");
      std::memset(d.screen, 0, kScreenBytes);
      auto label = [&](int k) { return PointerArg(const_cast<char*>(k <= count ? labels[k - 1] : nullptr)); };
      CallRoutine9(RID_ShowDialogBox, PointerArg(const_cast<char*>("HOW MANY?")), PointerArg(nullptr), label(1), label(2),
                   label(3), label(4), layout, 0, 0);
      Drive();
      Capture("dialog_layout" + std::to_string(layout) + "_boxes" + std::to_string(count) + ".png", d.screen);
      const ClickZone* zones = d.clickZoneLists[layout * 4 + count - 1];
      const int dx = layout ? kDialogScreenRect.x1 : 0, dy = 33;
      for (int k = 1; k <= count; ++k) {
        const DialogLabelPlace at = DialogLabelAt(count, k);
        ExpectLabel(d.screen, labels[k - 1], at.x, at.y, dx, dy);
        const ClickZone& z = zones[k - 1];
        EXPECT_EQ(z.command, 209 + k);
        EXPECT_LE(z.x1, dx + at.x - 3 * static_cast<int>(std::strlen(labels[k - 1])));
        EXPECT_GE(z.x2, dx + at.x + 3 * static_cast<int>(std::strlen(labels[k - 1])));
        EXPECT_LE(z.y1, dy + at.y - 4);
        EXPECT_GE(z.y2, dy + at.y + 2);
        const int y = dy + at.y;
        EXPECT_EQ(PlanarPixel(d.screen, kScreenStride, z.x1, y), builder::kDialogFrame) << "left frame of box " << k;
        EXPECT_EQ(PlanarPixel(d.screen, kScreenStride, z.x2 - 1, y), builder::kDialogFrame) << "right frame of box " << k;
        for (int x = z.x1 + 1; x < z.x2 - 1; ++x) {
          const int c = PlanarPixel(d.screen, kScreenStride, x, y);
          ASSERT_TRUE(c == builder::kDialogPanel || c == 9) << "inside box " << k << " at " << x << ": " << c;
        }
      }
    }
}

TEST_F(DialogBoxTest, EnterChoosesTheOneBoxAndAChoiceBeyondTheBoxesIsIgnored) {
  CallRoutine9(RID_ShowDialogBox, PointerArg(nullptr), PointerArg(const_cast<char*>("CAN'T FIND SAVED GAME!")),
               PointerArg(const_cast<char*>("OK")), PointerArg(nullptr), PointerArg(nullptr), PointerArg(nullptr), 0,
               0, 0);
  Drive();
  EXPECT_EQ(screenType, 3);
  Capture("dialog_one_box.png", d.screen);
  // Presented in the viewport's place: the label on the screen at row 33 on.
  ExpectLabel(d.screen, "OK", 112, 114, 0, 33);
  bool pressed = false;
  CallRoutine4(RID_GetDialogChoice, 1, 0, 0, 0);
  Drive([&] {
    if (!pressed && dialog.choiceState == 5) {
      d.dialogChoice = 4;  // as a play file could ask: no such box
      PutKey(13);
      pressed = true;
    }
  });
  EXPECT_EQ(RoutineResults.shortResult, 1);
}

// A graphics file whose patch rectangles and zones lie off the picture and
// the screen: everything is clipped, nothing written outside the buffers.
TEST_F(DialogBoxTest, RectanglesOutsideThePictureOrScreenAreClipped) {
  for (WordRect& r : d.clickZoneData.dialogRects) r = WordRect{-300, 900, -50, 700};
  ClickZone& z = d.clickZoneData.dialog1x2[1];
  z.x1 = -2000;
  z.x2 = 3000;
  z.y1 = -100;
  z.y2 = 900;
  for (int count : {1, 2, 4}) {
    CallRoutine9(RID_ShowDialogBox, PointerArg(nullptr), PointerArg(const_cast<char*>("X")),
                 PointerArg(const_cast<char*>("A")), PointerArg(const_cast<char*>(count > 1 ? "B" : nullptr)),
                 PointerArg(const_cast<char*>(count > 2 ? "C" : nullptr)),
                 PointerArg(const_cast<char*>(count > 2 ? "D" : nullptr)), count % 2, 0, 0);
    Drive();
  }
  const std::vector<uint8_t> before = Screen();
  bool tapped = false;
  CallRoutine4(RID_GetDialogChoice, 2, 1, 0, 0);
  Drive([&] {
    if (!tapped && dialog.choiceState == 5) {
      QueueClick(10, 10, 2);  // inside the huge second zone
      tapped = true;
    }
  });
  EXPECT_EQ(RoutineResults.shortResult, 2);
  EXPECT_EQ(Screen(), before) << "the clipped frame is taken off again";
  EXPECT_FALSE(FatalErrorPending());
}

// A save asked for by a command during the wait runs before the wait goes on.
TEST_F(DialogBoxTest, ASaveRequestedDuringTheWaitRunsTheSave) {
  static int saves = 0;
  saves = 0;
  RegisterRoutine(RID_SaveGame, [](const RoutineFrame&, const EngineEvent&) {
    ++saves;
    ReturnFromRoutine();
  });
  bool asked = false, tapped = false;
  CallRoutine4(RID_GetDialogChoice, 2, 0, 0, 0);
  Drive([&] {
    if (!asked && dialog.choiceState == 5 && RoutineStackFrame(RoutineStackDepth() - 1)->routineId == RID_GetDialogChoice) {
      saveRequested = true;  // as ProcessCommands leaves it for the save command
      asked = true;
    } else if (asked && !tapped && saves == 1 && dialog.choiceState == 1) {
      const ClickZone& z = d.mouseZones1[0];
      QueueClick(static_cast<int16_t>((z.x1 + z.x2) / 2), static_cast<int16_t>((z.y1 + z.y2) / 2), 2);
      tapped = true;
    }
  });
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(RoutineResults.shortResult, 1);
}

TEST_F(DialogBoxTest, LongMessagesSplitAtTheirMiddleAndStayInsideThePicture) {
  std::string one, two;
  EXPECT_FALSE(SplitDialogMessage(std::string(29, 'A'), &one, &two));
  ASSERT_TRUE(SplitDialogMessage("THE GAME COULD NOT BE SAVED TO THIS SLOT", &one, &two));
  EXPECT_EQ(one, "THE GAME COULD NOT BE");
  EXPECT_EQ(two, "SAVED TO THIS SLOT");
  EXPECT_FALSE(SplitDialogMessage("A" + std::string(40, 'B'), &one, &two)) << "no space after the middle";
  // A message far wider than the picture is cut at its edges, never drawn
  // past the buffer.
  const std::string wide(300, 'W');
  CallRoutine9(RID_ShowDialogBox, PointerArg(const_cast<char*>(wide.c_str())), PointerArg(const_cast<char*>(wide.c_str())),
               PointerArg(const_cast<char*>(wide.c_str())), PointerArg(const_cast<char*>(wide.c_str())), PointerArg(nullptr),
               PointerArg(nullptr), 1, 0, 0);
  Drive();
  EXPECT_EQ(LastBox(), "");
}

}  // namespace

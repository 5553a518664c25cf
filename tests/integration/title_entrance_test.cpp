// The title and the entrance on the data builder's graphics, headless, run
// blank by blank: the title's line, zoom frames and band, the entrance's
// closed doors, the choice and the doors sliding open with their sounds, the
// resume that opens nothing, and the extra picture a tap leaves. Captures
// are written as PNG files for a person to look at and probed at named points.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "builder/container.h"
#include "builder/demo_graphics.h"
#include "builder/demo_tables.h"
#include "builder/entrance_art.h"
#include "builder/png_writer.h"
#include "display/dialog_box.h"
#include "display/display_state_internal.h"
#include "display/game_tables.h"
#include "display/pointer.h"
#include "display/sound.h"
#include "display/title_entrance.h"
#include "display/vbl_task.h"
#include "display/viewport.h"
#include "display_fixture.h"
#include "frame/screen_areas.h"
#include "frame/vbl.h"
#include "game/command_queue.h"
#include "game/registration.h"
#include "support/demo_graphics_start.h"
#include "support/temp_dir.h"

namespace {

using display_internal::titleEntrance;

// Probes of the entrance (builder/entrance_art.h): a door's plank and the
// stone frame left of the doorway.
constexpr int kLeftDoorX = builder::entrance_layout::kLeftDoorX1 + 28;
constexpr int kRightDoorX = builder::entrance_layout::kRightDoorX1 + 37;
// Five pixels left of the door area, so this column stays stone whether the doors are shut or
// open; the entrance test probes it in both states.
constexpr int kFrameX = builder::entrance_layout::kDoorAreaX1 - 5;

// SetUp loads the demo graphics and readies the screen and the blank task. A test then starts a
// routine with CallRoutine0, runs it through Drive, and compares the pool with the figures SetUp
// took.
class TitleEntranceTest : public vyrtest::DisplayTest {
 protected:
  vyrtest::TempDir dir;
  int32_t poolBefore = 0;
  int depthBefore = 0;

  void SetUp() override {
    DisplayTest::SetUp();
    RegisterGameSubsystem();
    InitPacingTables();
    SetVBLMultiplier(1);
    ASSERT_EQ(vyrtest::LoadDemoGraphics(dir), "") << LastBox();
    ASSERT_TRUE(LoadFont()) << LastBox();
    d.currentFloorSet = d.currentWallSet = -1;  // as a game record's reset leaves them
    LoadFloorSet(0);
    LoadWallSet(0);
    d.screen = MainScreenImage();
    // Both bases start on the one image that d.screen names; the title test expects the logical
    // screen to be back there when the routine ends.
    SetScreenBases(reinterpret_cast<intptr_t>(d.screen), reinterpret_cast<intptr_t>(d.screen));
    HideMousePointer(0);
    EnableVBLTask();
    // Taken last, once the font, floor set and wall set are loaded, so their memory counts as used
    // and a difference later comes from the routine under test.
    poolBefore = d.poolBytesFree;
    depthBefore = PoolTemporaryDepth();
  }

  // CallRoutine0 only starts a routine; this runs it, calling step along the way so a test can
  // watch the state or queue a click. An empty routine stack shows that it came to its end. A
  // failed ASSERT here leaves only this helper, and the test goes on to its own checks.
  void Drive(const std::function<void()>& step = nullptr) {
    vyrtest::DriveRoutines(20000, step);
    ASSERT_EQ(RoutineStackDepth(), 0) << LastBox();
  }

  // A snapshot is needed because the routines go on drawing into the same memory after a step has
  // looked at it.
  static std::vector<uint8_t> Copy(const uint8_t* screen) { return std::vector<uint8_t>(screen, screen + kScreenBytes); }
  static void Png(const std::string& name, const std::vector<uint8_t>& screen, const uint16_t* palette) {
    const std::string path = ::testing::TempDir() + name;
    EXPECT_TRUE(builder::WritePlanarPng(path.c_str(), screen.data(), kScreenWidth, kScreenHeight, kScreenStride, palette));
  }
  static int At(const std::vector<uint8_t>& s, int x, int y) { return PlanarPixel(s.data(), kScreenStride, x, y); }

  void ExpectPoolAsBefore() {
    EXPECT_EQ(d.poolBytesFree, poolBefore);
    EXPECT_EQ(PoolTemporaryDepth(), depthBefore);
  }

  // The accepted images of the host, by the sound item they were made from.
  static std::vector<uint8_t> ImageOf(int item) {
    // The item's first two bytes are one word, high byte first (0x12, 0x34 gives 0x1234), passed
    // on apart from the sample data that follows them.
    const std::vector<uint8_t> raw = builder::BuildSoundItem(item);
    return ResampleWave(BuildSoundWave(raw.data() + 2, raw.size() - 2, static_cast<uint16_t>(raw[0] << 8 | raw[1]), 1));
  }
  // Names the accepted sounds in the order they were played by comparing whole images. An image
  // that matches neither sound becomes -1, so an unexpected sound fails the comparison instead of
  // dropping out of the list.
  static std::vector<int> SoundsPlayed() {
    const std::vector<uint8_t> choice = ImageOf(kEntranceChoiceSound), door = ImageOf(kEntranceDoorSound);
    std::vector<int> out;
    for (const auto& s : vyrtest::Headless().sounds)
      if (s.accepted) out.push_back(s.image == choice ? kEntranceChoiceSound : s.image == door ? kEntranceDoorSound : -1);
    return out;
  }
};

// The smallest rectangle holding every pixel that is not colour 0.
struct Box {
  // The start values lie outside the screen, so the first inked pixel replaces all four. A blank
  // screen leaves them as they are, with x2 - x1 = -1000, which fails the tests' width checks. The
  // edges are inclusive.
  int x1 = 999, x2 = -1, y1 = 999, y2 = -1;
};
Box Inked(const std::vector<uint8_t>& s) {
  Box b;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (PlanarPixel(s.data(), kScreenStride, x, y) != 0) {
        b.x1 = std::min(b.x1, x), b.x2 = std::max(b.x2, x), b.y1 = std::min(b.y1, y), b.y2 = std::max(b.y2, y);
      }
  return b;
}

TEST_F(TitleEntranceTest, TheTitleShowsItsLineZoomsTheLogoAndEndsWithTheBand) {
  std::vector<uint8_t> line;
  // Slots 0 to 17, one for each size of the zoom; an empty slot means that the frame has not been
  // seen yet.
  std::vector<std::vector<uint8_t>> frames(18);
  std::vector<uint16_t> lastPalette;
  CallRoutine0(RID_ShowTitle);
  Drive([&] {
    const auto& t = titleEntrance;
    if (t.titleStep == 3 && line.empty()) line = Copy(d.screen);
    // zoomFrame counts from 1 here, so frame 1 goes to slot 0. Step runs many times during one
    // frame, and the test for an empty slot keeps the first sighting.
    if (t.titleStep == 2 && t.zoomFrame > 0 && frames[t.zoomFrame - 1].empty()) frames[t.zoomFrame - 1] = Copy(GetLogicalScreen());
    // The last slot is filled from step 4, when the zoom step is over.
    if (t.titleStep == 4 && frames[17].empty()) frames[17] = Copy(GetLogicalScreen());
    // Copied anew on each call during step 5, so the palette left at the end is the last one that
    // step used.
    if (t.titleStep == 5) lastPalette.assign(t.titlePalette, t.titlePalette + 16);
  });
  ExpectPoolAsBefore();
  EXPECT_EQ(GetLogicalScreen(), d.screen);
  ASSERT_FALSE(line.empty());
  // All colours but 15 are the same dark blue, so only the line stands out in the PNG.
  static const uint16_t kLinePalette[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0x777};
  Png("title_line.png", line, kLinePalette);
  const Box l = Inked(line);
  // Equal top and bottom rows mean that the line is one pixel high.
  EXPECT_EQ(l.y1, 137);
  EXPECT_EQ(l.y2, 137);
  EXPECT_EQ(At(line, 160, 137), 15);

  ASSERT_EQ(lastPalette.size(), 16u);
  for (int k : {0, 9, 17}) {
    ASSERT_FALSE(frames[k].empty()) << k;
    Png("title_zoom_" + std::to_string(k) + ".png", frames[k], lastPalette.data());
    // Frame k is (48 + 16k) x (12 + 4k), centred on (160, 80): the logo
    // lies inside its edges and reaches near them.
    const int w = 48 + 16 * k, h = 12 + 4 * k;
    // Inclusive edges. Frame 0 is 48 x 12 and spans x 136 to 183 and y 74 to 85; frame 17 is 320 x
    // 80 and spans x 0 to 319 and y 40 to 119.
    const int x1 = (320 - w) / 2, x2 = w / 2 + 159, y1 = (160 - h) / 2, y2 = h / 2 + 79;
    const Box b = Inked(frames[k]);
    EXPECT_GE(b.x1, x1) << k;
    EXPECT_LE(b.x2, x2) << k;
    EXPECT_GE(b.y1, y1) << k;
    EXPECT_LE(b.y2, y2) << k;
    // Being inside the edges is not enough, as a tiny logo would pass too. For frame 17 the ink
    // must span at least 128 columns and 26 rows.
    EXPECT_GE(b.x2 - b.x1, w * 2 / 5) << k << ": the logo fills the frame";
    EXPECT_GE(b.y2 - b.y1, h / 3) << k;
  }
  const std::vector<uint8_t> last = Copy(GetLogicalScreen());
  Png("title_band.png", last, lastPalette.data());
  EXPECT_EQ(lastPalette[12], 0x700);
  EXPECT_EQ(lastPalette[10], 0);
  int bandText = 0;
  for (int y = 110; y <= 136; ++y)
    for (int x = 0; x < 320; ++x) bandText += At(last, x, y) == 12;
  EXPECT_GT(bandText, 100);
  int logo = 0;
  // Row 40 is the top of the largest zoom frame, and the count stops above the rows searched for
  // the band's text. Colours 12 and 10 are left out so that the band's own colours do not count as
  // logo.
  for (int y = 40; y < 100; ++y)
    for (int x = 0; x < 320; ++x) logo += At(last, x, y) != 0 && At(last, x, y) != 12 && At(last, x, y) != 10;
  EXPECT_GT(logo, 1000) << "the band's clear ground keeps the logo";
  // The window shows the title through its middle columns: line, logo and
  // band lie there.
  const ScreenArea& middle = screenAreas[ScreenAreaRecord(HCENTER_VFULL)];
  for (const Box& b : {l, Inked(last)}) {
    EXPECT_GE(b.x1, middle.x);
    EXPECT_LT(b.x2, middle.x + middle.width);
  }
}

TEST_F(TitleEntranceTest, TooLittleMemoryShowsNoTitle) {
  const int32_t free = d.poolBytesFree;
  // Brings the free count to 138059 whatever it was: with 500000 free the change is -361941. The
  // same amount is added back at the end.
  AdjustPoolFreeBytes(-(free - 138059));
  CallRoutine0(RID_ShowTitle);
  Drive();
  EXPECT_EQ(titleEntrance.titleBlock, nullptr);
  EXPECT_TRUE(vyrtest::Headless().sounds.empty());
  AdjustPoolFreeBytes(free - 138059);
}

// newGame is 99 while the entrance waits for a choice and 1 after ENTER. The step function copies
// the closed doors, clicks once, then records the door steps and blanks until the routine ends.
TEST_F(TitleEntranceTest, EnterOpensTheDoorsOnTheViewWithTheDoorSoundEveryThirdStep) {
  const ClickZone& enter = d.clickZoneData.entranceZones[0];
  std::vector<uint8_t> closed;
  std::set<int> steps;
  int blanksInSteps = 0;
  uint32_t blanks = vblCount;
  CallRoutine0(RID_RunDungeonEntrance);
  Drive([&] {
    // The copy also serves as the flag for the click: once closed is filled, no second click is
    // queued.
    if (d.newGame == 99 && closed.empty()) {
      closed = Copy(d.screen);
      QueueClick(static_cast<int16_t>(enter.x1 + 4), static_cast<int16_t>(enter.y1 + 4), 2);
    }
    // One door step lasts several blanks; the set counts it once however often it is seen.
    if (titleEntrance.doorStep > 0 && titleEntrance.doorsStep != 0) steps.insert(titleEntrance.doorStep);
    if (vblCount != blanks && titleEntrance.doorsStep != 0) ++blanksInSteps;
    blanks = vblCount;
  });
  ASSERT_FALSE(closed.empty());
  const uint16_t* palette = d.tablesItem562.entrancePalette;
  Png("entrance_closed.png", closed, palette);
  EXPECT_EQ(At(closed, kLeftDoorX, 100), 13) << "the left door";
  EXPECT_EQ(At(closed, kRightDoorX, 100), 13) << "the right door";
  EXPECT_EQ(At(closed, kFrameX, 110), 6) << "the door frame";
  // The window shows the entrance through its PRISON_DOOR area: the doors,
  // the heading and the buttons' text all lie in the columns it shows.
  const int shown = screenAreas[ScreenAreaRecord(PRISON_DOOR)].x;
  int hidden = 0, heading = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const int c = At(closed, x, y);
      // Colours 13 (doors) and 9 (text) must not occur left of the shown columns; within them,
      // colour 9 in the top 24 rows counts as heading.
      if (x < shown) hidden += c == 13 || c == 9;
      else if (y < 24) heading += c == 9;
    }
  EXPECT_EQ(hidden, 0) << "door or text left of the window's columns";
  EXPECT_GT(heading, 100) << "the heading";
  int text = 0;
  for (int y = enter.y1 + 2; y < enter.y2 - 1; ++y)
    for (int x = enter.x1 + 2; x < enter.x2 - 1; ++x) text += At(closed, x, y) == 9;
  EXPECT_GT(text, 20) << "the ENTER button's text";

  EXPECT_EQ(d.newGame, 1);
  EXPECT_EQ(steps.size(), 31u);
  // 31 steps of at least six blanks each, 186 in all.
  EXPECT_GE(blanksInSteps, 31 * 6);
  std::vector<int> expected = {kEntranceChoiceSound};
  // Steps 1, 4, 7 and so on to 31 give eleven door sounds after the one choice sound.
  for (int s = 1; s <= 31; s += 3) expected.push_back(kEntranceDoorSound);
  EXPECT_EQ(SoundsPlayed(), expected);
  // Open: the doorway shows the view.
  const std::vector<uint8_t> open = Copy(d.screen);
  Png("entrance_open.png", open, palette);
  // The view of the fixed level: a corridor, floor and ceiling drawn.
  std::set<int> colours;
  for (int y = 0; y < 136; y += 3)
    for (int x = 0; x < kViewportWidth; x += 3) colours.insert(PlanarPixel(d.viewportBuffer, kViewportStride, x, y));
  EXPECT_GE(colours.size(), 5u);
  EXPECT_NE(PlanarPixel(d.viewportBuffer, kViewportStride, 112, 125), PlanarPixel(d.viewportBuffer, kViewportStride, 112, 5))
      << "floor and ceiling differ";
  // The doorway shows the viewport's middle columns.
  using namespace builder::entrance_layout;
  int same = 0;
  for (int y = 0; y < 136; y += 5)
    for (int x = 0; x < 2 * kDoorWidth; x += 5)
      same += At(open, kDoorAreaX1 + x, 42 + y) == PlanarPixel(d.viewportBuffer, kViewportStride, kViewShift + x, y);
  // Rows 0 to 135 by fives are 28 and the columns 29, so all 812 sampled points must match.
  EXPECT_EQ(same, 28 * 29);
  EXPECT_EQ(At(open, kFrameX, 110), 6) << "the frame stays";
  ExpectPoolAsBefore();
}

TEST_F(TitleEntranceTest, ResumePlaysTheChoiceAndOpensNothing) {
  const ClickZone& resume = d.clickZoneData.entranceZones[1];
  bool clicked = false;
  CallRoutine0(RID_RunDungeonEntrance);
  Drive([&] {
    if (d.newGame == 99 && !clicked) {
      QueueClick(static_cast<int16_t>(resume.x1 + 4), static_cast<int16_t>(resume.y1 + 4), 2);
      clicked = true;
    }
    // Checked on each call and not just at the end, since a door that moved and was reset would
    // otherwise go unnoticed.
    EXPECT_EQ(titleEntrance.doorStep, 0);
  });
  EXPECT_EQ(d.newGame, 0);
  EXPECT_EQ(SoundsPlayed(), std::vector<int>{kEntranceChoiceSound});
  EXPECT_EQ(At(Copy(d.screen), kLeftDoorX, 100), 13) << "the doors stay shut";
  ExpectPoolAsBefore();
}

// The phases run in order: 0 waits for the entrance and clicks the third button, 1 holds the
// picture and then taps, 2 waits for the entrance to return and clicks resume, 3 is done.
TEST_F(TitleEntranceTest, TheThirdButtonShowsThePictureUntilATap) {
  const ClickZone& info = d.clickZoneData.entranceZones[2];
  const ClickZone& resume = d.clickZoneData.entranceZones[1];
  int phase = 0, waits = 0;
  std::vector<uint8_t> picture;
  CallRoutine0(RID_RunDungeonEntrance);
  Drive([&] {
    if (phase == 0 && d.newGame == 99) {
      QueueClick(static_cast<int16_t>(info.x1 + 4), static_cast<int16_t>(info.y1 + 4), 2);
      phase = 1;
    } else if (phase == 1 && titleEntrance.pictureStep == 3) {
      // With no button down the picture has to stay for 30 calls. The copy is taken on the last of
      // them, before the tap is set.
      d.MouseSwitches = 0;
      if (++waits == 30) {
        picture = Copy(d.screen);
        d.MouseSwitches = 2;  // a tap
        phase = 2;
      }
    } else if (phase == 2 && d.newGame == 99 && titleEntrance.pictureStep == 0) {
      // The tap is released before the next click, so that it is not still held when the entrance
      // reads its buttons.
      d.MouseSwitches = 0;
      EXPECT_EQ(At(Copy(d.screen), kLeftDoorX, 100), 13) << "the entrance is drawn again";
      QueueClick(static_cast<int16_t>(resume.x1 + 4), static_cast<int16_t>(resume.y1 + 4), 2);
      phase = 3;
    }
  });
  // Shows that each phase was reached; without it, the checks inside the step function could be
  // skipped unseen.
  EXPECT_EQ(phase, 3);
  ASSERT_FALSE(picture.empty());
  Png("entrance_picture.png", picture, d.tablesItem562.extraPicturePalette);
  EXPECT_EQ(At(picture, 20, 150), 0) << "the picture's ground";
  int text = 0;
  for (int y = 95; y < 118; ++y)
    for (int x = 40; x < 200; ++x) text += At(picture, x, y) == 9;
  EXPECT_GT(text, 100) << "the picture's text";
  // The picture is shown through the window's middle columns.
  const ScreenArea& middle = screenAreas[ScreenAreaRecord(HCENTER_VFULL)];
  const Box inked = Inked(picture);
  EXPECT_GE(inked.x1, middle.x);
  EXPECT_LT(inked.x2, middle.x + middle.width);
  EXPECT_EQ(d.newGame, 0);
  ExpectPoolAsBefore();
}

// Rectangles of a damaged graphics file are cut to the bitmaps they are
// used on: the title and the doors run to their end and give the pool back.
TEST_F(TitleEntranceTest, DamagedRectanglesStayInsideTheirBitmaps) {
  // Values beyond the screen on both sides, small values out of order, and the two limits of a
  // signed 16-bit word.
  const WordRect kDamaged[3] = {{-500, 30000, -7, 9999}, {300, 20, 150, 3}, {32767, 32767, -32768, -32768}};
  for (const WordRect& r : kDamaged) {
    // Only the drawing rectangles are overwritten. The click zones are separate data, so the click
    // below still lands on ENTER.
    for (WordRect& e : d.tablesItem562.entranceRects) e = r;
    CallRoutine0(RID_ShowTitle);
    Drive();
    const ClickZone& enter = d.clickZoneData.entranceZones[0];
    bool clicked = false;
    CallRoutine0(RID_RunDungeonEntrance);
    Drive([&] {
      if (d.newGame == 99 && !clicked) {
        QueueClick(static_cast<int16_t>(enter.x1 + 4), static_cast<int16_t>(enter.y1 + 4), 2);
        clicked = true;
      }
    });
    EXPECT_EQ(d.newGame, 1);
    // Checked after each rectangle against the figures from SetUp, so no pass may leave memory
    // taken for the next.
    ExpectPoolAsBefore();
  }
}

}  // namespace

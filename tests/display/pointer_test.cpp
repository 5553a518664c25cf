// The mouse pointer against a per-pixel model of what it must draw, its
// save-under, its hide and show nesting, its zones and the marching-order
// pick; and the vertical-blank task's view copy, flashes and tick pacing.
#include <cstring>
#include <random>
#include <vector>

#include "builder/demo_tables.h"
#include "champions/champion_service.h"
#include "common/table_images.h"
#include "display/message_area.h"
#include "display/pointer.h"
#include "display/vbl_task.h"
#include "display_fixture.h"
#include "frame/playback.h"
#include "frame/recording.h"
#include "frame/settings.h"
#include "frame/vbl.h"
#include "game/simulation_service.h"
#include "reference.h"

namespace {

int16_t championAt[4] = {-1, -1, -1, -1};
int redrawn[4] = {};

class PointerTest : public vyrtest::DisplayTest {
 protected:
  std::vector<uint8_t> screen = std::vector<uint8_t>(kScreenBytes);
  std::vector<uint8_t> view = std::vector<uint8_t>(kViewportBytes);

  void SetUp() override {
    DisplayTest::SetUp();
    // The builder's pointer images and colour maps, as the game tables hold them.
    const std::vector<uint8_t> item = builder::BuildItem562();
    uint8_t* image = ImageBytes(d.tablesItem562);
    for (size_t at : {kItem562PointerShadowColours, kItem562PointerViewColours}) std::memcpy(image + at, &item[at], 16);
    for (size_t at : {kItem562HandImage, kItem562ArrowImage}) std::memcpy(image + at, &item[at], 128);
    for (int p = 0; p < 4; ++p)
      d.tablesItem562.marchingOrderRects[p] = WordRect{static_cast<int16_t>(274 + 23 * (p % 2)),
                                                       static_cast<int16_t>(292 + 23 * (p % 2)),
                                                       static_cast<int16_t>(1 + 14 * (p / 2)),
                                                       static_cast<int16_t>(14 + 14 * (p / 2))};
    d.screen = screen.data();
    d.viewportBuffer = view.data();
    d.characterCount = 4;
    d.inventoryChampion = 0;
    for (int i = 0; i < 4; ++i) championAt[i] = -1, redrawn[i] = 0;
    simulation.GetChampionAtPosition = [](int16_t p) { return championAt[p & 3]; };
    champions.DrawChampionState = [](int16_t c) { ++redrawn[c & 3]; };
  }
  void TearDown() override {
    d.screen = nullptr;
    d.viewportBuffer = nullptr;
    DisplayTest::TearDown();
  }

  // Builds and draws the current shape at (x, y) as the blank does.
  void DrawAt(int x, int y) {
    d.pointerLatchedX = static_cast<int16_t>(x);
    d.pointerLatchedY = static_cast<int16_t>(y);
    BuildPointerImage();
    DrawPointer();
  }

  // What the screen must show with the pointer drawn: every pixel of the
  // unshifted image that is not colour 12, where it falls on the screen.
  std::vector<uint8_t> Expected(const std::vector<uint8_t>& under, const uint8_t* normal, const uint8_t* viewImage,
                                int width, int stride, int rows, int hotX, int hotY, int x, int y) {
    std::vector<uint8_t> e = under;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < width; ++i) {
        const int sx = x - hotX + i, sy = y - hotY + j;
        if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) continue;
        const uint8_t* source = viewImage && sy >= 29 ? viewImage : normal;
        const int c = ref::Get(source, stride, i, j);
        if (c != kPointerTransparent) ref::Set(e.data(), kScreenStride, sx, sy, c);
      }
    return e;
  }
};

uint8_t icon[kIconBytes];

void RandomIcon(std::mt19937& rng) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ref::Set(icon, 8, x, y, rng() % 3 == 0 ? kPointerTransparent : static_cast<int>(rng() % 16));
}

TEST_F(PointerTest, EveryKindDrawsItsImageAndTheRestoreLeavesTheScreenAsItWas) {
  std::mt19937 rng(18);
  enum Kind { kArrow, kHand, kObject, kPicked };
  for (int round = 0; round < 400; ++round) {
    const Kind kind = static_cast<Kind>(round % 4);
    const bool overView = round % 8 >= 4;
    d.viewportMode = overView ? 1 : 0;
    for (auto& b : screen) b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> under = screen;
    // Positions at the edges come often.
    auto coordinate = [&](int limit) {
      const int r = static_cast<int>(rng() % 8);
      return r == 0 ? 0 : r == 1 ? limit - 1 : r == 2 ? static_cast<int>(rng() % 10) : static_cast<int>(rng() % limit);
    };
    int x = coordinate(kScreenWidth), y = coordinate(kScreenHeight);
    d.marchingOrderPick = 0;
    std::vector<uint8_t> expected;
    switch (kind) {
      case kArrow:
      case kHand:
        ShowArrowOrHandPointer(kind == kHand);
        if (kind == kHand) {  // in the viewport, where the hand shows
          x = static_cast<int>(rng() % 224);
          y = 29 + static_cast<int>(rng() % 140);
        }
        expected = Expected(under, kind == kHand ? d.tablesItem562.handImage : d.tablesItem562.arrowImage, nullptr, 16,
                            8, 16, 0, 0, x, y);
        break;
      case kObject:
        RandomIcon(rng);
        ShowObjectPointer(icon);
        x = static_cast<int>(rng() % 224);
        y = 29 + static_cast<int>(rng() % 140);
        if (round % 16 == 2) x = 3, y = 100;
        expected = Expected(under, pointer.objectImage, overView ? pointer.objectViewImage : nullptr, 32, 16, 18, 8, 8, x,
                            y);
        break;
      case kPicked:
        for (int i = 0; i < 256; ++i) pointer.pickImage[i] = static_cast<uint8_t>(rng()), pointer.pickViewImage[i] = static_cast<uint8_t>(rng());
        for (int j = 0; j < 16; ++j)  // the picture is 21 pixels wide
          for (int i = 21; i < 32; ++i) {
            ref::Set(pointer.pickImage, 16, i, j, kPointerTransparent);
            ref::Set(pointer.pickViewImage, 16, i, j, kPointerTransparent);
          }
        d.marchingOrderPick = 1;
        expected = Expected(under, pointer.pickImage, overView ? pointer.pickViewImage : nullptr, 21, 16, 16, 9, 7, x, y);
        break;
    }
    SCOPED_TRACE(::testing::Message() << "kind " << kind << " at " << x << "," << y << (overView ? " over the view" : ""));
    DrawAt(x, y);
    for (int py = 0; py < kScreenHeight; ++py)
      for (int px = 0; px < kScreenWidth; ++px)
        ASSERT_EQ(ref::Get(screen.data(), kScreenStride, px, py), ref::Get(expected.data(), kScreenStride, px, py))
            << px << "," << py;
    ASSERT_EQ(d.pointerDrawn, 1);
    RestorePointerBackground();
    d.pointerDrawn = 0;
    ASSERT_EQ(screen, under);
  }
}

TEST_F(PointerTest, TheEdgesOfTheScreen) {
  // The arrow at x 318: shifted by 14 into two groups, only the first on the
  // screen; the save-under from byte 136.
  ShowArrowOrHandPointer(false);
  DrawAt(318, 100);
  EXPECT_EQ(pointer.groups, 2);
  EXPECT_EQ(pointer.saveOffset % kScreenStride, 136);
  RestorePointerBackground();
  // At y 198 two rows are drawn; the save-under starts at row 182.
  std::memset(screen.data(), 0, screen.size());
  DrawAt(0, 198);
  EXPECT_EQ(pointer.saveOffset / kScreenStride, 182);
  EXPECT_NE(PlanarPixel(screen.data(), kScreenStride, 0, 198), 0) << "the arrow's tip is drawn";
  // The object pointer at (3, 100) starts 5 pixels left of the screen.
  RestorePointerBackground();
  std::memset(icon, 0, sizeof icon);  // all colour 0
  ShowObjectPointer(icon);
  DrawAt(3, 100);
  EXPECT_EQ(pointer.saveOffset % kScreenStride, 0);
  EXPECT_EQ(PlanarPixel(screen.data(), kScreenStride, 0, 92), 0);
}

TEST_F(PointerTest, OverTheViewTheRowsFromRow29ComeFromTheViewImage) {
  for (int i = 0; i < 16; ++i) d.tablesItem562.pointerViewColours[i] = static_cast<uint8_t>(i == 12 ? 120 : 150);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ref::Set(icon, 8, x, y, 2);
  const std::vector<uint8_t> iconBefore(icon, icon + kIconBytes);
  ShowObjectPointer(icon);
  EXPECT_EQ(std::vector<uint8_t>(icon, icon + kIconBytes), iconBefore) << "recoloured into a copy";
  d.viewportMode = 1;
  DrawAt(100, 30);  // rows 22 to 39 of the screen
  EXPECT_EQ(PlanarPixel(screen.data(), kScreenStride, 95, 28), 2) << "above row 29: the icon's own colours";
  EXPECT_EQ(PlanarPixel(screen.data(), kScreenStride, 95, 29), 15) << "from row 29: the view's colours";
  RestorePointerBackground();
  d.pointerDrawn = 0;
  d.viewportMode = 0;
  DrawAt(100, 30);
  EXPECT_EQ(PlanarPixel(screen.data(), kScreenStride, 95, 29), 2) << "no view shown";
}

TEST_F(PointerTest, PositionsFromAPlayFileAreKeptOnTheScreen) {
  ShowArrowOrHandPointer(false);
  d.pointerLatchedX = 30000;
  d.pointerLatchedY = -500;
  d.mouseX = 30000;
  d.mouseY = -500;
  for (int blank = 0; blank < 3; ++blank) RunVBLTask();
  EXPECT_EQ(d.pointerLatchedX, kScreenWidth - 1);
  EXPECT_EQ(d.pointerLatchedY, 0);
  EXPECT_EQ(d.pointerDrawn, 1);
}

TEST_F(PointerTest, HideHideShowKeepsItHiddenAndTheMatchingShowBringsItBack) {
  ShowArrowOrHandPointer(false);  // a hide and a show: the pointer is built at the next blank
  d.mouseX = 100;
  d.mouseY = 100;
  RunVBLTask();
  RunVBLTask();
  ASSERT_EQ(d.pointerDrawn, 1);
  const std::vector<uint8_t> with = screen;
  HideMousePointer(7);
  EXPECT_EQ(d.pointerDrawn, 0);
  const std::vector<uint8_t> without = screen;
  EXPECT_NE(with, without);
  HideMousePointer(8);
  ShowMousePointer();
  for (int blank = 0; blank < 3; ++blank) RunVBLTask();
  EXPECT_EQ(d.pointerDrawn, 0);
  EXPECT_EQ(screen, without);
  ShowMousePointer();
  RunVBLTask();
  RunVBLTask();
  EXPECT_EQ(d.pointerDrawn, 1);
  EXPECT_EQ(screen, with);
  // A show without its hide leaves the count at 0: the next hide erases.
  ShowMousePointer();
  EXPECT_EQ(d.pointerHideCount, 0);
  HideMousePointer(9);
  EXPECT_EQ(screen, without);
  EXPECT_EQ(pointer.reasons[(pointer.reasonNext + kPointerReasonRing - 1) % kPointerReasonRing], 9);
}

TEST_F(PointerTest, TheSaveUnderBelongsToItsScreen) {
  ShowArrowOrHandPointer(false);
  DrawAt(40, 40);
  std::vector<uint8_t> other(kScreenBytes, 0x33);
  d.screen = other.data();
  RestorePointerBackground();  // the screen changed: nothing is written
  EXPECT_EQ(other, std::vector<uint8_t>(kScreenBytes, 0x33));
}

TEST_F(PointerTest, TheObjectZone) {
  d.characterCount = 2;
  d.inventoryChampion = 1;
  struct Case {
    int16_t x, y;
    bool in;
  } cases[] = {
      {100, 100, true},  {223, 100, true}, {224, 100, false}, {250, 20, true},  {273, 10, true}, {274, 10, false},
      {100, 168, true},  {100, 169, false}, {10, 10, false},  {10, 5, false},   {50, 10, true},  {80, 10, true},
      {80, 3, false},     {150, 10, true},
  };
  // (10, 10): in champion 0's status box (its inventory is open); (10, 5)
  // the same; (50, 10) right of the box's inner width; (80, 10) box 1, whose
  // inventory is not open, below row 6; (80, 3) above it, out; (150, 10) no
  // champion.
  for (const Case& c : cases) EXPECT_EQ(InPointerObjectZone(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(PointerTest, MarchingOrderPickPutBackAndSwap) {
  d.partyFacing = 1;
  championAt[1] = 0;  // place 0 + facing 1
  championAt[2] = 1;  // place 1
  d.characters[0].position = 1;
  d.characters[1].position = 2;
  // An icon on the screen in place 0.
  for (int y = 1; y <= 14; ++y)
    for (int x = 274; x <= 292; ++x) ref::Set(screen.data(), kScreenStride, x, y, 3);
  ClickMarchingOrder(0);
  EXPECT_EQ(d.marchingOrderPick, 1);
  EXPECT_EQ(PlanarPixel(screen.data(), kScreenStride, 280, 5), 0) << "the place is cleared";
  EXPECT_EQ(ref::Get(pointer.pickImage, 16, 0, 0), 3) << "the icon";
  EXPECT_EQ(ref::Get(pointer.pickImage, 16, 20, 15), 9) << "its shadow";
  // Back into its own place: nobody moves, its facing icon is redrawn.
  ClickMarchingOrder(0);
  EXPECT_EQ(d.marchingOrderPick, 0);
  EXPECT_EQ(d.characters[0].position, 1);
  EXPECT_EQ(redrawn[0], 1);
  // Picked from place 0 and dropped on place 1: the two change places.
  ClickMarchingOrder(0);
  ClickMarchingOrder(1);
  EXPECT_EQ(d.characters[0].position, 2);
  EXPECT_EQ(d.characters[1].position, 1);
  EXPECT_EQ(d.characters[0].facing, 1);
  // A picked icon taken away from the area is put back by the blank.
  d.mouseX = 100;
  d.mouseY = 100;
  for (int y = 1; y <= 14; ++y)
    for (int x = 297; x <= 315; ++x) ref::Set(screen.data(), kScreenStride, x, y, 3);
  ClickMarchingOrder(1);
  ASSERT_EQ(d.marchingOrderPick, 2);
  RunVBLTask();
  EXPECT_EQ(d.marchingOrderPick, 0);
  EXPECT_EQ(PlanarPixel(screen.data(), kScreenStride, 300, 5), 3) << "the icon is back in its place";
  // The put back is written to the record as an event of three 0xFFFF, but
  // not while a play file plays (the file holds it already).
  ArmRecordLineQueue();
  for (bool playing : {false, true}) {
    playback.handle = playing ? 1 : -1;
    ClickMarchingOrder(1);
    RunVBLTask();
    EXPECT_EQ(recordFile.lines.size(), 1u) << (playing ? "playing" : "not playing");
  }
  playback.handle = -1;
  EXPECT_NE(recordFile.lines[0].find("ffff ffff ffff"), std::string::npos) << recordFile.lines[0];
  // An empty place picks nothing.
  ClickMarchingOrder(3);
  EXPECT_EQ(d.marchingOrderPick, 0);
}

// ---- the vertical-blank task ------------------------------------------------------

TEST_F(PointerTest, FinishedViewsAreCopiedAtEveryBlankOrEveryThirdByMultiplier) {
  HideMousePointer(0);
  struct Case {
    int multiplier;
    std::vector<bool> copied;
  } cases[] = {
      {1, {true, true, true, true, true, true, true}},
      {4, {true, false, false, true, false, false, true}},
      {99, {true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    vblTask = VBLTaskState();
    SetVBLMultiplier(c.multiplier);
    for (size_t n = 0; n < c.copied.size(); ++n) {
      std::memset(view.data(), static_cast<int>(n + 1), view.size());
      std::memset(screen.data(), 0, screen.size());
      PresentViewport(1);
      EXPECT_EQ(d.viewportMode, 1);
      EXPECT_EQ(screen[33 * kScreenStride] == n + 1, c.copied[n]) << "multiplier " << c.multiplier << " view " << n;
      EXPECT_EQ(screen[32 * kScreenStride + 159], 0);
      EXPECT_EQ(screen[169 * kScreenStride], 0);
    }
  }
  SetVBLMultiplier(1);
}

TEST_F(PointerTest, ThePaletteOfTheLightLevelGoesWithTheView) {
  for (int c = 0; c < 16; ++c) d.tablesItem562.lightPalettes[3][c] = static_cast<uint16_t>(0x100 + c);
  d.lightPaletteIndex = 3;
  PresentViewport(1);
  EXPECT_EQ(d.palettes[1][5], 0) << "unchanged without the flag";
  d.paletteChanged = 1;
  PresentViewport(2);
  EXPECT_EQ(d.palettes[1][5], 0x105);
  EXPECT_EQ(d.paletteChanged, 0);
  EXPECT_EQ(d.viewportMode, 1) << "mode 2 keeps the mode";
}

TEST_F(PointerTest, FlashesInvertPlaneTwoOverTheirRectangle) {
  std::mt19937 rng(73);
  const ScreenRect rects[] = {{10, 10, 50, 60}, {0, 319, 0, 199}, {15, 16, 3, 3}, {17, 300, 100, 101}, {-5, 400, 190, 250}};
  for (const ScreenRect& r : rects) {
    for (auto& b : screen) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> expected = screen;
    for (int y = std::max<int>(r.y1, 0); y <= std::min<int>(r.y2, 199); ++y)
      for (int x = std::max<int>(r.x1, 0); x <= std::min<int>(r.x2, 319); ++x)
        ref::Set(expected.data(), kScreenStride, x, y, ref::Get(expected.data(), kScreenStride, x, y) ^ 4);
    vblFlashButn(r);
    EXPECT_EQ(screen, expected) << r.x1 << "-" << r.x2;
  }
}

TEST_F(PointerTest, FlashThenUnflashLeavesTheButtonAsItWas) {
  HideMousePointer(0);
  EnableVBLTask();
  quickPlay = 0;
  vyrtest::Headless().clock = 1000;
  EmulateVBL();  // the first blank synchronises the pacing
  for (auto& b : screen) b = static_cast<uint8_t>(&b - screen.data());
  const std::vector<uint8_t> before = screen;
  // Without a flash showing no blank runs.
  const uint32_t blanks = vblCount;
  UnflashButton();
  EXPECT_EQ(vblCount, blanks);
  CallRoutine4(RID_FlashButton, 20, 60, 100, 120);
  EngineEvent e;
  for (int guard = 0; guard < 50 && RoutineStackDepth() > 0; ++guard) {
    if (PopEvent(&e)) {
      ResumeRoutine(e);
    } else {
      vyrtest::Headless().clock += 17;
      EmulateVBL();
    }
  }
  ASSERT_EQ(RoutineStackDepth(), 0);
  EXPECT_EQ(d.flashPhase, -1);
  EXPECT_NE(screen, before);
  EXPECT_EQ(PlanarPixel(screen.data(), kScreenStride, 20, 100), PlanarPixel(before.data(), kScreenStride, 20, 100) ^ 4);
  UnflashButton();  // the clock stands still here: the flash is undone all the same
  EXPECT_EQ(d.flashPhase, 0);
  EXPECT_EQ(screen, before);
  // A flash still waiting for its blank is shown and taken off, not fatal.
  d.flashPending = 1;
  UnflashButton();
  EXPECT_EQ(d.flashPhase, 0);
  EXPECT_EQ(screen, before);
  EXPECT_FALSE(FatalErrorPending());
  vblTaskEnabled = false;
}

TEST_F(PointerTest, TicksArePacedByBlanksQuickPlayAndThePlayerClock) {
  d.vblsPerTick = 3;
  d.vblCount = 0;
  d.tickDue = 0;
  RunVBLTask();
  RunVBLTask();
  EXPECT_EQ(d.tickDue, 0);
  RunVBLTask();
  EXPECT_EQ(d.tickDue, 1);
  // Quick play: every blank makes a tick due until the game time is reached.
  quickPlay = 500;
  SetVBLMultiplier(99);
  d.gameTime = 100;
  d.vblCount = 0;
  d.tickDue = 0;
  RunVBLTask();
  EXPECT_EQ(d.tickDue, 1);
  EXPECT_EQ(vblMultiplier, 99);
  d.gameTime = 500;
  RunVBLTask();
  EXPECT_EQ(quickPlay, 0);
  EXPECT_EQ(vblMultiplier, 1);
  // The player clock: a waiting command makes the tick due after 10 blanks.
  d.vblsPerTick = 55;
  d.vblCount = 0;
  d.tickDue = 0;
  playerClock = true;
  simulation.IsCommandQueueEmpty = [] { return false; };
  for (int blank = 0; blank < 10; ++blank) RunVBLTask();
  EXPECT_EQ(d.tickDue, 0);
  RunVBLTask();
  EXPECT_EQ(d.tickDue, 1);
  playerClock = false;
}

TEST_F(PointerTest, TheTaskLeavesTheRectangleFormAsItFoundIt) {
  ShowObjectPointer(icon);
  d.mouseX = 100;
  d.mouseY = 100;
  d.byteRects = 0;
  RunVBLTask();  // builds the object image, which works with byte rectangles
  EXPECT_EQ(d.byteRects, 0);
  d.byteRects = 1;
  RunVBLTask();
  EXPECT_EQ(d.byteRects, 1);
}

}  // namespace

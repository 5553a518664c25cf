/*
 * Checks where the memory of the two screens comes from, how an icon lands on a planar screen, how
 * the standard palette is set and how a fade moves it. Shared globals such as d, screenBuffers and
 * standardPalette carry the results, so the tests read them straight after a call. The fade tests
 * send timer messages by hand, record one palette entry after each blank and count presented
 * frames to see how often the window was painted.
 */
#include "display/planar.h"

#include <cstring>
#include <vector>

#include "display_fixture.h"
#include "frame/services.h"
#include "frame/vbl.h"
#include "reference.h"
#include "champions/champion_service.h"
#include "frame/paint.h"

namespace {

using vyrtest::DisplayTest;

TEST_F(DisplayTest, OwnedScreensAreTakenOnceAndOnlyWhenNoBaseIsSet) {
  uint8_t* a = GetLogicalScreen();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLogicalScreen(), a);
  EXPECT_EQ(screenBuffers.bufferA, a);
  // The second argument is the logical screen's base. -1 leaves a base as it is, 0 goes back to
  // the owned buffer, and an address such as own is used directly.
  SetScreenBases(-1, -1);
  EXPECT_EQ(GetLogicalScreen(), a);
  uint8_t own[kScreenBytes];
  SetScreenBases(0, reinterpret_cast<intptr_t>(own));
  EXPECT_EQ(GetLogicalScreen(), own);
  uint8_t* b = GetPhysicalScreen();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, screenBuffers.bufferB);
  EXPECT_NE(b, a);
  SetScreenBases(-1, 0);
  EXPECT_EQ(GetLogicalScreen(), a);  // the same buffer again, not a new one
}

TEST_F(DisplayTest, AScreenThatCannotBeAllocatedIsFatal) {
  // The screens have separate buffers, so the one obtained at the end of the first pass does not
  // spare the second pass its failing allocation.
  for (int which = 0; which < 2; ++which) {
    ClearFatalError();
    FailNextAllocations(1);
    EXPECT_EQ(which == 0 ? GetLogicalScreen() : GetPhysicalScreen(), nullptr);
    EXPECT_TRUE(FatalErrorPending());
    // The allocator's box, then the fatal error's own.
    const std::vector<std::string> boxes = vyrtest::BoxTexts();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_NE(boxes[boxes.size() - 2].find("Cannot allocate memory"), std::string::npos);
    EXPECT_NE(boxes.back().find("System Error"), std::string::npos) << boxes.back();
    // The next request, once memory is there again, takes a buffer.
    ClearFatalError();
    EXPECT_NE(which == 0 ? GetLogicalScreen() : GetPhysicalScreen(), nullptr);
  }
}

TEST_F(DisplayTest, DrawingScreenBlitsAndIcons) {
  SetDrawingScreen(MainScreenImage());
  ASSERT_NE(d.font, nullptr);
  std::memset(d.screen, 0, kScreenBytes);
  InitMemoryPool(0);
  // Four bits a pixel make 8 bytes for a row of 16. The diagonal pattern, offset by the icon
  // number, shows up a shifted picture or a wrong number.
  champions.ExtractObjectIcon = [](int16_t icon, uint8_t* bitmap) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ref::Set(bitmap, 8, x, y, (x + y + icon) % 16);
  };
  uint8_t* top = d.poolTop;
  const int32_t free = d.poolBytesFree;
  // Starts at 1 so that the 0 expected afterwards shows that the draw itself changed the form.
  d.byteRects = 1;
  // 101 is 5 pixels past a 16-pixel boundary, so the icon straddles two groups, 96 to 111 and 112
  // to 127.
  DrawIconOnScreen(3, {101, 50});
  EXPECT_EQ(d.byteRects, 0);
  EXPECT_EQ(d.poolTop, top);
  EXPECT_EQ(d.poolBytesFree, free);
  EXPECT_EQ(PoolTemporaryDepth(), 0);
  // Takes in a border one pixel wide, which must stay 0. The icon's last pixel, (116, 65), is (15
  // + 15 + 3) % 16 = 1.
  for (int y = 49; y <= 66; ++y)
    for (int x = 100; x <= 117; ++x) {
      const bool inside = x >= 101 && x <= 116 && y >= 50 && y <= 65;
      ASSERT_EQ(ref::Get(d.screen, 160, x, y), inside ? (x - 101 + y - 50 + 3) % 16 : 0) << x << "," << y;
    }
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(DisplayTest, ThePaletteServiceSetsTheStandardPalette) {
  const uint16_t grey[16] = {0x333, 0x333, 0x333, 0x333, 0x333, 0x333, 0x333, 0x333,
                             0x333, 0x333, 0x333, 0x333, 0x333, 0x333, 0x333, 0x333};
  EXPECT_EQ(standardPalette[1], 0x700);
  SetPalette(grey);
  EXPECT_EQ(std::memcmp(standardPalette, grey, sizeof grey), 0);
}

// The fade, run by the frame's timer messages: one blank every 17 ms.
class FadeTest : public DisplayTest {
 protected:
  // The window paints presented since the start (the fade paints once a step).
  uint64_t paintsAtStart = 0;
  // Counts from a mark, which a test can move forward to measure a second fade alone.
  uint64_t Paints() const { return vyrtest::Headless().framesPresented - paintsAtStart; }
  void SetUp() override {
    DisplayTest::SetUp();
    paintsAtStart = vyrtest::Headless().framesPresented;
    vyrtest::Timer(0);  // the first blank synchronises the clock
  }
  // Fades towards target; returns standardPalette entry `entry` after each blank.
  std::vector<uint16_t> Run(const uint8_t* target, int entry, int blanks) {
    CallRoutine1(RID_FadePalette, PointerArg(const_cast<uint8_t*>(target)));
    // No time passes here, so the first entry recorded below belongs to the first 17 ms blank.
    vyrtest::Timer(0);
    std::vector<uint16_t> seen;
    for (int i = 0; i < blanks; ++i) {
      vyrtest::Timer(17);
      seen.push_back(standardPalette[entry]);
    }
    return seen;
  }
};

TEST_F(FadeTest, BlackToWhiteInSevenStepsAndEightBlanks) {
  const uint16_t black[16] = {};
  SetStandardPalette(black);
  uint8_t white[33];  // at an odd address, little-endian words
  for (int i = 0; i < 16; ++i) {
    // The low byte comes first: 0x77 then 0x07 reads as 0x0777.
    white[1 + 2 * i] = 0x77;
    white[2 + 2 * i] = 0x07;
  }
  const auto seen = Run(white + 1, 9, 10);
  // A blank adds one to each channel, so 0 reaches 7 after seven; the remaining three must not
  // overshoot.
  const std::vector<uint16_t> want = {0x111, 0x222, 0x333, 0x444, 0x555,
                                      0x666, 0x777, 0x777, 0x777, 0x777};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(Paints(), 8u);
  EXPECT_EQ(RoutineStackDepth(), 0);
  for (uint16_t c : standardPalette) EXPECT_EQ(c, 0x777);
}

TEST_F(FadeTest, ChannelsMoveOnTheirOwnAndAFadeToThePaletteInPlaceChangesNothing) {
  const uint16_t from[16] = {0x707, 0x000, 0x777, 0x123};
  SetStandardPalette(from);
  uint8_t target[32] = {};
  const uint16_t to[16] = {0x070, 0x000, 0x777, 0x321};
  std::memcpy(target, to, sizeof to);
  const auto seen = Run(target, 0, 8);
  // After one step red has gone from 7 to 6, green from 0 to 1 and blue from 7 to 6.
  EXPECT_EQ(seen[0], 0x616);
  EXPECT_EQ(seen[6], 0x070);
  // 0x123 needs just two steps in red and blue and none in green, then has to hold while entry 0
  // finishes.
  EXPECT_EQ(standardPalette[3], 0x321);
  EXPECT_EQ(Paints(), 8u);
  paintsAtStart = vyrtest::Headless().framesPresented;
  uint16_t before[16];
  std::memcpy(before, standardPalette, sizeof before);
  std::memcpy(target, standardPalette, sizeof target);
  Run(target, 0, 9);
  EXPECT_EQ(Paints(), 0u);  // nothing changed, so the window has nothing new to show
  EXPECT_EQ(std::memcmp(before, standardPalette, sizeof before), 0);
}

}  // namespace

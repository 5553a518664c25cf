// The outlines of the party's empty places in the champions' row: drawn from
// the party's count on, leaving the boxes of the champions present, and
// drawn again where a candidate sent back to the mirror gives its place up.
#include "champions/empty_places.h"

#include <gtest/gtest.h>

#include <vector>

#include "champions/resurrection.h"
#include "display/pointer.h"
#include "joining_test.h"

namespace {

using vyrtest::JoiningTest;

constexpr int kOutline = 6;

class EmptyPlacesTest : public JoiningTest {
 protected:
  std::vector<uint8_t> screen = std::vector<uint8_t>(32000, 0);

  void SetUp() override {
    JoiningTest::SetUp();
    d.screen = screen.data();
  }
  void TearDown() override {
    d.screen = nullptr;
    JoiningTest::TearDown();
  }
  int At(int x, int y) const { return PlanarPixel(screen.data(), 160, x, y); }
  // Box c's outline: its edges as the window shows them (columns 0 and 59
  // of the box, rows 0 and 28) and a clear middle. The screen's very first
  // pixel is left out: the pointer stands there in these tests.
  void ExpectEmptyPlace(int c) const {
    SCOPED_TRACE(c);
    const int x = 69 * c;
    for (int y : {1, 14, 28}) EXPECT_EQ(At(x, y), kOutline);
    for (int y : {0, 14, 28}) EXPECT_EQ(At(x + 59, y), kOutline);
    EXPECT_EQ(At(x + 30, 0), kOutline);
    EXPECT_EQ(At(x + 30, 28), kOutline);
    EXPECT_EQ(At(x + 30, 14), 0);
  }
};

TEST_F(EmptyPlacesTest, OnlyThePlacesFromThePartysCountOnAreOutlined) {
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 138; ++x) SetPlanarPixel(screen.data(), 160, x, y, 3);
  d.characterCount = 2;
  DrawEmptyChampionPlaces();
  for (int x = 0; x < 138; x += 7) EXPECT_EQ(At(x, 10), 3) << "a present champion's box at " << x;
  ExpectEmptyPlace(2);
  ExpectEmptyPlace(3);
  d.characterCount = 4;
  std::vector<uint8_t> before = screen;
  DrawEmptyChampionPlaces();
  EXPECT_EQ(screen, before) << "a full party has no empty place";
}

TEST_F(EmptyPlacesTest, ACandidateSentBackLeavesAnEmptyPlace) {
  BuildMirror([&] { dungeon.Actuator(level, kMirrorX, kMirrorY, 127, kMirrorCell); });
  AddChampionFromMirror(0);
  ASSERT_EQ(d.characterCount, 1);
  RunCalled(RID_ResurrectOrReincarnate, kSendBack);
  ASSERT_EQ(d.characterCount, 0);
  for (int c = 0; c < 4; ++c) ExpectEmptyPlace(c);
}

}  // namespace

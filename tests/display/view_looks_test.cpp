// How the view turns the things it draws: a missile's picture variant, flip
// and mirroring by orientation mode, travel direction, facing and place; a
// creature's view and mirroring by its facing relative to the party and its
// animation state; and the vertical flip of a picture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/view_things.h"

namespace {

enum Facing { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };

struct MissileCase {
  int mode, direction, facing, index, column, parity;
  bool mirrorLeft;
  int variant;
  bool flipped, mirrored;
};

TEST(MissileLookTest, VariantFlipAndMirrorByModeDirectionFacingAndPlace) {
  const MissileCase cases[] = {
      // Mode 3: one picture, never turned.
      {3, kEast, kNorth, 0, 1, 0, true, 0, false, false},
      // Mode 1 along the view: the tail flying away, the head coming on;
      // the left side mirrored when the record allows it.
      {1, kNorth, kNorth, 1, 0, 0, true, 1, false, false},
      {1, kSouth, kNorth, 2, 0, 0, true, 0, false, false},
      {1, kSouth, kNorth, 3, 0, 0, true, 0, false, true},
      {1, kSouth, kNorth, 2, 1, 0, true, 0, false, true},
      {1, kSouth, kNorth, 3, 0, 0, false, 0, false, false},
      // Mode 0 along the view: the square's parity picks the turn; the far
      // half is flipped.
      {0, kEast, kWest, 0, 2, 0, true, 1, true, false},
      {0, kEast, kWest, 2, 2, 1, true, 0, false, false},
      // Across the view: mode 2 shows variant 1, the others 2; modes 1 and 2
      // mirror when the missile flies to the party's right.
      {2, kEast, kNorth, 0, 0, 0, true, 1, false, true},
      {1, kWest, kNorth, 0, 0, 0, true, 2, false, false},
      // Mode 0 across: the parity flips it and picks the mirrored halves.
      {0, kEast, kNorth, 0, 0, 1, true, 2, true, true},
      {0, kEast, kNorth, 1, 0, 1, true, 2, true, false},
      {0, kEast, kNorth, 1, 0, 0, true, 2, false, true},
      {0, kEast, kNorth, 3, 0, 0, true, 2, false, false},
  };
  for (const MissileCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " direction " << c.direction << " facing " << c.facing
                                    << " index " << c.index << " column " << c.column << " parity " << c.parity);
    const MissileLook look =
        MissileOrientation(c.mode, c.direction, c.facing, c.index, c.column, c.parity, c.mirrorLeft);
    EXPECT_EQ(look.variant, c.variant);
    EXPECT_EQ(look.flipped, c.flipped);
    EXPECT_EQ(look.mirrored, c.mirrored);
  }
}

struct CreatureCase {
  uint16_t flags;
  int relativeFacing;
  uint8_t state;
  int scale;
  CreatureView view;
  bool mirrored, keptMirror;
};

TEST(CreatureLookTest, ViewAndMirroringByRelativeFacingAndState) {
  constexpr uint16_t kMirror = 0x04, kSide = 0x08, kBack = 0x10, kAttack = 0x20, kMiddle = 0x180;
  const CreatureCase cases[] = {
      {kSide, 1, 0, 32, CreatureView::kSide, true, false},
      {kSide, 3, 0, 32, CreatureView::kSide, false, false},
      {0, 1, 0, 32, CreatureView::kFront, false, false},  // no side view: the front
      {kBack, 0, 0, 32, CreatureView::kBack, false, false},
      {kSide | kBack, 2, 0, 20, CreatureView::kFront, false, false},
      {kAttack, 2, 0x80, 32, CreatureView::kAttack, false, false},
      {kAttack, 2, 0xC0, 16, CreatureView::kAttack, true, false},
      {kAttack | kBack, 0, 0x80, 32, CreatureView::kBack, false, false},  // the back before the attack
      {kMirror, 2, 0x40, 32, CreatureView::kFront, true, true},
      {0, 2, 0x40, 32, CreatureView::kFront, false, false},  // the type does not allow it
      {kMiddle, 2, 0, 20, CreatureView::kFront, true, false},
      {kMiddle, 2, 0, 16, CreatureView::kFront, false, false},
  };
  for (const CreatureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " facing " << c.relativeFacing << " state "
                                    << int(c.state) << " scale " << c.scale);
    const CreatureLook look = CreatureOrientation(c.flags, c.relativeFacing, c.state, c.scale);
    EXPECT_EQ(look.view, c.view);
    EXPECT_EQ(look.mirrored, c.mirrored);
    EXPECT_EQ(look.mirroredFront, c.keptMirror);
  }
}

TEST(FlipBitmapTest, SwapsRowsTopToBottomInWholeRows) {
  // Three rows of 24 bytes (three groups), the middle row stays.
  std::vector<uint8_t> b(72);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
  FlipBitmapVertically(b.data(), 24, 3);
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(b[i], 48 + i);
    EXPECT_EQ(b[24 + i], 24 + i);
    EXPECT_EQ(b[48 + i], i);
  }
  FlipBitmapVertically(b.data(), 24, 0);  // nothing to do
  FlipBitmapVertically(nullptr, 24, 3);
}

}  // namespace

// The demo's art of the dungeon's things, read back from the pictures the
// builder draws: fittings that stand out from the wall they hang on, and
// creatures that show a body in every view the view draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "builder/canvas.h"
#include "builder/demo_art.h"
#include "builder/demo_layout.h"
#include "builder/view_design.h"
#include "builder/world_art.h"

namespace {


constexpr int kClear = 10;

// A picture's fingerprint, to tell pictures apart.
uint64_t Fingerprint(const builder::Canvas& c) {
  uint64_t h = 1469598103934665603ull;
  for (const uint8_t b : c.bitmap) h = (h ^ b) * 1099511628211ull;
  return h;
}

struct Coverage {
  int opaque = 0, wallColoured = 0, area = 0;
};

Coverage CoverageOf(const builder::Canvas& c) {
  Coverage k;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const int colour = c.ColourAt(x, y);
      ++k.area;
      if (colour == kClear) continue;
      ++k.opaque;
      if (colour == builder::view::kFrontWall || colour == builder::view::kMortar) ++k.wallColoured;
    }
  return k;
}

// A fitting painted largely in the wall's own greys vanishes into the wall
// (a fountain's basin did).
TEST(WorldArtTest, WallFittingsStandOutFromTheWall) {
  for (int id = 0; id < 60; ++id) {
    if (id == 43) continue;  // its front picture is the end screen's champion frame
    SCOPED_TRACE("wall decoration " + std::to_string(id));
    const builder::Canvas front = builder::DrawPictureItem(121 + 2 * id + 1);
    const Coverage k = CoverageOf(front);
    EXPECT_GT(k.opaque, k.area / 6);
    EXPECT_LT(k.wallColoured * 3, k.opaque) << k.wallColoured << " of " << k.opaque << " pixels in the wall's colours";
  }
}

TEST(WorldArtTest, FloorFittingsAreDrawnAndDifferByKind) {
  std::set<uint64_t> seen;
  for (int id = 0; id < 9; ++id) {
    SCOPED_TRACE("floor decoration " + std::to_string(id));
    const builder::Canvas near = builder::DrawPictureItem(247 + 6 * id + 5);
    EXPECT_GT(CoverageOf(near).opaque, CoverageOf(near).area / 5);
    EXPECT_TRUE(seen.insert(Fingerprint(near)).second) << "the same picture as another kind";
  }
}

// Every creature type the demo dungeon uses, in every view its type has:
// a body that fills a good part of the picture, and views that differ.
TEST(WorldArtTest, DemoCreaturesShowABodyInEveryView) {
  for (int type : {1, 2, 3, 4, 9, 14, 20, 21, 24}) {
    SCOPED_TRACE("creature type " + std::to_string(type));
    const int first = builder::CreatureFirstItem(type), views = builder::CreatureViewCount(type);
    std::set<uint64_t> pictures;
    for (int v = 0; v < views; ++v) {
      int record = -1;
      builder::CreatureViewKind kind{};
      ASSERT_TRUE(builder::CreaturePictureOf(first + v, &record, &kind));
      EXPECT_EQ(record, type);
      const builder::Canvas c = builder::DrawPictureItem(first + v);
      EXPECT_GT(CoverageOf(c).opaque, CoverageOf(c).area / 6) << "view " << v;
      pictures.insert(Fingerprint(c));
    }
    EXPECT_EQ(static_cast<int>(pictures.size()), views) << "two views drawn alike";
  }
  // The pictures run on to the last creature item and no further.
  EXPECT_EQ(builder::CreatureFirstItem(builder::kCreatureGraphics - 1) +
                builder::CreatureViewCount(builder::kCreatureGraphics - 1),
            builder::kCreatureItemEnd);
}

}  // namespace

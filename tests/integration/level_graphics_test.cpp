// The level graphics with the demo graphics file: what entering a level
// reads, what entering it again reads, the preloaded items kept, freed and
// moved, and a pool too small for them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/game_record.h"
#include "display/graphics_file.h"
#include "display/level_graphics.h"
#include "display/pool.h"
#include "frame/messages.h"
#include "support/view_capture.h"

namespace {

class LevelGraphicsTest : public vyrtest::ViewCaptureTest {
 protected:
  uint8_t* Raw(int item) const { return reinterpret_cast<uint8_t**>(d.rawItems)[item]; }
};

TEST_F(LevelGraphicsTest, AReloadReadsTheViewsItemsAndTheSameSetsReadNothingAgain) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  ASSERT_EQ(Capture(3, {13, 2}, 3, "level-graphics.png"), "");
  EXPECT_GT(levelGraphics.itemsRead, 100);
  EXPECT_NE(Raw(120), nullptr);  // the wall-text font is preloaded
  EXPECT_EQ(d.graphicsReloadPending, 0);
  const int opened = levelGraphics.filesOpened, read = levelGraphics.itemsRead;
  PrepareLevelGraphics();  // the same level again: same sets, no reload
  EXPECT_EQ(levelGraphics.filesOpened, opened);
  EXPECT_EQ(levelGraphics.itemsRead, read);
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(LevelGraphicsTest, ListedItemsLoadOnceAndKeptOnesMoveWithTheirBytes) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  ASSERT_EQ(Capture(3, {13, 2}, 3, "level-graphics.png"), "");
  std::vector<uint16_t> list = {1, 0, 1, 0, 120};
  int read = levelGraphics.itemsRead;
  LoadLevelGraphicItems(list);
  EXPECT_EQ(list, (std::vector<uint16_t>{0, 1, 120}));  // sorted, each once
  EXPECT_EQ(levelGraphics.itemsRead, read + 2);          // 120 was there already
  EXPECT_EQ(Raw(121), nullptr);                          // no longer listed: freed
  const uint16_t size120 = GetUnpackedGraphicSize(120);
  const std::vector<uint8_t> bytes120(Raw(120), Raw(120) + size120);
  read = levelGraphics.itemsRead;
  list = {120, 4};
  LoadLevelGraphicItems(list);
  EXPECT_EQ(levelGraphics.itemsRead, read + 1);
  EXPECT_EQ(Raw(0), nullptr);
  ASSERT_NE(Raw(120), nullptr);
  EXPECT_EQ(std::vector<uint8_t>(Raw(120), Raw(120) + size120), bytes120);  // moved up, the same bytes
  EXPECT_GE(Raw(120), d.poolMark1);
  EXPECT_LT(Raw(120), d.poolMark2);
}

// Only set 0 fits the items of the graphics file: a level asking for another
// draws set 0, with one warning a game.
TEST_F(LevelGraphicsTest, OtherSetNumbersDrawSetZeroWithOneWarning) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  ASSERT_EQ(Capture(3, {13, 2}, 3, "level-graphics.png"), "");
  const size_t boxes = vyrtest::Headless().boxes.size();
  d.currentLevelDescriptor[14] = 0x21;  // floor set 1, wall set 2
  PrepareLevelGraphics();
  PrepareLevelGraphics();
  EXPECT_EQ(d.currentFloorSet, 0);
  EXPECT_EQ(d.currentWallSet, 0);
  ASSERT_EQ(vyrtest::Headless().boxes.size(), boxes + 1);
  EXPECT_EQ(vyrtest::Headless().boxes.back().caption, "Warning");
  EXPECT_FALSE(FatalErrorPending());
}

TEST_F(LevelGraphicsTest, APoolTooSmallForTheListIsSystemError44) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  pool.graphicsAreaStart = d.poolMark2 - (kLeastCacheRoom + 100);
  std::vector<uint16_t> list = {0, 1};  // far more than 100 bytes
  LoadLevelGraphicItems(list);
  EXPECT_TRUE(FatalErrorPending());
  EXPECT_EQ(LastSystemErrorCode(), 44);
}

}  // namespace

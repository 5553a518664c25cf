// The demo's doors stand the way they are passed: a door is seen face-on, with
// its button, only by a party looking along the way through it, so one drawn
// across its passage shows its side to the party before it.
#include <gtest/gtest.h>

#include <string>

#include "common/game_record.h"
#include "dungeon/levels.h"
#include "support/view_capture.h"

namespace {

class DemoDoorsTest : public vyrtest::ViewCaptureTest {
 protected:
  void SetUp() override {
    vyrtest::ViewCaptureTest::SetUp();
    ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  }
};

bool Passable(int level, int x, int y) {
  if (x < 0 || y < 0 || x >= LevelWidth(level) || y >= LevelHeight(level)) return false;
  return RoomTypeOf(GetCellFlagsOnLevel(level, x, y)) != ROOM_STONE;
}

TEST_F(DemoDoorsTest, EveryDoorIsPassedTheWayItFaces) {
  int doors = 0;
  for (int level = 0; level < LevelCount(); ++level)
    for (int y = 0; y < LevelHeight(level); ++y)
      for (int x = 0; x < LevelWidth(level); ++x) {
        const CellFlags flags = GetCellFlagsOnLevel(level, x, y);
        if (RoomTypeOf(flags) != ROOM_DOOR) continue;
        ++doors;
        // The orientation bit set: passed going north or south.
        const bool northSouth = (flags >> 3) & 1;
        const bool eastWest = Passable(level, x - 1, y) && Passable(level, x + 1, y);
        const bool alongNorthSouth = Passable(level, x, y - 1) && Passable(level, x, y + 1);
        const std::string at = "level " + std::to_string(level) + " (" + std::to_string(x) + ", " +
                               std::to_string(y) + ")";
        EXPECT_EQ(northSouth ? alongNorthSouth : eastWest, true) << at;
        EXPECT_EQ(northSouth ? eastWest : alongNorthSouth, false) << at;
      }
  EXPECT_GT(doors, 0);
}

}  // namespace

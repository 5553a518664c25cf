// The demo's final level, through the real dungeon and endgame code: the
// way down to it from the vault level, and the final creature's room, whose
// creature two cages and the party close in, as the fuse needs.
#include <gtest/gtest.h>

#include <string>

#include "champions/square_tests.h"
#include "common/game_record.h"
#include "display/dungeon_text.h"
#include "display/game_tables.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "game/explosions.h"
#include "game/registration.h"
#include "support/view_capture.h"

namespace {

constexpr int kFinalLevel = 8;

class DemoFinalLevelTest : public vyrtest::ViewCaptureTest {
 protected:
  void SetUp() override {
    vyrtest::ViewCaptureTest::SetUp();
    ASSERT_EQ(StartDungeon("demo.dungeon"), "");
    RegisterGameSubsystem();
  }
  static int32_t Room(int level, int x, int y) { return RoomTypeOf(GetCellFlagsOnLevel(level, x, y)); }
};

TEST_F(DemoFinalLevelTest, StairsFromTheVaultLevelAndThePitBelowLeadToTheFinalLevel) {
  // Stairs down on level 2 meet the stairs up of the views level.
  ASSERT_EQ(Room(2, 9, 7), ROOM_STAIRS);
  int x = 9, y = 7;
  ASSERT_EQ(LocateAdjacentLevel(2, 1, &x, &y), 3);
  EXPECT_EQ(Room(3, x, y), ROOM_STAIRS);
  int upX = x, upY = y;
  d.partyLevel = 3;
  EXPECT_EQ(LocateAdjacentLevel(3, -1, &upX, &upY), 2);
  EXPECT_EQ(upX * 100 + upY, 9 * 100 + 7);
  // The views level's open pit drops to the final level's antechamber.
  ASSERT_EQ(Room(3, 10, 3), ROOM_PIT);
  x = 10, y = 3;
  ASSERT_EQ(LocateAdjacentLevel(3, 1, &x, &y), kFinalLevel);
  EXPECT_EQ(Room(kFinalLevel, x, y), ROOM_OPEN);
}

TEST_F(DemoFinalLevelTest, TwoCagesAndThePartyCloseTheFinalCreatureIn) {
  d.partyLevel = kFinalLevel;
  SetCurrentLevel(kFinalLevel);
  const int lx = 3, ly = 10;
  ASSERT_NE(FindLordOnSquare(lx, ly), RN{0});
  // The party stands before it; the cage action makes a cage on each side.
  d.partyX = lx, d.partyY = ly - 1;
  ASSERT_NE(CreateCage(lx - 1, ly), RNnul);
  ASSERT_NE(CreateCage(lx + 1, ly), RNnul);
  // As the fuse weighs each side: a cage or a wall on the near square, or
  // neither the near nor the far square free for a jump.
  const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
  for (int dir = 0; dir < 4; ++dir) {
    const int x1 = lx + dx[dir], y1 = ly + dy[dir], x2 = lx + 2 * dx[dir], y2 = ly + 2 * dy[dir];
    const bool blocked = CageOnSquare(x1, y1) || IsSolidSquare(x1, y1);
    const bool nearFree = IsOpenOrPitSquare(x1, y1) && !IsSquareOccupied(x1, y1);
    const bool farFree = IsInsideLevel(x2, y2) && IsOpenOrPitSquare(x2, y2) && !IsSquareOccupied(x2, y2) &&
                         !CageOnSquare(x2, y2);
    EXPECT_TRUE(blocked || (!nearFree && !farFree)) << "the creature gets away to direction " << dir;
  }
}

TEST_F(DemoFinalLevelTest, TheCageTheFuseAndTheLetteredClosingTextsAreThere) {
  SetCurrentLevel(kFinalLevel);
  // The cage (misc 15) and the fuse (misc 16) on the way, each with its action.
  const auto miscOn = [](int x, int y, int type) {
    for (RN o = GetFirstObject(x, y); o != RNeof && o != RNnul; o = NextObject(o))
      if (GetDBNumber(o) == DB_MISC && GetMiscRecord(o)->Type() == type) return o;
    return RNnul;
  };
  const RN cage = miscOn(1, 3, 15), fuse = miscOn(3, 6, 16);
  ASSERT_NE(cage, RNnul);
  ASSERT_NE(fuse, RNnul);
  EXPECT_NE(d.tablesItem559.objectInfo[GetObjectInfoIndex(cage)].actionSet, 0);
  EXPECT_NE(d.tablesItem559.objectInfo[GetObjectInfoIndex(fuse)].actionSet, 0);
  // The closing texts on (0, 0), lettered A, B, C in chain order.
  std::string letters;
  for (RN o = GetFirstObject(0, 0); o != RNeof && o != RNnul; o = NextObject(o))
    if (GetDBNumber(o) == DB_TEXT) {
      char text[200] = {};
      DecodeText(text, GetTextRecord(o), TEXT_PLAIN | TEXT_EVEN_HIDDEN, sizeof text);
      letters += text[0];
    }
  EXPECT_EQ(letters, "ABC");
}

// The keyhole by the west door and the lever by the south door are on walls a
// tap reaches: each shows its decoration to the square before it.
TEST_F(DemoFinalLevelTest, TheKeyholeAndTheLeverCanBeTapped) {
  struct Wall {
    Square from;
    int facing;
    const char* png;
  };
  for (const Wall& w : {Wall{{5, 2}, DIR_WEST, "final-keyhole.png"}, Wall{{3, 4}, DIR_WEST, "final-lever.png"}}) {
    ASSERT_EQ(Capture(kFinalLevel, w.from, w.facing, w.png), "");
    EXPECT_NE(d.frontDecorationRect.x1, 255) << w.png;
    EXPECT_LT(d.frontDecorationRect.x1, d.frontDecorationRect.x2) << w.png;
  }
}

}  // namespace

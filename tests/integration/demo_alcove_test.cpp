// The alcove of the demo's entrance hall, through the real sensor code: the
// wall (11, 10) of level 0 holds a sensor on its west side, drawn as an
// alcove; an object put there opens the false wall at (11, 9). Putting an
// object in an alcove is a click of the view; here the object is moved there
// as that click moves it.
#include <gtest/gtest.h>

#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "game/moving_things.h"
#include "game/registration.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"
#include "support/frame_fixture.h"
#include "support/view_capture.h"

namespace {

class DemoAlcoveTest : public vyrtest::ViewCaptureTest {};

TEST_F(DemoAlcoveTest, AnObjectPutInTheHallAlcoveOpensTheFalseWallBesideIt) {
  ASSERT_EQ(StartDungeon("demo.dungeon"), "");
  RegisterGameSubsystem();
  // The alcove seen from the west, for a person to look at; its decoration is
  // one the level has (no "Illegal Wall Graphic" box).
  ASSERT_EQ(Capture(0, {10, 10}, DIR_EAST, "hall-alcove.png"), "");
  EXPECT_TRUE(vyrtest::BoxTexts().empty());

  const RN sword = GetFirstObject(3, 1);  // the hall's first weapon
  ASSERT_EQ(GetDBNumber(sword), DB_WEAPON);
  const auto wallOpen = [] { return IsFalseWallPassable(GetCellFlags(11, 9)); };
  ASSERT_FALSE(wallOpen());
  const int32_t queued = timerQueue.count;  // what the new game queued

  // On the wall's east side, which the sensor does not watch: nothing.
  MoveObject(sword, 3, 1, -1, 0, nullptr, nullptr);
  SetObjectPosition(sword, DIR_EAST);
  MoveObject(sword, -1, 0, 11, 10, nullptr, nullptr);
  EXPECT_EQ(timerQueue.count, queued);
  MoveObject(sword, 11, 10, -1, 0, nullptr, nullptr);

  // In the alcove: the wall's message is queued, and the false wall opens.
  SetObjectPosition(sword, DIR_WEST);
  MoveObject(sword, -1, 0, 11, 10, nullptr, nullptr);
  ASSERT_EQ(timerQueue.count, queued + 1);
  ProcessTimers();
  EXPECT_TRUE(wallOpen());
  bool inAlcove = false;  // the sword lies in the wall's chain, after the sensor
  for (RN o = GetFirstObject(11, 10); o != RNeof && o != RNnul; o = NextObject(o)) inAlcove |= o == sword;
  EXPECT_TRUE(inAlcove);
}

}  // namespace

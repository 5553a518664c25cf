// The named views of the view's things (data/README.md), drawn headless from
// level 1 of data/view_things.dungeon: doors in every state at three depths, rising
// and sliding; the alcove with its objects and their click rectangles; the
// wall fittings, a wall text and a portrait; groups of four, two and one
// creatures, clipped at the view's edges; a pile, a cloud, missiles of each
// orientation mode and the burning square the party stands in. Probes sit
// where the builder's tables put each picture and find that picture's
// colour; each view is written as a PNG.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder/demo_art.h"
#include "builder/demo_layout.h"
#include "common/game_record.h"
#include "display/pool.h"
#include "display/view_pictures.h"
#include "display/viewport.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "support/view_capture.h"

namespace {

enum Facing { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };
constexpr int kLevel = 1;

struct Named {
  const char* name;
  Square at;
  int facing;
};

const Named kViews[] = {
    {"alcove", {2, 2}, kNorth},          {"fountain", {4, 2}, kNorth},   {"altar", {6, 2}, kNorth},
    {"lever", {8, 2}, kNorth},           {"keyhole", {10, 2}, kNorth},   {"torch-holder", {12, 2}, kNorth},
    {"portrait", {14, 2}, kNorth},       {"wall-text", {1, 2}, kWest},   {"fittings-corridor", {1, 2}, kEast},
    {"teleporter", {11, 2}, kEast},      {"ceiling-pit", {12, 3}, kWest},
    {"door-rising-1", {3, 5}, kNorth},   {"door-rising-2", {3, 6}, kNorth}, {"door-rising-3", {3, 7}, kNorth},
    {"door-sliding-1", {8, 5}, kNorth},  {"door-sliding-2", {8, 6}, kNorth}, {"door-sliding-3", {8, 7}, kNorth},
    {"four-creatures-1", {12, 7}, kNorth}, {"four-creatures-2", {12, 8}, kNorth}, {"four-creatures-3", {12, 9}, kNorth},
    {"pair", {10, 7}, kNorth},           {"clipped", {11, 7}, kNorth},   {"one-creature", {12, 8}, kEast},
    {"pile", {7, 10}, kNorth},           {"cloud", {4, 10}, kNorth},     {"floor-decorations", {2, 9}, kNorth},
    {"missiles-along", {9, 10}, kNorth}, {"missiles-across", {8, 9}, kEast}, {"burning-square", {13, 3}, kNorth},
};

class ViewThingsTest : public vyrtest::ViewCaptureTest {
 protected:
  // The dungeon with the party on level 1, its groups activated as
  // the game activates them when the party arrives.
  std::string StartOnLevel4() {
    std::string error = StartDungeon("view_things.dungeon");
    if (!error.empty()) return error;
    DeactivateAllMonsterGroups();
    SetPartyLevel(kLevel);
    ActivateLevelMonsterGroups();
    return FatalErrorPending() ? "a fatal error" : "";
  }
};

TEST_F(ViewThingsTest, EveryNamedViewIsDrawn) {
  ASSERT_EQ(StartOnLevel4(), "");
  for (const Named& v : kViews) {
    SCOPED_TRACE(v.name);
    ASSERT_EQ(Capture(kLevel, v.at, v.facing, std::string(v.name) + ".png"), "");
  }
  EXPECT_FALSE(FatalErrorPending());
}

}  // namespace

// What the view needs of the dungeon's scripts, the champions and the game
// loop, which lie above the display: a square's skin, the party's scent, the
// possessions panel and the command queue. Their providers fill the slots at
// start-up; until then each default answers as a game without them would.
#pragma once

#include <cstdint>

#include "common/rn.h"

struct ViewWorldService {
  // The custom display design of a square and of a level; 0 the built-in one.
  int32_t (*GetCellSkin)(int32_t level, int32_t x, int32_t y);
  int32_t (*GetLevelSkin)(int32_t level);
  // The party's scent entry at a square of the current level plus 1; 0 none.
  int32_t (*FindScentAt)(int32_t x, int32_t y);
  // The inventory's eye: describe the object in the hand, or show the
  // champion's statistics when the hand is empty.
  void (*DescribeObject)(RN object);
  void (*ShowChampionStatistics)();
  // Packs the open chest's slots before the food and water panel is drawn.
  void (*RepackChest)();
  void (*FlushCommandQueue)();
  // The script slot of the level index that a type-47 actuator names: true
  // when it holds exactly 255, the mark of an actuator that carries a
  // decoration.
  bool (*IsDecorationCarrierSlot)(int32_t level, int32_t slot);
};

extern const ViewWorldService kViewWorldDefaults;
extern ViewWorldService viewWorld;

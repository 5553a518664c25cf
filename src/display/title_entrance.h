// The two screens before play: the title (its line, the logo zoomed up in 18
// frames, the band faded in) and the dungeon entrance (the view of a small
// fixed level behind two door halves, the player's choice, the doors sliding
// open), and the further picture an entrance command shows until a tap.
#pragma once

#include <cstdint>

#include "frame/routines.h"

// The title: routine 75.
void ShowTitle(const RoutineFrame& frame, const EngineEvent& event);
// The entrance: routine 10; the choice is left in d.newGame.
void RunDungeonEntrance(const RoutineFrame& frame, const EngineEvent& event);
// The view behind the closed doors: routine 83.
void DrawEntranceView(const RoutineFrame& frame, const EngineEvent& event);
// The doors sliding open: routine 6.
void OpenEntranceDoors(const RoutineFrame& frame, const EngineEvent& event);
// The extra picture until a tap or a key: routine 68.
void ShowPictureAndWait(const RoutineFrame& frame, const EngineEvent& event);

// A temporary pool block of the item's unpacked size holding the item's raw
// bytes; its size (0 and a null block when the item is not in the file).
int32_t LoadRawGraphicItem(int32_t item, uint8_t** out);

// The blanks after which the extra picture ends by itself (about 18 minutes).
constexpr uint16_t kPictureTimeoutBlanks = 65535;
// The door animation: steps, blanks a step, and the door sound every third step.
constexpr int16_t kDoorSteps = 31;
constexpr int16_t kDoorStepBlanks = 6;
constexpr int32_t kEntranceChoiceSound = 534, kEntranceDoorSound = 535;

void RegisterTitleAndEntrance();

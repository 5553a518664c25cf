// The game's modal dialog box: the dialog picture with one or two message
// texts and one to four choice boxes, shown in the viewport's place or in the
// middle of the screen (routine 5), and the wait for a tap on a choice box
// (or Enter when there is one box) with the flash of a frame around the
// chosen box (routine 61, the choice in RoutineResults.shortResult).
#pragma once

#include <cstdint>
#include <string>

#include "common/geometry.h"
#include "frame/routines.h"

constexpr int16_t kNoDialogChoice = 99;

// The place of the dialog on the screen when it is shown at once.
constexpr ScreenRect kDialogScreenRect{47, 270, 33, 168};

// Where a label is centred (x) and its row, by box count and choice.
struct DialogLabelPlace {
  int16_t x, y;
};
DialogLabelPlace DialogLabelAt(int count, int choice);

struct DialogState {
  int16_t showState = 0;    // ShowDialogBox's state word
  int16_t choiceState = 0;  // GetDialogChoice's state word
  int16_t count = 1;
  int16_t layout = 0;
  void* savedTables[4] = {};  // keyTable2, keyTable1, mouseZones2, mouseZones1
  ScreenRect frame{0, 0, 0, 0};  // the frame around the chosen box
  ScreenRect saved{0, 0, 0, 0};  // the screen area kept during the flash
};
extern DialogState dialog;  // display_state.cpp

// Points d.clickZoneLists at the eight dialog lists of the item-561 image.
void SetDialogZoneLists();

// Routine 5: message, second message, four labels (each a text or null), show
// at once, clear the screen, fade.
void ShowDialogBox(const RoutineFrame& frame, const EngineEvent& event);
// Routine 61: count (1-4), layout (0 in the viewport, 1 shown at once), two
// words not read.
void GetDialogChoice(const RoutineFrame& frame, const EngineEvent& event);

// Splits a text of 30 characters or more at the first space from its middle;
// false (lines untouched) when it is shorter or has no space there.
bool SplitDialogMessage(const std::string& text, std::string* line1, std::string* line2);

// Copies a bitmap from its (0, 0) into the rectangle of the viewport buffer;
// transparent -1 copies every pixel.
void BlitToViewport(const uint8_t* bitmap, ScreenRect rect, int16_t sourceStride, int16_t transparent);

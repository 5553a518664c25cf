// The champions' status boxes in the top row of the screen and the upper
// part of the inventory panel: drawn only on request, by the redraw bits of
// each champion's flags; and the small text and number routines they use.
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "common/inventory_layout.h"

struct Character;

void DrawChampionState(int32_t champion);
void DrawAllChampionStates();
void RedrawAllChampions();
void DrawChampionBars(int32_t champion);
void DrawPossessionSlot(int32_t champion, int32_t slot);
void DrawChampionValues(const Character& ch);
void DrawValueOverMax(int32_t y, int32_t value, int32_t max);
// The height in pixels (0 to 25) of a bar for value over max.
int32_t BarHeight(int32_t value, int32_t max);
// The decimal text of a value into out (five bytes): values above 9999 show
// 9999, negatives 0; padded gives the last width places, blanks in front.
const char* NumberToText(int32_t value, bool padded, int32_t width, char out[5]);
void DrawViewportText(int32_t x, int32_t y, int32_t colour, const char* text, bool translate);
void DrawPaddedText(uint8_t* bitmap, int32_t stride, int32_t x, int32_t y, int32_t foreground, int32_t background,
                    const char* text, int32_t length);
char* CopyString(char* destination, const char* source);
void ShadeScreenRect(ScreenRect rect, int32_t colour);
void DrawChampionPortrait(int32_t champion);
void DrawActionHandIcon(int32_t champion);
// 1 when an action menu was open (it is closed), else 0.
int32_t CloseActionMenu();
void DrawMovementArrows();
// The colour of the load line for load over maximum.
int32_t LoadColour(int32_t load, int32_t max);
// A graphic copied into a bitmap, when both its picture and the rectangle
// lie inside what they name; false when nothing was drawn.
bool BlitGraphic(uint16_t graphic, uint8_t* destination, int32_t destinationStride, int32_t destinationHeight,
                 ScreenRect rect, int32_t sourceX, int32_t sourceStride, int32_t transparent);

// The movement arrows' rectangle on the screen.
constexpr ScreenRect kMovementArrowsRect = inventory_layout::kMovementArrows;

// The inventory panel: opening and closing it, chests opened into its eight
// chest slots and packed back, the lower panel, its clicks, the mouth and the
// eye let go, and the text routines of the panel.
#pragma once

#include <cstdint>

#include "common/rn.h"
#include "frame/routines.h"

struct ChestRecord;
struct ScrollRecord;

void ShowHideInventory(int32_t champion);
void OpenChest(RN chest, ChestRecord* record, bool keepHandIcon);
void RepackChest();
void ShowInventoryInfoPanel();
void DrawMirrorPanel();
// Routine 57 (x, y): a click in the lower panel.
void HandleInventoryPanelClick(const RoutineFrame& frame, const EngineEvent& event);
void ReleaseMouth();
void ReleaseEye();
void DrawInventoryBackground(uint16_t graphic, uint8_t* destination);
void DrawWakeUp();
void PrintDescriptionLine(const char* text, int32_t colour);
// The selected words joined into out (size bytes): the colour of the last
// word, -1 when none is selected.
int32_t JoinDescriptionWords(uint32_t bits, uint32_t mask, const char* const words[16], const int16_t colours[16],
                             char* out, int32_t size, const char* prefix, const char* suffix);
void DrawScrollLine(int32_t y, const char* text);
void ShowScrollText(const ScrollRecord& scroll);
void DrawDescriptionIcon(bool pressed);
void SetChestFirstObject(ChestRecord* record, RN first);
// The lines a scroll text shows and the y of its first line.
int32_t ScrollLineCount(const char* text);
int32_t ScrollFirstY(int32_t lines);

// The chests' limit: the panel shows eight.
constexpr int32_t kChestSlots = 8;

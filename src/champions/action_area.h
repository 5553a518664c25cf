// The action area at the right of the game screen: the champions' hands, one
// champion's action menu, and the result of the last action; the choice of
// the actions an object offers, their names (which the dungeon's action-text
// filter may change), the clicks in the area and its upkeep each tick.
#pragma once

#include <cstdint>

#include "common/table_images.h"
#include "frame/routines.h"

// Routine 82, once a game tick.
void UpdateActionArea(const RoutineFrame& frame, const EngineEvent& event);
// Routine 66 (x, y).
void HandleActionAreaClick(const RoutineFrame& frame, const EngineEvent& event);
// Routine 85 (menu line 0-2, or -1 to pass): the action's 32-bit result.
void RunChosenAttack(const RoutineFrame& frame, const EngineEvent& event);
// Routine 86 (a damage, or -1 "CAN'T REACH", -2 "NEED AMMO").
void ShowAttackResult(const RoutineFrame& frame, const EngineEvent& event);

void OpenActionMenu(int16_t champion);
void BuildActionList(const ActionSet& set);
bool ActionHandHasCharges();
void DrawActionArea();
// The name of an AttackType; "" for 255 and for a type outside the table.
const char* GetActionName(int32_t type);
// The name the action-text filter gives the line, or `name`.
const char* OverrideActionName(const char* name, int16_t champion, int16_t line, int16_t count);

// The action set of an object (2 for the bare hand), 0 for none; a byte
// beyond the table counts as none.
int32_t ActionSetOf(uint16_t object);

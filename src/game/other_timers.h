// The timers of waiting monster groups, of a champion's action end and
// damage number, and of a spell's light running out.
#pragma once

#include <cstdint>

#include "dungeon/timer_record.h"

// Types 60 and 61: the group waiting off the map tries its square again.
bool MoveGroupOnTimer(const TimerRecord& r, uint16_t index);
bool IsCellEnterable(int32_t x, int32_t y);
// Type 70: one step of a light change.
bool FadeLightStep(const TimerRecord& r, uint16_t index);

// Type 11: the champion may act again; after a shot the ready hand is
// refilled from the quiver. An index outside the party is fatal.
void EndChampionAction(int16_t champion);
// Type 12: the damage number leaves the champion's status box.
void HideDamageNumber(int16_t champion);

// Type 13, a champion's rebirth from his bones: stage 2 the explosion over
// them, 1 the bones taken for their champion (a stored one gets half his
// health back at once), 0 the champion lives again.
bool ReviveFromBones(const TimerRecord& r, uint16_t index);

// Registers 11, 12, 13, 60, 61 and 70.
void RegisterOtherTimers();

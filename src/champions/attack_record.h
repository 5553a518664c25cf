// The record that describes a champion's action to the dungeon's
// party-attack filter: 31 words the filter may read and change at every step
// that decides something. The record is a block of its own (attackRecord in
// the simulation's state), copied into a parameter block only while the
// filter runs, so nothing else that runs meanwhile (an object-event filter, a
// deferred script) can overwrite it.
#pragma once

#include <cstdint>

#include "dungeon/timer_record.h"

constexpr int32_t kAttackRecordWords = 31;

// The words of the record.
enum AttackWord : int32_t {
  AW_CHAMPION = 0,
  AW_TYPE = 1,
  AW_X = 2,
  AW_Y = 3,
  AW_GROUP = 4,
  AW_MONSTER_TYPE = 5,
  AW_SKILL = 6,
  AW_STAMINA = 7,
  AW_EXPERIENCE = 8,
  AW_DISABLE = 9,
  AW_MANA = 10,
  AW_REACT = 13,
  AW_PHASE = 24,
  AW_V25 = 25,
  AW_V26 = 26,
  AW_V27 = 27,
  AW_V28 = 28,
  AW_V29 = 29,
  AW_V30 = 30,
};

// The phases the filter sees in word 24.
enum AttackPhase : int32_t {
  AP_FIRST = 0,
  AP_WAR_CRY = 1,
  AP_RESULT = 2,
  AP_SPELL = 3,
  AP_DOOR_BASH = 4,
  AP_SHOOT = 5,
  AP_SHIELD = 7,
  AP_CAGE = 8,
  AP_FUSE = 9,
  AP_HEAL = 10,
  AP_PARTY_EFFECT = 11,
  AP_CLIMB = 12,
  AP_FREEZE = 13,
  AP_LIGHT = 14,
  AP_THROW = 15,
  AP_NO_STEP = 16,
};

struct AttackRecord {
  int32_t w[kAttackRecordWords];
};

// Zeroes the record for a new action.
void PrepareAttackRecord(AttackRecord& r);
// Runs the dungeon's party-attack filter over the record (nothing without
// one); a champion index the script made invalid becomes 0, with the
// one-time box.
void RunPartyAttackFilter(AttackRecord& r, MessageAction action);
// The one-time "Party Attack Error" box (once a run of the program).
void ShowPartyAttackFilterError(const char* text);

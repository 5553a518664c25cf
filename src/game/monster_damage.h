// Damage to monster groups, one member at a time, and what a death leaves:
// the gap in the group closes, a death cloud rises, drops fall, the kill is
// counted and shown to the designer's monster-death filter, and a group whose
// last member died drops what it carried and is deleted.
#pragma once

#include <cstdint>

#include "common/rn.h"

struct ActiveGroup;
struct MonsterAIState;
struct MonsterRecord;
struct MonsterType;

// Why a group died, word 4 of a KillInfo.
enum class KillCause : int32_t {
  kEndGame = 1,
  kReclaimed = 2,
  kDamage = 3,
  kCannotLive = 4,
  kPartyArrived = 5,
};

// The parameter block the monster-death filter sees and may change.
struct KillInfo {
  int32_t words[8];  // group, level, x, y, cause, drop switch, cloud switch, member (-1 the group)
};
constexpr int32_t kNoDrops = 2;  // words 5 and 6: a filter's 2 stops drops, or the cloud

// The monster type's fields read by the damage code.
int32_t MonsterSizeClass(const MonsterType& t);
uint16_t MonsterFlags(const MonsterType& t);
int32_t MonsterDefence(const MonsterType& t);         // 0 in the tables reads as 1
int32_t MonsterResistance(const MonsterType& t);      // 15 immune
int32_t MonsterFireResistance(const MonsterType& t);  // 15 immune
int32_t MonsterFleeThreshold(const MonsterType& t);   // 15 never flees
constexpr uint16_t kMonsterLeavesDrops = 0x0200;
constexpr uint16_t kMonsterInvincible = 0x2000;
constexpr uint16_t kMonsterNonMaterial = 0x0040;
constexpr uint16_t kMonsterKeepsWeapons = 0x0400;

// 0 the member lives (or nothing happened), 1 it died and others live, 2 the
// last member died. The square is on the current level; notActive reads cells
// and facings from the record even on the party's level.
int32_t DamageMonster(RN group, int32_t member, int32_t x, int32_t y, int32_t damage, bool deleteNow, bool notActive,
                      MonsterAIState* ai);
// 2 every member died, 1 some did, 0 none. One draw a member, from the last.
int32_t DamageAllMembers(RN group, int32_t x, int32_t y, int32_t damage, bool deleteNow, bool notActive,
                         MonsterAIState* ai);
int32_t ScaleDamageByResistance(int32_t monsterType, int32_t damage);
// The member index + 1 standing at a place of the square, 0 for none.
int32_t GetMemberAtPosition(RN group, int32_t position);

void InitKillInfo(KillInfo* k, KillCause cause, int32_t member);
// level -1: the current level.
void ReportMonsterKill(int32_t x, int32_t y, KillInfo* k, int32_t level);
void DeleteMonsterGroup(int32_t x, int32_t y, MonsterAIState* ai);
// A sound mode below 0 makes no sound; cell 255 draws the places.
void CreateMonsterDrop(int32_t monsterType, int32_t x, int32_t y, int32_t cell, int32_t soundMode);
void DropCollectedItems(RN group, int32_t x, int32_t y);
// level -1: the cells come from the record.
void DropGroupPossessions(int32_t x, int32_t y, RN group, int32_t soundMode, int32_t level, bool dropsAllowed);
void ResetGroupTimers(ActiveGroup* entry, int32_t x, int32_t y);

// The reclaim's removal of a group as a kill (the simulation table's slot).
void DiscardMonsterGroup(RN group, int32_t x, int32_t y);

// The drop list of a monster type in the game tables; null when it drops
// nothing this way. The list ends with a 0 code or at the end of the run.
const uint16_t* MonsterDropList(int32_t monsterType, int32_t* length);

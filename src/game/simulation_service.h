// What the game simulation (game/ and champions/, one library) provides to
// the layers below it (the frame's input, the dungeon's monster groups and
// reclaim, the dungeon reader) and what it has not built yet for itself and
// the layers above. Each slot names its default.
#pragma once

#include <cstdint>

#include "common/rn.h"

struct TimerRecord;
struct TeleporterRecord;
struct MonsterAIState;
struct KillInfo;
struct ActiveGroup;
enum class KillCause : int32_t;

struct SimulationService {
  // ---- the command queue (the frame's input)
  // A tap and a release of the stylus become commands. Defaults: nothing (no
  // game takes commands yet).
  void (*QueueClick)(int32_t x, int32_t y, int32_t buttons);
  void (*QueueMouseButtonUp)();
  // The game is frozen. Default: false.
  bool (*IsGameFrozen)();
  // A step of ResetGameRecord: the click-zone lists point at their tables.
  // Default: nothing (no click zones before the command queue has them).
  void (*SetClickZoneListPointers)();
  // The commands as the screen sees them: whether a command waits, for the
  // player clock (default: none waits); a save asked for by a command while
  // a dialog waits (default: none). The dialogs empty the queue through
  // FlushCommandQueue below.
  bool (*IsCommandQueueEmpty)();
  bool (*IsSaveRequested)();
  // The living champion (0-3) at marching position 0-3, -1 for none: the
  // pointer's pick from the marching order. Default: the missing-service
  // failure, -1.
  int16_t (*GetChampionAtPosition)(int16_t position);

  // ---- the timer queue (the dungeon)
  // Queues a timer record. Default: the missing-service failure.
  void (*QueueTimer)(const TimerRecord& r);
  // Deletes every monster timer of square (x, y) of the current level.
  // Default: the missing-service failure.
  void (*DeleteMonsterTimersAt)(int32_t x, int32_t y);
  // The dungeon reader sizes the queue for a new game: grows it to at least
  // n records; its capacity; drops every timer and queues the watchdog.
  // Defaults: no timer queue (nothing to grow, capacity 0, nothing to reset).
  void (*GrowTimerQueue)(int32_t n);
  int32_t (*TimerQueueCapacity)();
  void (*ResetTimerQueue)();
  // Queues the timer of a square's room type for a message (the scripts).
  // Default: the missing-service failure.
  void (*QueueCellMessage)(int32_t delay, int32_t action, int32_t level, int32_t x, int32_t y,
                           int32_t position, int32_t extra);

  // ---- the reclaim of a full database (the square is on the current level)
  // A monster group removed as a kill; an item taken off the map; a
  // missile's flight timer deleted; a missile ended once it has left its
  // square. Defaults: the missing-service failure.
  void (*DiscardMonsterGroup)(RN group, int32_t x, int32_t y);
  void (*MoveObjectOffMap)(RN r, int32_t x, int32_t y);
  void (*DeleteMissileTimer)(RN missile);
  void (*EndMissile)(RN missile, RN chain, int32_t x, int32_t y);

  // ---- moves of things and the party (not built yet)
  // Moves a thing (RNparty for the party) between squares; fromX = -1 enters
  // the map, toX = -1 leaves it. Default: the missing-service failure, 0.
  int32_t (*MoveObject)(RN thing, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                        TeleporterRecord* forcedTeleporter, MonsterAIState* ai);
  // The floor sensors of the party's square, for the party leaving or
  // arriving; the party turned to a facing; the monster AI of a square; a
  // click in the viewport; the party woken. Defaults: the missing-service
  // failure.
  void (*UpdateFloorSensors)(bool arriving);
  void (*TurnPartyTo)(int32_t facing);
  void (*MonsterAI)(int32_t x, int32_t y, int32_t a, int32_t b);
  void (*ClickInViewport)(int16_t x, int16_t y);
  void (*WakeUpParty)();
  // The command queue emptied (the inventory's eye, the dialogs). Default:
  // the missing-service failure.
  void (*FlushCommandQueue)();

  // ---- the monsters (not built yet)
  // Damage to every member of the group on (x, y) of the current level: 0,
  // 1 when a member died, 2 when the whole group died. Default: the
  // missing-service failure, 0.
  int32_t (*DamageAllMembers)(RN group, int32_t x, int32_t y, int32_t damage, bool deleteNow, bool notActive,
                              MonsterAIState* ai);
  // A new group of count + 1 members of a monster type on (x, y) of the
  // current level, its health scaled by the multiplier. Default: the
  // missing-service failure.
  void (*GenerateMonsterGroup)(int32_t type, int32_t multiplier, int32_t count, int32_t facing, int32_t x,
                               int32_t y, bool flag5, bool flag0);

  // ---- monster damage and death, explosions, missile impacts (for the
  // monsters' attacks, spells and generators). Defaults: the missing-service
  // failure (0, RNnul).
  // One member hurt: 0 it lives, 1 it died and others live, 2 the last died.
  int32_t (*DamageMonster)(RN group, int32_t member, int32_t x, int32_t y, int32_t damage, bool deleteNow,
                           bool notActive, MonsterAIState* ai);
  int32_t (*ScaleDamageByResistance)(int32_t monsterType, int32_t damage);
  // The member index + 1 at a place of the group's square, 0 for none.
  int32_t (*GetMemberAtPosition)(RN group, int32_t position);
  void (*InitKillInfo)(KillInfo* k, KillCause cause, int32_t member);
  // The kill counted and shown to the death filter; level -1 the current one.
  void (*ReportMonsterKill)(int32_t x, int32_t y, KillInfo* k, int32_t level);
  void (*DeleteMonsterGroup)(int32_t x, int32_t y, MonsterAIState* ai);
  // A sound mode below 0 is silent; cell 255 draws the places.
  void (*CreateMonsterDrop)(int32_t monsterType, int32_t x, int32_t y, int32_t cell, int32_t soundMode);
  void (*DropCollectedItems)(RN group, int32_t x, int32_t y);
  void (*DropGroupPossessions)(int32_t x, int32_t y, RN group, int32_t soundMode, int32_t level, bool dropsAllowed);
  void (*ResetGroupTimers)(ActiveGroup* entry, int32_t x, int32_t y);
  // A cloud of spell `thing` (an RNspell value) with its first blow.
  void (*CreateExplosion)(RN thing, int32_t strength, int32_t x, int32_t y, int32_t cell, MonsterAIState* ai);
  RN (*CreateCage)(int32_t x, int32_t y);
  // A missile's hit: 1 when the missile ended.
  int32_t (*MissileImpact)(int32_t target, int32_t x, int32_t y, int32_t cell, RN missile, MonsterAIState* ai);
  // ---- for the wall launchers (until the party's actions in the view are
  // built): a new object of an actuator's kind, RNnul when the kind makes
  // nothing or its database is full. Default: the missing-service failure.
  RN (*CreateObjectOfKind)(int32_t kind);
  // ---- the view
  // The travel direction (0-3) of a missile, from its flight timer (the
  // missile record's timer index). Default: 0 (the view draws it north).
  int32_t (*MissileDirection)(int32_t timerIndex);
};

extern const SimulationService kSimulationDefaults;
extern SimulationService simulation;  // the simulation's registration fills what it builds

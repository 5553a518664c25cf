// Moving things: every move of an item, a monster group, a missile or the
// party from one square to another goes through MoveObject, which also lets
// teleporters, pits and stairs act on the mover, tells the floor sensors,
// schedules the party's level change and grows its scent trail.
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "common/rn.h"
#include "dungeon/levels.h"

struct TeleporterRecord;

// fromX -1: the thing is new (in no chain); -2: it was a missile's load (a
// teleporter still turns it). toX -1: it leaves the map. Results: 1 stopped,
// destroyed or held back; 0xCCC an item or missile placed; for a group 0, 1
// or its active-group number + 2; else 0.
constexpr int32_t kMovePlaced = 0xCCC;
int32_t MoveObject(RN thing, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                   TeleporterRecord* forcedTeleporter, MonsterAIState* ai);

// True when a missile standing in the way killed the moving group.
bool MissilesHitMover(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, RN thing, MonsterAIState* ai);

bool IsFlyingThing(RN r);
// A level one deeper covers the square.
bool CanFallThroughPit(int32_t level, int32_t x, int32_t y);

int32_t RotateGroupOnTeleport(const TeleporterRecord& t, RN group, int32_t level, bool notActive);
RN RotateObjectOnTeleport(const TeleporterRecord& t, RN r);

// Queues a timer of `type` that carries `thing` to square `at` of `level`,
// due at `time`, at the first priority; returns the queue's index for it.
uint16_t QueueThingTimer(uint8_t type, RN thing, Square at, int32_t level, uint32_t time);

// A group that cannot enter a square waits for it: a type-60 (61 audible)
// timer five ticks from now; above 30 waiting ones the thing is freed.
void QueueGroupArrival(RN r, int32_t x, int32_t y, int32_t level, bool audible);

// One random draw each; the second-best direction goes to d.otherDirection.
int32_t DirectionTowards(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool IsInDirectionCone(int32_t dir, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

bool TryDestroyDoor(int32_t x, int32_t y, int32_t force, bool byMagic, int32_t delay);

void DropScent(int32_t index);
void StrengthenScents(int32_t amount);

// The simulation table's slot: an item taken off the map by the reclaim.
void MoveObjectOffMap(RN r, int32_t x, int32_t y);

// The one-time note of a teleporter loop ("" until the first loop of a run).
const char* InfiniteTeleportationNote();

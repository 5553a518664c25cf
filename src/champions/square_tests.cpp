/*
 * Answers yes-or-no and lookup questions about a square from its room type, its object list and
 * the party's position. RoomAt reads a square outside the level as stone, and the tests that look
 * up groups check the bounds themselves first.
 */
#include "champions/square_tests.h"

#include "common/game_record.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"

bool IsInsideLevel(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < d.levelWidth && y < d.levelHeight; }

namespace {
int32_t RoomAt(int32_t x, int32_t y) { return IsInsideLevel(x, y) ? RoomTypeOf(GetCellFlags(x, y)) : ROOM_STONE; }
}  // namespace

bool IsSolidSquare(int32_t x, int32_t y) {
  const int32_t room = RoomAt(x, y);
  return room == ROOM_STONE || room == ROOM_FALSEWALL;
}

bool IsOpenOrPitSquare(int32_t x, int32_t y) {
  const int32_t room = RoomAt(x, y);
  return room == ROOM_OPEN || room == ROOM_PIT;
}

bool IsSquareOccupied(int32_t x, int32_t y) {
  if (!IsInsideLevel(x, y)) return false;
  if (FindMonsterGroup(x, y) != RNeof) return true;
  return d.currentLevel == d.partyLevel && x == d.partyX && y == d.partyY;
}

bool CageOnSquare(int32_t x, int32_t y) {
  const int32_t room = RoomAt(x, y);
  if (room == ROOM_STONE || room == ROOM_STAIRS) return false;
  // The step limit ends the walk even if damaged links make the object list run in a circle.
  const int32_t limit = ChainStepLimit();
  RN r = GetFirstObject(x, y);
  for (int32_t steps = 0; r != RNeof && r != RNnul && steps < limit; ++steps, r = NextObject(r)) {
    if (GetDBNumber(r) != DB_CLOUD) continue;
    const CloudRecord* c = GetCloudRecord(r);
    if (c != nullptr && c->Type() == kCageCloudType) return true;
  }
  return false;
}

// No group is reported as 0, not RNeof, so the result can be tested directly as true or false.
RN FindLordOnSquare(int32_t x, int32_t y) {
  if (!IsInsideLevel(x, y)) return 0;
  const RN group = FindMonsterGroup(x, y);
  if (group == RNeof || GetDBNumber(group) != DB_MONSTER) return 0;
  const MonsterRecord* m = GetMonsterRecord(group);
  return m != nullptr && m->MonsterType() == kLordMonsterType ? group : 0;
}

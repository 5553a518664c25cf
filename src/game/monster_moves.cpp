// Monster perception (sight, smell) and movement (turning, stepping,
// chasing, fleeing, wandering, the invincible ones' jumps).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "frame/helpers.h"
#include "frame/trace.h"
#include "game/monster_state.h"
#include "game/monster_work.h"
#include "game/moving_things.h"

namespace {

void MoveTrace(const char* text) {
  if (aiTrace) WriteTrace(text);
}

// Slope in 64ths, so 3 over 4 gives 48. A zero divisor gives 128, twice the slope of a diagonal.
int32_t Slope(int32_t a, int32_t b) { return b == 0 ? 128 : (a * 64) / b; }

int32_t Manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return std::abs(x1 - x2) + std::abs(y1 - y2); }

bool InsideLevel(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < LevelWidth(d.currentLevel) && y < LevelHeight(d.currentLevel);
}

// A cage is a cloud of type 50 among the square's things; the step limit ends the walk on a
// looping chain.
bool HasCage(int32_t x, int32_t y) {
  const int32_t limit = ChainStepLimit();
  RN r = GetFirstObject(x, y);
  for (int32_t steps = 0; r != RNeof && r != RNnul && steps < limit; ++steps, r = NextObject(r)) {
    if (GetDBNumber(r) != DB_CLOUD) continue;
    const CloudRecord* c = GetCloudRecord(r);
    if (c != nullptr && c->Type() == 50) return true;
  }
  return false;
}

// The group left (x, y) for the square in d.moveResult.
void RecordMove(MonsterWork& w) {
  // The old square is saved before the timer takes the new one. The landing square is read from
  // MoveObject's result, so this must follow a successful MoveObject directly. The stamp keeps the
  // low 8 bits of the game time.
  w.entry->lastX = static_cast<uint8_t>(w.timer.x);
  w.entry->lastY = static_cast<uint8_t>(w.timer.y);
  w.timer.x = static_cast<uint8_t>(d.moveResult.x);
  w.timer.y = static_cast<uint8_t>(d.moveResult.y);
  w.entry->moveStamp = static_cast<uint8_t>(d.gameTime);
}

bool IsReaction(const MonsterWork& w) { return w.timeFunc == -2 || w.timeFunc == -3; }

// The group's move to the neighbour in direction dir once its time has come:
// 0 when it moved or waits, MoveObject's non-zero result otherwise. moved
// tells which.
int32_t StepWhenDue(MonsterWork& w, int32_t dir, bool* moved) {
  // With a period of 20 and w54 at 4, 6 remain: the period becomes 6 and w54 becomes -1, which
  // marks a wait for the later steps. With w54 at 10 or more the move is made now.
  const int32_t f = w.movePeriod / 2 - w.w54;
  *moved = f <= 0;
  if (f > 0) {
    w.movePeriod = f;
    w.w54 = -1;
    return 0;
  }
  int32_t nx = w.timer.x, ny = w.timer.y;
  StepPosition(dir, 1, 0, &nx, &ny);
  const int32_t r = MoveObject(w.group, w.timer.x, w.timer.y, nx, ny, nullptr, &w.state);
  if (r != 0) {
    *moved = false;
    // The caller gets MoveObject's result and nothing is requeued or recorded here.
    return r;
  }
  RecordMove(w);
  w.lastMoveDirection = dir;
  return 0;
}

}  // namespace

// Walks from the second point back towards the first and returns their distance, at least 1, or 0
// when the way is blocked. A non-zero test means a blocked square. The far square itself is not
// tested, and the walk stops beside the near one.
int32_t HasLineOfSight(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CellTest test) {
  const int32_t distance = Manhattan(x1, y1, x2, y2);
  const int32_t dx = std::abs(x2 - x1);
  const int32_t dy = std::abs(y2 - y1);
  const bool xMajor = dx >= dy;
  const int32_t sx = x1 < x2 ? -1 : 1;
  const int32_t sy = y1 < y2 ? -1 : 1;
  // The slope of the whole line, with the longer axis as divisor so that it stays within 64 either
  // way.
  const int32_t s0 = xMajor ? Slope(y2 - y1, x2 - x1) : Slope(x2 - x1, y2 - y1);
  int32_t cx = x2, cy = y2;
  // Every step comes one square nearer to the source.
  for (int32_t steps = 0; steps <= distance; ++steps) {
    if (Manhattan(cx, cy, x1, y1) < 2) return distance < 1 ? 1 : distance;
    // On an exact diagonal one blocked corner can be passed; both corners blocked, or the diagonal
    // square itself, end the sight.
    if (dx == dy) {
      if (test(cx + sx, cy) && test(cx, cy + sy)) return 0;
      cx += sx;
      cy += sy;
      if (test(cx, cy)) return 0;
      continue;
    }
    // Compares a step along x with one along y and prefers the one whose slope stays closer to the
    // whole line's. From (3,1) to (0,0) the slope is 21: the x step gives 32 and the y step 0, so
    // (2,1) comes first, then (2,0) and (1,0), and the result is 4.
    const int32_t slopeA = xMajor ? Slope(cy - y1, cx + sx - x1) : Slope(cx + sx - x1, cy - y1);
    const int32_t slopeB = xMajor ? Slope(cy + sy - y1, cx - x1) : Slope(cx - x1, cy + sy - y1);
    const int32_t da = std::abs(slopeA - s0);
    const int32_t db = std::abs(slopeB - s0);
    const bool takeA = da < db;
    const int32_t ax = takeA ? cx + sx : cx, ay = takeA ? cy : cy + sy;
    const int32_t bx = takeA ? cx : cx + sx, by = takeA ? cy + sy : cy;
    if (!test(ax, ay)) {
      cx = ax;
      cy = ay;
      continue;
    }
    // The other step is a way round just when both were equally good; otherwise a blocked first
    // choice ends the sight.
    if (da != db || test(bx, by)) return 0;
    cx = bx;
    cy = by;
  }
  return 0;
}

// Stone and visible false walls block; other rooms, doors among them, let sight and smell through.
int32_t LineOfSightTest(int32_t x, int32_t y) {
  const CellFlags f = GetCellFlags(x, y);
  const int32_t room = RoomTypeOf(f);
  if (room == ROOM_STONE) return 1;
  if (room == ROOM_FALSEWALL && !(f & CF_FALSEWALL_INVISIBLE)) return 1;
  return 0;
}

int32_t SmellTest(int32_t x, int32_t y) { return LineOfSightTest(x, y); }

// Returns the distance of the party when seen, otherwise 0. A member below 0 asks for the whole
// group, and one member facing the party is enough. d.aiPartyDistance must already hold the
// distance for this square.
int32_t GroupSeesParty(const MonsterWork& w, int32_t member, int32_t x, int32_t y) {
  const MonsterTypeView& t = w.Type();
  if (d.party.effect71Count != 0 && !t.Has(MTF_SEES_INVISIBLE)) return 0;
  if (!t.Has(MTF_SEES_ALL)) {
    const int32_t first = member < 0 ? 0 : member;
    const int32_t last = member < 0 ? w.indexOfLastMonster : member;
    bool ahead = false;
    for (int32_t m = first; m <= last && !ahead; ++m) {
      const int32_t facing = (w.entry->facings >> (2 * (m & 3))) & 3;
      ahead = IsInDirectionCone(facing, x, y, d.partyX, d.partyY);
    }
    if (!ahead) return 0;
  }
  // Darkness shortens the sight: distance 6 at palette 5 leaves 4. The floor of 1 keeps an
  // adjacent party within reach.
  int32_t reach = t.SightDistance();
  if (!t.Has(MTF_SEES_IN_DARK)) reach -= d.lightPaletteIndex / 2;
  if (reach < 1) reach = 1;
  if (d.aiPartyDistance > reach) return 0;
  return HasLineOfSight(x, y, d.partyX, d.partyY, LineOfSightTest);
}

// Returns a direction + 1, so that 0 can mean no smell.
int32_t GroupSmellsParty(const MonsterWork& w, int32_t x, int32_t y) {
  const int32_t smell = w.Type().SmellingDistance();
  if (smell == 0) return 0;
  // The party itself is smelled at half the smelling distance, rounded up: 5 reaches 3 squares.
  // Beyond that, or with the line blocked, the group depends on the trail.
  if ((smell + 1) / 2 >= d.aiPartyDistance && HasLineOfSight(x, y, d.partyX, d.partyY, SmellTest)) {
    d.otherDirection = d.aiSecondDirection;
    return d.aiPartyDirection + 1;
  }
  const int32_t i = champions.FindScentAt(x, y);
  // The trail goes on only from an entry that has a newer one.
  if (i <= 0 || i >= d.party.scentCount || i >= kScentCapacity) return 0;
  // FindScentAt counts from 1, so i - 1 is the entry on this square and i the next one. A keener
  // nose needs less strength: smell 10 needs strength and draw to exceed 10 together, smell 15
  // just 0.
  if (!((15 - smell) * 2 < d.party.scentStrengths[i - 1] + Random())) return 0;
  const uint16_t next = d.party.scentPositions[i];
  // x is in the low five bits and y in the next five, so 163 means (3,5).
  return 1 + DirectionTowards(x, y, next & 31, (next >> 5) & 31);
}

// Tests one step and leaves the reason for a refusal in d. The blocking group and the door and
// party flags are reset on each call, so callers must read them before testing another direction;
// the tried and caged directions and the cage count only accumulate here.
bool PossibleMove(const MonsterTypeView& type, int32_t x, int32_t y, int32_t direction, bool permission) {
  direction &= 3;
  d.aiTriedDirections = WithDirectionFlag(d.aiTriedDirections, direction);
  d.aiBlockingGroup = static_cast<int16_t>(RNeof);
  d.aiMoveBlockedByDoor = 0;
  d.aiMoveBlockedByParty = 0;
  if (type.TimePerMove() == 255) return false;
  int32_t nx = x, ny = y;
  StepPosition(direction, 1, 0, &nx, &ny);
  // Set in advance so that the refusals below count as blocked by the map; cleared once the
  // terrain itself is passable.
  d.aiMoveBlockedByMap = 1;
  if (!InsideLevel(nx, ny) || monsterBlockedDirections[direction]) return false;
  const CellFlags f = GetCellFlags(nx, ny);
  const int32_t room = RoomTypeOf(f);
  if (room == ROOM_STONE || room == ROOM_STAIRS) return false;
  // Permission opens a pit that is marked as not letting things fall, and below it an open false
  // wall. Without permission both are refused.
  if (room == ROOM_PIT && (f & CF_PIT_OPEN) && !type.Has(MTF_LEVITATING) && !((f & CF_PIT_NO_FALL) && permission))
    return false;
  if (room == ROOM_FALSEWALL && !(f & CF_FALSEWALL_INVISIBLE) && !((f & CF_FALSEWALL_OPEN) && permission))
    return false;
  d.aiMoveBlockedByMap = 0;
  if (type.Has(MTF_INVINCIBLE) && HasCage(nx, ny)) {
    d.aiCagedDirections = WithDirectionFlag(d.aiCagedDirections, direction);
    ++d.aiCageCount;
    return false;
  }
  // Monsters with a refusal of 10 or more do not step into an active teleporter whose target level
  // does not allow them. This too counts as blocked by the map.
  if (room == ROOM_TELEPORTER && (f & CF_TELEPORTER_ACTIVE) && type.TeleportRefusal() >= 10) {
    const TeleporterRecord* t = GetTeleporterRecordAtCell(nx, ny);
    if (t != nullptr && (t->Scope() & 1) &&
        !IsMonsterTypeAllowed(static_cast<RN>(d.aiGroupRN), t->TargetLevel(), 0)) {
      d.aiMoveBlockedByMap = 1;
      return false;
    }
  }
  if (d.partyLevel == d.currentLevel && nx == d.partyX && ny == d.partyY) {
    d.aiMoveBlockedByParty = 1;
    return false;
  }
  if (room == ROOM_DOOR) {
    const int32_t state = f & CF_DOOR_STATE;
    // Door states 0, 1 and 5 let a monster through; in the others only a non-material one passes.
    if (state != 0 && state != 1 && state != 5 && !type.Has(MTF_NON_MATERIAL)) {
      d.aiMoveBlockedByDoor = 1;
      return false;
    }
  }
  const RN other = FindMonsterGroup(nx, ny);
  if (other != RNeof) {
    d.aiBlockingGroup = static_cast<int16_t>(other);
    return false;
  }
  return true;
}

// Returns the direction + 1, or 0 for none, skipping directions already marked as tried. It leaves
// the blocking flags of the last direction it tested.
int32_t FirstPossibleMove(const MonsterTypeView& type, int32_t x, int32_t y, bool permission) {
  for (int32_t dir = 0; dir < 4; ++dir)
    if (!DirectionFlag(d.aiTriedDirections, dir) && PossibleMove(type, x, y, dir, permission)) return dir + 1;
  return 0;
}

bool TryStepDirection(const MonsterTypeView& type, int32_t x, int32_t y, int32_t direction) {
  direction &= 3;
  if (DirectionFlag(d.aiTriedDirections, direction)) return false;
  int32_t nx = x, ny = y;
  StepPosition(direction, 1, 0, &nx, &ny);
  // The test starts from the neighbouring square, so it is the square two steps away that must be
  // free; what stands on the neighbour is not tested.
  return PossibleMove(type, nx, ny, direction, false);
}

void TurnGroupMember(MonsterWork& w, int32_t direction, int32_t member, bool pair) {
  uint8_t* const self = reinterpret_cast<uint8_t*>(w.entry);
  // A pair turns together, so a second turn of the same group at the same game time is ignored.
  if (pair && d.lastPairTurnGroup == self && d.lastPairTurnTime == static_cast<int32_t>(d.gameTime)) return;
  direction &= 3;
  member &= 3;
  const int32_t now = (w.entry->facings >> (2 * member)) & 3;
  // No member turns right round at once: facing 0 and asked for 2, it turns to 1 or 3 by a coin
  // toss.
  if (((now + 2) & 3) == direction) direction = (direction + ((NextRandom() & 1) ? 1 : 3)) & 3;
  int32_t facings = SetTwoBitField(w.entry->facings, member, direction);
  if (pair) {
    facings = SetTwoBitField(facings, member ^ 1, direction);
    d.lastPairTurnGroup = self;
    d.lastPairTurnTime = static_cast<int32_t>(d.gameTime);
  }
  w.entry->facings = static_cast<uint8_t>(facings);
}

// For two larger monsters the loop starts one lower, because a single call turns both. Member 0
// always gets its call, the others on a coin toss.
void TurnGroupMembers(MonsterWork& w, int32_t direction) {
  int32_t n = w.indexOfLastMonster;
  const bool pair = n > 0 && w.horizSize != 0;
  if (pair) --n;
  for (int32_t m = n; m >= 0; --m)
    if (m == 0 || RandomBool()) TurnGroupMember(w, direction, m, pair);
}

void TurnMembersRandomly(MonsterWork& w, int32_t direction, bool moved) {
  // A group that is merely waiting for its move (w54 at -1) keeps the given direction; one that
  // stayed put for another reason looks around at random.
  if (!moved && w.w54 >= 0) direction = Random();
  w.state.stepTrace |= 0x4;
  TurnGroupMembers(w, direction);
}

// Tries the wanted direction, then d.otherDirection, then its opposite, and now and then the way
// back. The caller sets d.otherDirection beforehand, and permission applies to the first two
// choices only.
int32_t MoveGroupStep(MonsterWork& w, int32_t direction, bool permission) {
  const int32_t x = w.timer.x, y = w.timer.y;
  direction &= 3;
  int32_t chosen = -1;
  const int32_t alternative = d.otherDirection & 3;
  if (PossibleMove(w.Type(), x, y, direction, permission))
    chosen = direction;
  else if (PossibleMove(w.Type(), x, y, alternative, permission) && RandomBool())
    chosen = alternative;
  else if (PossibleMove(w.Type(), x, y, (alternative + 2) & 3, false))
    chosen = (alternative + 2) & 3;
  else if (Random() == 0 && PossibleMove(w.Type(), x, y, (direction + 2) & 3, false))
    chosen = (direction + 2) & 3;
  bool moved = false;
  if (chosen < 0) {
    if (w.invincible) {
      // A non-zero result means the jump has settled this turn already, so finishing again would
      // queue a second timer.
      const int32_t r = Process_Invincible(w, direction);
      if (r != 0) return 0;
      return Process_Invincible_And_Finish(w, w.jumped);
    }
    TurnGroupMembers(w, direction);
    Requeue(w);
    return 0;
  }
  if (const int32_t r = StepWhenDue(w, chosen, &moved); r != 0) return r;
  return Process_Invincible_And_Finish(w, moved);
}

int32_t TryMoveGroup(MonsterWork& w, int32_t start) {
  const int32_t x = w.timer.x, y = w.timer.y;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t dir = (start + i) & 3;
    int32_t nx = x, ny = y;
    StepPosition(dir, 1, 0, &nx, &ny);
    // The square the group came from is usually passed over, which keeps it from pacing to and
    // fro.
    if (nx == w.entry->lastX && ny == w.entry->lastY && Random() != 0) continue;
    if (PossibleMove(w.Type(), x, y, dir, false)) {
      w.state.stepTrace |= 0x8000;
      bool moved = false;
      const int32_t r = StepWhenDue(w, dir, &moved);
      if (r != 0) {
        w.state.stepTrace |= 0x10000;
        return r;
      }
      if (moved) w.state.stepTrace |= 0x20000;
      w.state.stepTrace |= 0x40000;
      return Process_Invincible_And_Finish(w, moved);
    }
    if (d.aiMoveBlockedByParty) {
      // With the party in the way the group fights. The exceptions are a timeFunc of -3 and, on a
      // coin toss, a low tuau digit of 5 when another way is open; then it notes the party's
      // square as target and tries the next direction.
      if (w.timeFunc != -3 &&
          !((w.tuau & 15) == 5 && FirstPossibleMove(w.Type(), x, y, false) != 0 && !RandomBool())) {
        w.state.stepTrace |= 0x80000;
        FightAsIndividuals(w, true);
        return 0;
      }
      SetTarget(w, d.partyX, d.partyY);
    }
  }
  w.state.stepTrace |= 0x100000;
  return Process_Invincible_And_Finish(w, false);
}

int32_t MoveTowardParty(MonsterWork& w) {
  SetTarget(w, d.partyX, d.partyY);
  // Halved, rounding up, before StepWhenDue halves it again: a period of 7 becomes 4, and the step
  // is due once w54 reaches 2.
  w.movePeriod = (w.movePeriod + 1) / 2;
  return MoveGroupStep(w, DirectionTowards(w.timer.x, w.timer.y, d.partyX, d.partyY), true);
}

int32_t HeadForTarget(MonsterWork& w) {
  // At the target without having found the party, the group loses its fear and looks around. A
  // reaction is not requeued because the group still has its own timer.
  if (w.timer.x == w.entry->targetX && w.timer.y == w.entry->targetY) {
    SetFear(w, 0);
    TurnMembersRandomly(w, d.aiPartyDirection, false);
    if (!IsReaction(w)) Requeue(w);
    return 0;
  }
  return MoveGroupStep(w, DirectionTowards(w.timer.x, w.timer.y, w.entry->targetX, w.entry->targetY), true);
}

// Moves a fleeing group: away from the party while it is seen, otherwise on a coin toss towards
// home or away from the remembered target. The period is cut by a quarter, from 20 to 15.
int32_t ChooseMoveDirection(MonsterWork& w) {
  const int32_t x = w.timer.x, y = w.timer.y;
  w.lastSight = GroupSeesParty(w, -1, x, y);
  const int32_t faster = w.movePeriod - w.movePeriod / 4;
  if (w.lastSight) {
    SetTarget(w, d.partyX, d.partyY);
    const int32_t toward = DirectionTowards(x, y, d.partyX, d.partyY);
    // The second choice is reversed together with the first, or a blocked flight could lead back
    // to the party.
    d.otherDirection = static_cast<int16_t>((d.otherDirection + 2) & 3);
    w.movePeriod = faster;
    return MoveGroupStep(w, (toward + 2) & 3, true);
  }
  const int32_t before = w.entry->fleeCount;
  w.entry->fleeCount = static_cast<uint8_t>(before - 1);
  bool ends = before == 1;
  if (!ends) {
    if (RandomBool()) {
      // Cornered with the party adjacent, the group stops fleeing before its count has run out.
      if (FirstPossibleMove(w.Type(), x, y, false) == 0 && d.aiPartyDistance <= 1) {
        ends = true;
      } else {
        w.movePeriod = faster;
        return MoveGroupStep(w, DirectionTowards(x, y, w.entry->homeX, w.entry->homeY), true);
      }
    } else {
      const int32_t toward = DirectionTowards(x, y, w.entry->targetX, w.entry->targetY);
      d.otherDirection = static_cast<int16_t>((d.otherDirection + 2) & 3);
      w.movePeriod = faster;
      return MoveGroupStep(w, (toward + 2) & 3, true);
    }
  }
  SetFear(w, 0);
  TurnMembersRandomly(w, d.aiPartyDirection, false);
  if (!IsReaction(w)) Requeue(w);
  return 0;
}

// Jumps two squares in a straight line. Returns 0 when the group jumped or has to wait, with
// w.jumped telling which, and 1 when the turn is over and the caller must not finish it again.
int32_t Process_Invincible(MonsterWork& w, int32_t direction) {
  MoveTrace("      MAI Entering Process_Invincible\n");
  const int32_t x = w.timer.x, y = w.timer.y;
  direction &= 3;
  w.jumped = false;
  FirstPossibleMove(w.Type(), x, y, false);
  const int32_t other = d.otherDirection & 3;
  int32_t jump = -1;
  // Direction and alternative come first. The opposite of the alternative needs at least one cage
  // counted, and the way back needs two.
  if (TryStepDirection(w.Type(), x, y, direction))
    jump = direction;
  else if (TryStepDirection(w.Type(), x, y, other))
    jump = other;
  else if (d.aiCageCount != 0 && TryStepDirection(w.Type(), x, y, (other + 2) & 3))
    jump = (other + 2) & 3;
  else if (d.aiCageCount >= 2 && TryStepDirection(w.Type(), x, y, (direction + 2) & 3))
    jump = (direction + 2) & 3;
  if (jump < 0) {
    w.state.stepTrace |= 0x8;
    TurnGroupMembers(w, direction);
    Requeue(w);
    return 1;
  }
  int32_t nx = x, ny = y;
  StepPosition(jump, 2, 0, &nx, &ny);
  sound.RequestSound(SoundId::kTeleport, Square{static_cast<int16_t>(nx), static_cast<int16_t>(ny)}, SoundMode::kPartyLevel);
  const int32_t f = w.movePeriod / 2 - w.w54;
  if (f > 0) {
    w.movePeriod = f;
    w.w54 = -1;
    return 0;
  }
  if (MoveObject(w.group, x, y, nx, ny, nullptr, &w.state) != 0) {
    w.state.stepTrace |= 0x10;
    return 1;
  }
  w.state.stepTrace |= 0x20;
  RecordMove(w);
  w.lastMoveDirection = jump;
  w.jumped = true;
  return 0;
}

int32_t Process_Invincible_And_Finish(MonsterWork& w, bool moved) {
  MoveTrace("      MAI Entering Process_Invincible_And_Finish\n");
  if (moved)
    MoveTrace("      MAI bool_36 true..skiping 'while'\n");
  else if (w.w54 == -1)
    MoveTrace("      MAI w_54 = -1...skipping 'while'\n");
  else if (!w.invincible)
    MoveTrace("      MAI Not invincible...skipping 'while'\n");
  // The body runs at most once: a result of 0 means either that the group jumped or that w54 is
  // now -1, and both end the loop. With timeFunc -3 the attempt is certain, otherwise it depends
  // on a draw.
  while (!moved && w.w54 != -1 && w.invincible && (w.timeFunc == -3 || Random() == 0)) {
    const int32_t r = Random();
    d.otherDirection = static_cast<int16_t>((r + 1) & 3);
    w.state.stepTrace |= 0x2000;
    if (Process_Invincible(w, r) != 0) return 0;
    moved = w.jumped;
  }
  w.state.stepTrace |= 0x4000;
  Standard_Finish(w, moved);
  return 0;
}

void Standard_Finish(MonsterWork& w, bool moved) {
  MoveTrace("      MAI Entering Standard_Finish\n");
  // A group that stayed put but sees the party from beyond its smelling distance mostly keeps its
  // facing, so it does not turn away from what it watches.
  if (!moved && Random() != 0 && w.lastSight > w.Type().SmellingDistance()) {
    w.state.stepTrace |= 0x40;
    if (IsReaction(w)) {
      w.state.stepTrace |= 0x80;
      return;
    }
    Requeue(w);
    return;
  }
  // Nothing was moved, so the group's own timer stands and none is added.
  if (!moved && w.timeFunc == -3) {
    w.state.stepTrace |= 0x200;
    return;
  }
  w.state.stepTrace |= 0x400;
  TurnMembersRandomly(w, moved ? w.lastMoveDirection : d.aiPartyDirection, moved);
  if (IsReaction(w)) {
    if (!moved) return;
    w.state.stepTrace |= 0x100;
    // The reaction's group had its own timer: all of them go, and the
    // group timer below is the one left.
    if (w.from29Fear6) SetFear(w, 7);
    ResetGroupTimersOf(w);
  }
  w.state.stepTrace |= 0x800;
  // Has to follow the reset above, which would otherwise remove the timer queued here.
  Requeue(w);
}

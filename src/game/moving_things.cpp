/*
 * Moves the party, monster groups, missiles and loose objects between squares and works out where
 * they really end up. MoveObject first lets missiles hit the mover, then follows teleporters, pits
 * and stairs to a final square, and only then unlinks the thing from its old square and links it
 * to the new one. Most helpers supply its steps, such as turning a teleported group or growing the
 * scent trail. The final square is left in d.moveResult. The current level must be the source
 * level on entry, and MoveObject sets it back before it returns.
 */
#include "game/moving_things.h"

#include <cstdio>
#include <cstdlib>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/records.h"
#include "frame/helpers.h"
#include "frame/services.h"
#include "frame/trace.h"
#include "game/champion_position.h"
#include "game/missiles.h"
#include "game/monster_damage.h"
#include "game/party_helpers.h"
#include "game/party_moves.h"
#include "game/sensors.h"
#include "game/simulation_service.h"
#include "game/simulation_state.h"
#include "game/timer_queue.h"

namespace {

// Bounds a chain of squares that never settles, such as two teleporters that target each other.
constexpr int32_t kMaxDestinationPasses = 1000;
constexpr int32_t kMaxWaitingArrivals = 30;

// The timer of a missile, null when its record names none.
TimerRecord* MissileTimer(RN missile) {
  const MissileRecord* m = GetMissileRecord(missile);
  if (m == nullptr) return nullptr;
  const int32_t index = m->TimerIndex();
  // The index comes from the record and is used on the timer array directly, so it is checked
  // against the capacity first.
  if (index < 0 || index >= timerQueue.capacity || timerQueue.timers == nullptr) return nullptr;
  return &timerQueue.timers[index];
}

bool PartyStandsOn(int32_t level, int32_t x, int32_t y) {
  return level == d.partyLevel && x == d.partyX && y == d.partyY;
}

// Whether a teleporter's scope lets a thing of this kind (1 group, 2 the
// party, 3 anything else) through.
bool ScopeAdmits(int32_t scope, int32_t kind) {
  // A scope of TS_OBJECTS_AND_PARTY, for example, passes a missile and the party but stops a
  // group.
  if (kind == 3) return scope != TS_MONSTERS;
  if (kind == 1) return scope == TS_MONSTERS || scope == TS_EVERYTHING;
  return scope == TS_OBJECTS_AND_PARTY || scope == TS_EVERYTHING;
}

// The scent trail grows by the party's new square.
void GrowScentTrail(int32_t x, int32_t y, int32_t level) {
  // New entries go at the end, so index 0 is the oldest. Dropping it first keeps the new index
  // inside the arrays.
  Party& p = d.party;
  while (p.scentCount > kScentCapacity - 1) DropScent(0);
  // The elapsed time has to be taken before partyMoveTime is overwritten on the next line.
  if (p.scentCount > 0) StrengthenScents(static_cast<uint16_t>(d.gameTime - d.partyMoveTime));
  d.partyMoveTime = static_cast<int32_t>(d.gameTime);
  const int32_t index = p.scentCount;
  p.scentCount = static_cast<uint8_t>(index + 1);
  // While the effect is running, the end of the footprints follows the newest entry.
  if (p.effect79Count != 0) p.footprintsEnd = p.scentCount;
  p.scentPositions[index] = MakeScentPosition(x, y, level);
  p.scentStrengths[index] = 0;
  StrengthenScents(0x8018);
}

// Writes only the first half of a trace line; MoveObject adds the destination once it is known.
void FallTrace(const char* format, RN thing, int32_t level, int32_t x, int32_t y) {
  if (IsTimerTraceOn()) WriteTraceF(format, thing, level, x, y);
}

}  // namespace

const char* InfiniteTeleportationNote() { return infiniteTeleportation; }

// Flying things skip pits and the floor sensors in MoveObject. The party is not a database record,
// so callers test for it first.
bool IsFlyingThing(RN r) {
  const DatabaseNumber db = GetDBNumber(r);
  if (db == DB_MISSILE) return true;
  return db == DB_MONSTER && IsMonsterLevitating(r);
}

// The coordinates are copies, so the test leaves the caller's square alone. MoveObject repeats the
// lookup on its own variables when the fall takes place.
bool CanFallThroughPit(int32_t level, int32_t x, int32_t y) { return LocateAdjacentLevel(level, 1, &x, &y) >= 0; }

// Absolute facing sets only the direction and leaves the place in the square. A relative turn
// moves both: place 3 with rotation 2 becomes (3 + 2) & 3 = 1. The relative case adds to
// moveResult.direction, so MoveObject loads that from the missile's timer beforehand.
RN RotateObjectOnTeleport(const TeleporterRecord& t, RN r) {
  if (t.AbsoluteFacing()) {
    d.moveResult.direction = static_cast<int16_t>(t.Rotation());
  } else {
    SetObjectPosition(r, (GetObjectPosition(r) + t.Rotation()) & 3);
    d.moveResult.direction = static_cast<int16_t>((d.moveResult.direction + t.Rotation()) & 3);
  }
  return r;
}

int32_t RotateGroupOnTeleport(const TeleporterRecord& t, RN group, int32_t level, bool notActive) {
  MonsterRecord* m = GetMonsterRecord(group);
  if (m == nullptr) return 1;
  const bool fromRecord = notActive;
  int32_t facings = GetMonsterFacings(m, level, fromRecord);
  int32_t cells = GetMonsterPositions(m, level, fromRecord);
  const int32_t firstFacing = facings & 3;
  const int32_t rotation = t.Rotation();
  const int32_t newFacing = t.AbsoluteFacing() ? rotation : (firstFacing + rotation) & 3;
  if (cells != 255) {
    const int32_t sizeClass = gameTables.MonsterTypeFlags(m->MonsterType()) & 3;
    int32_t cellTurn = 0;
    // In size class 0 the places turn only with a relative teleporter. Larger monsters turn their
    // places by as much as the first one's facing changes: from facing 3 to an absolute 1 the turn
    // is 1 - 3 = -2.
    if (sizeClass == 0) {
      cellTurn = t.AbsoluteFacing() ? 0 : rotation;
    } else {
      cellTurn = newFacing - firstFacing;
    }
    // Facings and places pack two bits for each monster, the first in the lowest bits: facings of
    // binary 1001 mean 1 for monster 0 and 2 for monster 1.
    for (int32_t i = 0; i <= m->IndexOfLastMonster(); ++i) {
      const int32_t own = (facings >> (2 * i)) & 3;
      facings = SetTwoBitField(facings, i, t.AbsoluteFacing() ? rotation : own + rotation);
      cells = SetTwoBitField(cells, i, ((cells >> (2 * i)) & 3) + cellTurn);
    }
  }
  SetMonsterFacings(m, facings, level, fromRecord);
  SetMonsterPositions(m, cells, level, fromRecord);
  // The active entry's index is offset by 2 to stay clear of the plain results 0 and 1. Entry 3
  // gives 5, and MoveObject subtracts the 2 again to reset that group's timers.
  if (level == d.partyLevel && m->FearFactor() == 6) return m->GroupIndex() + 2;
  return 1;
}

uint16_t QueueThingTimer(uint8_t type, RN thing, Square at, int32_t level, uint32_t time) {
  TimerRecord t{};
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, time, static_cast<uint8_t>(level));
  t.type = type;
  t.priority = 0;
  t.x = static_cast<uint8_t>(at.x);
  t.y = static_cast<uint8_t>(at.y);
  SetTimerParam(&t, thing);
  return AddTimer(&timerQueue, t);
}

// Parks a group that found its square taken: a timer tries the arrival again 5 ticks later. Only
// timers of the same type, square and level count as waiting, so audible and silent arrivals are
// counted apart.
void QueueGroupArrival(RN r, int32_t x, int32_t y, int32_t level, bool audible) {
  const uint8_t type = audible ? TT_MOVE_GROUP_AUDIBLE : TT_MOVE_GROUP;
  int32_t waiting = 0;
  BeginTimerSearch(&timerQueue);
  TimerSearchCursor c;
  while (NextTimerSearch(&timerQueue, &c)) {
    const TimerRecord& t = timerQueue.timers[SearchedTimerIndex(&timerQueue, c)];
    if (t.type == type && t.x == x && t.y == y && TimerLevel(t) == level) ++waiting;
  }
  EndTimerSearch(&timerQueue);
  // With 31 arrivals already waiting, a further one is freed instead of queued, which keeps a
  // blocked square from filling the timer queue. Groups with possessions or flag 20 are kept, so
  // what they carry is not lost.
  if (waiting > kMaxWaitingArrivals) {
    const MonsterRecord* m = GetDBNumber(r) == DB_MONSTER ? GetMonsterRecord(r) : nullptr;
    const bool keep = m != nullptr && (TestGroupFlag20(*m) || m->Possessions() != RNeof);
    if (!keep) {
      FreeRecord(GetRecordAddress(r));
      return;
    }
  }
  QueueThingTimer(type, r, Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}, level, d.gameTime + 5);
}

bool IsInDirectionCone(int32_t dir, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t forward = 0;
  int32_t side = 0;
  switch (dir & 3) {
    case DIR_NORTH: forward = y1 - y2; side = x2 - x1; break;
    case DIR_EAST: forward = x2 - x1; side = y2 - y1; break;
    case DIR_SOUTH: forward = y2 - y1; side = x2 - x1; break;
    default: forward = x1 - x2; side = y2 - y1; break;
  }
  if (side < 0) side = -side;
  // The cone is one square wider than the diagonal, so neighbouring cones overlap. Looking north
  // from (5,5), (4,3) has forward 2 and side 1 and lies inside, and (4,5) with forward 0 and side
  // 1 still does. The viewer's own square passes as well.
  return forward >= 0 && forward + 1 >= side;
}

int32_t DirectionTowards(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2) {
    // The second choice is 1 or 3, across the column. Equal squares also end here and give
    // DIR_SOUTH.
    d.otherDirection = static_cast<int16_t>(1 + (NextRandom() & 2));
    return y2 < y1 ? DIR_NORTH : DIR_SOUTH;
  }
  if (y1 == y2) {
    d.otherDirection = static_cast<int16_t>(NextRandom() & 2);
    return x2 < x1 ? DIR_WEST : DIR_EAST;
  }
  // Direction 3 is taken without a test: the four cones cover the whole plane, so a target outside
  // the first three must be in the last.
  int32_t e = DIR_NORTH;
  while (e < 3 && !IsInDirectionCone(e, x1, y1, x2, y2)) ++e;
  const int32_t neighbour = e == DIR_NORTH ? DIR_WEST : (e + 1) & 3;
  if (IsInDirectionCone(neighbour, x1, y1, x2, y2)) {
    // The target lies in both cones, so a coin decides which direction is returned and the other
    // goes to d.otherDirection. From (5,5) to (4,4) that is north or west.
    if (RandomBool()) {
      d.otherDirection = static_cast<int16_t>(e);
      return neighbour;
    }
    d.otherDirection = static_cast<int16_t>(neighbour);
    return e;
  }
  d.otherDirection = static_cast<int16_t>((NextRandom() & 2) ? (e + 3) & 3 : (e + 1) & 3);
  return e;
}

// True means the door breaks now or, with a delay, that a timer has been queued to break it; until
// then the cell keeps its state. The force must reach the strength of the door's type on the
// current level.
bool TryDestroyDoor(int32_t x, int32_t y, int32_t force, bool byMagic, int32_t delay) {
  const DoorRecord* door = GetDoorRecordAtCell(x, y);
  if (door == nullptr) return false;
  if (byMagic ? !door->FireballOpens() : !door->CanBeBashed()) return false;
  const int32_t strength = (door->DoorType() ? d.levelDoorType1 : d.levelDoorType0) & 0xff;
  if (force < strength) return false;
  uint8_t* cell = GetCellAddress(d.currentLevel, x, y);
  // Only a door in state 4 can break, and state 5 is what the immediate branch writes.
  if (cell == nullptr || (*cell & CF_DOOR_STATE) != 4) return false;
  if (delay != 0) {
    TimerRecord t{};
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, d.gameTime + delay, static_cast<uint8_t>(d.currentLevel));
    t.type = TT_DOOR_BREAK;
    t.priority = 0;
    t.x = static_cast<uint8_t>(x);
    t.y = static_cast<uint8_t>(y);
    AddTimer(&timerQueue, t);
  } else {
    *cell = static_cast<uint8_t>((*cell & ~CF_DOOR_STATE) | 5);
  }
  return true;
}

void DropScent(int32_t index) { RemoveScentEntry(d.party, index); }

void StrengthenScents(int32_t amount) {
  Party& p = d.party;
  const int32_t n = p.scentCount > kScentCapacity ? kScentCapacity : p.scentCount;
  if (n <= 1) return;
  const int32_t newest = p.scentStrengths[n - 1];
  int32_t v = 0;
  // The top bit selects a floor instead of a sum: 0x8018 gives at least 24. Without it the amount
  // is added and capped, so 60 plus 30 gives 80.
  if (amount & 0x8000) {
    v = newest > (amount & 0x7fff) ? newest : (amount & 0x7fff);
  } else {
    v = newest + (amount & 0x7fff);
    if (v > 80) v = 80;
  }
  for (int32_t i = n - 1; i >= 1; --i) p.scentStrengths[i] = static_cast<uint8_t>(v);
}

// True means the mover was destroyed and the move must stop; MoveObject then returns 1 at once.
// With a negative toX only the square being left is scanned.
bool MissilesHitMover(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, RN thing, MonsterAIState* ai) {
  // Each occupied place i of the mover holds i + 1.
  int32_t here[4] = {0, 0, 0, 0};
  int32_t kind = kHitParty;
  if (thing == RNparty) {
    for (int32_t p = 0; p < 4; ++p) here[p] = GetChampionAtPosition(static_cast<int16_t>(p)) >= 0 ? p + 1 : 0;
  } else {
    kind = kHitGroup;
    const MonsterRecord* m = GetMonsterRecord(thing);
    if (m == nullptr) return false;
    // A group without hit points in any slot has nobody left to hit.
    if (m->HitPoints(0) == 0 && m->HitPoints(1) == 0 && m->HitPoints(2) == 0 && m->HitPoints(3) == 0) return false;
    for (int32_t p = 0; p < 4; ++p) here[p] = GetMemberAtPosition(thing, p) != 0 ? p + 1 : 0;
  }
  // Only a missile past its first step on either square can hit: without one
  // nothing is worked out (and nothing drawn for the direction).
  auto hasMissile = [](int32_t x, int32_t y) {
    const int32_t limit = ChainStepLimit();
    RN o = GetFirstObject(x, y);
    for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
      if (GetDBNumber(o) != DB_MISSILE) continue;
      const TimerRecord* t = MissileTimer(o);
      // A missile without a valid timer counts as past its first step, here and in the scan below.
      if (t == nullptr || t->type != TT_MISSILE_START) return true;
    }
    return false;
  };
  const bool neighbour = toX >= 0 && std::abs(toX - fromX) + std::abs(toY - fromY) == 1;
  if (!hasMissile(fromX, fromY) && !(neighbour && hasMissile(toX, toY))) return false;
  int32_t ahead[4] = {0, 0, 0, 0};
  bool second = false;
  // During the step the mover counts on both squares. The front members a and b appear in the rear
  // places of the new square, and empty front places on the old square are filled from behind.
  // With one member at place 3 moving north, here becomes {4, 0, 0, 4}, so a missile at place 0 or
  // place 3 hits it.
  if (neighbour) {
    const int32_t dir = DirectionTowards(fromX, fromY, toX, toY);
    const int32_t a = dir, b = (dir + 1) & 3, behindA = (dir + 3) & 3, behindB = (dir + 2) & 3;
    second = here[a] != 0 || here[b] != 0;
    ahead[behindA] = here[a];
    ahead[behindB] = here[b];
    if (here[a] == 0) here[a] = here[behindA];
    if (here[b] == 0) here[b] = here[behindB];
  }
  // Every missile past its first step whose place is occupied hits; after
  // each hit that ended a missile the square is scanned again.
  auto scan = [&](int32_t sx, int32_t sy, const int32_t places[4], int32_t ix, int32_t iy) {
    const int32_t limit = ChainStepLimit();
    bool again = true;
    for (int32_t rounds = 0; again && rounds < limit; ++rounds) {
      again = false;
      RN o = GetFirstObject(sx, sy);
      for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
        if (GetDBNumber(o) != DB_MISSILE) continue;
        const TimerRecord* t = MissileTimer(o);
        if (t != nullptr && t->type == TT_MISSILE_START) continue;
        const int32_t occupant = places[GetObjectPosition(o) & 3];
        if (occupant == 0) continue;
        const MissileRecord* mr = GetMissileRecord(o);
        // The timer's index and owner are read before the impact, because the missile record may
        // be gone afterwards. Comparing the timer's thing with this missile keeps a reused timer
        // slot from being deleted.
        const int32_t timer = mr != nullptr ? mr->TimerIndex() : -1;
        const bool live = t != nullptr && (t->type == TT_MISSILE) && TimerWord6(*t) == o;
        // The stored value less 1 is the member's original place, even when it was entered here
        // under another place.
        if (!MissileImpact(kind, ix, iy, occupant - 1, o, ai)) continue;
        if (live) DeleteTimer(&timerQueue, static_cast<uint16_t>(timer));
        if (d.lastGroupDamageResult == 2) return true;
        again = true;
        break;
      }
    }
    return false;
  };
  if (scan(fromX, fromY, here, fromX, fromY)) return true;
  // For the second square both coordinates are packed into one number, the old in the low byte and
  // the new in the high byte. Moving from x 5 to 6 gives 5 | 7 << 8 = 0x0705; the added 1 keeps
  // the high byte of x non-zero for column 0.
  if (second && scan(toX, toY, ahead, fromX | (toX + 1) << 8, fromY | toY << 8)) return true;
  return false;
}

// A negative fromX brings a thing onto the map, a negative toX takes it off. Loose objects and
// missiles that are placed return kMovePlaced. For a group, 0 means its timers may stay, 1 that
// those at the old square are gone or that it died or waits, and higher values name its active
// entry plus 2.
int32_t MoveObject(RN thing, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY,
                   TeleporterRecord* forced, MonsterAIState* ai) {
  const bool party = thing == RNparty;
  const DatabaseNumber db = party ? DB_NONE : GetDBNumber(thing);
  const bool group = !party && db == DB_MONSTER;
  const bool missile = !party && db == DB_MISSILE;
  const int32_t startPosition = party ? 0 : GetObjectPosition(thing);
  const bool flying = !party && IsFlyingThing(thing);
  const int32_t sourceLevel = d.currentLevel;
  const bool wasOnPartyLevel = sourceLevel == d.partyLevel && fromX >= 0;

  if (fromX >= 0 && (party || (group && sourceLevel == d.partyLevel))) {
    if (MissilesHitMover(fromX, fromY, toX, toY, thing, ai)) return 1;
  }

  int32_t level = sourceLevel;
  int32_t x = toX;
  int32_t y = toY;
  // Kept to tell a party that was only turned on its square from one that did not change at all.
  const int32_t startFacing = d.partyFacing;
  int32_t teleportResult = 0;
  bool audible = false;
  bool groupDied = false;
  if (toX >= 0) {
    if (party) {
      d.partyX = static_cast<int16_t>(toX);
      d.partyY = static_cast<int16_t>(toY);
    }
    if (missile) {
      const TimerRecord* t = MissileTimer(thing);
      // Bits 10 and 11 of the timer's parameter hold the flight direction: 0x0C00 gives 3.
      if (t != nullptr) d.moveResult.direction = static_cast<int16_t>((TimerParam(*t) >> 10) & 3);
    }
    const int32_t scopeKind = group ? 1 : party ? 2 : 3;
    TeleporterRecord* pending = forced;
    int32_t pass = 0;
    for (; pass < kMaxDestinationPasses; ++pass) {
      // A forced teleporter stands in for the real cell on the first pass only, as pending is
      // cleared once used.
      const CellFlags f = pending != nullptr ? MakeCell(ROOM_TELEPORTER, CF_TELEPORTER_ACTIVE) : GetCellFlags(x, y);
      const int32_t room = RoomTypeOf(f);
      if (room == ROOM_TELEPORTER) {
        if (!(f & CF_TELEPORTER_ACTIVE)) break;
        TeleporterRecord* t = pending != nullptr ? pending : GetTeleporterRecordAtCell(x, y);
        pending = nullptr;
        if (t == nullptr || !ScopeAdmits(t->Scope(), scopeKind)) break;
        // A target level that does not exist sends nothing anywhere.
        if (t->TargetLevel() >= LevelCount()) break;
        // A teleporter that targets its own square would fire forever, so it acts once and ends
        // the chain.
        const bool last = t->TargetX() == x && t->TargetY() == y && t->TargetLevel() == level;
        FallTrace("Teleporting object %04x from %02x(%02x,%02x)", thing, level, x, y);
        x = t->TargetX();
        y = t->TargetY();
        level = t->TargetLevel();
        SetCurrentLevel(level);
        if (IsTimerTraceOn()) WriteTraceF(" to %02x(%02x,%02x)\n", level, x, y);
        audible = t->Sound();
        if (party) {
          d.partyX = static_cast<int16_t>(x);
          d.partyY = static_cast<int16_t>(y);
          if (t->Sound()) sound.RequestSound(SoundId::kTeleport, Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}, SoundMode::kAnyLevel);
          TurnPartyTo(t->AbsoluteFacing() ? t->Rotation() : (d.partyFacing + t->Rotation()) & 3);
        } else if (group) {
          if (t->Sound()) sound.RequestSound(SoundId::kTeleport, Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}, SoundMode::kPartyLevel);
          // The source level goes in because the group keeps its old active entry, if it has one,
          // until the arrival below.
          teleportResult = RotateGroupOnTeleport(*t, thing, sourceLevel, !wasOnPartyLevel);
        } else if (missile) {
          RotateObjectOnTeleport(*t, thing);
        } else if (!t->AbsoluteFacing() && fromX != -1) {
          SetObjectPosition(thing, (GetObjectPosition(thing) + t->Rotation()) & 3);
        }
        if (last) {
          ++pass;
          break;
        }
      } else if (room == ROOM_PIT && (f & CF_PIT_OPEN) && !(f & CF_PIT_NO_FALL) && !flying &&
                 CanFallThroughPit(level, x, y)) {
        FallTrace("Object %04x falls from %02x(%02x,%02x)", thing, level, x, y);
        level = LocateAdjacentLevel(level, 1, &x, &y);
        if (IsTimerTraceOn()) WriteTraceF("to %02x(%02x,%02x)\n", level, x, y);
        SetCurrentLevel(level);
        if (party) {
          d.partyX = static_cast<int16_t>(x);
          d.partyY = static_cast<int16_t>(y);
          if (d.characterCount > 0) {
            // When an attack caused the fall, living champions lose stamina by load instead of
            // taking 20 damage: load 30 of a maximum 60 costs 30 * 25 / 60 + 1 = 13. The flag is
            // cleared after the first pit, so a second one in the same chain does damage.
            if (d.attackMovesObject != 0) {
              for (int32_t c = 0; c < d.characterCount && c < 4; ++c) {
                const Character& ch = d.characters[c];
                if (ch.health == 0) continue;
                const int32_t maxLoad = champions.GetMaxLoad(c);
                champions.DecrementStamina(c, (maxLoad > 0 ? ch.load * 25 / maxLoad : 0) + 1);
              }
            } else if (DamageAllCharacters(20, WoundMask::kLegs | WoundMask::kFeet, DamageKind::kHalfArmour) > 0) {
              sound.RequestSound(SoundId::kPartyFall, Square{d.partyX, d.partyY}, SoundMode::kAnyLevel);
            }
          }
          d.attackMovesObject = 0;
        } else if (group) {
          // The group is still linked to its old square, so the damage has to run on the source
          // level with the old coordinates. Result 2 means the group died; with 1 it goes on and
          // the collected items drop where it lands.
          SetCurrentLevel(sourceLevel);
          const int32_t hurt =
              DamageAllMembers(thing, fromX, fromY, 20, false, !wasOnPartyLevel, ai);
          SetCurrentLevel(level);
          if (hurt == 2) {
            groupDied = true;
            break;
          }
          if (hurt == 1) DropCollectedItems(thing, x, y);
        }
      } else if (room == ROOM_STAIRS && !party && !missile) {
        if (!(f & CF_STAIRS_UP)) {
          int32_t lx = x;
          int32_t ly = y;
          const int32_t below = LocateAdjacentLevel(level, 1, &lx, &ly);
          if (below >= 0) {
            level = below;
            x = lx;
            y = ly;
            SetCurrentLevel(level);
          }
        }
        const int32_t dir = FindOpenDirection(x, y, level);
        StepPosition(dir, 1, 0, &x, &y);
        const int32_t back = (dir + 2) & 3;
        static const int32_t kSide[4] = {0, 1, 1, 0};
        // Folds the four places onto the two nearest the stairs, keeping left and right. Stepping
        // out in direction 0, back is 2: place 1 becomes 2 and place 0 becomes 3.
        const int32_t r = (GetObjectPosition(thing) - back) & 3;
        SetObjectPosition(thing, (back + kSide[r]) & 3);
      } else {
        break;
      }
    }
    // Only the first endless chain is recorded. The thing stays on the square the last pass
    // reached.
    if (pass >= kMaxDestinationPasses && infiniteTeleportation[0] == 0) {
      std::snprintf(infiniteTeleportation, sizeof infiniteTeleportation, "Infinite teleportation %d(%d,%d)",
                    static_cast<int>(level), static_cast<int>(x), static_cast<int>(y));
    }
    if (group && (groupDied || !IsMonsterTypeAllowed(thing, level, 0))) {
      // The group dies where it cannot live: its collected drops and its
      // possessions land on the destination square.
      KillInfo k{};
      InitKillInfo(&k, KillCause::kCannotLive, -1);
      if (ai != nullptr) {
        ai->decisionTrace |= 1u << 18;
        ai->current.level = -1;
      }
      // Drops need the destination level to be current, deletion the source level. The group is
      // deleted last because its possessions are still read from its record.
      DropCollectedItems(thing, x, y);
      if (fromX >= 0) ReportMonsterKill(fromX, fromY, &k, sourceLevel);
      DropGroupPossessions(x, y, thing, 2, fromX >= 0 ? sourceLevel : -1, k.words[5] < kNoDrops);
      SetCurrentLevel(sourceLevel);
      if (fromX >= 0) DeleteMonsterGroup(fromX, fromY, ai);
      return 1;
    }
    const int32_t position = party ? 0 : GetObjectPosition(thing);
    d.moveResult.x = static_cast<int16_t>(x);
    d.moveResult.y = static_cast<int16_t>(y);
    d.moveResult.level = static_cast<int16_t>(level);
    d.moveResult.position = static_cast<int16_t>(position);
  }

  bool staying = false;
  if (toX >= 0) {
    // The chain led back to the start. With facing or place unchanged nothing happened and no
    // sensor runs. A missile never leaves here: it is taken off and added again.
    if (level == sourceLevel && x == fromX && y == fromY) {
      if ((party && d.partyFacing == startFacing) || (!party && !missile && GetObjectPosition(thing) == startPosition))
        return 0;
      staying = true;
    } else {
      if (party && d.characterCount > 0) GrowScentTrail(x, y, level);
      SetCurrentLevel(sourceLevel);
    }
  }

  // Departure.
  if (fromX >= 0) {
    if (party) {
      UpdateFloorSensors(fromX, fromY, RNparty, staying, false, ai);
    } else if (!flying) {
      UpdateFloorSensors(fromX, fromY, thing, PartyStandsOn(sourceLevel, fromX, fromY), false, ai);
    } else {
      // Flying things are unlinked without touching the floor sensors.
      RemoveObjectFromCell(thing, fromX, fromY, ai);
    }
  }
  if (toX < 0) return 0;

  // Arrival.
  if (party) {
    SetCurrentLevel(level);
    const RN there = FindMonsterGroup(d.partyX, d.partyY);
    if (there != RNeof) {
      // A group on the party's new square dies at once.
      KillInfo k{};
      InitKillInfo(&k, KillCause::kPartyArrived, -1);
      ReportMonsterKill(d.partyX, d.partyY, &k, -1);
      DropGroupPossessions(d.partyX, d.partyY, there, 1, d.currentLevel, k.words[5] < kNoDrops);
      DeleteMonsterGroup(d.partyX, d.partyY, ai);
    }
    if (level == sourceLevel) {
      UpdateFloorSensors(d.partyX, d.partyY, RNparty, staying, true, ai);
    } else {
      SetCurrentLevel(sourceLevel);
      // The arrival on another level is not finished here: the new level is only noted as pending,
      // and the new square's sensors are not run. d.partyX and d.partyY already hold the new
      // square.
      d.pendingPartyLevel = static_cast<int16_t>(level);
    }
    return 0;
  }
  if (!group) {
    SetCurrentLevel(level);
    if (missile) {
      AddObjectToCell(thing, RNeof, x, y, ai);
    } else {
      UpdateFloorSensors(x, y, thing, PartyStandsOn(level, x, y), true, ai);
    }
    SetCurrentLevel(sourceLevel);
    return kMovePlaced;
  }
  SetCurrentLevel(level);
  const MonsterRecord* m = GetMonsterRecord(thing);
  // Read before any deactivation, which needs this number.
  const int32_t activeNumber = m != nullptr ? m->GroupIndex() : 0;
  if (!PartyStandsOn(level, x, y) && FindMonsterGroup(x, y) == RNeof) {
    int32_t r = teleportResult;
    // Only groups on the party's level have an active entry, so it is given up on leaving that
    // level and made on entering it. Result 1 then clears the timers left at the old square.
    if (wasOnPartyLevel && level != d.partyLevel) {
      DeactivateMonsterGroup(activeNumber);
      r = 1;
    } else if (!wasOnPartyLevel && level == d.partyLevel) {
      ActivateMonsterGroup(thing, x, y);
      r = teleportResult + 1;
    }
    if (flying) {
      AddObjectToCell(thing, RNeof, x, y, ai);
    } else {
      UpdateFloorSensors(x, y, thing, false, true, ai);
    }
    // A group that came from off the map or whose old timers are dropped needs a new timer to go
    // on acting.
    if (r != 0 || fromX < 0) QueueMonsterMoveTimer(x, y);
    SetCurrentLevel(sourceLevel);
    if (fromX < 0) return r;
    if (r == 0) return 0;
    if (r == 1) {
      simulation.DeleteMonsterTimersAt(fromX, fromY);
      return 1;
    }
    // The group keeps its active entry, so its timers are reset instead of just deleted: result 5
    // means entry 3.
    ResetGroupTimers(GetActiveGroup(r - 2), fromX, fromY);
    return r;
  }
  // The square is taken by the party or another group. The thing is already off its old square, so
  // its timers and active entry go too, and from here only the queued arrival refers to it.
  SetCurrentLevel(sourceLevel);
  if (fromX >= 0) simulation.DeleteMonsterTimersAt(fromX, fromY);
  if (wasOnPartyLevel) DeactivateMonsterGroup(activeNumber);
  QueueGroupArrival(thing, x, y, level, audible);
  return 1;
}

// Only the missile check and the departure run for a negative target, and the result is ignored.
void MoveObjectOffMap(RN r, int32_t x, int32_t y) { MoveObject(r, x, y, -1, 0, nullptr, nullptr); }

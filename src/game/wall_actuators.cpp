/*
 * Fires the actuators on one side of a wall square when the party touches it. A first walk over
 * the chain's leading fixtures counts the actuators per side; a second tests each one's condition,
 * moves objects between hand and square, and passes an action to TriggerActuatorTarget. Here skip
 * drops an actuator at once, while notTriggered can still be overturned by action 3. The result, 1
 * when at least one fired, becomes d.tickDue in TouchFrontWall.
 */
#include "game/wall_actuators.h"

#include "common/game_record.h"
#include "display/game_tables_service.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/services.h"
#include "champions/champion_service.h"
#include "game/object_events.h"
#include "game/objects_in_hand.h"
#include "game/sensors.h"

namespace {

constexpr int32_t kNoType = -1;

// The leading fixtures of a square's chain (doors, teleporters, texts, actuators).
bool IsFixture(RN o) {
  const DatabaseNumber db = GetDBNumber(o);
  return db >= DB_DOOR && db <= DB_ACTUATOR;
}

int32_t TypeInHand(RN h) { return h == RNnul || h == RNeof ? kNoType : gameTables.GetObjectType(h); }

bool Cancelled(ObjectEventKind kind, RN object, int32_t x, int32_t y, int32_t p) {
  return IsObjectEventCancelled(MakeObjectEvent(kind, object, d.currentLevel, x, y, p));
}

}  // namespace

RN FindObjectInCell(int32_t x, int32_t y, int32_t position, int32_t objectType) {
  const int32_t limit = ChainStepLimit();
  RN o = FindFirstNonFixture(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (GetObjectPosition(o) == position && gameTables.GetObjectType(o) == objectType) return o;
  }
  return RNnul;
}

void TouchFrontWall() {
  int32_t x = d.partyX;
  int32_t y = d.partyY;
  StepPosition(d.partyFacing, 1, 0, &x, &y);
  if (x < 0 || y < 0 || x >= LevelWidth(d.currentLevel) || y >= LevelHeight(d.currentLevel)) return;
  // The touched side is opposite the facing: facing 3 gives 5 & 3 = 1. A result of 0 clears
  // d.tickDue, whereas the off-level return above leaves it alone.
  d.tickDue = static_cast<int16_t>(OperateWallActuators(x, y, (d.partyFacing + 2) & 3));
}

int32_t OperateWallActuators(int32_t x, int32_t y, int32_t side) {
  RN h = d.objectInHand;
  int32_t result = 0;
  int32_t count[4] = {};
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul && IsFixture(o); ++i, o = NextObject(o))
    if (GetDBNumber(o) == DB_ACTUATOR) ++count[GetObjectPosition(o) & 3];
  bool mirrorUsed = false;
  o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul && IsFixture(o); ++i) {
    // Taken before anything runs, because a type 17 actuator can be unlinked and freed below,
    // after which o has no usable successor.
    const RN next = NextObject(o);
    if (GetDBNumber(o) != DB_ACTUATOR) {
      o = next;
      continue;
    }
    ActuatorRecord* a = GetActuatorRecord(o);
    const int32_t p = GetObjectPosition(o) & 3;
    // From here count[p] is the number of actuators still to come at p. Three on one side see 2, 1
    // and 0, and types 11, 12, 16 and 17 act just at 0, as the last one. It is lowered ahead of
    // the type test so that ignored actuators are counted off too.
    --count[p];
    const int32_t t = a != nullptr ? a->Type() : 0;
    if (t == 0 || (d.leader < 0 && t != 127) || p != side) {
      o = next;
      continue;
    }
    const int32_t v = a->Value();
    int32_t action = a->Action();
    const bool nc = a->NormallyClosed();
    const bool emptyHand = h == RNnul || h == RNeof;
    bool notTriggered = true;
    bool skip = false;
    bool removeAfter = false;
    switch (t) {
      case 1:
        notTriggered = false;
        skip = action == 3;
        break;
      // nc turns the test round: when clear, the actuator fires with something in hand, when set,
      // with an empty hand. Types 3, 4, 11 and 17 do the same with a match between v and the type
      // in hand.
      case 2: notTriggered = nc != emptyHand; break;
      case 3:
      case 4: notTriggered = nc == (v == TypeInHand(h)); break;
      case 11:
      case 17:
        if (count[p] != 0) {
          skip = true;
          break;
        }
        notTriggered = nc == (v == TypeInHand(h));
        // A used one-time keyhole goes, also when it is the square's first
        // object; it sends its message first.
        removeAfter = !notTriggered && t == 17;
        if (!notTriggered && t == 11) RunActuatorSpecial(2, x, y, p);
        break;
      case 12:
        if (count[p] != 0) {
          skip = true;
          break;
        }
        notTriggered = !emptyHand;
        if (!notTriggered) RunActuatorSpecial(2, x, y, p);
        break;
      case 13: {
        // A receptacle for one object of type v at p: it takes the object
        // in hand, or gives its own to an empty hand.
        if (!emptyHand) {
          if (TypeInHand(h) != v || FindObjectInCell(x, y, p, v) != RNnul ||
              Cancelled(OE_PUT_INTO_WALL, h, x, y, p)) {
            skip = true;
            break;
          }
          RemoveObjectFromHand();
          SetObjectPosition(h, p);
          AddObjectToCell(h, RNeof, x, y, nullptr);
          h = RNnul;
        } else {
          const RN o = FindObjectInCell(x, y, p, v);
          if (o == RNnul || Cancelled(OE_TAKEN_FROM_WALL, o, x, y, p)) {
            skip = true;
            break;
          }
          champions.ObjectToCursor(o, true);
          RemoveObjectFromCell(o, x, y, nullptr);
        }
        RunActuatorSpecial(2, x, y, p);
        notTriggered = false;
        // Action 3 becomes the direction the object went: 0 when it was put in, 1 when it was
        // taken out.
        if (action == 3) action = d.objectInHand != RNnul ? 1 : 0;
        break;
      }
      case 16: {
        // An exchanger: the object in hand of type v for the square's first object.
        const RN o = count[p] == 0 ? FindFirstNonFixture(x, y) : RNnul;
        if (o == RNnul || o == RNeof || TypeInHand(h) != v || Cancelled(OE_EXCHANGE_GIVEN, h, x, y, p)) {
          skip = true;
          break;
        }
        RemoveObjectFromHand();
        RemoveObjectFromCell(o, x, y, nullptr);
        SetObjectPosition(h, p);
        AddObjectToCell(h, RNeof, x, y, nullptr);
        {
          ObjectEvent taken = MakeObjectEvent(OE_EXCHANGE_TAKEN, o, d.currentLevel, x, y, p);
          FilterObjectEvent(&taken);  // its answer is not used
        }
        champions.ObjectToCursor(o, true);
        notTriggered = false;
        break;
      }
      case 127:
        // Type 127 also works without a leader, and at most one per touch adds a champion. It ends
        // in skip, so it sends no message and does not raise the result.
        if (!mirrorUsed && !a->Bit(2, 9)) {
          mirrorUsed = true;
          champions.AddChampionFromMirror(v);
        }
        skip = true;
        break;
      default:
        skip = true;
        break;
    }
    if (skip) {
      o = next;
      continue;
    }
    if (action == 3) {
      // Action 3 sends in both cases: 0 while the condition holds, 1 while it does not. Type 13
      // has already replaced its 3 above.
      action = notTriggered ? 1 : 0;
      notTriggered = false;
    }
    if (notTriggered) {
      o = next;
      continue;
    }
    result = 1;
    if (a->Audible()) sound.RequestSound(SoundId::kActuator, Square{d.partyX, d.partyY}, SoundMode::kPartyLevel);
    if (d.EmptyHanded == 0 && !emptyHand && (t == 4 || t == 11 || t == 17)) {
      // The key is used up.
      if (!Cancelled(OE_USED_UP, h, x, y, p)) {
        const RN key = RemoveObjectFromHand();
        if (key != RNnul) FreeRecord(GetRecordAddress(key));
        h = RNnul;
      }
    }
    if (emptyHand && t == 12 && !Cancelled(OE_DISPENSED, RNnul, x, y, p)) {
      const RN made = CreateObjectOfKind(v);
      if (made != RNnul) champions.ObjectToCursor(made, true);
    }
    TriggerActuatorTarget(a, action, x, y, p);
    // The record may go just now, since a still pointed to it while the target was triggered.
    if (removeAfter) {
      RemoveObjectFromCell(o, x, y, nullptr);
      FreeRecord(GetRecordAddress(o));
    }
    o = next;
  }
  // Runs once after the walk, whether or not anything fired; count and next hold for the chain
  // order the walk started with.
  RotateActuatorChain();
  return result;
}

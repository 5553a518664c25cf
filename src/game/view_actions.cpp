/*
 * Resolves one viewport click by testing zones in a fixed order and handing the winner to a throw,
 * drop, pick-up, door button or wall touch. ClickInViewport branches on d.frontCellKind and on
 * whether the hand is full, and mixes two coordinate systems: throw and drop zones use screen y,
 * view rectangles use y less 33. Apart from throws, a local Recorder notes the zone's centre
 * before the action runs; a click that no zone takes is recorded raw at the end.
 */
#include "game/view_actions.h"

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/recording.h"
#include "game/monster_damage.h"
#include "game/moving_things.h"
#include "game/object_events.h"
#include "game/objects_in_hand.h"
#include "game/sensors.h"
#include "game/timer_queue.h"
#include "game/wall_actuators.h"

namespace {

constexpr int32_t kViewportTop = 33;  // screen y of the viewport's first row
constexpr uint16_t kViewportClick = 80;
constexpr int16_t kDoorAhead = 17;
constexpr int16_t kWallAhead = 0;
constexpr int32_t kBonesType = 147;

// What the tap recorded so far.
struct Recorder {
  bool done = false;
  // A rectangle in viewport coordinates: its centre on the screen.
  void Centre(ByteRect r) { CentreOnScreen(r, kViewportTop); }
  // The drop zones are screen rectangles already: their centre as it is, so
  // that the recorded tap falls into the same zone again.
  void CentreOnScreen(ByteRect r, int32_t top = 0) {
    // A rectangle with y1 10 and y2 21 gives 31 / 2 = 15, and with top 33 a recorded y of 48.
    RecordEventValues(static_cast<uint16_t>((r.x1 + r.x2) / 2), static_cast<uint16_t>((r.y1 + r.y2) / 2 + top),
                      kViewportClick);
    done = true;
  }
  void Tap(int16_t x, int16_t y) {
    RecordEventValues(static_cast<uint16_t>(x), static_cast<uint16_t>(y), kViewportClick);
    done = true;
  }
};

bool HandHolds() { return d.objectInHand != RNnul; }

void FrontSquare(int32_t* x, int32_t* y) {
  *x = d.partyX;
  *y = d.partyY;
  StepPosition(d.partyFacing, 1, 0, x, y);
}

bool IsItem(RN r) {
  if (!IsValidRN(r)) return false;
  const DatabaseNumber db = GetDBNumber(r);
  return db >= DB_WEAPON && db <= DB_MISC;
}

// The first drop zone of 0 .. last that holds the tap, -1 when none.
int32_t DropZoneAt(int32_t last, int32_t x, int32_t y) {
  for (int32_t i = 0; i <= last; ++i)
    if (IsPointInRect(d.clickZoneData.dropZones[i], x, y)) return i;
  return -1;
}

// Waterskins and flasks are filled, an empty potion flask becomes water.
void RefillAtFountain() {
  const RN h = d.objectInHand;
  const int32_t type = GetDisplayedObjectType(h);
  // The weight is read before the object changes, so that the leader's load takes just the
  // difference: 3 before and 12 after adds 9. Other objects leave by the return with neither icons
  // nor load touched.
  const int32_t before = GetObjectWeight(h);
  if ((type == 8 || type == 9) && GetDBNumber(h) == DB_MISC) {
    GetMiscRecord(h)->SetCharges(3);
  } else if (type == 195 && GetDBNumber(h) == DB_POTION) {
    GetPotionRecord(h)->SetType(15);
  } else {
    return;
  }
  champions.RefreshChangedIcons();
  if (d.leader >= 0 && d.leader < d.characterCount) {
    Character& ch = d.characters[d.leader];
    ch.load = static_cast<uint16_t>(ch.load + GetObjectWeight(h) - before);
  }
}

// Bones put on the altar whose champion is dead start the rebirth.
bool BonesOfADeadChampion(RN bones) {
  // The charges have two uses. Bones with an owner need the value 2 and a champion found by id;
  // without an owner it is an index, so 1 tests d.characters[1].
  const int32_t marker = GetMiscRecord(bones)->Charges();
  int32_t id = 0;
  if (GetObjectOwner(bones, &id)) {
    Character ch{};
    return champions.GetCharacterById(&ch, id) && ch.health == 0 && marker == 2;
  }
  return marker < d.characterCount && d.characters[marker].health == 0;
}

bool IsWallAhead(int32_t x, int32_t y) {
  const CellFlags f = GetCellFlags(x, y);
  const int32_t room = RoomTypeOf(f);
  return room == 0 || (room == 6 && (f & 0x05) == 0);
}

}  // namespace

int32_t IsPointInRect(ByteRect rect, int32_t x, int32_t y) {
  return rect.x1 <= x && x <= rect.x2 && rect.y1 <= y && y <= rect.y2 ? 1 : 0;
}

int32_t ThrowByClickZone(int32_t x, int32_t y) {
  if (y < 47 || y > 102) return 0;
  // A door ahead narrows the throwing span from 32-191 to 64-163. The throw gets the zone's right
  // edge and y 47 instead of the tap, a point in the same zone: a tap at x 40 becomes 63.
  const bool door = d.frontCellKind == kDoorAhead;
  int32_t side, edge;
  if (x >= 32 && x <= 63 && !door) {
    side = 0, edge = 63;
  } else if (x >= 64 && x <= 111) {
    side = 0, edge = 111;
  } else if (x >= 112 && x <= 163) {
    side = 1, edge = 163;
  } else if (x >= 164 && x <= 191 && !door) {
    side = 1, edge = 191;
  } else {
    return 0;
  }
  return ThrowObjectInHand(side, true, edge, 47, kViewportClick);
}

void ClickInViewport(int16_t x, int16_t y) {
  Recorder record;
  const int32_t vy = y - kViewportTop;
  int32_t fx, fy;
  FrontSquare(&fx, &fy);
  if (d.frontCellKind == kDoorAhead) {
    if (d.leader < 0) {
      record.Tap(x, y);
      return;
    }
    if (HandHolds()) {
      if (ThrowByClickZone(x, y) != 0) return;
    } else {
      const DoorRecord* door = GetDoorRecordAtCell(fx, fy);
      if (door != nullptr && door->HasButton() && IsPointInRect(d.frontDecorationRect, x, vy)) {
        record.Centre(d.frontDecorationRect);
        d.tickDue = 1;
        sound.RequestSound(SoundId::kActuator, Square{d.partyX, d.partyY}, SoundMode::kPartyLevel);
        QueueCellTimer(TT_DOOR_MESSAGE, fx, fy, 0, MSG_TOGGLE, d.gameTime + 1);
        return;
      }
    }
  }
  if (HandHolds()) {
    if (d.frontCellKind == kWallAhead) {
      // With a wall ahead just zones 0 and 1, on the party's own square, are tried; otherwise a
      // throw comes first, then zones 0 to 3. The zone number doubles as the floor cell.
      const int32_t zone = DropZoneAt(1, x, y);
      if (zone >= 0) {
        record.CentreOnScreen(d.clickZoneData.dropZones[zone]);
        DropObjectInHand(zone);
        return;
      }
      if (IsPointInRect(d.frontDecorationRect, x, vy)) {
        record.Centre(d.frontDecorationRect);
        if (d.facingAlcove != 0) {
          DropObjectInHand(4);
          return;
        }
        // The refill comes before the touch, so the wall's actuators test the object as the
        // fountain left it.
        if (d.facingFountain != 0) RefillAtFountain();
        TouchFrontWall();
        return;
      }
    } else {
      if (ThrowByClickZone(x, y) != 0) return;
      const int32_t zone = DropZoneAt(3, x, y);
      if (zone >= 0) {
        record.CentreOnScreen(d.clickZoneData.dropZones[zone]);
        DropObjectInHand(zone);
        return;
      }
    }
  } else {
    const ByteRect* rects[6] = {&d.viewObjectRects[0], &d.viewObjectRects[1], &d.viewObjectRects[2],
                                &d.viewObjectRects[3], &d.viewObjectRects[4], &d.frontDecorationRect};
    for (int32_t i = 0; i < 6; ++i) {
      if (IsPointInRect(*rects[i], x, vy) == 0) continue;
      const ByteRect r = *rects[i];
      const int32_t cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
      bool centreEarlier = false;
      // Where rectangles overlap, this one's centre may lie in one tested earlier, and a replayed
      // click there would choose that one. If rectangle 0 spans x 10-50 and rectangle 2 spans
      // 30-60 on the same rows, centre 45 hits rectangle 0, so the raw tap is recorded.
      for (int32_t j = 0; j < i; ++j) centreEarlier = centreEarlier || IsPointInRect(*rects[j], cx, cy) != 0;
      if (centreEarlier)
        record.Tap(x, y);
      else
        record.Centre(r);
      if (i < 5)
        PickUpFromFloor(i);
      else if (d.facingAlcove == 0)
        TouchFrontWall();
      return;
    }
    if (d.facingAlcove == 0 && d.frontCellKind == kWallAhead && IsWallAhead(fx, fy) && x >= 33 && x <= 189 &&
        y >= 44 && y <= 150)
      sound.RequestSound(SoundId::kObjectFall, Square{d.partyX, d.partyY}, SoundMode::kAnyLevel);
  }
  if (!record.done) record.Tap(x, y);
}

void PickUpFromFloor(int32_t cell) {
  if (d.leader < 0 || cell < 0 || cell > 4) return;
  int32_t x = d.partyX, y = d.partyY;
  if (cell > 1) {
    FrontSquare(&x, &y);
    // A group member standing in the cell blocks the pick-up unless the group levitates. Adding
    // the facing turns a view cell into a map position: cell 2 with facing 3 gives 5 & 3 = 1.
    const RN group = FindMonsterGroup(x, y);
    if (group != RNnul && group != RNeof && !IsMonsterLevitating(group) &&
        GetMemberAtPosition(group, (cell + d.partyFacing) & 3) != 0)
      return;
  }
  const RN r = d.viewObjectRNs[cell];
  if (IsItem(r)) {
    if (IsObjectEventCancelled(MakeObjectEvent(OE_PICKED_UP, r, d.currentLevel, x, y, cell))) return;
    MoveObject(r, x, y, -1, 0, nullptr, nullptr);
    champions.ObjectToCursor(r, true);
  }
  d.tickDue = 1;
}

void DropObjectInHand(int32_t cell) {
  if (d.leader < 0 || cell < 0 || cell > 4 || !HandHolds()) return;
  const bool intoWall = cell == 4;
  // Into the wall uses the position of cell 2, the side turned to the party: facing 1 gives 3, the
  // same side that TouchFrontWall operates.
  if (intoWall) cell = 2;
  int32_t x = d.partyX, y = d.partyY;
  if (cell > 1) FrontSquare(&x, &y);
  const int32_t p = (d.partyFacing + cell) & 3;
  // Asked while the object is still in the hand, so a refusal leaves hand and square as they were.
  if (IsObjectEventCancelled(MakeObjectEvent(OE_PUT_DOWN, d.objectInHand, d.currentLevel, x, y, p))) return;
  const RN r = RemoveObjectFromHand();
  SetObjectPosition(r, p);
  MoveObject(r, -1, 0, x, y, nullptr, nullptr);
  if (intoWall && d.facingRebirthAltar != 0 && GetDisplayedObjectType(r) == kBonesType && GetDBNumber(r) == DB_MISC &&
      BonesOfADeadChampion(r)) {
    // The timer is due at the current game time and carries the bones as its parameter. Position p
    // sits above the two low bits of the priority, so p 3 gives 14.
    TimerRecord t{};
    InitTimerRecord(&t);
    SetTimerTimeAndLevel(&t, d.gameTime, static_cast<uint8_t>(d.partyLevel));
    t.type = TT_REBIRTH;
    t.priority = static_cast<uint8_t>(p * 4 + 2);
    t.x = static_cast<uint8_t>(x);
    t.y = static_cast<uint8_t>(y);
    SetTimerParam(&t, r);
    AddTimer(&timerQueue, t);
  }
  d.tickDue = 1;
}

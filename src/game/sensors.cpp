/*
 * Decides which actuators of a square react when an object, a monster group or the party arrives
 * or leaves, and sends their messages on as timers. UpdateFloorSensors takes the mover out of the
 * square's chain or puts it in, surveys what else lies there, and hands the actuators one by one
 * to TriggerFloorActuator. One that reacts goes through TriggerActuatorTarget, which queues a
 * timer for the target square or runs a local effect. A rotation is only noted in the chainRotate
 * fields of d; RotateActuatorChain carries it out after the walk, so the chain keeps its order
 * while it is being read.
 */
#include "game/sensors.h"

#include <cstdio>

#include "champions/champion_service.h"
#include "common/champion_fields.h"
#include "common/game_record.h"
#include "display/dungeon_text.h"
#include "display/game_tables_service.h"
#include "display/message_area.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "dungeon/records.h"
#include "frame/messages.h"
#include "frame/playback.h"
#include "frame/services.h"
#include "frame/trace.h"
#include "game/party_moves.h"
#include "game/simulation_state.h"
#include "game/timer_queue.h"

namespace {

constexpr int32_t kChestType = 144;

int32_t ObjectTypeOf(RN r) { return r == RNparty ? 255 : gameTables.GetObjectType(r); }

// Whether a chest or any object in it, or the object itself, has the type.
bool HasType(RN r, int32_t type) {
  if (r == RNnul || r == RNeof) return false;
  const int32_t t = gameTables.GetObjectType(r);
  if (t == type) return true;
  // Only a chest is opened, and only one level deep: a chest inside it is compared by its own type
  // but its contents are not searched.
  if (t != kChestType) return false;
  const ChestRecord* chest = GetChestRecord(r);
  if (chest == nullptr) return false;
  const int32_t limit = ChainStepLimit();
  RN o = chest->Contents();
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o))
    if (gameTables.GetObjectType(o) == type) return true;
  return false;
}

// What else lies on the square (the mover is not in its chain now).
struct Survey {
  bool anyOther = false;
  // Set by the floor rules only; a survey of a wall side leaves it false.
  bool group = false;
  // This and otherType compare with the mover's type, not with the value an actuator asks for.
  bool sameType = false;
  bool otherType = false;
};

// The texts of the floor are shown to a party that steps onto it.
Survey SurveySquare(int32_t x, int32_t y, RN mover, int32_t side, bool showTexts) {
  Survey s;
  const int32_t moverType = ObjectTypeOf(mover);
  // The step limit ends the walk even if the links of a chain run in a circle.
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    const DatabaseNumber db = GetDBNumber(o);
    bool counts = false;
    if (side < 0 && db == DB_TEXT && showTexts) {
      // A hidden text decodes to nothing and is not shown; one whose escape
      // fails is not shown either.
      const TextRecord* t = GetTextRecord(o);
      char text[kPrintedTextSize];
      if (t != nullptr && t->Visible() && DecodeText(text, t, TEXT_MESSAGE, sizeof text) != -1)
        QueuePrintline(kPrintedTextColour, text);
      continue;
    }
    // A negative side means a floor, where position does not matter and a monster group is flagged
    // apart from the objects. On a wall only what lies at the mover's own side counts.
    if (side < 0) {
      if (db == DB_MONSTER) s.group = true;
      counts = db >= DB_WEAPON && db <= DB_SPARE13;
    } else {
      counts = db > DB_MONSTER && db != DB_NONE && GetObjectPosition(o) == side;
    }
    if (!counts) continue;
    s.anyOther = true;
    if (gameTables.GetObjectType(o) == moverType) {
      s.sameType = true;
    } else {
      s.otherType = true;
    }
  }
  return s;
}

// Works in two stages: the actuator's type decides whether it reacts, and may replace `on` with a
// condition of its own; then the action and the normally-closed flag decide whether a message goes
// out.
void TriggerFloorActuator(RN actuator, ActuatorRecord* a, int32_t x, int32_t y, bool on, bool staying, RN mover,
                          int32_t side, const Survey& s, DatabaseNumber moverDb) {
  if (IsTimerTraceOn()) {
    WriteTraceF("Object %04x stepped %s pressure pad %04x ", mover, on ? "On" : "Off", actuator);
    WriteTraceF("%02x(%02x,%02x)\n", d.currentLevel, x, y);
  }
  const int32_t v = a->Value();
  const bool party = mover == RNparty;
  bool reacts = false;
  if (side < 0) {
    switch (a->Type()) {
      case 1:
        // With nothing else on the square, only the first arrival and the last departure change
        // the pad. Type 2 below ignores lying objects and looks only for another group.
        reacts = (party || (moverDb >= DB_MONSTER && moverDb <= DB_SPARE13)) && !staying && !s.anyOther && !s.group;
        break;
      case 2:
        reacts = (party || moverDb == DB_MONSTER) && !staying && !s.group;
        break;
      case 3:
        if (party && d.characterCount > 0) {
          // Value 0 accepts any facing but not a party that stays. Values 1 to 4 name a facing
          // plus one and react even to a turn in place: with value 2, arriving with partyFacing 1
          // keeps `on` true, while any other facing turns it false.
          if (v == 0) {
            reacts = !staying;
          } else if (v <= 4) {
            reacts = true;
            on = on && d.partyFacing + 1 == v;
          }
        }
        break;
      case 4:
        reacts = !party && moverDb != DB_MONSTER && ObjectTypeOf(mover) == v && !s.sameType;
        break;
      case 7:
        reacts = moverDb == DB_MONSTER && !s.group;
        break;
      case 8:
        if (party) {
          reacts = true;
          // Possession replaces the direction of the step, so leaving while carrying the object
          // still counts as on.
          on = PartyHasObjectType(v);
        }
        break;
      case 9:
        if (party && on && !staying) {
          reacts = true;
          on = v <= 20;
        }
        break;
      default:
        break;
    }
  } else {
    // A wall actuator answers only to a mover at its own side.
    if (GetObjectPosition(actuator) != side) return;
    switch (a->Type()) {
      case 1: reacts = !s.anyOther; break;
      case 2: reacts = ObjectTypeOf(mover) == v && !s.sameType; break;
      case 3: reacts = ObjectTypeOf(mover) != v && !s.otherType; break;
      default: break;
    }
  }
  if (!reacts) return;
  int32_t action = a->Action();
  if (action == 3) {
    // Action 3 sends a message both ways: for a pad not normally closed, on gives 0 and off gives
    // 1, and a normally closed pad swaps them. Any other action goes out in one direction only, on
    // for a plain pad and off for a normally closed one.
    action = on == a->NormallyClosed() ? 1 : 0;
  } else if (on == a->NormallyClosed()) {
    return;
  }
  if (a->Audible()) sound.RequestSound(SoundId::kActuator, Square{static_cast<int16_t>(x), static_cast<int16_t>(y)}, SoundMode::kPartyLevel);
  // Position -1 marks a floor pad: a local effect then gives experience to the whole party, or
  // rotates actuators at any position.
  TriggerActuatorTarget(a, action, x, y, -1);
}

}  // namespace

bool IllegalTargetWarned() { return illegalTargetWarned; }

void UpdateFloorSensors(int32_t x, int32_t y, RN mover, bool staying, bool on, MonsterAIState* ai) {
  const bool party = mover == RNparty;
  // Leaving happens before the survey and joining after it, so the mover is not counted among the
  // others in either direction. The party is never put into the chain.
  if (!on && !party) RemoveObjectFromCell(mover, x, y, ai);
  const bool wall = GetCellFlags(x, y) < 32;
  // This choice selects the rules for both the survey and the triggers: -1 for a floor, otherwise
  // the mover's position, with the party taken as side 0.
  const int32_t side = wall ? (party ? 0 : GetObjectPosition(mover)) : -1;
  const Survey s = SurveySquare(x, y, mover, side, party && on && !staying);
  if (on && !party) AddObjectToCell(mover, RNeof, x, y, ai);
  const DatabaseNumber moverDb = party ? DB_NONE : GetDBNumber(mover);
  const int32_t limit = ChainStepLimit();
  // The first object is read again here because removing or adding the mover may have changed it.
  RN o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (GetDBNumber(o) != DB_ACTUATOR) continue;
    ActuatorRecord* a = GetActuatorRecord(o);
    if (a != nullptr) TriggerFloorActuator(o, a, x, y, on, staying, mover, side, s, moverDb);
  }
  // Must stay after the loop: rotating relinks the very records that NextObject follows.
  RotateActuatorChain();
}

// A turn in place leaves and arrives on the same square: the party stays, so
// plain pads do not fire again while pads that watch the facing do.
void UpdatePartyFloorSensors(bool arriving) {
  UpdateFloorSensors(d.partyX, d.partyY, RNparty, true, arriving, nullptr);
}

void TriggerActuatorTarget(ActuatorRecord* a, int32_t action, int32_t x, int32_t y, int32_t position) {
  // Type 0 matches no case in TriggerFloorActuator, so the actuator stays silent from now on. It
  // is spent even when the target below turns out to be illegal.
  if (a->OnceOnly()) a->SetType(0);
  if (a->LocalEffect()) {
    RunActuatorSpecial(a->Word(3) >> 4, x, y, position);
    return;
  }
  const int32_t tx = a->TargetX();
  const int32_t ty = a->TargetY();
  // A target outside the level takes no message: the warning, nothing queued.
  if (tx >= LevelWidth(d.currentLevel) || ty >= LevelHeight(d.currentLevel)) {
    WarnIllegalActuatorTarget(x, y, tx, ty);
    return;
  }
  const CellFlags f = GetCellFlags(tx, ty);
  const int32_t room = RoomTypeOf(f);
  // A room type whose entry is 0 takes no messages and is treated like a target outside the level.
  const int32_t type = static_cast<int8_t>(d.tablesItem562.roomTypeTimerTypes[room]);
  if (type == 0) {
    WarnIllegalActuatorTarget(x, y, tx, ty);
    return;
  }
  // Only these two room types receive a position; for the rest the timer carries 0.
  const int32_t at = room == ROOM_STONE || room == ROOM_FALSEWALL ? a->TargetPosition() : 0;
  QueueCellTimer(type, tx, ty, at, action, d.gameTime + a->Delay());
}

void WarnIllegalActuatorTarget(int32_t sourceX, int32_t sourceY, int32_t targetX, int32_t targetY) {
  if (illegalTargetWarned) return;
  // Set before the playback check, so a playback uses up the one warning without showing it.
  illegalTargetWarned = true;
  if (IsPlaybackActive()) return;
  char text[200];
  std::snprintf(text, sizeof text,
                "Illegal Actuator Target.\nSource = %d(%02d,%02d)\nDestination = (%02d,%02d)No great harm but the "
                "designer\nprobably meant something else.",
                static_cast<int>(d.currentLevel), static_cast<int>(sourceX), static_cast<int>(sourceY),
                static_cast<int>(targetX), static_cast<int>(targetY));
  ShowMessageBox(text, "Warning", MBF_OK);
}

bool PartyHasObjectType(int32_t objectType) {
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c) {
    const Character& ch = d.characters[c];
    // Possessions of a dead champion do not count, but the object in hand is checked whoever is
    // alive.
    if (ch.health == 0) continue;
    for (int32_t slot = 0; slot < kPossessionCount; ++slot)
      if (HasType(GetPossession(ch, slot), objectType)) return true;
  }
  return HasType(d.objectInHand, objectType);
}

void RotateActuatorChain() {
  if (d.chainRotateKind == -1) return;
  const int32_t kind = d.chainRotateKind;
  const int32_t x = d.chainRotateX;
  const int32_t y = d.chainRotateY;
  const int32_t position = d.chainRotatePosition;
  // Cleared before any return below, so a request is used once even when there is nothing to
  // rotate.
  d.chainRotateKind = -1;
  if (kind != 1 && kind != 2) return;  // any other kind is only cleared
  auto matches = [position](RN o) {
    return GetDBNumber(o) == DB_ACTUATOR && (position == -1 || GetObjectPosition(o) == position);
  };
  const int32_t limit = ChainStepLimit();
  RN first = RNeof;
  RN second = RNeof;
  RN o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (!matches(o)) continue;
    if (first == RNeof) {
      first = o;
    } else {
      second = o;
      break;
    }
  }
  if (second == RNeof) return;
  // L: the last matching actuator of the unbroken run of actuators from B.
  RN last = second;
  // The run ends at the first object that is not an actuator. With matching A, B, C the order
  // becomes B, C, A; with A, B, a weapon, C it becomes B, A, the weapon, C.
  o = second;
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul && GetDBNumber(o) == DB_ACTUATOR; ++i, o = NextObject(o))
    if (matches(o)) last = o;
  RemoveObjectFromCell(first, x, y, nullptr);
  uint8_t* lastRecord = GetRecordAddress(last);
  uint8_t* firstRecord = GetRecordAddress(first);
  if (lastRecord == nullptr || firstRecord == nullptr) return;
  // The link is the start of the record. The last one's old link must be copied to the first
  // before it is overwritten, or the rest of the chain would be lost.
  StoreRN(firstRecord, CopyRN(lastRecord));
  StoreRN(lastRecord, first);
}

void QueueCellTimer(int32_t type, int32_t x, int32_t y, int32_t position, int32_t action, uint32_t time) {
  QueueCellTimerOnLevel(d.currentLevel, type, x, y, position, action, time);
}

void QueueCellTimerOnLevel(int32_t level, int32_t type, int32_t x, int32_t y, int32_t position, int32_t action,
                           uint32_t time) {
  TimerRecord t{};
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, time, static_cast<uint8_t>(level));
  t.type = static_cast<uint8_t>(type);
  t.priority = 0;
  t.x = static_cast<uint8_t>(x);
  t.y = static_cast<uint8_t>(y);
  t.position = static_cast<uint8_t>(position);
  t.action = static_cast<uint8_t>(action);
  AddTimer(&timerQueue, t);
}

void RunActuatorSpecial(int32_t kind, int32_t x, int32_t y, int32_t position) {
  if (kind == 10) {
    // A floor pad's -1 shares the 300 among the party; any other position gives it all to the
    // leader.
    AwardPartyExperience(8, 300, position != -1);
    return;
  }
  // There is room for one request: a later one replaces an earlier one that has not been carried
  // out.
  d.chainRotateKind = static_cast<int16_t>(kind);
  d.chainRotateX = static_cast<int16_t>(x);
  d.chainRotateY = static_cast<int16_t>(y);
  d.chainRotatePosition = static_cast<int16_t>(position);
}

void AwardPartyExperience(int32_t skill, int32_t amount, bool leaderOnly) {
  if (leaderOnly) {
    if (d.leader >= 0 && d.leader < d.characterCount) champions.AdjustSkills(d.leader, skill, amount, 7);
    return;
  }
  // With no champions nothing is given; a dead one's share is not passed on.
  if (d.characterCount <= 0) return;
  // The dead count in the division: 300 among four champions is 75 each, even if only two live to
  // receive it. The remainder is dropped.
  const int32_t share = amount / d.characterCount;
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c)
    if (d.characters[c].health != 0) champions.AdjustSkills(c, skill, share, 8);
}

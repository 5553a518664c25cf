/*
 * Timer handlers that change a square's flag byte in place on d.currentLevel. A door message
 * becomes a TT_DOOR_STEP timer, and StepDoor moves the door one state at a time, queueing a copy
 * of its timer until the end state is reached. A false wall that cannot close yet waits by the
 * same requeueing. Setting the pit flag leads to RetriggerCell, which moves the square's contents
 * in place and brings the timers of missiles and clouds into line with where they end up.
 */
#include "game/cell_timers.h"

#include <cstring>

#include "common/game_record.h"
#include "dsa/script_service.h"
#include "dungeon/script_data.h"
#include "game/actuator_messages.h"
#include "display/sound_service.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "frame/services.h"
#include "frame/trace.h"
#include "game/moving_things.h"
#include "game/party_helpers.h"
#include "game/party_moves.h"
#include "game/simulation_service.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"

namespace {

enum MessageAction : int32_t { MA_SET = 0, MA_CLEAR = 1, MA_TOGGLE = 2 };
// StepDoor passes through states 1 to 3 one at a time; a bashed door takes no more messages or
// steps.
constexpr int32_t kDoorOpen = 0;
constexpr int32_t kDoorClosed = 4;
constexpr int32_t kDoorBashed = 5;

void Requeue(const TimerRecord& r, uint32_t time) {
  TimerRecord t = r;
  SetTimerTimeAndLevel(&t, time, TimerLevel(r));
  AddTimer(&timerQueue, t);
}

uint8_t* Cell(const TimerRecord& r) { return GetCellAddress(d.currentLevel, r.x, r.y); }

bool PartyOn(int32_t x, int32_t y) { return d.currentLevel == d.partyLevel && d.partyX == x && d.partyY == y; }

void TraceCellValue(const TimerRecord& r, const char* what) {
  if (IsTimerTraceOn()) WriteTraceF("%02x(%02x,%02x) %s\n", d.currentLevel, r.x, r.y, what);
}

void SetDoorState(uint8_t* cell, int32_t state) {
  *cell = static_cast<uint8_t>((*cell & ~CF_DOOR_STATE) | (state & CF_DOOR_STATE));
}

}  // namespace

// A toggle closes only a fully open door; from any other unbashed state, 2 for example, it opens.
// Nothing is queued for a door already where the message would send it.
bool SendDoorMessage(const TimerRecord& r, uint16_t) {
  uint8_t* cell = Cell(r);
  if (cell == nullptr) return false;
  const int32_t state = *cell & CF_DOOR_STATE;
  if (state == kDoorBashed) return false;
  int32_t action = r.action;
  if (action == MA_TOGGLE) action = state == kDoorOpen ? MA_CLEAR : MA_SET;
  if ((action == MA_CLEAR && state == kDoorClosed) || (action == MA_SET && state == kDoorOpen)) return false;
  // The copy keeps the message's time, so the first step is due at that same time.
  TimerRecord t = r;
  t.type = TT_DOOR_STEP;
  t.action = static_cast<uint8_t>(action);
  AddTimer(&timerQueue, t);
  return false;
}

bool StepDoor(const TimerRecord& r, uint16_t) {
  uint8_t* cell = Cell(r);
  if (cell == nullptr) return false;
  int32_t state = *cell & CF_DOOR_STATE;
  if (state == kDoorBashed) return false;
  uint32_t time = TimerTime(r) + 1;
  const bool closing = r.action != MA_SET;
  if (closing) {
    // The first step, from 0 to 1, happens even over the party. From 1 on, a door that meets
    // characters springs fully open and hurts them, then tries again two ticks later: a timer at
    // 100 repeats at 102 instead of 101.
    if (PartyOn(r.x, r.y) && state != kDoorOpen) {
      if (d.characterCount > 0) {
        SetDoorState(cell, kDoorOpen);
        if (DamageAllCharacters(5, WoundMask::kHead, DamageKind::kHalfArmour) > 0)
          sound.RequestSound(SoundId::kPartyBump, Square{r.x, r.y}, SoundMode::kPartyLevel);
      }
      Requeue(r, time + 1);
      return false;
    }
    const RN group = FindMonsterGroup(r.x, r.y);
    if (group != RNeof && !IsMonsterNonMaterial(group)) {
      const DoorRecord* door = GetDoorRecordAtCell(r.x, r.y);
      // An upward-opening door meets a monster once its state reaches the monster's height, other
      // doors at state 1. For height 2 it gets to 2, strikes, falls back to 1 and tries again.
      const int32_t height = door != nullptr && door->OpensUpwards() ? GetMonsterVerticalSize(group) : 1;
      if (state >= height) {
        if (simulation.DamageAllMembers(group, r.x, r.y, 5, true, false, nullptr) != 2)
          simulation.MonsterAI(r.x, r.y, -3, 0);
        SetDoorState(cell, state > 0 ? state - 1 : 0);
        sound.RequestSound(SoundId::kObjectFall, Square{r.x, r.y}, SoundMode::kPartyLevel);
        Requeue(r, time + 1);
        return false;
      }
    }
  }
  // A step that finds the door already at its end queues nothing more, which ends the sequence.
  if ((!closing && state == kDoorOpen) || (closing && state == kDoorClosed)) return false;
  state += closing ? 1 : -1;
  SetDoorState(cell, state);
  sound.RequestSound(SoundId::kDoorStep, Square{r.x, r.y}, SoundMode::kPartyLevel);
  if (state != (closing ? kDoorClosed : kDoorOpen)) Requeue(r, time);
  return false;
}

bool BreakDoorNow(const TimerRecord& r, uint16_t) {
  uint8_t* cell = Cell(r);
  if (cell != nullptr) SetDoorState(cell, kDoorBashed);
  return false;
}

// The actuators react before the flag is changed, and again when a waiting timer comes back. A
// requeued toggle is resolved afresh from the flag as it is then.
bool SetCellFlag4(const TimerRecord& r, uint16_t) {
  uint8_t* cell = Cell(r);
  if (cell == nullptr) return false;
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(r.x, r.y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (GetDBNumber(o) != DB_ACTUATOR) continue;
    const ActuatorRecord* a = GetActuatorRecord(o);
    if (a == nullptr) continue;
    if (a->Type() == 127 && GetObjectPosition(o) == r.position) {
      UpdatePortraitState(GetActuatorRecord(o), r);
    } else if (a->Type() == 47) {
      DSALocalVariables locals;
      std::memset(&locals, 0, sizeof locals);
      scripts.RunDSA(o, &r, d.currentLevel, r.x, r.y, GetObjectPosition(o), 0, &locals);
    }
  }
  int32_t action = r.action;
  if (action == MA_TOGGLE) action = (*cell & CF_FALSEWALL_INVISIBLE) ? MA_CLEAR : MA_SET;
  if (action == MA_SET) {
    *cell = static_cast<uint8_t>(*cell | CF_FALSEWALL_INVISIBLE);
    TraceCellValue(r, "Set 0x04");
  } else if (action == MA_CLEAR) {
    const RN group = FindMonsterGroup(r.x, r.y);
    // The wall waits for the party or a non-material group to leave, trying again one tick later;
    // a material group does not hold it back.
    if (PartyOn(r.x, r.y) || (group != RNeof && IsMonsterNonMaterial(group))) {
      Requeue(r, TimerTime(r) + 1);
      return false;
    }
    *cell = static_cast<uint8_t>(*cell & ~CF_FALSEWALL_INVISIBLE);
    TraceCellValue(r, "Clear 0x04");
  }
  return false;
}

namespace {
bool SetFlag8(const TimerRecord& r, bool always) {
  uint8_t* cell = Cell(r);
  if (cell == nullptr) return false;
  const bool wasSet = (*cell & CF_PIT_OPEN) != 0;
  int32_t action = r.action;
  if (action == MA_TOGGLE) action = wasSet ? MA_CLEAR : MA_SET;
  if (action == MA_CLEAR) {
    *cell = static_cast<uint8_t>(*cell & ~CF_PIT_OPEN);
  } else if (action == MA_SET) {
    *cell = static_cast<uint8_t>(*cell | CF_PIT_OPEN);
    // The bit is already set here, so the things moved in place meet the new state. Clearing moves
    // nothing.
    if (always || !wasSet) RetriggerCell(r.x, r.y);
  }
  return false;
}
}  // namespace

bool SetCellFlag8(const TimerRecord& r, uint16_t) { return SetFlag8(r, true); }
bool SetCellFlag8Once(const TimerRecord& r, uint16_t) { return SetFlag8(r, false); }

void RetriggerCell(int32_t x, int32_t y) {
  if (PartyOn(x, y)) MoveObject(RNparty, x, y, x, y, nullptr, nullptr);
  const RN group = FindMonsterGroup(x, y);
  if (group != RNeof) MoveObject(group, x, y, x, y, nullptr, nullptr);
  const RN first = FindFirstNonFixture(x, y);
  const int32_t limit = ChainStepLimit();
  // The second pass is held to this count because a move may link a thing back into the same
  // chain, where it would be met again.
  int32_t count = 0;
  RN o = first;
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o))
    if (GetDBNumber(o) > DB_MONSTER && GetDBNumber(o) != DB_NONE) ++count;
  o = first;
  for (int32_t i = 0; i < count && o != RNeof && o != RNnul; ++i) {
    // Read before the move, which may relink o.
    const RN next = NextObject(o);
    const DatabaseNumber db = GetDBNumber(o);
    if (db > DB_MONSTER && db != DB_NONE) {
      MoveObject(o, x, y, x, y, nullptr, nullptr);
      if (db == DB_MISSILE) {
        MissileRecord* m = GetMissileRecord(o);
        const int32_t index = m != nullptr ? m->TimerIndex() : -1;
        if (index >= 0 && index < timerQueue.capacity && timerQueue.timers != nullptr) {
          TimerRecord& t = timerQueue.timers[index];
          // x fills bits 0-4, y bits 5-9 and direction bits 10-11, and the top four bits stay: x
          // 3, y 2 and direction 1 give 3 + 64 + 1024 = 1091.
          const uint16_t param = static_cast<uint16_t>((TimerParam(t) & 0xF000) | (d.moveResult.x & 31) |
                                                       (d.moveResult.y & 31) << 5 |
                                                       (d.moveResult.direction & 3) << 10);
          SetTimerParam(&t, param);
          SetTimerWord6(&t, o);
          SetTimerTimeAndLevel(&t, TimerTime(t), static_cast<uint8_t>(d.moveResult.level));
        }
        SetObjectPosition(o, d.moveResult.position);
      } else if (db == DB_CLOUD) {
        // No timer index is taken from a cloud, so the queue is searched for timers that name it;
        // they keep their time but follow it to the resulting square and level.
        BeginTimerSearch(&timerQueue);
        TimerSearchCursor c;
        while (NextTimerSearch(&timerQueue, &c)) {
          TimerRecord& t = timerQueue.timers[SearchedTimerIndex(&timerQueue, c)];
          if ((t.type == TT_CLOUD || t.type == TT_REMOVE_CAGE) && TimerParam(t) == o) {
            t.x = static_cast<uint8_t>(d.moveResult.x);
            t.y = static_cast<uint8_t>(d.moveResult.y);
            SetTimerTimeAndLevel(&t, TimerTime(t), static_cast<uint8_t>(d.moveResult.level));
          }
        }
        EndTimerSearch(&timerQueue);
        SetObjectPosition(o, d.moveResult.position);
      }
    }
    o = next;
  }
}

void RegisterCellTimers() {
  RegisterTimerHandler(TT_DOOR_STEP, StepDoor);
  RegisterTimerHandler(TT_DOOR_BREAK, BreakDoorNow);
  RegisterTimerHandler(TT_DOOR_MESSAGE, SendDoorMessage);
  RegisterTimerHandler(TT_CELLFLAG_04, SetCellFlag4);
  RegisterTimerHandler(TT_CELLFLAG_08, SetCellFlag8);
  RegisterTimerHandler(TT_CELLFLAG_08_NEW, SetCellFlag8Once);
}

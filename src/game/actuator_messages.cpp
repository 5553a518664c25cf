/*
 * Timer handlers that walk one square's object chain and let its texts and actuators react to the
 * timer's action, chosen by actuator type. Counters and bit-set actuators keep their state in
 * their own value and send on through TriggerActuatorTarget. A resting generator gets type 0 and a
 * timer that leads EnableGenerator back to it. Work is done on d.currentLevel, which
 * LaunchFromLocation switches for its launch and then restores.
 */
#include "game/actuator_messages.h"

#include <cstring>

#include "common/game_file_settings.h"
#include "common/game_record.h"
#include "display/dungeon_text.h"
#include "display/message_area.h"
#include "display/sound_service.h"
#include "champions/champion_service.h"
#include "dsa/script_service.h"
#include "dungeon/database.h"
#include "dungeon/keyed_store.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "frame/services.h"
#include "frame/trace.h"
#include "game/sensors.h"
#include "game/simulation_service.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"

namespace {

enum MessageAction : int32_t { MA_SET = 0, MA_CLEAR = 1, MA_TOGGLE = 2, MA_CONSTANT = 3 };
constexpr int32_t kCounterMax = 511;
constexpr char kOldestVersion = '@';

// Text visibility by the message; true when it became visible.
bool ApplyToText(TextRecord* t, int32_t action) {
  // Kept so that only the change from hidden to visible returns true; Set on a visible text does
  // not print it again.
  const bool was = t->Visible();
  if (action == MA_SET) t->SetVisible(true);
  if (action == MA_CLEAR) t->SetVisible(false);
  if (action == MA_TOGGLE) t->SetVisible(!was);
  return !was && t->Visible();
}

void RunScript(RN actuator, const TimerRecord& r, int32_t position) {
  DSALocalVariables locals;
  std::memset(&locals, 0, sizeof locals);
  scripts.RunDSA(actuator, &r, d.currentLevel, r.x, r.y, position, 0, &locals);
}

void TraceCounter(RN o, const TimerRecord& r) {
  if (IsTimerTraceOn()) WriteTraceF("Actuator6(counter) %03x %02x(%02x,%02x) ", o, d.currentLevel, r.x, r.y);
}

// Once-only generators end with type 0, and a rest of 0 leaves one ready. Any other rest sets type
// 0, which ProcessCellMessage passes over, until the timer comes due.
void QueueGenerator(RN o, ActuatorRecord* a, const TimerRecord& r) {
  const int32_t n = a->Delay();
  // One less than the number of members. A delay of 3 gives 2, so three monsters; with bit 3 set
  // the low three bits bound a random draw, so 11 calls RandomBelow(3).
  int32_t count = (n & 8) ? RandomBelow(n & 7) : n - 1;
  // A count of 0 would make "members - 1" -1: groups have 1 to 4 members.
  count = count < 0 ? 0 : count > 3 ? 3 : count;
  const int32_t byte6 = a->b[6];
  const uint8_t* level = LevelDescriptor(d.currentLevel);
  // A non-zero high half of byte 6 overrides the level's own multiplier: 0x30 gives 3, while 0x0F
  // falls back to the level.
  const int32_t multiplier = byte6 > 15 ? byte6 >> 4 : (level != nullptr ? level[13] >> 4 : 0);
  const int32_t facing = Random();
  simulation.GenerateMonsterGroup(a->Value(), multiplier, count, facing, r.x, r.y, a->NormallyClosed(),
                                  (byte6 & 1) != 0);
  if (a->Audible()) sound.RequestSound(SoundId::kTeleport, Square{r.x, r.y}, SoundMode::kPartyLevel);
  if (a->OnceOnly()) {
    a->SetType(0);
    return;
  }
  const int32_t rest = a->GeneratorDelay();
  if (rest == 0) return;
  a->SetType(0);
  TimerRecord t{};
  InitTimerRecord(&t);
  // From 128 on, rests count in steps of 64 and join the plain scale without a gap: 127 gives 127,
  // 128 gives 2 * 64 = 128, 129 gives 192.
  SetTimerTimeAndLevel(&t, d.gameTime + (rest < 128 ? rest : (rest - 126) * 64), static_cast<uint8_t>(d.currentLevel));
  t.type = TT_ENABLE_GENERATOR;
  t.priority = 0;
  t.x = r.x;
  t.y = r.y;
  SetTimerParam(&t, o);
  AddTimer(&timerQueue, t);
}

}  // namespace

int32_t ApplyMaskOp(int32_t value, int32_t ops, int32_t shift) {
  switch ((ops >> (2 * shift)) & 3) {
    case 1: return value & ~(1 << shift);
    case 2: return value | (1 << shift);
    case 3: return value ^ (1 << shift);
    default: return value;
  }
}

// A value of 0 is final. Set counts up, any other action down: from 2, two Clears reach 0, where a
// counter that is not constant fires once, and a third does nothing.
void StepCounterActuator(const TimerRecord& r, ActuatorRecord* a) {
  const bool trace = IsTimerTraceOn();
  int32_t v = a->Value();
  if (v == 0) {
    if (trace) WriteTrace("Value is zero so no action\n");
    return;
  }
  const char* what = "Decrement";
  if (r.action == MA_SET) {
    if (v < kCounterMax) {
      ++v;
      what = "Increment";
    } else {
      what = "Max value so no increment";
    }
  } else {
    --v;
  }
  a->SetValue(v);
  if (trace) WriteTraceF("%s newVal= %03x\n", what, static_cast<unsigned>(v));
  if (a->Action() == MA_CONSTANT) {
    // A constant counter sends after each step, even when held at the maximum: Clear above 0 and
    // Set at 0, swapped if normally closed.
    const bool open = (v != 0) != a->NormallyClosed();
    if (trace) WriteTraceF(" ConstPressure %s\n", open ? "Open" : "Closed");
    TriggerActuatorTarget(a, open ? MA_CLEAR : MA_SET, a->TargetX(), a->TargetY(), a->TargetPosition());
  } else if (v == 0) {
    if (trace) WriteTraceF(" Pressed %s\n", a->NormallyClosed() ? "NC" : "NO");
    TriggerActuatorTarget(a, a->Action(), a->TargetX(), a->TargetY(), a->TargetPosition());
  }
}

// Bits 0-3 of the value are the sides' state, bits 4-7 the pattern that counts as pressed. From
// 0x30, Set for position 0 gives 0x31, released; Set for position 1 then gives 0x33, pressed.
void StepBitSetActuator(const TimerRecord& r, ActuatorRecord* a, int32_t position) {
  const int32_t side = r.position;
  // A shift by 32 or more is undefined, so such a position gets an empty mask.
  const int32_t t = side < 32 ? 1 << side : 0;
  const int32_t u = a->Value();
  int32_t w = u;
  if (r.action == MA_TOGGLE) w = u ^ t;
  else if (r.action == MA_CLEAR) w = u & ~t;
  else if (r.action == MA_SET) w = u | t;
  a->SetValue(w);
  const bool pressed = (w & 15) == ((w >> 4) & 15);
  const bool closed = pressed != a->NormallyClosed();
  if (IsTimerTraceOn())
    WriteTraceF("Actuator5 %03x %02x(%02x,%02x) new value = %03x, %s, %s\n", 0u, d.currentLevel, r.x, r.y,
                static_cast<unsigned>(w), pressed ? "Pressed" : "Released", closed ? "Closed" : "Open");
  if (fileSettings.dungeonVersion != kOldestVersion) {
    const int32_t v = u & 15, e = w & 15, f = (w >> 4) & 15;
    bool goes = true;
    // Modes 1, 2, 3, 6 and 7 need a change in bits 0-3, so altering the pattern alone passes none
    // of them. From 0x31 to 0x33, v is 1 while e and f are 3: the match has just begun, so mode 2
    // passes and mode 3 does not.
    switch (a->Word(3) & 7) {  // byte 6 bits 0-2
      case 1: goes = v != e; break;
      case 2: goes = (v == f) != (e == f); break;
      case 3: goes = v != e && (v == f) == (e == f); break;
      case 4: goes = r.action == MA_SET; break;
      case 5: goes = r.action == MA_CLEAR; break;
      case 6: goes = v != e && (u & t) == 0; break;
      case 7: goes = v != e && (w & t) == 0; break;
      default: break;
    }
    if (!goes) return;
  }
  if (a->Action() == MA_CONSTANT) {
    TriggerActuatorTarget(a, closed ? MA_SET : MA_CLEAR, r.x, r.y, position);
  } else if (closed) {
    TriggerActuatorTarget(a, a->Action(), r.x, r.y, position);
  }
}

// The state is three bits from bit 9 of word 2; each action has a six-bit field with two bits for
// each state bit, lowest first.
void UpdatePortraitState(ActuatorRecord* a, const TimerRecord& r) {
  int32_t state = (a->Word(2) >> 9) & 7;
  if (IsTimerTraceOn()) WriteTraceF("Portrait State %d MSG %d\n", static_cast<int>(state), r.action);
  int32_t ops = 0;
  if (r.action == MA_SET) ops = (a->Word(3) >> 6) & 63;
  else if (r.action == MA_CLEAR) ops = a->Word(3) & 63;
  else if (r.action == MA_TOGGLE) ops = a->Word(2) & 63;
  else return;
  // With state 3 and ops 0x24 the pairs are 0, 1 and 2: bit 0 is kept, bit 1 cleared and bit 2
  // set, giving 5.
  for (int32_t bit = 0; bit < 3; ++bit) state = ApplyMaskOp(state, ops, bit);
  a->SetBits(2, 9, 3, state);
}

namespace {

// The thing a launcher of type 14 or 15 shoots: the first item (weapon,
// clothing, scroll, potion, chest or misc) on its wall at side s or the side
// after it, taken off the wall; RNnul when there is none.
RN TakeLauncherItem(int32_t x, int32_t y, int32_t side) {
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(x, y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    const DatabaseNumber db = GetDBNumber(o);
    if (db < DB_WEAPON || db > DB_MISC) continue;
    const int32_t position = GetObjectPosition(o);
    if (position != side && position != ((side + 1) & 3)) continue;
    // Taken off before returning, so the second call for a type 15 launcher finds the next item.
    RemoveObjectFromCell(o, x, y, nullptr);
    return o;
  }
  return RNnul;
}

}  // namespace

void FireWallLauncher(ActuatorRecord* a, const TimerRecord& r) {
  const int32_t side = r.position & 3;
  int32_t x = r.x, y = r.y;
  StepPosition(side, 1, 0, &x, &y);
  // A launcher whose missiles would start outside the level shoots nothing,
  // and takes nothing off its wall.
  if (x < 0 || y < 0 || x >= LevelWidth(d.currentLevel) || y >= LevelHeight(d.currentLevel)) return;
  const int32_t type = a->Type();
  const int32_t value = a->Value();
  const bool twice = type == 9 || type == 10 || type == 15;
  // Called once for each missile; a type 15 launcher with one item left gets RNnul the second time
  // and fires a single shot.
  const auto next = [&]() -> RN {
    if (type == 8 || type == 10) return SpellRN(value);
    if (type == 7 || type == 9) return simulation.CreateObjectOfKind(value);
    return TakeLauncherItem(r.x, r.y, side);
  };
  const RN first = next();
  if (first == RNnul) return;
  const RN second = twice ? next() : RNnul;
  const int32_t energy = (a->Word(3) >> 4) & 0xFF;
  constexpr int32_t kDamage = 100;
  constexpr int32_t kLauncherKind = 1;
  if (second == RNnul) {
    // A single missile takes one of the two cells a pair would fill; for side 1 these are 3 and 0.
    const int32_t cell = (side + 2 + RandomBool()) & 3;
    champions.LaunchProjectile(first, x, y, cell, side, energy, kDamage, 0, kLauncherKind);
    return;
  }
  champions.LaunchProjectile(first, x, y, (side + 2) & 3, side, energy, kDamage, 0, kLauncherKind);
  champions.LaunchProjectile(second, x, y, (side + 3) & 3, side, energy, kDamage, 0, kLauncherKind);
}

void LaunchFromLocation(int32_t kind, const Location& source, int32_t direction, const Location& object,
                        int32_t energy, int32_t damage, int32_t step) {
  // Checked before the item is removed, so a bad source does not cost the object place anything.
  if (!IsLocationValid(source)) return;
  RN thing = RNnul;
  if (kind == 0) {
    if (!IsLocationValid(object)) return;
    const int32_t limit = ChainStepLimit();
    RN o = GetFirstObjectAt(object);
    for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
      const DatabaseNumber db = GetDBNumber(o);
      if (db >= DB_WEAPON && db <= DB_MISC && GetObjectPosition(o) == object.position) {
        thing = o;
        break;
      }
    }
    if (thing == RNnul) return;
    RemoveObjectFromCellAt(thing, object);
  } else if ((kind >= -128 && kind <= -124) || kind == -122 || kind == -121 || kind == -88) {
    // The low seven bits are the spell number: -128 gives 0, -124 gives 4 and -88 gives 40.
    thing = SpellRN(kind & 0x7F);
  } else {
    return;
  }
  const int32_t previous = d.currentLevel;
  // LaunchProjectile gets no level argument, so the source's level has to be current during the
  // call.
  SetCurrentLevel(source.level);
  champions.LaunchProjectile(thing, source.x, source.y, source.position & 3, direction & 3, energy, damage, step, 0);
  SetCurrentLevel(previous);
}

// The position is not tested: texts and the handled actuators react wherever they lie on the
// square. Type 6 makes monsters here but counts in ProcessWallMessage.
bool ProcessCellMessage(const TimerRecord& r, uint16_t) {
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(r.x, r.y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    const DatabaseNumber db = GetDBNumber(o);
    if (db == DB_TEXT) {
      // A text that appears under the party is also printed in the message
      // area.
      TextRecord* t = GetTextRecord(o);
      // ApplyToText comes first so that the text changes even with the party elsewhere; the other
      // tests decide only the printing.
      if (t != nullptr && ApplyToText(t, r.action) && d.currentLevel == d.partyLevel && r.x == d.partyX &&
          r.y == d.partyY) {
        char text[kPrintedTextSize];
        DecodeText(text, t, TEXT_MESSAGE, sizeof text);
        QueuePrintline(kPrintedTextColour, text);
      }
      continue;
    }
    if (db != DB_ACTUATOR) continue;
    ActuatorRecord* a = GetActuatorRecord(o);
    if (a == nullptr) continue;
    switch (a->Type()) {
      case 47: RunScript(o, r, GetObjectPosition(o)); break;
      case 48:
        TraceCounter(o, r);
        StepCounterActuator(r, a);
        break;
      case 6: QueueGenerator(o, a, r); break;
      default: break;
    }
  }
  return false;
}

// Scripts, bit-set actuators, counters and the winning actuator react to a message for any side;
// texts, portraits and launchers only to one for their own.
bool ProcessWallMessage(const TimerRecord& r, uint16_t index) {
  FilterParameterBlock own;
  FilterParameterBlock* previous = nullptr;
  const bool withParameters = r.type == TT_WALL_MESSAGE_PARAM;
  if (withParameters) {
    previous = BeginFilterParameters(&own, 0);
    // The timer's index is part of the key to its parameters. Word 0 gets their count, limited to
    // what the block holds, or -1 when the lookup gives a negative result.
    const int32_t n = TakeKeyedRecord(KEY_DEFERRED_PARAMETERS + index, own.word + 1, kFilterParameterCapacity);
    own.word[0] = n < 0 ? -1 : (n > kFilterParameterCapacity ? kFilterParameterCapacity : n);
  }
  const int32_t side = r.position;
  bool won = false;
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(r.x, r.y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul && !won; ++i, o = NextObject(o)) {
    const DatabaseNumber db = GetDBNumber(o);
    if (db == DB_TEXT) {
      TextRecord* t = GetTextRecord(o);
      if (t != nullptr && GetObjectPosition(o) == side) ApplyToText(t, r.action);
      continue;
    }
    if (db != DB_ACTUATOR) continue;
    ActuatorRecord* a = GetActuatorRecord(o);
    if (a == nullptr) continue;
    const int32_t type = a->Type();
    const bool atSide = GetObjectPosition(o) == side;
    if (type == 47) {
      RunScript(o, r, GetObjectPosition(o));
    } else if (type == 127 && atSide) {
      UpdatePortraitState(a, r);
    } else if (type == 5) {
      StepBitSetActuator(r, a, GetObjectPosition(o));
    } else if (type == 6 || type == 48) {
      TraceCounter(o, r);
      StepCounterActuator(r, a);
    } else if (atSide && ((type >= 7 && type <= 10) || type == 14 || type == 15)) {
      if (IsTimerTraceOn()) WriteTraceF("Actuator5 %03x (%02x,%02x) ", o, r.x, r.y);
      FireWallLauncher(a, r);
      if (a->OnceOnly()) a->SetType(0);
    } else if (type == 18) {
      d.gameWon = 1;
      d.restartAvailable = 0;
      won = true;
    }
  }
  // Done ahead of both returns, since own ends with this call and the previous block has to be
  // back in force.
  if (withParameters) EndFilterParameters(previous);
  if (won) return true;
  RotateActuatorChain();
  return false;
}

// Only the generator the timer names comes back, and only while it is still
// disabled on the square: another disabled actuator (a pad, a launcher, a
// once-only generator) is never turned into a generator.
bool EnableGenerator(const TimerRecord& r, uint16_t) {
  const RN named = TimerParam(r);
  const int32_t limit = ChainStepLimit();
  RN o = GetFirstObject(r.x, r.y);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextObject(o)) {
    if (o != named || GetDBNumber(o) != DB_ACTUATOR) continue;
    ActuatorRecord* a = GetActuatorRecord(o);
    if (a != nullptr && a->Type() == 0) a->SetType(6);
    return false;
  }
  return false;
}

void RegisterActuatorMessages() {
  RegisterTimerHandler(TT_CELL_MESSAGE, ProcessCellMessage);
  RegisterTimerHandler(TT_WALL_MESSAGE, ProcessWallMessage);
  RegisterTimerHandler(TT_WALL_MESSAGE_PARAM, ProcessWallMessage);
  RegisterTimerHandler(TT_ENABLE_GENERATOR, EnableGenerator);
}

/*
 * Decides and carries out one step of a monster group, either when one of its timers comes due or
 * when something provokes a reaction. MonsterAI gathers the state of the step in a MonsterWork,
 * runs the script filters around it, and lets MonsterInitialChecks settle the cases that need no
 * decision before Decide picks a branch by timer type and fear factor. A group acts through one
 * group timer or one timer per member. Each queued record stands for two events, the action (B
 * types) and a picture update (A types, five lower): the earlier one is queued and the position
 * byte holds the ticks to the other. Reactions with negative numbers are first turned into timers
 * of types 29 to 31.
 */
#include "game/monster_ai.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/game_record.h"
#include "dsa/script_service.h"
#include "dungeon/keyed_store.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/trace.h"
#include "game/monster_state.h"
#include "game/monster_work.h"
#include "game/moving_things.h"
#include "game/simulation_service.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"

namespace {

// The attribute lets the compiler check the arguments of every trace call against its format.
void AITrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AITrace(const char* format, ...) {
  if (!aiTrace) return;
  // Longer texts are cut to fit the buffer by vsnprintf, which also ends them with a zero.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  WriteTrace(text);
}

// Left as a square so that it can be compared with a squared range without a root: offsets 3 and 4
// give 25, which is just inside range 5.
int32_t PartyDistanceSquared(int32_t x, int32_t y) {
  const int32_t dx = x - d.partyX;
  const int32_t dy = y - d.partyY;
  return dx * dx + dy * dy;
}

// The first script actuator on the filter's square, RNeof when none.
RN FindScriptActuator(const Location& l) {
  if (!IsLocationValid(l)) return RNeof;
  // The step limit ends the walk even if the chain of objects loops.
  const int32_t limit = ChainStepLimit();
  RN r = GetFirstObjectOnLevel(l.level, l.x, l.y);
  for (int32_t steps = 0; r != RNeof && r != RNnul && steps < limit; ++steps, r = NextObject(r)) {
    if (GetDBNumber(r) != DB_ACTUATOR) continue;
    const ActuatorRecord* a = GetActuatorRecord(r);
    if (a != nullptr && a->Type() == ACTUATOR_DSA) return r;
  }
  return RNeof;
}

bool LookUpFilter(uint32_t key, MonsterAIFilterEntry* e) {
  int32_t* data = nullptr;
  if (FindKeyedRecord(key, &data) <= 0 || data == nullptr) return false;
  // One word holds the whole entry: bits 0-17 the packed location, bit 18 the state and bits 19-23
  // the range, at most 31. The entry counts as found even if its square has no script actuator;
  // RNeof then keeps the filter from running, and no fallback is tried.
  const uint32_t v = static_cast<uint32_t>(data[0]);
  e->location = UnpackLocation(static_cast<PackedLocation>(v & 0x3ffff));
  e->state = static_cast<uint16_t>((v >> 18) & 1);
  e->range = static_cast<uint16_t>((v >> 19) & 31);
  e->actuator = FindScriptActuator(e->location);
  return true;
}

// The last cache slot belongs to the filter for the whole dungeon. A failed search is stored as
// kFilterNone, so the database is asked only once.
const MonsterAIFilterEntry& WholeDungeonFilter() {
  MonsterAIFilterEntry& e = monsterAIFilterCache[kMonsterAIFilterEntries - 1];
  if (e.state == kFilterNotLookedUp && !LookUpFilter(KEY_MONSTER_AI_FILTER, &e)) e.state = kFilterNone;
  return e;
}

// Runs the filter's scripts over a parameter block of count words.
void RunAIFilter(const MonsterAIFilterEntry& e, MonsterAIState& s, const int32_t* words, int32_t count,
                 uint8_t byte9) {
  // The block lives on this stack frame and is installed only for the call. The previous one is
  // put back at the end, so a filter started inside another does not disturb it.
  FilterParameterBlock own{};
  FilterParameterBlock* previous = BeginFilterParameters(&own, count);
  // The script's words start at index 1. Words 0, 1 and 2 of the caller's list have to be level, x
  // and y, because the message below reads its square from them.
  for (int32_t i = 0; i < count; ++i) own.word[1 + i] = words[i];
  TimerRecord message;
  std::memset(&message, 0, sizeof message);
  SetTimerTimeAndLevel(&message, 0, static_cast<uint8_t>(d.currentLevel));
  message.x = static_cast<uint8_t>(words[2]);  // byte 6: y
  message.y = static_cast<uint8_t>(words[1]);  // byte 7: x
  message.position = 0;
  // Tells the script which run this is: 0 before the step, 1 after it.
  message.action = byte9;
  std::memcpy(s.timerLike, &message, sizeof s.timerLike);
  DSALocalVariables locals;
  // The local variables are copied in here and back out below, so values set by the run before the
  // step are still there in the run after it.
  std::memcpy(locals.flags, s.localFlags, sizeof locals.flags);
  std::memcpy(locals.values, s.localValues, sizeof locals.values);
  const int32_t callerLevel = d.currentLevel;
  scripts.RunMonsterAIFilter(e.actuator, &message, e.location.level, e.location.x, e.location.y, e.location.position,
                             &locals);
  // The script may have switched levels, and the rest of the step works on the current level.
  SetCurrentLevel(callerLevel);
  std::memcpy(s.localFlags, locals.flags, sizeof s.localFlags);
  std::memcpy(s.localValues, locals.values, sizeof s.localValues);
  EndFilterParameters(previous);
}

void RunMonsterAIPreFilter(const MonsterAIFilterEntry& e, MonsterWork& w) {
  // Only real timers are filtered; the negative reactions go past it and are seen when their timer
  // fires.
  if (w.timeFunc <= 0 || e.state == kFilterNone || e.actuator == RNeof) return;
  // State 1 limits the filter to the party's level. The range test below uses only x and y,
  // whatever the level.
  if (e.state == 1 && d.partyLevel != d.currentLevel) return;
  if (static_cast<int32_t>(e.range) * e.range < PartyDistanceSquared(w.x, w.y)) return;
  const int32_t words[7] = {d.currentLevel, w.x, w.y, w.group, d.partyLevel, d.partyX, d.partyY};
  // Both places start equal, so a later difference shows that the group moved. The filterRan mark
  // makes MonsterAI run the second filter too.
  w.state.start = w.state.current = Location{d.currentLevel, w.x, w.y, 0};
  w.state.filterRan = 1;
  RunAIFilter(e, w.state, words, 7, 0);
}

void RunMonsterAIPostFilter(const MonsterAIFilterEntry& e, MonsterWork& w) {
  MonsterAIState& s = w.state;
  if (s.current.level != s.start.level || s.current.x != s.start.x || s.current.y != s.start.y)
    s.decisionTrace |= 0x80000;
  // These are the words of the first run with the group's present place, followed by the two trace
  // masks that tell the script what the step did.
  const int32_t words[9] = {s.current.level, s.current.x, s.current.y,
                            w.group,         d.partyLevel, d.partyX,
                            d.partyY,        static_cast<int32_t>(s.stepTrace),
                            static_cast<int32_t>(s.decisionTrace)};
  RunAIFilter(e, s, words, 9, 1);
}

// Repeats the timer that is being handled, with its function and its remaining ticks unchanged,
// for cases where the step is put off and not decided.
void QueueSameTimer(const MonsterWork& w, uint32_t delay, uint8_t priority) {
  TimerRecord t;
  InitTimerRecord(&t);
  SetTimerTimeAndLevel(&t, d.gameTime + delay, static_cast<uint8_t>(d.currentLevel));
  t.type = static_cast<uint8_t>(w.timeFunc);
  t.priority = priority;
  t.x = static_cast<uint8_t>(w.x);
  t.y = static_cast<uint8_t>(w.y);
  t.position = static_cast<uint8_t>(w.tuau);
  t.action = 0;
  AddTimer(&timerQueue, t);
}

bool OnPartyLevel() { return d.currentLevel == d.partyLevel; }

// The off-level step: a random try, then the next group timer.
void MoveOffPartyLevel(MonsterWork& w) {
  // One random direction is tried per call. If it is blocked the group stays, but its next timer
  // is queued all the same.
  const int32_t direction = Random();
  const bool possible = PossibleMove(w.Type(), w.x, w.y, direction, false);
  AITrace("      MAI Not on party level. PossibleMove(Random()=%s) returned %s.\n", kDirectionNameTexts[direction],
          possible ? "true" : "false");
  if (possible) {
    int32_t nx = w.x, ny = w.y;
    StepPosition(direction, 1, 0, &nx, &ny);
    const int32_t r = MoveObject(w.group, w.x, w.y, nx, ny, nullptr, &w.state);
    AITrace("      MAI MoveObject to (%02d,%02d) returned %d\n", nx, ny, r);
    // After a non-zero result no timer is queued here, and the record is not used again.
    if (r != 0) {
      w.state.decisionTrace |= 0x2000000;
      AITrace("      MAI Skip monster AI because MoveObject non-zero\n");
      return;
    }
    // The next timer looks for the group by square, so it has to carry the place where the move
    // really ended.
    w.timer.x = static_cast<uint8_t>(d.moveResult.x);
    w.timer.y = static_cast<uint8_t>(d.moveResult.y);
    w.state.decisionTrace |= 0x4000000;
  } else {
    AITrace("      MAI  No attempt to move monster. Que 37 timer\n");
  }
  const int32_t levels = 16 * std::abs(d.currentLevel - d.partyLevel);
  const int32_t moves = 2 * w.Type().TimePerMove();
  // Distant levels run slower. Three levels away gives 48 ticks and a move time of 20 gives 40, so
  // 48 is used; a move time of 30 would give 60.
  const int32_t delay = levels > moves ? levels : moves;
  AITrace("      MAI Setting timer 37.  Time equals:\n");
  AITrace("      MAI   16 * difference in levels = %d\n", levels);
  AITrace("      MAI   2*MonsterType->timePerMove = %d\n", moves);
  AITrace("      MAI   The larger number.....equals %d\n", delay);
  SetTimerTimeAndLevel(&w.timer, d.gameTime + static_cast<uint32_t>(delay), static_cast<uint8_t>(d.currentLevel));
  w.timer.type = TT_MONSTER_Bgroup;
  w.timer.position = 0;
  AddTimer(&timerQueue, w.timer);
  w.state.decisionTrace |= 0x8000000;
}

// Returns 1 when the step is finished, with any needed timer already queued, and 0 when Decide
// should go on. It also fills in the record, type, timer and table entry, on which Decide relies.
int32_t MonsterInitialChecks(MonsterWork& w) {
  const int32_t tf = w.timeFunc;
  const bool leaderTimer = tf == TT_MONSTER_Agrpup || tf == TT_MONSTER_A0 || tf == TT_MONSTER_Bgroup ||
                           tf == TT_MONSTER_B0;
  // Away from the party a group is driven by one timer alone. The timers of members 1 to 3 are
  // dropped, and the group's or member 0's timer becomes the group timer.
  if (!OnPartyLevel() && !leaderTimer) {
    w.state.decisionTrace |= 0x20000;
    AITrace("Skip monster AI because not party level  and timer is not for group leader\n");
    return 1;
  }
  if (w.group == RNeof || GetDBNumber(w.group) != DB_MONSTER) return 1;
  w.record = GetMonsterRecord(w.group);
  if (w.record == nullptr) return 1;
  d.aiGroupRN = static_cast<int16_t>(w.group);
  w.typeNumber = w.record->MonsterType();
  w.typeCopy = GetMonsterType(w.typeNumber);

  // Members with no hit points left are removed first, by a blow of 0 damage. The loop counts down
  // from the last member. After a removal the members may have changed, so the same timer is
  // queued for the current tick and the step starts again with what is left.
  if (tf >= TT_29) {
    for (int32_t m = w.record->IndexOfLastMonster(); m >= 0; --m) {
      if (w.record->HitPoints(m) != 0) continue;
      w.state.decisionTrace |= 0x200000;
      const int32_t r =
          simulation.DamageMonster(w.group, m, w.x, w.y, 0, true, !OnPartyLevel(), &w.state);
      if (r != 0) {
        QueueSameTimer(w, 0, 0);
        w.state.decisionTrace |= 0x400000;
        return 1;
      }
    }
  }
  AITrace("      MAI All memebers of the group are alive\n");
  // The base of every timer queued later in the step: due now, on this square. The branches only
  // add ticks and set the type. The priority is higher the shorter the monster's move time.
  SetTimerTimeAndLevel(&w.timer, d.gameTime, static_cast<uint8_t>(d.currentLevel));
  w.timer.x = static_cast<uint8_t>(w.x);
  w.timer.y = static_cast<uint8_t>(w.y);
  w.timer.position = 0;
  w.timer.action = 0;
  w.timer.priority = static_cast<uint8_t>(255 - w.Type().TimePerMove());
  w.invincible = w.Type().Has(MTF_INVINCIBLE);

  if (!OnPartyLevel()) {
    MoveOffPartyLevel(w);
    return 1;
  }
  ActiveGroup* entry = GetActiveGroup(w.record->GroupIndex());
  // The table entry has to be in use and lead back to this very record, otherwise the step would
  // change another group's facings and cells.
  if (entry != nullptr && !(entry->record & 0x8000) && GetMonsterRecordByNumber(entry->record) == w.record) {
    w.entry = entry;
  } else {
    // A group that is not in the table (a damaged save) works on a copy.
    w.scratch = ActiveGroup{};
    w.scratch.record = kFreeActiveGroup;
    w.scratch.lastX = w.scratch.homeX = static_cast<uint8_t>(w.x);
    w.scratch.lastY = w.scratch.homeY = static_cast<uint8_t>(w.y);
    // Makes the last move look 127 ticks old. What is written to the copy lasts only for this
    // step.
    w.scratch.moveStamp = static_cast<uint8_t>(d.gameTime - 127);
    w.entry = &w.scratch;
  }
  if (w.invincible) {
    if (d.gameWon != 0) {
      // Once the game is won this monster stops for good, as no further timer is queued.
      w.state.decisionTrace |= 0x8000000;
      return 1;
    }
    d.aiCageCount = 0;
    d.aiCagedDirections = 0;
  }
  // The difference is taken in one byte and so holds when the low byte of game time wraps: time 5
  // and stamp 250 give 11.
  w.w54 = static_cast<uint8_t>((d.gameTime & 0xff) - w.entry->moveStamp);
  w.movePeriod = w.Type().TimePerMove() == 255 ? 100 : w.Type().TimePerMove();
  if (d.party.monsterFreezeCount != 0 && !w.invincible) {
    w.state.decisionTrace |= 0x8000000;
    // While monsters are frozen a real timer is put off 4 ticks at a time, and a reaction is
    // simply dropped. An invincible monster is not held.
    if (tf > 0) QueueSameTimer(w, 4, static_cast<uint8_t>(255 - w.Type().TimePerMove()));
    return 1;
  }
  if (tf > 0) {
    w.state.decisionTrace |= 0x10000000;
    return 0;
  }
  // A reaction is not carried out inside the call that caused it. It becomes a timer of type 29,
  // 30 or 31, and Decide handles it when that comes due.
  int32_t type = 0;
  switch (tf) {
    case -3: type = TT_29; break;
    case -2: type = TT_30; break;
    case -1: type = TT_31; break;
    default:
      SystemError(static_cast<int16_t>(0xCDF0), "Illegal Monster AI Timer");
      return 1;
  }
  int32_t delay = 1;
  if (tf != -1) {
    // A quarter of the move period, less the ticks since the last move, but at least 1. With
    // period 20 and a move 2 ticks ago this is 22 / 4 - 2 = 3. Reaction -1 takes the next tick at
    // once.
    delay = (w.movePeriod + 2) / 4 - w.w54;
    if (delay < 1) delay = 1;
  }
  AITrace("      MAI Change negative timer function to type %d\n", type);
  w.timer.type = static_cast<uint8_t>(type);
  w.timer.position = 0;
  SetTimerTimeAndLevel(&w.timer, d.gameTime + static_cast<uint32_t>(delay), static_cast<uint8_t>(d.currentLevel));
  AddTimer(&timerQueue, w.timer);
  w.state.decisionTrace |= 0x8000000;
  return 1;
}

int32_t MemberFacing(const MonsterWork& w, int32_t m) { return (w.entry->facings >> (2 * (m & 3))) & 3; }

// Gives 0 when the party is not seen, else a value that InReach compares with the attack range.
// Member -1 asks for the group as a whole.
int32_t Seen(MonsterWork& w, int32_t member) {
  w.lastSight = GroupSeesParty(w, member, w.x, w.y);
  return w.lastSight;
}

bool InReach(const MonsterWork& w, int32_t seen) {
  // An attack needs a straight line, so one of the two offsets has to be 0.
  return seen > 0 && seen <= w.Type().AttackRange() && (w.dx == 0 || w.dy == 0);
}

void PartyTarget(MonsterWork& w) { SetTarget(w, d.partyX, d.partyY); }

// Queues the member's own timer again. The ticks to its next action must have been added to
// w.timer before, and w.i60 is the base of the picture update.
void MemberBTimer(MonsterWork& w) {
  w.timer.type = static_cast<uint8_t>(w.timeFunc);
  Set_Monster_Timer(w, w.i60, w.tuau, false);
}

void AddTicks(TimerRecord* t, int32_t n) {
  SetTimerTimeAndLevel(t, TimerTime(*t) + static_cast<uint32_t>(n), TimerLevel(*t));
}

int32_t MemberCell(const MonsterWork& w, int32_t m) {
  const int32_t cells = w.entry->cells;
  // A group of several packs two bits per member. For a lone member the byte can also be 255,
  // which is no corner and would read here as 3, so callers test for it themselves.
  return w.indexOfLastMonster == 0 ? (cells & 3) : (cells >> (2 * m)) & 3;
}

void SetMemberCell(MonsterWork& w, int32_t m, int32_t cell) {
  if (w.indexOfLastMonster == 0)
    w.entry->cells = static_cast<uint8_t>(cell);
  else
    w.entry->cells = static_cast<uint8_t>(SetTwoBitField(w.entry->cells, m, cell));
}

bool CellTaken(const MonsterWork& w, int32_t m, int32_t cell) {
  if (w.indexOfLastMonster == 0) return false;
  for (int32_t n = 0; n <= w.indexOfLastMonster; ++n)
    if (n != m && MemberCell(w, n) == cell) return true;
  return false;
}

// A lone member shifts inside its square now and then. False when missiles
// lying in the way killed the group.
bool ShiftLoneMember(MonsterWork& w, int32_t seen) {
  if (w.indexOfLastMonster != 0 || w.horizSize > 1) return true;
  const int32_t r = NextRandom();
  // One roll decides everything: a shift is considered when its top two bits are 0, a quarter of
  // the time.
  if ((r & 0xC0) != 0) return true;
  const int32_t cells = w.entry->cells;
  int32_t cell = -1;
  if (cells == 255) {
    // From 255 the member goes to a corner one time in eight, and only if it is small and the
    // party is not right before it. From a corner it usually returns to 255, or else moves to a
    // neighbouring corner.
    if ((r & 0x38) == 0 && seen != 1 && w.horizSize == 0) cell = r & 3;
  } else if ((r & 0x38) != 0) {
    cell = 255;
  } else if (seen != 1 && w.horizSize == 0) {
    cell = (cells + ((r & 1) ? 1 : 3)) & 3;
  }
  if (cell < 0) return true;
  // Missiles are tested against the old cells before the new one is written. If they killed the
  // group, its entry must not be touched any more.
  ThingsInTheWay(-1, w.x, w.y, cells, &w.state);
  if (d.lastGroupDamageResult == 2) return false;
  w.entry->cells = static_cast<uint8_t>(cell);
  return true;
}

// The member turns toward the party it knows of and acts again in 2 ticks.
void TurnMemberTowardParty(MonsterWork& w, int32_t m) {
  PartyTarget(w);
  TurnGroupMember(w, d.aiPartyDirection, m, w.indexOfLastMonster > 0 && w.horizSize == 1);
  // Both times are set to the same tick, before the 2 ticks are added to the timer itself. The
  // turn shown now and the next action then come due together unless ticks to an update are still
  // pending.
  w.i60 = TimerTime(w.timer) + 2;
  AddTicks(&w.timer, 2);
  MemberBTimer(w);
}

void MemberTimer(MonsterWork& w) {
  const int32_t m = w.timeFunc - TT_MONSTER_B0;
  w.state.decisionTrace |= 0x2000;
  if (w.fear == 5) {
    w.state.decisionTrace |= 0x4000;
    // A group about to move needs a single timer, so the members' timers are cleared before a
    // direction is chosen. The later branches that give up the fight do the same.
    if (w.indexOfLastMonster > 0) ResetGroupTimersOf(w);
    ChooseMoveDirection(w);
    return;
  }
  // The high bit marks a member whose attack is still shown. This step only ends that picture and
  // waits out the attack time, without a new decision.
  if (w.entry->memberState[m] & 0x80) {
    w.state.decisionTrace |= 0x8000;
    w.i60 = AnimateMonsterGroup(w.entry, m, false);
    AddTicks(&w.timer, Random() + w.Type().AttackTicks() - 1);
    // Long attacks vary more: with 20 attack ticks and a random 2 the wait is 21, and this adds
    // between -2 and 5.
    if (w.Type().AttackTicks() > 15) AddTicks(&w.timer, (NextRandom() & 7) - 2);
    MemberBTimer(w);
    return;
  }
  w.state.decisionTrace |= 0x10000;
  // The group has shrunk and this member is gone, so its timer ends here.
  if (m > w.indexOfLastMonster) return;
  const int32_t seen = Seen(w, m);
  if (seen) PartyTarget(w);
  if (!ShiftLoneMember(w, seen)) return;
  if (!seen) {
    // If another member still sees the party, this one turns toward it. If none does, the group
    // leaves the fight and heads for the last place where it knew the party.
    if (Seen(w, -1)) {
      TurnMemberTowardParty(w, m);
      return;
    }
    SetFear(w, 7);
    if (w.indexOfLastMonster > 0) ResetGroupTimersOf(w);
    HeadForTarget(w);
    return;
  }
  if (MemberFacing(w, m) != d.aiPartyDirection && !w.Type().Has(MTF_SEES_ALL)) {
    TurnMemberTowardParty(w, m);
    return;
  }
  // Even within reach a long-range monster sometimes closes in. Range 5 does so for rolls 0 to 3
  // of 16, while range 1 never does.
  if (!InReach(w, seen) || RandomBelow(16) + 1 < w.Type().AttackRange()) {
    SetFear(w, 7);
    if (w.indexOfLastMonster > 0) ResetGroupTimersOf(w);
    MoveTowardParty(w);
    return;
  }
  const int32_t dir = d.aiPartyDirection;
  const int32_t cell = MemberCell(w, m);
  // With range 1 a small member has to stand in one of the two cells facing the party, dir or dir
  // + 1. Larger monsters, a place of 255 and longer ranges attack from where they are.
  const bool attacks = w.Type().AttackRange() != 1 ||
                       (w.Type().Has(MTF_BLOCKED) && Random() != 0 && w.Type().Has(MTF_RANDOM_TARGET)) ||
                       w.horizSize != 0 || w.entry->cells == 255 || cell == dir || cell == ((dir + 1) & 3);
  if (attacks) {
    const int32_t attacked = TAG00c9c0(w, m);
    w.i60 = AnimateMonsterGroup(w.entry, m, attacked != 0);
    // The next blow waits at least one tick: a timer due on the current tick
    // would be taken again within it, blow after blow.
    AddTicks(&w.timer, std::max(1, RandomBool() + (w.Type().Word(20) & 15)));
    MemberBTimer(w);
    return;
  }
  // A member in a back cell steps forward.
  if (!(w.indexOfLastMonster == 0 && RandomBool())) {
    // The cell in front on the same side: facing 0, cell 3 goes to 0 and cell 2 to 1.
    int32_t target = ((cell & 1) != (dir & 1)) ? (cell + 1) & 3 : (cell + 3) & 3;
    bool free = !CellTaken(w, m, target);
    if (!free && RandomBool()) {
      // The other neighbour of the member's cell, a step sideways in the back row, tried only on a
      // coin toss.
      target = (target + 2) & 3;
      free = !CellTaken(w, m, target);
    }
    if (free) {
      ThingsInTheWay(-1, w.x, w.y, w.entry->cells, &w.state);
      if (d.lastGroupDamageResult == 2) return;
      // A result of 1 means that the missiles changed the group, so index m may now be another
      // member and no cell is written.
      if (d.lastGroupDamageResult != 1) SetMemberCell(w, m, target);
    }
  }
  int32_t delay = RandomBool() + w.Type().TimePerMove() / 2;
  if (delay < 1) delay = 1;
  // The wait applies whether or not the member found a free cell, so a blocked one does not try on
  // every tick.
  AddTicks(&w.timer, delay);
  EnsureAlternateUpdate(&w.i60, w.entry);
  MemberBTimer(w);
}

void GroupATimer(MonsterWork& w) {
  const int32_t tf = w.timeFunc;
  w.state.decisionTrace |= 0x40;
  // Each picture timer has its action timer five types higher. This step refreshes the picture and
  // normally queues that partner for the w.tuau ticks still left, unless the group spots the party
  // and reacts early.
  int32_t bType = tf + 5;
  if (tf < TT_MONSTER_Agrpup || tf > TT_MONSTER_A3) {
    SystemError(55254, "Illegal Monster AI Timer");
    bType = TT_MONSTER_B0;
  }
  w.timer.type = static_cast<uint8_t>(bType);
  AITrace("      MAI timeFunc<37. Set New timerFunction to %s\n", MonsterTimerName(bType));
  const int32_t seen = Seen(w, -1);
  AITrace("      MAI timeFunc<37.  Blocked=%d\n", seen);
  if (seen) {
    w.state.decisionTrace |= 0x80;
    if (w.fear != 5 && w.fear != 6) {
      w.state.decisionTrace |= 0x100;
      // The party is on the next square, so the group turns to fight now instead of waiting for
      // its action timer.
      if (w.dx + w.dy <= 1) {
        w.state.decisionTrace |= 0x200;
        FightAsIndividuals(w, true);
        return;
      }
      // A group in these states that sees the party starts to chase it: fear 7, the party's square
      // as target and one extra tick.
      if (w.fear == 0 || w.fear == 3) {
        w.state.decisionTrace |= 0x400;
        SetFear(w, 7);
        PartyTarget(w);
        AddTicks(&w.timer, 1);
        QueueGroupMoveTimer(w, true);
        return;
      }
    }
    PartyTarget(w);
  }
  if (w.fear == 6) {
    w.state.decisionTrace |= 0x800;
    AITrace("      MAI fearFactor==6\n");
    const int32_t m = tf - TT_MONSTER_A0;
    // For the group timer m is -1, which addresses the whole group and never counts as attacking.
    const bool attacking = m >= 0 && (w.entry->memberState[m & 3] & 0x80) != 0;
    w.i60 = AnimateMonsterGroup(w.entry, m, attacking);
  } else if (w.dx > 3 || w.dy > 3) {
    w.state.decisionTrace |= 0x1000;
    AITrace("      MAI fearFactor != 6.  Distance to party > 3.  mt->word20 = %d\n", w.Type().Word(20));
    // Far from the party the next picture update is taken straight from four bits of the type
    // data, with no animation step.
    w.i60 = d.gameTime + ((w.Type().Word(20) >> 4) & 15);
  } else {
    EnsureAlternateUpdate(&w.i60, w.entry);
  }
  Set_Monster_Timer(w, w.i60, w.tuau, true);
}

void GroupBTimer(MonsterWork& w) {
  AITrace("      MAI timeFunc=37.\n");
  w.timer.type = TT_MONSTER_Bgroup;
  // These are the states of a group that is not yet fighting or chasing. Each path below has to
  // leave a new timer, or the group would stop acting.
  if (w.fear == 0 || w.fear == 2 || w.fear == 3) {
    const int32_t seen = Seen(w, -1);
    AITrace("      MAI fearFactor is 0, 2, or 3.  attackDistance=%d\n", seen);
    if (!seen) {
      if (w.fear != 0) {
        Requeue(w);
        return;
      }
      const int32_t preferred = GroupSmellsParty(w, w.x, w.y);
      AITrace("      MAI fearFactor is 0. Preferred Direction=%d\n", preferred);
      if (preferred != 0) {
        // GroupSmellsParty gives the direction plus one, so that 0 can mean no scent.
        MoveGroupStep(w, preferred - 1, false);
      } else if (RandomBool()) {
        AITrace("      MAI No Preferrred Direction.  RandomBool()=1.\n");
        TryMoveGroup(w, Random());
      } else {
        AITrace("      MAI No Preferrred Direction.  RandomBool()=0.\n");
        Process_Invincible_And_Finish(w, false);
      }
      return;
    }
    if (!InReach(w, seen)) {
      // In state 2 the group only attacks what comes into reach and never starts a chase.
      if (w.fear == 2) {
        Requeue(w);
        return;
      }
      SetFear(w, 7);
      PartyTarget(w);
      AddTicks(&w.timer, 1);
      QueueGroupMoveTimer(w, false);
      return;
    }
    FightAsIndividuals(w, false);
    return;
  }
  AITrace("      MAI fearFactor not 0, 2, or 3\n");
  // The chase: without sight go to the remembered target, out of reach come closer, in reach begin
  // to fight.
  if (w.fear == 7) {
    const int32_t seen = Seen(w, -1);
    if (!seen)
      HeadForTarget(w);
    else if (!InReach(w, seen))
      MoveTowardParty(w);
    else
      FightAsIndividuals(w, false);
    return;
  }
  if (w.fear == 5) {
    ChooseMoveDirection(w);
    return;
  }
  // For the states left over the group only waits one more move period and keeps its timer.
  Requeue(w);
}

void Decide(MonsterWork& w) {
  // Working copies for this step. SetFear changes the copy and the record together, so later
  // branches can go by w.fear.
  w.fear = w.record->FearFactor();
  w.indexOfLastMonster = w.record->IndexOfLastMonster();
  w.horizSize = w.Type().HorizSize();
  w.dx = std::abs(w.x - d.partyX);
  w.dy = std::abs(w.y - d.partyY);
  d.aiMonsterX = static_cast<int16_t>(w.x);
  d.aiMonsterY = static_cast<int16_t>(w.y);
  d.aiTriedDirections = 0;
  d.aiPartyDistance = static_cast<int16_t>(w.dx + w.dy);
  d.aiPartyDirection = static_cast<int16_t>(DirectionTowards(w.x, w.y, d.partyX, d.partyY));
  // Has to be read right after DirectionTowards, before another call can change d.otherDirection.
  d.aiSecondDirection = d.otherDirection;
  w.i60 = 0;
  AITrace("      MAI Passed. Invincible=%d fearFactor=%d w_54=%d indexOfLastMonster=%d horizSize=%d\n",
          w.invincible ? 1 : 0, w.fear, w.w54, w.indexOfLastMonster, w.horizSize);
  const int32_t tf = w.timeFunc;
  if (tf == TT_29) {
    w.state.decisionTrace |= 0x20;
    AITrace("      MAI timeFunc 29.\n");
    w.from29Fear6 = w.fear == 6;
    // Back to the negative number: the group's regular timer is still waiting during a reaction,
    // and FightAsIndividuals deletes it when it sees a timeFunc below 0.
    w.timeFunc = -3;
    w.timer.type = TT_MONSTER_Bgroup;
    TryMoveGroup(w, Random());
    return;
  }
  if (tf == TT_30) {
    w.state.decisionTrace |= 0x80000000u;
    w.timeFunc = -2;
    w.timer.type = TT_MONSTER_Bgroup;
    // A fleeing or fighting group does not let this reaction interrupt it; its own timers go on.
    if (w.fear == 5 || w.fear == 6) {
      w.state.decisionTrace |= 0x1;
      AITrace("      MAI timeFunc 30.  FearFactor is 5 or 6.\n");
      return;
    }
    // In the other states the group sometimes just moves off in a random direction, with a second
    // chance below if it does see the party.
    if (w.fear != 2 && w.fear != 3 && Random() == 0) {
      w.state.decisionTrace |= 0x10;
      TryMoveGroup(w, Random());
      return;
    }
    const int32_t seen = Seen(w, -1);
    AITrace("      MAI timeFunc 31. FearFactor 2 or 3 or random. Block=%d\n", seen);
    if (!seen) {
      // The attack came from something unseen, so the members look around instead of moving.
      w.state.decisionTrace |= 0x2;
      TurnMembersRandomly(w, d.aiPartyDirection, false);
      return;
    }
    if (w.fear != 2 && w.fear != 3 && Random() == 0) {
      w.state.decisionTrace |= 0x10;
      TryMoveGroup(w, Random());
    }
    return;
  }
  if (tf == TT_31) {
    w.state.decisionTrace |= 0x20000000;
    w.timeFunc = -1;
    if (w.fear == 5 || w.fear == 6) {
      // The fight or flight continues, but now with the party's true square as its target.
      PartyTarget(w);
      AITrace("      MAI timeFunc 31.  FearFactor is 5 or 6.\n");
      return;
    }
    w.state.decisionTrace |= 0x40000000;
    AITrace("      MAI timeFunc 31.  FearFactor not 5 or 6. So Delete all timers and set fear to 6.\n");
    // All timers of the square go first, since every member gets its own in the next call.
    DeleteMonsterTimersAt(w.x, w.y);
    FightAsIndividuals(w, true);
    return;
  }
  if (tf < TT_MONSTER_Bgroup) {
    GroupATimer(w);
    return;
  }
  AITrace("      MAI timeFunc>=37.\n");
  // A picture update is still pending in w.tuau ticks. Set_Monster_Timer adds those to this base;
  // a base of 0 asks for a fresh animation step instead.
  if (w.tuau != 0) w.i60 = d.gameTime;
  if (tf == TT_MONSTER_Bgroup)
    GroupBTimer(w);
  else
    MemberTimer(w);
}

bool MonsterTimer(const TimerRecord& r, uint16_t) {
  // The position byte of these timers holds the ticks to the partner event, not a cell.
  MonsterAI(r.x, r.y, r.type, r.position);
  return false;
}

}  // namespace

// ---- the helpers of the two-timer scheme ------------------------------------------------

void AddRandomDelay(TimerRecord* timer, int32_t n) {
  int32_t delay = Random() + n - 1;
  // At least one tick, even if the random number and n are both 0.
  if (delay < 1) delay = 1;
  AddTicks(timer, delay);
}

void EnsureAlternateUpdate(uint32_t* i60, ActiveGroup* group) {
  // Zero means that no update time was chosen yet. The test keeps a group from being animated
  // twice in a step that has already done so.
  if (*i60 == 0) *i60 = AnimateMonsterGroup(group, -1, false);
}

// The tuau ticks belong to the event that did not fire. After a picture timer they are what is
// left until the action, so they go to the timer; after an action timer they are what is left
// until the picture and go to i60.
void Set_Monster_Timer(MonsterWork& w, uint32_t i60, int32_t tuau, bool processingATimer) {
  AITrace("      MAI Set_Monster_Timer(i_60=%u,timeUntilAlternateUpdate=%d,processingATimer=%d, function=%s)\n", i60,
          tuau, processingATimer ? 1 : 0, MonsterTimerName(w.timer.type));
  if (processingATimer)
    AddTicks(&w.timer, tuau);
  else
    i60 += static_cast<uint32_t>(tuau);
  QueueMonsterTimer(&w.timer, i60);
}

// Takes the action timer and queues one record for the earlier event. At time 110, an action at
// 120 and an update at 112 give type 37 - 5 = 32, due at 112 with position 8, and from that the
// action at 120 is found again. An action at 113 and an update at 118 stay type 37 with position
// 5.
void QueueMonsterTimer(TimerRecord* timer, uint32_t alternateUpdateTime) {
  const uint32_t time = TimerTime(*timer);
  uint32_t alternate = alternateUpdateTime & 0xFFFFFF;
  // An alternate update is never due at once: an A timer for the current
  // tick would be taken again within the same tick, over and over.
  const uint32_t next = (d.gameTime + 1) & 0xFFFFFF;
  if (TimerTimeBefore(alternate, next)) alternate = next;
  if (TimerTimeBefore(alternate, time)) {
    // Only the action types have a partner five lower; for any other type the subtraction would
    // give an unrelated timer.
    if (timer->type < TT_MONSTER_Bgroup || timer->type > TT_MONSTER_B3) {
      SystemError(62895, "Illegal Monster AI Timer");
      return;
    }
    timer->type = static_cast<uint8_t>(timer->type - 5);
    // Just the low bytes are compared, so the gap must stay below 256 ticks.
    timer->position = static_cast<uint8_t>((time & 0xff) - (alternate & 0xff));
    SetTimerTimeAndLevel(timer, alternate, TimerLevel(*timer));
  } else {
    timer->position = static_cast<uint8_t>((alternate & 0xff) - (time & 0xff));
  }
  AddTimer(&timerQueue, *timer);
}

void QueueGroupMoveTimer(MonsterWork& w, bool processingATimer) {
  w.timer.type = TT_MONSTER_Bgroup;
  EnsureAlternateUpdate(&w.i60, w.entry);
  Set_Monster_Timer(w, w.i60, w.tuau, processingATimer);
}

void Requeue(MonsterWork& w) {
  AddRandomDelay(&w.timer, w.movePeriod);
  QueueGroupMoveTimer(w, false);
}

// Switches from the group timer to one timer per member and sets fear 6. Members start at slightly
// different times, so that they do not all strike on the same tick.
void FightAsIndividuals(MonsterWork& w, bool extraDelay) {
  AITrace("      MAI Set Fear Factor to 6.  Turn Individuals\n");
  AITrace("      MAI Set TT_B<n> timer for each Group Member\n");
  // A reaction runs while the group's own timer waits: it goes, so that
  // every member keeps exactly one timer.
  if (w.timeFunc < 0) DeleteMonsterTimersAt(w.x, w.y);
  PartyTarget(w);
  SetFear(w, 6);
  const bool pair = w.indexOfLastMonster > 0 && w.horizSize == 1;
  for (int32_t n = w.indexOfLastMonster; n >= 0; --n) {
    uint32_t time;
    // A member that faces the party acts on the next tick. Members other than the first may skip
    // the turn by a coin toss and turn when their own timer comes.
    if (MemberFacing(w, n) == d.aiPartyDirection || (n > 0 && RandomBool())) {
      time = d.gameTime + 1;
    } else {
      TurnGroupMember(w, d.aiPartyDirection, n, pair);
      w.state.stepTrace |= 0x1;
      time = d.gameTime + static_cast<uint32_t>(Random()) + 2;
    }
    if (extraDelay) {
      int32_t more = Random() + w.Type().AttackTicks() / 2;
      // The extra delay is capped by the ticks the group still had to wait, so joining the fight
      // never takes longer than the action it replaces.
      if (more > w.tuau) more = w.tuau;
      time += static_cast<uint32_t>(more);
    }
    // There are four member timers; a higher index would give a type past TT_MONSTER_B3.
    if (n > 3) {
      SystemError(16378, "Illegal Monster Index");
      return;
    }
    SetTimerTimeAndLevel(&w.timer, time, static_cast<uint8_t>(d.currentLevel));
    w.timer.type = static_cast<uint8_t>(TT_MONSTER_B0 + n);
    // The picture time comes from animating this member, so each timer gets its own pair of
    // events.
    QueueMonsterTimer(&w.timer, AnimateMonsterGroup(w.entry, n, false));
  }
}

void ResetGroupTimersOf(MonsterWork& w) {
  simulation.ResetGroupTimers(w.entry, w.timer.x, w.timer.y);
}

void SetFear(MonsterWork& w, int32_t fear) {
  w.fear = fear;
  w.record->SetFearFactor(fear);
}

// Stored in the table entry and so kept between steps: it is where a chasing group heads once it
// loses sight of the party.
void SetTarget(MonsterWork& w, int32_t x, int32_t y) {
  w.entry->targetX = static_cast<uint8_t>(x);
  w.entry->targetY = static_cast<uint8_t>(y);
}

// ---- the entry ---------------------------------------------------------------------------

const char* MonsterTimerName(int32_t timeFunc) {
  switch (timeFunc) {
    case -1: return "TT_M1";
    case -2: return "TT_M2";
    case 31: return "TT_31";
    case 32: return "TT_MONSTER_Agrpup";
    case 33: return "TT_MONSTER_A0";
    case 34: return "TT_MONSTER_A1";
    case 35: return "TT_MONSTER_A2";
    case 36: return "TT_MONSTER_A3";
    case 37: return "TT_MONSTER_Bgroup";
    case 38: return "TT_MONSTER_B0";
    case 39: return "TT_MONSTER_B1";
    case 40: return "TT_MONSTER_B2";
    case 41: return "TT_MONSTER_B3";
    default: break;
  }
  // All unnamed numbers share one buffer, so the returned text holds only until the next such
  // call.
  std::snprintf(monsterTimerNameText, sizeof monsterTimerNameText, "%d", timeFunc);
  return monsterTimerNameText;
}

const MonsterAIFilterEntry& GetMonsterAIFilter(int32_t level) {
  if (level < 0 || level >= kMonsterAIFilterEntries - 1) return WholeDungeonFilter();
  MonsterAIFilterEntry& e = monsterAIFilterCache[level];
  if (e.state == kFilterNotLookedUp &&
      !LookUpFilter(KEY_MONSTER_AI_FILTER | static_cast<uint32_t>(level + 1) << 8, &e))
    e = WholeDungeonFilter();
  return e;
}

// Marks every slot as not looked up. This is needed whenever the filter records or the scripts on
// their squares change, because the cache does not notice it.
void ResetMonsterAIFilterCache() {
  for (MonsterAIFilterEntry& e : monsterAIFilterCache)
    e = MonsterAIFilterEntry{Location{-1, 0, 0, 0}, 0, kFilterNotLookedUp, RNeof};
}

void SetMonsterBlockedDirections(int32_t bits) {
  for (int32_t i = 0; i < 4; ++i) monsterBlockedDirections[i] = static_cast<uint8_t>((bits >> i) & 1);
}

void MonsterAI(int32_t x, int32_t y, int32_t timeFunc, int32_t tuau) {
  MonsterWork w;
  w.x = x;
  w.y = y;
  w.timeFunc = timeFunc;
  // Kept to one byte, as it travels in the position byte of the timer.
  w.tuau = tuau & 0xff;
  w.group = FindMonsterGroup(x, y);
  InitTimerRecord(&w.timer);
  w.state = MonsterAIState{};
  // A level of -1 marks the places as not set; only the first filter fills them in.
  w.state.start = w.state.current = Location{-1, 0, 0, 0};
  w.state.group = RNnul;
  AITrace("MonsterAI [0x%04x] %02d(%02d,%02d)@%u Perform Initial Checks-timeFunc=%s, timeUntilAlternateUpdate=%d\n",
          w.group, d.currentLevel, x, y, d.gameTime, MonsterTimerName(timeFunc), w.tuau);
  SetMonsterBlockedDirections(0);
  // A copy and not a reference, so both runs use the same entry even if the cache changes during
  // the step.
  const MonsterAIFilterEntry entry = GetMonsterAIFilter(d.currentLevel);
  RunMonsterAIPreFilter(entry, w);
  if (MonsterInitialChecks(w) == 0) Decide(w);
  // Depends only on the first run, so the script is also told of steps that MonsterInitialChecks
  // ended early.
  if (w.state.filterRan) RunMonsterAIPostFilter(entry, w);
}

void RegisterMonsterAI() {
  // One handler serves all types from 29 to 41; Decide tells them apart. The loop needs the
  // numbers to stay consecutive.
  for (int32_t t = TT_29; t <= TT_MONSTER_B3; ++t) RegisterTimerHandler(static_cast<uint8_t>(t), MonsterTimer);
}

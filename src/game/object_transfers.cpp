/*
 * Moves one object between five kinds of place in two phases: both sides are checked first, then
 * the object is taken and put. CheckSource records what it found in a Found, and the destination
 * check and both doing steps work from that record instead of searching again. Scripts may run
 * between the phases when the hand is involved, so the checks are then repeated. A monster group
 * that stays on the party's level is the exception to take-then-put: the take leaves it standing
 * and the put moves it in one step.
 */
#include "game/object_transfers.h"

#include <bit>

#include "common/champion_fields.h"
#include "champions/champion_service.h"
#include "common/game_record.h"
#include "dungeon/active_groups.h"
#include "dungeon/database.h"
#include "dungeon/levels.h"
#include "dungeon/records.h"
#include "dungeon/script_data.h"
#include "frame/helpers.h"
#include "game/moving_things.h"
#include "game/object_events.h"
#include "game/objects_in_hand.h"
#include "game/timer_dispatch.h"
#include "game/timer_queue.h"

namespace {

constexpr int32_t kChestCapacity = 8;
constexpr int32_t kNestingLimit = 8;  // chests within chests searched this deep

// One end of a transfer as the script gave it; what a, b and c mean depends on kind. Only a source
// uses index, so a destination gets 0 there.
struct Side {
  int32_t kind, a, b, c, index;
};

// What the source check found, for the doing passes.
struct Found {
  RN object = RNnul;
  // Set only for a cloud found on a square; PutOnSquare needs it to send the cloud's timer along.
  uint16_t cloudTimer = TIMER_NONE;
  Location from{};  // a square source
  RN owner = RNnul; // a group or chest source
};

// The database of a name a script gave, silently DB_NONE for a bad one.
DatabaseNumber DatabaseOf(RN r) { return IsValidRN(r) ? GetDBNumber(r) : DB_NONE; }

bool IsItemDatabase(DatabaseNumber db) { return db >= DB_WEAPON && db <= DB_MISC; }
// The range test must come before the shift, which is undefined for a bit number below 0 or above
// 31; such a number is in no mask.
bool InMask(int32_t mask, int32_t bit) { return bit >= 0 && bit < 32 && (mask >> bit & 1) != 0; }

// A record without an address reads as the end of the chain, so the walks below simply stop there.
RN NextOf(RN r) {
  const uint8_t* a = GetRecordAddress(r);
  return a != nullptr ? LoadWord(a) : RNeof;
}
void SetNextOf(RN r, RN next) {
  if (uint8_t* a = GetRecordAddress(r)) StoreWord(a, next);
}
// Word 1 of a group or chest: the first object it holds.
RN FirstHeld(RN owner) {
  const uint8_t* a = GetRecordAddress(owner);
  return a != nullptr ? LoadWord(a + 2) : RNeof;
}
void SetFirstHeld(RN owner, RN first) {
  if (uint8_t* a = GetRecordAddress(owner)) StoreWord(a + 2, first);
}

// Searches depth first. Anything but a chest answers false, so callers may pass an empty slot's
// RNnul. The step limit ends a chain that loops, and the depth limit ends chests that hold each
// other: starting at depth 0, the contents of chests at depths 0 to 7 are looked at.
bool ChestHolds(RN chest, RN r, int32_t depth) {
  if (DatabaseOf(chest) != DB_CHEST || depth >= kNestingLimit) return false;
  const int32_t limit = ChainStepLimit();
  RN o = FirstHeld(chest);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextOf(o))
    if (o == r || ChestHolds(o, r, depth + 1)) return true;
  return false;
}

int32_t CountHeld(RN owner) {
  const int32_t limit = ChainStepLimit();
  int32_t n = 0;
  for (RN o = FirstHeld(owner); n < limit && o != RNeof && o != RNnul; o = NextOf(o)) ++n;
  return n;
}

// The index-th object of a group's or chest's chain whose database is in the mask.
RN FindHeld(RN owner, int32_t mask, int32_t index) {
  const int32_t limit = ChainStepLimit();
  RN o = FirstHeld(owner);
  // The index drops only on a match, because && skips it otherwise. With index 1 the first match
  // lowers it to 0 and the second is returned; a negative index gives the first match.
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextOf(o))
    if (InMask(mask, DatabaseOf(o)) && index-- <= 0) return o;
  return RNnul;
}

// Changes nothing when the object is not in the owner's chain.
void Unlink(RN owner, RN r) {
  const int32_t limit = ChainStepLimit();
  RN previous = RNnul;
  RN o = FirstHeld(owner);
  for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, previous = o, o = NextOf(o)) {
    if (o != r) continue;
    if (previous == RNnul)
      SetFirstHeld(owner, NextOf(r));
    else
      SetNextOf(previous, NextOf(r));
    // Must follow the relinking above, which still reads this link. Without it the object would
    // drag the rest of its old chain along to its new place.
    SetNextOf(r, RNeof);
    return;
  }
}

// The timer of a cloud: type 24 or 25 whose parameter names it.
uint16_t FindCloudTimer(RN cloud) {
  // The result is a slot in timers, not a place in timerIndex, and PutOnSquare uses it that way.
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    const uint16_t index = timerQueue.timerIndex[i];
    const TimerRecord& t = timerQueue.timers[index];
    if ((t.type == TT_REMOVE_CAGE || t.type == TT_CLOUD) && TimerParam(t) == cloud) return index;
  }
  return TIMER_NONE;
}

// Starts from an empty Found on every call, so a second check keeps nothing of the first. After a
// refusal the Found may be partly filled and must not be used.
int32_t CheckSource(const Side& s, Found* f) {
  *f = Found{};
  switch (s.kind) {
    case TK_HAND:
      if (d.objectInHand == RNnul) return 2;
      f->object = d.objectInHand;
      return 0;
    case TK_SLOT: {
      if (s.b < 0 || s.b >= d.characterCount || s.b >= 4) return 3;
      if (s.c < 0 || s.c >= kPossessionCount) return 4;
      f->object = GetPossession(d.characters[s.b], s.c);
      if (f->object == RNnul) return 5;
      return DatabaseOf(f->object) == DB_CLOUD ? 15 : 0;
    }
    case TK_SQUARE: {
      const Location l = UnpackLocation(s.c);
      if (!IsLocationValid(l)) return 6;
      // With -1 the location's own position becomes a mask of one bit: position 2 gives 4. Any
      // other value is taken as the mask itself, so 5 accepts positions 0 and 2.
      const int32_t positions = s.b == -1 ? 1 << l.position : s.b;
      int32_t skip = s.index;
      const int32_t limit = ChainStepLimit();
      RN o = GetFirstObjectOnLevel(l.level, l.x, l.y);
      for (int32_t i = 0; i < limit && o != RNeof && o != RNnul; ++i, o = NextOf(o)) {
        // Objects that fail either mask do not use up the skip count.
        if (!InMask(positions, GetObjectPosition(o)) || !InMask(s.a, DatabaseOf(o))) continue;
        if (skip-- > 0) continue;
        f->object = o;
        break;
      }
      if (f->object == RNnul) return 7;
      f->from = l;
      if (DatabaseOf(f->object) == DB_CLOUD) {
        // A cloud is accepted only together with its timer; otherwise the timer would go on naming
        // the old square after the move.
        f->cloudTimer = FindCloudTimer(f->object);
        if (f->cloudTimer == TIMER_NONE) return 16;
      }
      return 0;
    }
    case TK_GROUP: {
      RN g;
      if (!IsValidRN(g, s.c)) return 8;
      if (DatabaseOf(g) != DB_MONSTER) return 9;
      f->owner = g;
      f->object = FindHeld(g, s.a, s.index);
      if (f->object == RNnul) return 10;
      return DatabaseOf(f->object) == DB_CLOUD ? 15 : 0;
    }
    case TK_CHEST: {
      RN c;
      if (!IsValidRN(c, s.c)) return 11;
      if (DatabaseOf(c) != DB_CHEST) return 12;
      // A carried chest is refused: its contents count in its weight, and Unlink adjusts no
      // champion's load.
      if (ScanCharacterPossessions(c)) return 14;
      f->owner = c;
      f->object = FindHeld(c, s.a, s.index);
      if (f->object == RNnul) return 13;
      return DatabaseOf(f->object) == DB_CLOUD ? 15 : 0;
    }
    default: return 1;
  }
}

// The position a square destination gives: one of the set bits of the mask
// at random, else the location's own.
int32_t ChoosePosition(int32_t mask, const Location& l) {
  // Only four positions exist, so higher bits are dropped. For mask 10 (bits 1 and 3) a draw of 0
  // gives position 1 and a draw of 1 gives position 3.
  mask &= 15;
  if (mask == 0) return l.position;
  int32_t k = RandomBelow(std::popcount(static_cast<uint32_t>(mask)));
  for (int32_t bit = 0; bit < 4; ++bit)
    if ((mask >> bit & 1) != 0 && k-- == 0) return bit;
  return l.position;
}

// drawPosition: the square's position draw of the check pass (a check made
// again after an event does not draw).
int32_t CheckDestination(const Side& t, int32_t dstD, const Found& f, bool drawPosition) {
  const DatabaseNumber db = DatabaseOf(f.object);
  const bool cloud = db == DB_CLOUD;
  switch (t.kind) {
    case TK_SLOT: {
      if (cloud) return -15;
      if (t.b < 0 || t.b >= d.characterCount || t.b >= 4) return -2;
      if (t.c < 0 || t.c >= kPossessionCount) return -3;
      if (GetPossession(d.characters[t.b], t.c) != RNnul) return -4;
      const int32_t info = GetObjectInfoIndex(f.object);
      // An object without an info entry has no allowed slots and is refused everywhere with -5.
      const uint16_t allowed = info >= 0 ? d.tablesItem559.objectInfo[info].allowedSlots : 0;
      return (allowed & d.tablesItem562.slotMasks[t.c]) == 0 ? -5 : 0;
    }
    case TK_HAND:
      if (d.objectInHand != RNnul) return -6;
      if (cloud) return -15;
      return IsItemDatabase(db) ? 0 : kTransferNotAnItem;
    case TK_CHEST: {
      if (cloud) return -15;
      RN c;
      if (!IsValidRN(c, t.c)) return -9;
      if (DatabaseOf(c) != DB_CHEST) return -10;
      if (dstD != 0) return -8;
      if (ScanCharacterPossessions(c)) return -11;
      // Counted before the object goes in: a chest with seven objects takes one more, a chest with
      // eight refuses.
      if (CountHeld(c) >= kChestCapacity) return -12;
      if (!IsItemDatabase(db)) return kTransferNotAnItem;
      // Keeps the chains free of cycles. If chest A holds chest B, putting A into B would leave
      // the two holding each other, with no square leading to either.
      if (c == f.object || ChestHolds(f.object, c, 0)) return kTransferChestInItself;
      return 0;
    }
    case TK_GROUP: {
      RN g;
      if (!IsValidRN(g, t.c)) return -13;
      if (cloud) return -15;
      if (DatabaseOf(g) != DB_MONSTER) return -14;
      if (dstD != 0) return -8;
      return IsItemDatabase(db) ? 0 : kTransferNotAnItem;
    }
    case TK_SQUARE: {
      const Location l = UnpackLocation(t.c);
      if (!IsLocationValid(l)) return -7;
      if (dstD != 0) return -8;
      // The chosen position is dropped; the call matters for the random number it uses up.
      // PutOnSquare draws again for the position that counts.
      if (drawPosition) ChoosePosition(t.b, l);
      return 0;
    }
    default: return -1;
  }
}

// TakeFromSource and PutOnSquare both ask this and must get the same answer. Otherwise a group
// would be placed while still linked to its old square, or moved from a square it had already
// left.
bool GroupStaysForMove(const Side& s, const Side& t, const Found& f) {
  if (DatabaseOf(f.object) != DB_MONSTER || s.kind != TK_SQUARE || t.kind != TK_SQUARE) return false;
  return f.from.level == d.partyLevel && UnpackLocation(t.c).level == d.partyLevel;
}

// A nonzero result means that what came out is not the object the check found; TransferObject
// treats that as fatal.
int32_t TakeFromSource(const Side& s, const Side& t, const Found& f) {
  switch (s.kind) {
    case TK_HAND: return RemoveObjectFromHand() == f.object ? 0 : 1;
    case TK_SLOT: return champions.RemoveCharacterPossession(static_cast<int16_t>(s.b), static_cast<int16_t>(s.c)) == f.object ? 0 : 1;
    case TK_SQUARE: {
      if (GroupStaysForMove(s, t, f)) return 0;  // the destination moves it
      // MoveObject takes no level, so the source's level is made current for the removal and the
      // former one put back afterwards.
      const int32_t level = d.currentLevel;
      SetCurrentLevel(f.from.level);
      // A group leaving the party's level leaves the active groups and its
      // timers there, as a group does that takes the stairs.
      const bool activeGroup = DatabaseOf(f.object) == DB_MONSTER && f.from.level == d.partyLevel;
      // Read while the group still stands on its square. The -1 is never passed on, since the use
      // below depends on the same condition.
      const int32_t activeIndex = activeGroup ? GetMonsterRecord(f.object)->GroupIndex() : -1;
      MoveObject(f.object, f.from.x, f.from.y, -1, 0, nullptr, nullptr);
      if (activeGroup) {
        DeactivateMonsterGroup(activeIndex);
        DeleteMonsterTimersAt(f.from.x, f.from.y);
      }
      SetCurrentLevel(level);
      return 0;
    }
    case TK_GROUP:
    case TK_CHEST: Unlink(f.owner, f.object); return 0;
    default: return 1;
  }
}

// Redirects monster timers by square, not by group, and leaves their due times alone.
void MoveMonsterTimers(int32_t level, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  for (int32_t i = 0; i < timerQueue.count; ++i) {
    TimerRecord& r = timerQueue.timers[timerQueue.timerIndex[i]];
    if (r.type < TT_29 || r.type > TT_MONSTER_B3 || TimerLevel(r) != level || r.x != fromX || r.y != fromY) continue;
    r.x = static_cast<uint8_t>(toX);
    r.y = static_cast<uint8_t>(toY);
  }
}

void PutOnSquare(const Side& s, const Side& t, const Found& f) {
  const Location l = UnpackLocation(t.c);
  const int32_t position = ChoosePosition(t.b, l);
  const int32_t level = d.currentLevel;
  SetCurrentLevel(l.level);
  const RN o = f.object;
  const DatabaseNumber db = DatabaseOf(o);
  if (GroupStaysForMove(s, t, f)) {
    // Only a result of 0 sends the timers after the group; any other result leaves them on the old
    // square.
    if (MoveObject(o, f.from.x, f.from.y, l.x, l.y, nullptr, nullptr) == 0)
      MoveMonsterTimers(l.level, f.from.x, f.from.y, l.x, l.y);
  } else {
    if (db == DB_MONSTER) {
      // Off the party's level a group keeps its members' cells in byte 5.
      MonsterRecord* m = GetMonsterRecord(o);
      const bool wholeSquare = (GetMonsterType(m->MonsterType()).bytes[0] & 3) == 2;
      // This field holds the active-group index while a group is on the party's level, as
      // TakeFromSource reads it. The old index must therefore be overwritten before the group is
      // placed.
      SetGroupIndex(m, wholeSquare ? 255 : 216);
    }
    SetObjectPosition(o, position);
    // A fromX of -1 tells MoveObject that the thing is in no chain, which holds because
    // TakeFromSource has already unlinked it.
    MoveObject(o, -1, 0, l.x, l.y, nullptr, nullptr);
    if (db == DB_CLOUD && f.cloudTimer != TIMER_NONE) {
      // The due time is kept, so the cloud's next step comes when it would have come, but on the
      // new square and level.
      TimerRecord& r = timerQueue.timers[f.cloudTimer];
      r.x = static_cast<uint8_t>(l.x);
      r.y = static_cast<uint8_t>(l.y);
      SetTimerTimeAndLevel(&r, TimerTime(r), static_cast<uint8_t>(l.level));
    }
    if (db == DB_MISSILE) {
      const int32_t index = GetMissileRecord(o)->TimerIndex();
      // The index comes from the missile's own record, so it is tested against the queue's
      // capacity before use.
      if (index >= 0 && index < timerQueue.capacity) {
        TimerRecord& r = timerQueue.timers[index];
        // The low ten bits hold the square, x in bits 0-4 and y in bits 5-9, and the upper six are
        // kept. Square (3, 5) is stored as 3 + 5 * 32 = 163.
        SetTimerParam(&r, static_cast<uint16_t>((TimerParam(r) & ~0x3ff) | (l.x & 31) | (l.y & 31) << 5));
        SetTimerTimeAndLevel(&r, TimerTime(r), static_cast<uint8_t>(l.level));
      }
    }
  }
  SetCurrentLevel(level);
}

int32_t PutAtDestination(const Side& s, const Side& t, const Found& f) {
  switch (t.kind) {
    case TK_SLOT: champions.PlaceCharacterPossession(t.b, f.object, t.c); return 0;
    case TK_HAND: champions.ObjectToCursor(f.object, true); return 0;
    case TK_CHEST:
    case TK_GROUP: {
      // CheckDestination has already proved that this names a chest or a group.
      const RN owner = static_cast<RN>(t.c);
      // The object goes to the front, so FindHeld meets it first. Its link must be set before the
      // head changes; the other way round it would point to itself and the old contents would be
      // lost.
      SetNextOf(f.object, FirstHeld(owner));
      SetFirstHeld(owner, f.object);
      return 0;
    }
    case TK_SQUARE: PutOnSquare(s, t, f); return 0;
    default: return -1;
  }
}

}  // namespace

bool ScanCharacterPossessions(RN r) {
  // An empty slot or hand holds RNnul, so without this test asking for RNnul would find it
  // carried.
  if (r == RNnul || r == RNeof) return false;
  for (int32_t c = 0; c < d.characterCount && c < 4; ++c)
    for (int32_t slot = 0; slot < kPossessionCount; ++slot) {
      const RN p = GetPossession(d.characters[c], slot);
      if (p == r || ChestHolds(p, r, 0)) return true;
    }
  return d.objectInHand == r || ChestHolds(d.objectInHand, r, 0);
}

int32_t TransferObject(int32_t srcKind, int32_t srcA, int32_t srcB, int32_t srcC, int32_t srcIndex,
                       int32_t dstKind, int32_t dstA, int32_t dstB, int32_t dstC, int32_t dstD) {
  const Side s{srcKind, srcA, srcB, srcC, srcIndex};
  // dstD is not part of the Side; it goes to CheckDestination alone, which only tests it for 0.
  const Side t{dstKind, dstA, dstB, dstC, 0};
  Found f;
  int32_t err = CheckSource(s, &f);
  if (err != 0) return err;
  err = CheckDestination(t, dstD, f, true);
  if (err != 0) return err;
  // The events about the hand run the designer's filter, which may change
  // anything: both sides are checked again after them, so that the doing
  // passes below cannot fail.
  const bool fromHand = s.kind == TK_HAND, toHand = t.kind == TK_HAND && f.object != RNnul;
  if (fromHand) {
    // The filter's words are not read back, so a cancelled kind does not stop the transfer; only
    // what the scripts did to the game counts, in the checks below.
    ObjectEvent e = MakeObjectEvent(OE_TRANSFER_FROM_HAND, f.object);
    FilterObjectEvent(&e);
  }
  if (toHand) {
    ObjectEvent e = MakeObjectEvent(OE_TRANSFER_TO_HAND, f.object);
    FilterObjectEvent(&e);
  }
  if (fromHand || toHand) {
    const RN object = f.object;
    err = CheckSource(s, &f);
    // If the scripts left a different object in the same place, the one they were told about
    // counts as gone: code 2 for the hand, 7 for other sources.
    if (err == 0 && f.object != object) err = s.kind == TK_HAND ? 2 : 7;
    if (err != 0) return err;
    err = CheckDestination(t, dstD, f, false);
    if (err != 0) return err;
  }
  // Taking must come before putting: an object has a single link word, so it has to leave its old
  // chain before it joins another.
  if (TakeFromSource(s, t, f) != 0) DieWithCode(25575);
  if (PutAtDestination(s, t, f) != 0) DieWithCode(25576);
  return 0;
}

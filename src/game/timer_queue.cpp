/*
 * Keeps timers in a binary heap, soonest first, whose entries are indexes into an array of
 * records, so a timer keeps its index while the heap is rearranged. AddTimer merges a new timer
 * into a waiting one or stores it in a free record and sifts its index into place; TakeNextTimer
 * copies out the first and deletes it. Searches walk a copy of the heap and cannot be nested, so
 * each one begun must be ended. LoadTimerQueue converts saved big-endian timers and keeps them
 * only if ValidateTimerQueue accepts them; StoreTimerBlocks writes that form again.
 */
#include "game/timer_queue.h"

#include "game/monster_ai.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "common/game_record.h"
#include "dungeon/levels.h"
#include "frame/helpers.h"
#include "frame/messages.h"
#include "frame/trace.h"

static_assert(std::endian::native == std::endian::little,
              "saved timers are converted by swapping bytes");


namespace {

constexpr uint16_t kLastSequence = 0xFFFF;
// Tested against the capacity before growth, so a queue of 4999 records may still grow once, to
// (4999 * 5 + 50) / 4 = 6261.
constexpr uint16_t kGrowthLimit = 4999;  // a queue above this may not grow

bool IsDoorOrMessage(uint8_t type) { return type == TT_DOOR_STEP || type == TT_DOOR_MESSAGE; }
bool IsCellMessageType(uint8_t type) { return type >= TT_CELL_MESSAGE && type <= TT_DOOR_MESSAGE; }
bool SameSquare(const TimerRecord& a, const TimerRecord& b) { return a.x == b.x && a.y == b.y; }

// Types whose bytes 6-7 and 8-9 are words (swapped in files).
bool HasAmountWord(uint8_t type) {
  switch (type) {
    case TT_LIGHT: case TT_CHAMPION_SHIELD: case TT_PARTY_SHIELD: case TT_POISON:
    case TT_SPELL_SHIELD: case TT_FIRE_SHIELD: case TT_MISSILE_START: case TT_MISSILE:
      return true;
    default:
      return false;
  }
}
bool HasParamWord(uint8_t type) {
  switch (type) {
    case TT_REBIRTH: case TT_REMOVE_CAGE: case TT_CLOUD: case TT_MOVE_GROUP:
    case TT_MOVE_GROUP_AUDIBLE: case TT_ENABLE_GENERATOR: case TT_MISSILE_START: case TT_MISSILE:
      return true;
    default:
      return false;
  }
}

// Types whose handlers read the cells at (x, y) of the timer's level.
bool UsesSquare(uint8_t type) {
  switch (type) {
    case TT_DOOR_STEP: case TT_DOOR_BREAK: case TT_CELL_MESSAGE: case TT_WALL_MESSAGE:
    case TT_WALL_MESSAGE_PARAM: case TT_CELLFLAG_04: case TT_CELLFLAG_08: case TT_CELLFLAG_08_NEW:
    case TT_DOOR_MESSAGE: case TT_REBIRTH: case TT_REMOVE_CAGE: case TT_CLOUD:
    case TT_MOVE_GROUP: case TT_MOVE_GROUP_AUDIBLE: case TT_ENABLE_GENERATOR:
      return true;
    default:
      return type >= TT_29 && type <= TT_MONSTER_B3;
  }
}
// Types whose priority byte is a champion index.
bool UsesChampion(uint8_t type) {
  return type == TT_CHAMPION_ACTION_END || type == TT_HIDE_DAMAGE ||
         type == TT_CHAMPION_SHIELD || type == TT_POISON;
}


// A free record to store into: the hint when it names one, else the lowest.
int32_t FreeRecordForStore(const TimerQueue* q) {
  // The hint can equal the capacity, when no free record was found above the last one stored, so
  // the range is tested before the record is read.
  if (q->freeHint < q->capacity && q->timers[q->freeHint].type == TT_FREE) return q->freeHint;
  for (uint16_t i = 0; i < q->capacity; ++i)
    if (q->timers[i].type == TT_FREE) return i;
  return -1;
}

// Sequences from 0xFFFF on would wrap below the queued ones: squeeze the used
// buckets of 32 together, keeping every timer's place in the order.
bool RenumberSequences(TimerQueue* q) {
  // Needs the search list for itself, so it fails inside another search.
  if (BeginTimerSearch(q) < 0) return false;
  bool used[2048] = {};
  uint16_t number[2048] = {};
  TimerSearchCursor c;
  while (NextTimerSearch(q, &c)) used[q->timers[SearchedTimerIndex(q, c)].sequence / 32] = true;
  uint16_t next = 0;
  // Used buckets get consecutive numbers in their old order. With only buckets 3 and 10 in use,
  // they become 0 and 1, and sequence 330 (10 * 32 + 10) becomes 42 (1 * 32 + 10).
  for (int b = 0; b < 2048; ++b)
    if (used[b]) number[b] = next++;
  c = TimerSearchCursor{};
  while (NextTimerSearch(q, &c)) {
    TimerRecord& r = q->timers[SearchedTimerIndex(q, c)];
    // The remainder within the bucket is kept, so any two timers compare as before and the heap
    // needs no sifting.
    r.sequence = static_cast<uint16_t>(number[r.sequence / 32] * 32 + r.sequence % 32);
  }
  EndTimerSearch(q);
  return true;
}

// Merging of a new timer into those already waiting. Returns the index of the
// waiting timer that absorbed r, TIMER_NONE when r must be stored, or sets
// *failed when a search could not begin.
uint16_t MergeTimer(TimerQueue* q, TimerRecord* r, bool* failed) {
  // Door steps and door breaks go through the merge even with the switch off; types that are
  // neither these nor cell messages are stored unmerged.
  const bool messages = IsCellMessageType(r->type) && timerMergeSwitch;
  if (r->type != TT_DOOR_STEP && r->type != TT_DOOR_BREAK && !messages) return TIMER_NONE;
  if (BeginTimerSearch(q) < 0) {
    *failed = true;
    return TIMER_NONE;
  }
  uint16_t merged = TIMER_NONE;
  TimerSearchCursor c;
  while (NextTimerSearch(q, &c)) {
    const uint16_t i = SearchedTimerIndex(q, c);
    TimerRecord& w = q->timers[i];
    // The combined time and level word must match as a whole, so timers of the same square one
    // tick apart do not merge.
    const bool sameMoment = w.timeAndLevel == r->timeAndLevel && SameSquare(w, *r);
    // A new door step is absorbed by a door step or door message waiting for the same moment. A
    // waiting step takes over the new action, and a waiting set or clear message stays as it is.
    if (r->type == TT_DOOR_STEP) {
      if (!sameMoment || !IsDoorOrMessage(w.type)) continue;
      if (w.type == TT_DOOR_MESSAGE && w.action == MSG_TOGGLE) {
        // The step followed by the toggle comes to the opposite action, so the message becomes
        // that action outright: a step with action 0 leaves a message with action 1.
        w.action = static_cast<uint8_t>(1 - r->action);
        TraceTimer(w, i, "byte9");
      } else if (w.type == TT_DOOR_MESSAGE) {
        TraceTimer(w, i, "Unchanged");
      } else {
        w.action = r->action;
        TraceTimer(w, i, "Byte");
      }
      merged = i;
      break;
    }
    if (r->type == TT_DOOR_BREAK) {
      // A break removes the door's waiting steps and messages whatever their time, so only level
      // and square are compared and the walk goes on to the end. The break itself is then stored,
      // as nothing absorbed it.
      if (IsDoorOrMessage(w.type) && TimerLevel(w) == TimerLevel(*r) && SameSquare(w, *r))
        DeleteSearchedTimer(q, c);
      continue;
    }
    if (!sameMoment) continue;
    // The newer action replaces the waiting one. A waiting wall message must also match in
    // position, since one square can hold wall messages for different positions.
    if (IsCellMessageType(w.type) && (w.type != TT_WALL_MESSAGE || w.position == r->position)) {
      w.action = r->action;
      TraceTimer(w, i, "Byte9");
      merged = i;
      break;
    }
    // The new message replaces the waiting door step. A toggle is first resolved against that
    // step, so a step with action 1 turns it into action 0; this changes the caller's record,
    // which is then stored.
    if (w.type == TT_DOOR_STEP) {
      if (r->action == MSG_TOGGLE) {
        r->action = static_cast<uint8_t>(1 - w.action);
        TraceTimer(*r, TIMER_NONE, "Byte9");
      }
      DeleteSearchedTimer(q, c);
      break;
    }
  }
  // Each way out of the loop has to pass here, or the next search is refused as recursive.
  EndTimerSearch(q);
  return merged;
}

// Drops every timer (a queue that failed its checks).
void EmptyTimerQueue(TimerQueue* q) {
  // The heap entries are left as they are; with a count of 0 they are stale and not read as
  // queued.
  for (uint16_t i = 0; i < q->capacity; ++i) q->timers[i].type = TT_FREE;
  q->count = 0;
  q->freeHint = 0;
}

void QueueWatchdogOn(TimerQueue* q) {
  TimerRecord r;
  InitTimerRecord(&r);
  r.type = TT_WATCHDOG;
  // The watchdog belongs to no particular level and uses 0; the same time is noted in the game
  // record.
  SetTimerTimeAndLevel(&r, d.gameTime + 300, 0);
  d.watchdogTime = d.gameTime + 300;
  AddTimer(q, r);
}

}  // namespace

// ---- order ----------------------------------------------------------------------

bool TimerTimeBefore(uint32_t a, uint32_t b) {
  // Times are 24 bits wide and wrap, so the difference is judged by its top bit. For a = 0xFFFFF0
  // and b = 0x000010 it is 0xFFFFE0, so a comes first although its number is larger. This holds
  // for times less than half the range apart.
  const uint32_t diff = (a - b) & 0xFFFFFF;
  return diff >= 0x800000;
}

// An equal time counts as reached: a timer for 100 is due at 100, while at 99 the difference is
// 0xFFFFFF and it is not.
bool TimerTimeReached(uint32_t time, uint32_t now) { return ((now - time) & 0xFFFFFF) < 0x800000; }

// Orders by time, then by kind. At one moment the wall messages with a parameter come first,
// lowest priority first; the others follow by higher type, then higher priority. What is still
// equal goes by sequence, so the earlier queued runs first, and last by record index.
bool TimerBefore(const TimerQueue* q, uint16_t a, uint16_t b) {
  const TimerRecord& ra = q->timers[a];
  const TimerRecord& rb = q->timers[b];
  const uint32_t ta = TimerTime(ra), tb = TimerTime(rb);
  if (ta != tb) return TimerTimeBefore(ta, tb);
  const bool pa = ra.type == TT_WALL_MESSAGE_PARAM, pb = rb.type == TT_WALL_MESSAGE_PARAM;
  if (pa && pb) {
    if (ra.priority != rb.priority) return ra.priority < rb.priority;
  } else if (pa || pb) {
    return pa;
  } else {
    if (ra.type != rb.type) return ra.type > rb.type;
    if (ra.priority != rb.priority) return ra.priority > rb.priority;
  }
  if (ra.sequence != rb.sequence) return ra.sequence < rb.sequence;
  return a <= b;
}

// Restores the heap after the entry at p was added or changed. It moves up while it comes before
// its parent, and is tried downwards only if it did not move up. A position outside the heap, such
// as the -1 of a failed FindTimerInHeap, is ignored.
void SiftTimer(TimerQueue* q, int32_t p) {
  if (q->count <= 1 || p < 0 || p >= q->count) return;
  uint16_t* heap = q->timerIndex;
  const uint16_t it = heap[p];
  const int32_t start = p;
  while (p > 0) {
    const int32_t parent = (p - 1) / 2;
    if (!TimerBefore(q, it, heap[parent])) break;
    heap[p] = heap[parent];
    p = parent;
  }
  if (p == start) {
    const int32_t n = q->count;
    // (n - 2) / 2 is the last entry with a child: for 6 entries it is 2, whose only child is 5,
    // which is why the second child is tested against n.
    while (p <= (n - 2) / 2) {
      int32_t child = 2 * p + 1;
      if (child + 1 < n && TimerBefore(q, heap[child + 1], heap[child])) ++child;
      if (!TimerBefore(q, heap[child], it)) break;
      heap[p] = heap[child];
      p = child;
    }
  }
  heap[p] = it;
}

int32_t FindTimerInHeap(const TimerQueue* q, uint16_t index) {
  for (int32_t p = 0; p < q->count; ++p)
    if (q->timerIndex[p] == index) return p;
  return -1;
}

// ---- adding and deleting -----------------------------------------------------------

uint16_t AddTimer(TimerQueue* q, const TimerRecord& input) {
  // A copy, because MergeTimer may rewrite the action of a toggle.
  TimerRecord r = input;
  // Grows while five records are still free: a queue of 100 grows at 95 timers, to (500 + 50) / 4
  // = 137. The signed casts keep a capacity below 5 from wrapping round to a large number.
  if (static_cast<int32_t>(q->count) >= static_cast<int32_t>(q->capacity) - 5) {
    if (q->capacity > kGrowthLimit) {
      SystemError(45, "No empty Timer entries");
      return TIMER_NONE;
    }
    const uint16_t old = q->capacity;
    const auto grown = static_cast<uint16_t>((old * 5 + 50) / 4);
    GrowTimerQueue(q, grown);
    if (q->capacity != grown) return TIMER_NONE;  // the allocation failed (fatal)
    // The first new record is free. Free records below it are found again by the scan in
    // FreeRecordForStore or when a deletion lowers the hint.
    q->freeHint = old;
  }

  bool failed = false;
  const uint16_t merged = MergeTimer(q, &r, &failed);
  if (failed) return TIMER_NONE;
  if (merged != TIMER_NONE) return merged;

  const int32_t slot = FreeRecordForStore(q);
  if (slot < 0) {
    SystemError(45, "No empty Timer entries");
    return TIMER_NONE;
  }
  const auto index = static_cast<uint16_t>(slot);
  if (q->nextSequence == kLastSequence && !RenumberSequences(q)) return TIMER_NONE;
  TimerRecord& stored = q->timers[index];
  // Copies all but the sequence, which is the queue's own to give; whatever the caller's record
  // holds there is ignored.
  std::memcpy(&stored, &r, 10);
  stored.sequence = q->nextSequence++;

  q->freeHint = index;
  while (q->freeHint < q->capacity && q->timers[q->freeHint].type != TT_FREE) ++q->freeHint;

  // The new timer enters as the last leaf; the count must include it before the sift, which
  // ignores positions at or beyond the count.
  q->timerIndex[q->count] = index;
  ++q->count;
  SiftTimer(q, q->count - 1);
  TraceTimer(stored, index, "create");
  return index;
}

// Returns false, with nothing changed, for an index out of range, a free record or one that is not
// in the heap, so deleting a timer twice does no harm.
bool DeleteTimer(TimerQueue* q, uint16_t index, const char* label) {
  if (index >= q->capacity || q->timers[index].type == TT_FREE) return false;
  const int32_t p = FindTimerInHeap(q, index);
  if (p < 0) return false;
  TraceTimer(q->timers[index], index, label ? label : "Delete");
  q->timers[index].type = TT_FREE;
  if (index < q->freeHint) q->freeHint = index;
  --q->count;
  // The last heap entry fills the gap and may have to move either way from there. With 6 timers
  // and position 2 deleted, entry 5 moves to 2; if the deleted one was itself last, there is no
  // gap.
  if (q->count > 0 && p != q->count) {
    q->timerIndex[p] = q->timerIndex[q->count];
    SiftTimer(q, p);
  }
  return true;
}

bool TakeNextTimer(TimerQueue* q, TimerRecord* out, uint16_t* index) {
  if (q->count == 0) return false;
  // The record is copied out before the deletion, which overwrites its type.
  const uint16_t first = q->timerIndex[0];
  *out = q->timers[first];
  *index = first;
  DeleteTimer(q, first, "Process");
  return true;
}

bool IsTimerDue(const TimerQueue* q) {
  return q->count != 0 && TimerTimeReached(TimerTime(q->timers[q->timerIndex[0]]), d.gameTime);
}

// For a timer whose time or other ordering field was changed in place; until this runs the heap
// may be out of order.
void ResiftTimer(TimerQueue* q, uint16_t index) { SiftTimer(q, FindTimerInHeap(q, index)); }

// ---- search -----------------------------------------------------------------------

int32_t BeginTimerSearch(TimerQueue* q) {
  // There is one search list for the whole queue, so an inner search would overwrite the list the
  // outer one is walking.
  if (q->searchBusy) {
    SystemError(52407, "Recursive timer search");
    return -1;
  }
  if (q->count) std::memcpy(q->searchList, q->timerIndex, q->count * sizeof(uint16_t));
  // Set for an empty queue too: a result of 0 is a search that has begun and must be ended, and
  // only -1 is not.
  q->searchBusy = 1;
  return q->count;
}

bool NextTimerSearch(const TimerQueue* q, TimerSearchCursor* c) {
  // A negative position marks a fresh cursor, which takes the count now, so the first step must
  // come before timers are added or deleted. With 3 timers it visits 2, 1 and 0 and ends at -1. A
  // finished cursor would start over.
  if (c->position < 0) c->position = c->count = q->count;
  --c->position;
  return c->position >= 0;
}

uint16_t SearchedTimerIndex(const TimerQueue* q, const TimerSearchCursor& c) {
  return q->searchList[c.position];
}

void DeleteSearchedTimer(TimerQueue* q, const TimerSearchCursor& c) {
  // Goes by record index and not by heap position, because earlier deletions in the same search
  // may have moved the heap entries.
  DeleteTimer(q, q->searchList[c.position], "Delete");
}

int32_t FindSearchedTimerInHeap(const TimerQueue* q, const TimerSearchCursor& c) {
  const uint16_t index = q->searchList[c.position];
  // Past the queued entries the heap holds stale copies: those do not count.
  if (c.position < q->count && q->timerIndex[c.position] == index) return c.position;
  return FindTimerInHeap(q, index);
}

void ResiftSearchedTimer(TimerQueue* q, const TimerSearchCursor& c) {
  SiftTimer(q, FindSearchedTimerInHeap(q, c));
}

// ---- growth and lifecycle -------------------------------------------------------------

void GrowTimerQueue(TimerQueue* q, uint16_t n) {
  if (q->capacity >= n) return;
  auto* index = static_cast<uint16_t*>(ReallocateMemory(q->timerIndex, n * sizeof(uint16_t)));
  if (!index) {
    SystemError(16891, "Cannot allocate timer index");
    return;
  }
  // Each new pointer is kept at once, since the old block may be gone after the reallocation. A
  // later failure leaves the capacity at its old value, which all three arrays still cover.
  q->timerIndex = index;
  auto* search = static_cast<uint16_t*>(ReallocateMemory(q->searchList, n * sizeof(uint16_t)));
  if (!search) {
    SystemError(16891, "Cannot allocate timer search list");
    return;
  }
  q->searchList = search;
  auto* timers = static_cast<TimerRecord*>(ReallocateMemory(q->timers, n * sizeof(TimerRecord)));
  if (!timers) {
    SystemError(16891, "Cannot allocate timers");
    return;
  }
  q->timers = timers;
  const size_t added = n - q->capacity;
  // A zeroed record counts as free, so the added part is ready for use.
  std::memset(q->timers + q->capacity, 0, added * sizeof(TimerRecord));
  std::memset(q->timerIndex + q->capacity, 0, added * sizeof(uint16_t));
  std::memset(q->searchList + q->capacity, 0, added * sizeof(uint16_t));
  q->capacity = n;
}

void GrowTimers(uint16_t n) { GrowTimerQueue(&timerQueue, n); }

void FreeTimerQueue(TimerQueue* q) {
  FreeMemory(q->timerIndex);
  FreeMemory(q->searchList);
  FreeMemory(q->timers);
  q->timerIndex = q->searchList = nullptr;
  q->timers = nullptr;
  // No arrays, so nothing can be queued either.
  q->capacity = q->count = q->freeHint = 0;
  q->searchBusy = 0;
}

void ResetTimerQueue(TimerQueue* q) {
  // A game was read: its monster-AI filters are looked up afresh.
  ResetMonsterAIFilterCache();
  GrowTimerQueue(q, q->capacity);
  // A game read from a save keeps the timers it came with; only a new game starts from an empty
  // queue.
  if (!d.newGame) return;
  EmptyTimerQueue(q);
  // Comes after the emptying, which would drop the watchdog again.
  QueueWatchdogOn(q);
}

void QueueWatchdog() { QueueWatchdogOn(&timerQueue); }

// ---- traces ------------------------------------------------------------------------

const char* MessageActionName(uint8_t action) {
  // The names are padded to six characters so that the columns of the trace line up.
  switch (action) {
    case MSG_SET: return "Set   ";
    case MSG_CLEAR: return "Clear ";
    case MSG_TOGGLE: return "Toggle";
    default: return "??????";
  }
}

void PrintLevelXY(char* text, size_t size, int32_t level, int32_t x, int32_t y) {
  std::snprintf(text, size, "%02x(%02x,%02x)", static_cast<unsigned>(level),
                static_cast<unsigned>(x), static_cast<unsigned>(y));
}

void TraceCellValue(int32_t x, int32_t y, const char* label) {
  if (!timerTrace) return;
  FILE* t = TraceStream();
  if (!t) return;
  // Reads the square itself, so it has to be called after the new value is stored.
  std::fprintf(t, "%s in %02x,%02x - new value = %02x\n", label ? label : "", static_cast<unsigned>(x & 0xff),
               static_cast<unsigned>(y & 0xff), static_cast<unsigned>(GetCellFlags(x, y) & 0xff));
}

void TraceTimer(const TimerRecord& r, uint16_t index, const char* label) {
  if (!IsTimerTraceOn()) return;
  char line[256];
  int n = std::snprintf(line, sizeof line,
                        "%06x timer %-14.14s %03x %02x DLY=%04x %02x %02x %02x %02x %02x %02x %08x",
                        d.gameTime & 0xFFFFFF, label ? label : "", index, TimerLevel(r), TimerTime(r) - d.gameTime,
                        r.type, r.priority, r.x, r.y, r.position, r.action, d.RandomNumber);
  auto append = [&](const char* more) {
    // n is the length the text would have had, which can exceed the buffer; nothing more is
    // appended then, as the remaining size would wrap.
    if (n >= 0 && static_cast<size_t>(n) < sizeof line)
      n += std::snprintf(line + n, sizeof line - n, "%s", more);
  };
  char more[96];
  if (r.type == TT_WALL_MESSAGE) {
    char place[16];
    PrintLevelXY(place, sizeof place, TimerLevel(r), r.x, r.y);
    // The position is shown as a bit, so 5 gives 0x20. From 32 on it is shown as 0, since shifting
    // a 32-bit value that far is undefined.
    std::snprintf(more, sizeof more, " %s  0x%02x in DB at %s%02x", MessageActionName(r.action),
                  r.position < 32 ? 1u << r.position : 0u, place, r.position);
    append(more);
  } else if (r.type == TT_CELLFLAG_04 || r.type == TT_CELLFLAG_08) {
    std::snprintf(more, sizeof more, " %s CELLFLAG 0x0%c at %02x,%02x", MessageActionName(r.action),
                  r.type == TT_CELLFLAG_04 ? '4' : '8', r.x, r.y);
    append(more);
  }
  append("\n");
  WriteTrace(line);
}

// ---- saved timers -------------------------------------------------------------------

void SwapTimerRecord(TimerRecord* r) {
  // The type is a single byte and reads the same in both byte orders, so it can choose the words
  // to swap. Swapping twice gives the record back, which lets loading and storing share this.
  if (r->type == TT_FREE) return;
  r->timeAndLevel = ByteSwap32(r->timeAndLevel);
  r->sequence = ByteSwap16(r->sequence);
  if (HasAmountWord(r->type)) SetTimerWord6(r, ByteSwap16(TimerWord6(*r)));
  if (HasParamWord(r->type)) SetTimerParam(r, ByteSwap16(TimerParam(*r)));
}

void SwapTimerRecords(TimerQueue* q) {
  for (uint16_t i = 0; i < q->capacity; ++i) SwapTimerRecord(&q->timers[i]);
}

void SwapTimerHeap(TimerQueue* q) {
  // LoadTimerQueue already converts the heap as it reads it; a heap loaded there must not be
  // swapped again.
  for (uint16_t i = 0; i < q->capacity; ++i) q->timerIndex[i] = ByteSwap16(q->timerIndex[i]);
}

void WidenOldTimers(TimerQueue* q) {
  auto* bytes = reinterpret_cast<uint8_t*>(q->timers);
  // Works from the last record down, because the wide records reach over the narrow ones after
  // them: record 1 moves from bytes 10-19 to 12-21, where record 2 began at 20. The array must
  // already have room for 12 bytes a record.
  for (int32_t i = q->capacity - 1; i >= 0; --i) {
    std::memmove(bytes + i * 12, bytes + i * 10, 10);
    q->timers[i].sequence = 0;
  }
}

// Stops at the first fault and describes it in check, which may be null. The arrays are only read;
// the one thing it may change is the free hint.
bool ValidateTimerQueue(TimerQueue* q, const TimerQueueLimits& limits, TimerQueueCheck* check) {
  TimerQueueCheck local;
  TimerQueueCheck* c = check ? check : &local;
  c->fault = TQF_NONE;
  c->index = -1;
  c->text[0] = 0;
  auto fail = [c](TimerQueueFault fault, int32_t index, const char* format, unsigned a,
                  unsigned b) {
    c->fault = fault;
    c->index = index;
    std::snprintf(c->text, sizeof c->text, format, a, b);
    return false;
  };

  if (q->count > q->capacity)
    return fail(TQF_COUNT, -1, "%u timers queued in %u records", q->count, q->capacity);
  if (q->capacity && (!q->timers || !q->timerIndex || !q->searchList))
    return fail(TQF_TRUNCATED, -1, "No room for %u timers", q->capacity, 0);
  if (limits.levelCount && !limits.levelSizes)
    return fail(TQF_LEVEL, -1, "No level sizes for %u levels", limits.levelCount, 0);

  // Marks the records named by the heap. The first loop refuses a record named twice or free, and
  // the second a used record not named, so afterwards heap entries and used records match one to
  // one.
  std::vector<uint8_t> queued(q->capacity, 0);
  for (int32_t p = 0; p < q->count; ++p) {
    const uint16_t i = q->timerIndex[p];
    if (i >= q->capacity)
      return fail(TQF_HEAP_ENTRY, p, "Timer heap entry %u names record %u", p, i);
    if (queued[i]) return fail(TQF_HEAP_TWICE, p, "Timer heap entry %u repeats record %u", p, i);
    if (q->timers[i].type == TT_FREE)
      return fail(TQF_HEAP_FREE, p, "Timer heap entry %u names free record %u", p, i);
    queued[i] = 1;
  }

  for (int32_t i = 0; i < q->capacity; ++i) {
    const TimerRecord& r = q->timers[i];
    if (r.type == TT_FREE) continue;
    if (!queued[i]) return fail(TQF_NOT_QUEUED, i, "Timer %u of type %u is not queued", i, r.type);
    if (!IsKnownTimerType(r.type)) return fail(TQF_TYPE, i, "Timer %u has type %u", i, r.type);
    const uint8_t level = TimerLevel(r);
    // Must come before the level's size is looked up, since the level indexes that table.
    if (level >= limits.levelCount)
      return fail(TQF_LEVEL, i, "Timer %u acts on level %u", i, level);
    const TimerLevelSize& size = limits.levelSizes[level];
    if (UsesSquare(r.type) && (r.x >= size.width || r.y >= size.height))
      return fail(TQF_SQUARE, i, "Timer %u acts on a square outside level %u", i, level);
    if (UsesChampion(r.type) && r.priority >= limits.championCount)
      return fail(TQF_CHAMPION, i, "Timer %u names champion %u", i, r.priority);
    // An action end may refill hand byte 6 - 1 from the quiver.
    if (r.type == TT_CHAMPION_ACTION_END && r.x > 2)
      return fail(TQF_CHAMPION, i, "Timer %u names hand %u", i, r.x - 1u);
  }

  // A wrong hint is put right and not refused, because it can be worked out from the records. A
  // hint equal to the capacity is valid.
  if (q->freeHint > q->capacity ||
      (q->freeHint < q->capacity && q->timers[q->freeHint].type != TT_FREE)) {
    uint16_t hint = 0;
    while (hint < q->capacity && q->timers[hint].type != TT_FREE) ++hint;
    q->freeHint = hint;
  }
  return true;
}

bool LoadTimerQueue(TimerQueue* q, const SavedTimerFields& fields, const uint8_t* records,
                    size_t recordBytes, const uint8_t* heap, size_t heapBytes, bool wideTimers,
                    const TimerQueueLimits& limits, TimerQueueCheck* check) {
  TimerQueueCheck local;
  TimerQueueCheck* c = check ? check : &local;
  const size_t recordSize = wideTimers ? 12 : 10;
  const size_t needRecords = static_cast<size_t>(fields.capacity) * recordSize;
  const size_t needHeap = static_cast<size_t>(fields.capacity) * 2;
  // Checked before anything is copied, so short data is never read past its end. Old timers need
  // 10 bytes a record, so 100 of them need 1000 bytes and a heap of 200.
  if (recordBytes < needRecords || heapBytes < needHeap) {
    c->fault = TQF_TRUNCATED;
    c->index = -1;
    std::snprintf(c->text, sizeof c->text, "The timers are cut short (%u records expected)",
                  static_cast<unsigned>(fields.capacity));
    EmptyTimerQueue(q);
    return false;
  }

  GrowTimerQueue(q, fields.capacity);
  if (q->capacity < fields.capacity) {  // the allocation failed (fatal)
    c->fault = TQF_TRUNCATED;
    c->index = -1;
    std::snprintf(c->text, sizeof c->text, "No room for %u timers",
                  static_cast<unsigned>(fields.capacity));
    EmptyTimerQueue(q);
    return false;
  }
  // Records beyond the saved capacity stay free.
  if (q->capacity) {
    // Clears what an earlier game left, including the records beyond the saved capacity.
    std::memset(q->timers, 0, q->capacity * sizeof(TimerRecord));
    std::memset(q->timerIndex, 0, q->capacity * sizeof(uint16_t));
  }
  if (needRecords) std::memcpy(q->timers, records, needRecords);
  if (!wideTimers) {
    const uint16_t saved = q->capacity;
    // WidenOldTimers covers the queue's whole capacity, but only the saved records are narrow, so
    // the capacity is lowered for that one call.
    q->capacity = fields.capacity;
    WidenOldTimers(q);
    q->capacity = saved;
  }
  // The saved heap is big-endian, the high byte first.
  for (uint16_t i = 0; i < fields.capacity; ++i) q->timerIndex[i] = LoadBE16(heap + 2 * i);
  // Follows the widening, since the swap expects each record at its 12-byte place; free records
  // are passed over.
  SwapTimerRecords(q);
  q->count = fields.count;
  q->freeHint = fields.freeHint;
  q->nextSequence = fields.nextSequence;
  q->searchBusy = 0;

  // The saved counts are taken as they come and judged only here, so they must be set before this
  // call. On a fault the queue is left empty, with its memory kept.
  if (ValidateTimerQueue(q, limits, c)) return true;
  EmptyTimerQueue(q);
  return false;
}

SavedTimerFields SavedFieldsOf(const TimerQueue* q) {
  return SavedTimerFields{q->count, q->freeHint, q->capacity, q->nextSequence};
}

// Writes the whole capacity, free records included: the caller provides 12 bytes a record and 2 a
// heap entry, for 100 records 1200 and 200.
void StoreTimerBlocks(const TimerQueue* q, uint8_t* records, uint8_t* heap) {
  for (uint16_t i = 0; i < q->capacity; ++i) {
    // The swap is done on a copy, so the running queue keeps its native byte order.
    TimerRecord r = q->timers[i];
    SwapTimerRecord(&r);
    std::memcpy(records + 12 * i, &r, 12);
    heap[2 * i] = static_cast<uint8_t>(q->timerIndex[i] >> 8);
    heap[2 * i + 1] = static_cast<uint8_t>(q->timerIndex[i]);
  }
}
